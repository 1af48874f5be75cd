// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "SessionBus.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace bridge;

// Runs discoverSessionBusAddress against made-up machines: each case supplies an environment and a
// set of existing socket paths, and the probe's two callbacks answer from those alone, so the real
// session has no influence. The cases fix the order of the search and the escaping of the
// resulting address.
TEST(SessionBus, DiscoveryTable) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        std::set<std::string> sockets;
        // None stands for two outcomes: an address is already set, so there is nothing to
        // discover, or no usable socket was found.
        std::optional<std::string> expected;
    } cases[] = {
        {"address already set",
         {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/x"}, {"XDG_RUNTIME_DIR", "/rt"}},
         {"/rt/bus"},
         std::nullopt},
        {"runtime dir first",
         {{"XDG_RUNTIME_DIR", "/rt"}},
         {"/rt/bus", "/run/user/1000/bus"},
         "unix:path=/rt/bus"},
        {"then /run/user",
         {{"XDG_RUNTIME_DIR", "/rt"}},
         {"/run/user/1000/bus"},
         "unix:path=/run/user/1000/bus"},
        {"no runtime dir", {}, {"/run/user/1000/bus"}, "unix:path=/run/user/1000/bus"},
        {"empty address counts as unset",
         {{"DBUS_SESSION_BUS_ADDRESS", ""}},
         {"/run/user/1000/bus"},
         "unix:path=/run/user/1000/bus"},
        {"relative runtime dir ignored", {{"XDG_RUNTIME_DIR", "rt"}}, {"rt/bus"}, std::nullopt},
        {"nothing found", {{"XDG_RUNTIME_DIR", "/rt"}}, {}, std::nullopt},
        {"escaped path",
         {{"XDG_RUNTIME_DIR", "/tmp/a b;c"}},
         {"/tmp/a b;c/bus"},
         "unix:path=/tmp/a%20b%3bc/bus"},
    };
    for (const auto& c : cases) {
        SessionBusProbe probe{
            [&](const char* name) -> std::optional<std::string> {
                // An unset variable gives nullopt and one set to nothing gives an empty string;
                // the empty-address case depends on that difference.
                auto it = c.env.find(name);
                if (it == c.env.end())
                    return std::nullopt;
                return it->second;
            },
            [&](const std::string& path) { return c.sockets.count(path) > 0; },
            1000,
        };
        EXPECT_EQ(discoverSessionBusAddress(probe), c.expected) << c.name;
    }
}
