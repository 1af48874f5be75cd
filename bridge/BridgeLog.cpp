// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "BridgeLog.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace bridge {

// Writes diagnostic lines to standard error when MCP_BRIDGE_LOG is exactly "1", and turns errors
// and addresses into text fit for such lines. The variable is read once, on the first call, and
// the answer is kept for the life of the process. log checks that answer itself, while describe
// and withoutQuery build their text whether or not logging is on.
bool logEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("MCP_BRIDGE_LOG");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void log(std::string_view line) {
    if (!logEnabled())
        return;
    // One write per line, so lines of the bridge and of whatever shares its stderr never interleave.
    std::string text = "mcp-bridge: ";
    text.append(line);
    text.push_back('\n');
    std::size_t done = 0;
    // A short write resumes at the first unsent byte.
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n <= 0)
            return; // a log line is never worth failing over
        done += static_cast<std::size_t>(n);
    }
}

std::string describe(const BridgeError& error) {
    // std::visit needs an overload for each alternative of BridgeError, so a new alternative must
    // get one here.
    struct Describe {
        std::string operator()(const VaultError& e) const {
            return e.kind == VaultError::Kind::invalidInput
                       ? "invalid input"
                       : "secret store status " + std::to_string(e.status);
        }
        std::string operator()(RenewalError e) const {
            switch (e) {
            case RenewalError::invalidCredential:
                return "invalid credential";
            case RenewalError::reconnect:
                return "reconnect needed";
            case RenewalError::unavailable:
                return "service unavailable";
            }
            return "renewal failure";
        }
        std::string operator()(const DecodeError&) const { return "malformed record"; }
        std::string operator()(const TransportError& e) const {
            return "transfer failed (curl " + std::to_string(e.curlCode) + ": " + e.message + ")";
        }
        std::string operator()(const IoError& e) const {
            return std::string("input/output error: ") + std::strerror(e.errnoValue);
        }
    };
    return std::visit(Describe{}, error);
}

std::string_view withoutQuery(std::string_view url) {
    // Without a '?' or '#' the search yields npos and substr keeps the whole text. The result is a
    // view into the caller's characters, so they must outlive it.
    return url.substr(0, url.find_first_of("?#"));
}

} // namespace bridge
