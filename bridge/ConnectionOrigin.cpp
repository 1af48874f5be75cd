// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ConnectionOrigin.h"

#ifndef TAVRIN_HOSTED_ORIGIN
// Decides which service addresses a connection may use and builds request addresses from them.
// Text is compared with the hosted origin first, which the build may override, and otherwise has
// to match the loopback form piece by piece.
#define TAVRIN_HOSTED_ORIGIN "https://tavrin.app"
#endif

namespace bridge {

namespace {

// Text is left untouched on a mismatch, which lets callers try several prefixes in a row.
bool consume(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// http or https, a loopback host, an optional port without a leading zero, nothing else.
bool isLocalOrigin(std::string_view text) {
    if (!consume(text, "https://") && !consume(text, "http://"))
        return false;
    if (!consume(text, "localhost") && !consume(text, "127.0.0.1") && !consume(text, "[::1]"))
        return false;
    if (text.empty())
        return true;
    if (!consume(text, ":"))
        return false;
    // Five digits at most keep the sum below small; "65536" gets through here and fails the final
    // comparison, while "080" stops at its leading zero.
    if (text.empty() || text.size() > 5 || text.front() < '1' || text.front() > '9')
        return false;
    long port = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        port = port * 10 + (c - '0');
    }
    return port < 65536;
}

} // namespace

const ConnectionOrigin& ConnectionOrigin::hosted() {
    static const ConnectionOrigin origin{std::string(TAVRIN_HOSTED_ORIGIN)};
    return origin;
}

Result<ConnectionOrigin> ConnectionOrigin::accept(std::string_view text) {
    if (text == hosted().url())
        return hosted();
    if (!isLocalOrigin(text))
        return RenewalError::invalidCredential;
    return ConnectionOrigin{std::string(text)};
}

std::string ConnectionOrigin::appending(std::string_view component) const {
    std::string out = url_;
    // Exactly one slash is added, and only if the origin lacks it.
    if (out.empty() || out.back() != '/')
        out += '/';
    out += component;
    return out;
}

} // namespace bridge
