// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SessionBus.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace bridge {

// Finds the session bus socket when the environment does not name one and exports its address to
// this process. ensureSessionBusAddress fills a probe with real system calls,
// discoverSessionBusAddress decides through that probe alone, and dbusAddressForPath turns the
// chosen path into an address. An empty result means the environment is left as it is.
std::string dbusAddressForPath(const std::string& path) {
    std::string out = "unix:path=";
    for (unsigned char c : path) {
        // A comma or semicolon separates parts of a D-Bus address, so bytes outside this set must
        // be escaped or the path would be cut short.
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // Room for a percent sign, two hex digits and the terminator: a space becomes %20. The
            // byte is unsigned, so 0xC3 gives %c3 and not a sign-extended number.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", c);
            out += hex;
        }
    }
    return out;
}

std::optional<std::string> discoverSessionBusAddress(const SessionBusProbe& probe) {
    if (auto set = probe.getenv("DBUS_SESSION_BUS_ADDRESS"); set && !set->empty())
        return std::nullopt;
    // An empty or relative value is passed over, and the lookup goes on to the per-user directory.
    if (auto runtime = probe.getenv("XDG_RUNTIME_DIR");
        runtime && !runtime->empty() && runtime->front() == '/') {
        std::string candidate = *runtime + "/bus";
        if (probe.isSocket(candidate))
            return dbusAddressForPath(candidate);
    }
    std::string candidate = probe.runUserRoot + "/" + std::to_string(probe.uid) + "/bus";
    if (probe.isSocket(candidate))
        return dbusAddressForPath(candidate);
    return std::nullopt;
}

void ensureSessionBusAddress() {
    SessionBusProbe probe{
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            if (value == nullptr)
                return std::nullopt;
            return std::string(value);
        },
        [](const std::string& path) {
            struct stat st {};
            // Only a socket owned by this user: another user's bus is not ours to talk to.
            return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
        },
        ::getuid(),
    };
    // Overwriting is needed because the variable may exist but be empty, which the discovery
    // treats like unset.
    if (auto address = discoverSessionBusAddress(probe))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
}

} // namespace bridge
