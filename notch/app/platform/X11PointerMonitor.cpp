// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "X11PointerMonitor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

// Turns XInput2 raw events into the moved() and pressed() signals. start() checks the extension
// and its version, selects the events on the root window and only then installs the object as a
// native event filter; nativeEventFilter() picks out those events by the opcode stored there.
// stop() undoes both steps and also runs from the destructor. Both selecting and deselecting go
// through selectRaw().
static xcb_connection_t* xcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

X11PointerMonitor::X11PointerMonitor(QObject* parent) : QObject(parent) {}

X11PointerMonitor::~X11PointerMonitor() {
    stop();
}

static bool selectRaw(xcb_connection_t* c, bool on) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (!it.rem)
        return false;
    // The request expects the mask words directly behind the header, and mask_len counts them in
    // 32-bit units, so one word follows.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask;
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    // A new selection replaces this client's earlier one for the same window and device, so an
    // empty mask switches the events off.
    mask.mask = on ? (XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                      XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE)
                   : 0;
    xcb_void_cookie_t cookie = xcb_input_xi_select_events_checked(c, it.data->root, 1, &mask.head);
    // Waits for the server's verdict; null means success, so start() can report a refusal before
    // it installs anything.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool ok = error == nullptr;
    free(error);
    return ok;
}

bool X11PointerMonitor::start() {
    if (m_running)
        return true;
    xcb_connection_t* c = xcbConnection();
    if (!c)
        return false;
    // This data belongs to the connection's cache and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present)
        return false;
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
    // Version 2.1 is refused, 2.2 accepted, and 3.0 passes on its major number alone.
    const bool recent = version && (version->major_version > 2 ||
                                    (version->major_version == 2 && version->minor_version >= 2));
    free(version);
    if (!recent || !selectRaw(c, true))
        return false;
    m_opcode = ext->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_running = true;
    return true;
}

void X11PointerMonitor::stop() {
    if (!m_running)
        return;
    m_running = false;
    // The application object may already be gone when the destructor gets here; xcbConnection()
    // then gives null as well.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t* c = xcbConnection()) {
        selectRaw(c, false);
        xcb_flush(c);
    }
}

bool X11PointerMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_running || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it off turns 163 into 35, the
    // generic event code.
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
        return false;
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    // Other extensions share the generic event code, so only the opcode tells them apart.
    if (generic->extension != m_opcode)
        return false;
    switch (generic->event_type) {
    case XCB_INPUT_RAW_MOTION:
        emit moved();
        return true;
    case XCB_INPUT_RAW_BUTTON_PRESS: {
        const auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
        const int button = int(raw->detail);
        // Button 5 is reported as moved(), button 8 as pressed(8).
        if (button >= 4 && button <= 7)
            emit moved();
        else
            emit pressed(button);
        return true;
    }
    // Returning true ends the handling of this event, so Qt does not process it; the default case
    // leaves other XInput events to Qt.
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        return true;
    default:
        return false;
    }
}
