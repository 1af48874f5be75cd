// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// app-bench-probe X Y -- program args...
// Spawns the program and polls one pixel of the root window until it is black; prints
// "<milliseconds> <pid>" and leaves the program running for the caller to measure and stop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

static bool pixelIsBlack(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
    if (!image)
        return false;
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    bool black = length >= 3 && data[0] < 8 && data[1] < 8 && data[2] < 8;
    free(image);
    return black;
}

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: app-bench-probe X Y -- program args...\n");
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "app-bench-probe: no display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;
    // A grey desktop behind the program, so its first black frame stands out whatever the root shows.
    const xcb_window_t desktop = xcb_generate_id(c);
    const uint32_t values[] = {0x808080, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, desktop, root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, desktop);
    xcb_flush(c);
    for (int i = 0; i < 500 && pixelIsBlack(c, root, x, y); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (pixelIsBlack(c, root, x, y)) {
        std::fprintf(stderr, "app-bench-probe: the pixel is black before the program starts\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // The program must not hold our output open: the caller reads it to the end.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, argv[4], &actions, nullptr, argv + 4, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::perror("app-bench-probe: spawn");
        return 2;
    }
    const auto limit = start + std::chrono::seconds(30);
    while (!pixelIsBlack(c, root, x, y)) {
        if (std::chrono::steady_clock::now() > limit) {
            std::fprintf(stderr, "app-bench-probe: no frame within 30 s\n");
            std::printf("-1 %d\n", int(pid));
            xcb_disconnect(c);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f %d\n", ms, int(pid));
    xcb_destroy_window(c, desktop);
    xcb_disconnect(c);
    return 0;
}
