// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "BridgeError.h"
#include "ConnectionOrigin.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace bridge {

inline constexpr std::size_t kMaxStoredCredentialBytes = 8192;
inline constexpr std::size_t kMaxTokenBytes = 2048;

// 1 to 2048 bytes of [A-Za-z0-9._~-]: safe in a header and on one line.
bool validToken(std::string_view token);

// The renewal endpoint's answer.
struct AccessCredential {
    std::string token;
    std::int64_t accessExpiresAt = 0; // ms since the Unix epoch

    // Both keys required, other keys ignored; shape errors are DecodeError.
    static Result<AccessCredential> decode(std::string_view json);
};

struct RenewableCredential {
    std::string token;
    std::int64_t accessExpiresAt = 0;
    std::string refreshToken; // never replaced by a renewal
    ConnectionOrigin origin = ConnectionOrigin::hosted();

    // Writes exactly the four keys.
    std::string encode() const;
};

// What one secret-store item holds: a bare legacy token or a renewable record.
class StoredCredential {
public:
    // The bounds are checked before any pattern or JSON work.
    static Result<StoredCredential> fromBytes(std::string_view bytes);

    static StoredCredential legacy(std::string token) { return StoredCredential(std::move(token)); }
    static StoredCredential renewable(RenewableCredential record) {
        return StoredCredential(std::move(record));
    }

    bool isLegacy() const { return std::holds_alternative<std::string>(value_); }
    const std::string* legacyToken() const { return std::get_if<std::string>(&value_); }
    const RenewableCredential* renewableRecord() const { return std::get_if<RenewableCredential>(&value_); }

private:
    explicit StoredCredential(std::string token) : value_(std::move(token)) {}
    explicit StoredCredential(RenewableCredential record) : value_(std::move(record)) {}
    std::variant<std::string, RenewableCredential> value_;
};

} // namespace bridge
