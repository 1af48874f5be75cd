// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "BridgeError.h"
#include "ConnectionOrigin.h"
#include "HttpTransport.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bridge {

inline constexpr std::size_t kDefaultMaxFrame = 8388608;   // 8 MiB per input line
inline constexpr std::size_t kMaxServiceAnswer = 33554432; // 32 MiB per service answer
inline constexpr std::size_t kReadChunk = 16384;

struct Authorization {
    std::string token;
    ConnectionOrigin origin;
};
// Called once per forwarded message; reads the secret store and renews as needed.
using AuthorizationOperation = std::function<Result<Authorization>()>;

// The stdio MCP server: one JSON-RPC message per input line, forwarded unchanged to the service's
// MCP endpoint, one answer line back. Strictly one message at a time.
class HostedMcpBridge {
public:
    // `session` lives until serve() ends (its connection is reused for every message).
    HostedMcpBridge(std::unique_ptr<HttpTransport> session, AuthorizationOperation authorization);

    // Runs until end of input. Fails only when reading the input, encoding an answer or writing
    // the output fails.
    Status serve(int inputFd, int outputFd, std::size_t maxFrame = kDefaultMaxFrame);

    // One exchange; nothing for a notification.
    std::optional<nlohmann::json> forward(std::string_view frame);

    const std::optional<std::string>& protocolVersion() const { return protocolVersion_; }

    static bool isRequestID(const nlohmann::json& value);
    static nlohmann::json rpcError(const nlohmann::json& id, int code, std::string_view message);

private:
    std::unique_ptr<HttpTransport> session_;
    AuthorizationOperation authorization_;
    std::optional<std::string> protocolVersion_;
};

} // namespace bridge
