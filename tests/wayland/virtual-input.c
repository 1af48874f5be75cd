/* A pointer and a keyboard for a headless compositor, whose seat has neither: reads commands on
 * standard input and plays them through zwlr_virtual_pointer_v1 and zwp_virtual_keyboard_v1, answering
 * "ok" once the compositor has handled each. Without a keyboard in the seat no surface ever gets
 * keyboard focus, so the keyboard is there even when nothing is typed.
 *   move X Y      absolute position in the output's layout pixels
 *   press B       B: left, right or middle
 *   release B
 *   click B       press and release
 *   key K         K: escape, a to z (US layout)
 */
#define _GNU_SOURCE
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

/* These pointers are shared state: global() fills them during the first roundtrip in main, and one
   stays NULL if the compositor does not advertise its interface. main checks all three before
   creating a device, and make_keyboard relies on that check because it uses keyboards and seat
   untested. */
static struct zwlr_virtual_pointer_manager_v1* manager;
static struct zwp_virtual_keyboard_manager_v1* keyboards;
static struct wl_seat* seat;

/* Runs once for each advertised interface while main waits in its first roundtrip. Everything is
   bound at version 1, so later code may use only version 1 requests. The first seat wins and
   further ones are ignored. */
static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        keyboards = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

/* Must exist although it does nothing: libwayland aborts if an event arrives for a NULL listener
   slot. */
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

/* Input event times are 32-bit milliseconds, so the value wraps after about 49.7 days of clock
   time. For example, 12 s and 345678901 ns give 12345. The monotonic clock keeps times from
   jumping back when the wall clock is set. */
static uint32_t now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

/* Returns -1 for an unknown name; main tests for that before casting the code to unsigned. */
static int button_code(const char* name) {
    if (strcmp(name, "left") == 0)
        return BTN_LEFT;
    if (strcmp(name, "right") == 0)
        return BTN_RIGHT;
    if (strcmp(name, "middle") == 0)
        return BTN_MIDDLE;
    return -1;
}

/* The default US keymap, handed to the compositor in a sealed memory file as the protocol asks. */
static struct zwp_virtual_keyboard_v1* make_keyboard(void) {
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    /* Empty names make libxkbcommon take the XKB_DEFAULT_* environment variables, then its
       built-in defaults. */
    struct xkb_rule_names names = {0};
    struct xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    /* A failure in any of the three steps above carries through as NULL, so this one test covers
       them all. */
    if (!text) {
        fprintf(stderr, "virtual-input: no keymap (is xkb-data installed?)\n");
        exit(1);
    }
    /* The size sent to the compositor includes the terminating null byte. */
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
        perror("virtual-input: keymap file");
        exit(1);
    }
    struct zwp_virtual_keyboard_v1* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboards, seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    /* libwayland duplicates the descriptor when the request is queued, so it can be closed before
       anything is flushed. */
    close(fd);
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return keyboard;
}

/* KEY_* codes follow the physical key positions, not the alphabet (KEY_A is 30, KEY_B is 48),
   hence the table. "c" picks index 2, KEY_C; "ab" or "C" gives -1. */
static int key_code(const char* name) {
    static const int letters[26] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                    KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                    KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    if (strcmp(name, "escape") == 0)
        return KEY_ESC;
    if (strlen(name) == 1 && name[0] >= 'a' && name[0] <= 'z')
        return letters[name[0] - 'a'];
    return -1;
}

int main(int argc, char** argv) {
    /* The size counts only when both arguments are given; with one, both defaults apply. It is the
       extent against which absolute positions are measured. */
    const uint32_t width = argc > 2 ? (uint32_t)atoi(argv[1]) : 1920;
    const uint32_t height = argc > 2 ? (uint32_t)atoi(argv[2]) : 1080;
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtual-input: cannot connect to the Wayland display\n");
        return 1;
    }
    static const struct wl_registry_listener listener = {global, global_remove};
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "virtual-input: the compositor has no zwlr_virtual_pointer_manager_v1\n");
        return 1;
    }
    if (!keyboards || !seat) {
        fprintf(stderr, "virtual-input: the compositor has no zwp_virtual_keyboard_manager_v1 or no seat\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    struct zwp_virtual_keyboard_v1* keyboard = make_keyboard();
    wl_display_roundtrip(display);

    char line[256];
    /* Through a pipe stdout would be fully buffered, and a caller waiting for "ok" before its next
       command would hang. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        char verb[32] = "", arg[32] = "";
        double x = 0, y = 0;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
            /* Fractions are cut off: "move 960.7 540" sends 960 of 1920 and 540 of 1080, the
               middle of the output. */
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "key %31s", arg) == 1 && key_code(arg) >= 0) {
            zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)key_code(arg), WL_KEYBOARD_KEY_STATE_PRESSED);
            zwp_virtual_keyboard_v1_key(keyboard, now_ms(), (uint32_t)key_code(arg), WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (sscanf(line, "%31s %31s", verb, arg) == 2 && button_code(arg) >= 0) {
            const uint32_t code = (uint32_t)button_code(arg);
            /* "click" sets both flags, so it sends a press and then a release, each closed by its
               own frame. */
            const int press = strcmp(verb, "press") == 0 || strcmp(verb, "click") == 0;
            const int release = strcmp(verb, "release") == 0 || strcmp(verb, "click") == 0;
            /* Reached when the argument is a button but the verb is not known, as in "key left",
               which key_code has already turned down. */
            if (!press && !release) {
                fprintf(stderr, "virtual-input: unknown command: %s", line);
                return 2;
            }
            if (press) {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, WL_POINTER_BUTTON_STATE_PRESSED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
            if (release) {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, WL_POINTER_BUTTON_STATE_RELEASED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else {
            fprintf(stderr, "virtual-input: unknown command: %s", line);
            return 2;
        }
        /* The compositor handles requests in order, so its reply to the roundtrip shows it has
           processed this command's events; only then is "ok" printed. */
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "virtual-input: the compositor went away\n");
            return 1;
        }
        puts("ok");
    }
    /* End of input leads here; the last roundtrip gets the destroy requests handled before the
       connection closes. */
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
