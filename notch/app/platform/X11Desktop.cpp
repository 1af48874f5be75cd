// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "X11Desktop.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstring>
#include <xcb/xcb.h>

// Asks the X server about compositing and changes window state and focus, over the xcb connection
// Qt already holds. The public methods fetch that connection here; null means no application
// object or another platform, and then nothing is sent. Questions wait for the server's reply,
// while changes are only queued, so the methods that make them end with a flush. The panel hints
// take one of two routes, depending on whether a window manager has left its mark on the root
// window.
static xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for one round trip per call. The 0 lets the server create a name it does not know yet, so
// XCB_ATOM_NONE comes back only when there is no reply. Replies are allocated by xcb and freed by
// the caller.
static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    free(reply);
    return result;
}

// Takes the first screen in the setup data, or XCB_WINDOW_NONE when the list is empty.
static xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool X11Desktop::available() {
    return connection() != nullptr;
}

bool X11Desktop::compositingActive() {
    xcb_connection_t* c = connection();
    if (!c)
        return true; // other platforms compose (Wayland) or draw transparency themselves
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return owned;
}

static bool windowManagerRunning(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // The request asks for one 32-bit unit, so a stored window id gives exactly 4 bytes and a
    // missing property gives 0.
    const bool running = reply && xcb_get_property_value_length(reply) >= 4;
    free(reply);
    return running;
}

static void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       uint32_t d0, uint32_t d1, uint32_t d2) {
    xcb_client_message_event_t event;
    // Zeroes the fields not set below, such as the last data word, so no stack contents go out to
    // other clients.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = 1; // source: an application
    // These two masks on the root window are how the message reaches the window manager, which
    // selects redirection there.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void X11Desktop::applyPanelHints(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t wmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP");
    const uint32_t allDesktops = 0xFFFFFFFF;

    // With a window manager the change is a request it carries out; without one nobody would
    // answer, so the properties are written directly.
    if (windowManagerRunning(c, root)) {
        // A mapped window asks the window manager, which owns these properties from now on.
        sendToRoot(c, root, id, wmState, 1 /* add */, skipTaskbar, skipPager);
        sendToRoot(c, root, id, desktop, allDesktops, 0, 0);
    } else {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, wmState, XCB_ATOM_ATOM, 0, 64), nullptr);
        QList<xcb_atom_t> states;
        if (reply) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The length is in bytes: three 4-byte atoms give 12, so the count is 3.
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            for (int i = 0; i < count; ++i)
                states.append(values[i]);
            free(reply);
        }
        // The write below replaces the whole property, so states already present are kept and only
        // missing ones added: a list holding just skipTaskbar gains skipPager and ends with two
        // entries.
        for (xcb_atom_t wanted : {skipTaskbar, skipPager}) {
            if (!states.contains(wanted))
                states.append(wanted);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, wmState, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                            states.constData());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    }
    xcb_flush(c);
}

void X11Desktop::takeInputFocus(QWindow* window) {
    xcb_connection_t* c = connection();
    // The X server answers a focus request for a window that is not viewable with a Match error,
    // hence the visibility test.
    if (!c || !window || !window->isVisible())
        return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
}
