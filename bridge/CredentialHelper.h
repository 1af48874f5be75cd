// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "CredentialVault.h"
#include "HostedMcpBridge.h"
#include "TokenRenewal.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bridge {

// Everything the command line reaches outside the process, so tests can point it elsewhere.
struct HelperEnvironment {
    CredentialVault* vault = nullptr;
    std::function<std::unique_ptr<HttpTransport>()> makeRenewalSession; // one per renewal
    std::function<std::unique_ptr<HttpTransport>()> makeBridgeSession;  // one per serve run
    Clock now = wallClockMillis;
    int input = 0;
    int output = 1;
    int error = 2;
};

// The limits of the two HTTP exchanges. These are the production values; tests shorten them.
struct HelperTimeouts {
    HttpLimits renewal{std::chrono::seconds(7), std::chrono::seconds(60)};
    HttpLimits request{std::chrono::seconds(30), std::chrono::seconds(60)};
};

// What the program runs with: `vault`, a libcurl session per renewal and per serve run with
// these limits, the wall clock and the standard streams.
HelperEnvironment standardEnvironment(CredentialVault& vault, const HelperTimeouts& timeouts = {});

struct CurrentAccess {
    std::string token;
    std::optional<ConnectionOrigin> origin; // absent for a legacy token
    bool ambiguous = false;                 // the store holds more than one item for the connection
};

// True for the canonical 8-4-4-4-12 hexadecimal form.
bool isCanonicalUuid(const std::string& text);

// Reads the item, renews when needed and writes a renewed record back.
Result<CurrentAccess> currentAccess(const std::string& account, HelperEnvironment& env);

// `arguments` excludes the program name. Returns the exit status; writes at most one line to
// env.error.
int runCredentialHelper(const std::vector<std::string>& arguments, HelperEnvironment& env);

} // namespace bridge
