// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace bridge {

// Agent hosts often start stdio servers with a minimal environment (no DBUS_SESSION_BUS_ADDRESS,
// no XDG_RUNTIME_DIR). The session bus still lives at its well-known place, so look there.
struct SessionBusProbe {
    std::function<std::optional<std::string>(const char*)> getenv;
    std::function<bool(const std::string&)> isSocket;
    uid_t uid = 0;
    std::string runUserRoot = "/run/user";
};

// The address to use when DBUS_SESSION_BUS_ADDRESS is unset: "$XDG_RUNTIME_DIR/bus", then
// "/run/user/<uid>/bus", whichever is a socket. Nothing when the variable is set or no bus is found.
std::optional<std::string> discoverSessionBusAddress(const SessionBusProbe& probe);

// Escapes a path for a D-Bus "unix:path=" address.
std::string dbusAddressForPath(const std::string& path);

// Applies the discovery to this process's environment before any D-Bus use.
void ensureSessionBusAddress();

} // namespace bridge
