// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "BridgeError.h"

#include <string>
#include <string_view>

namespace bridge {

// A validated service origin: the hosted service, or a local development service on loopback.
class ConnectionOrigin {
public:
    static const ConnectionOrigin& hosted();
    // Accepts the hosted origin's exact string or a local origin; anything else is
    // RenewalError::invalidCredential.
    static Result<ConnectionOrigin> accept(std::string_view text);

    const std::string& url() const { return url_; }
    // The origin with a path component appended ("mcp" -> "<origin>/mcp").
    std::string appending(std::string_view component) const;

    bool operator==(const ConnectionOrigin& other) const { return url_ == other.url_; }

private:
    explicit ConnectionOrigin(std::string url) : url_(std::move(url)) {}
    std::string url_;
};

} // namespace bridge
