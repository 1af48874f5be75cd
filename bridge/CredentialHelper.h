#pragma once

#include "CredentialVault.h"
#include "HostedMcpBridge.h"
#include "TokenRenewal.h"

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

struct CurrentAccess {
    std::string token;
    std::optional<ConnectionOrigin> origin; // absent for a legacy token
};

// True for the canonical 8-4-4-4-12 hexadecimal form.
bool isCanonicalUuid(const std::string& text);

// Reads the item, renews when needed and writes a renewed record back.
Result<CurrentAccess> currentAccess(const std::string& account, HelperEnvironment& env);

// `arguments` excludes the program name. Returns the exit status; writes at most one line to
// env.error.
int runCredentialHelper(const std::vector<std::string>& arguments, HelperEnvironment& env);

} // namespace bridge
