// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "StoredCredential.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace bridge {

namespace {

using nlohmann::json;

// Turns credential bytes into checked values and back. The decode helpers return the first problem
// as a Result and leave token rules alone; StoredCredential::fromBytes then applies validToken and
// the expiry check on top of the decoded shape. AccessCredential::decode checks shape only, so its
// caller has to validate the token and expiry it gets.
bool tokenByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '~' || c == '-';
}

// The JSON library marks a parsed non-negative integer as unsigned and a negative one as signed,
// so both kinds need a branch. An unsigned value above the signed maximum falls through to the
// error instead of wrapping to a negative.
Result<std::int64_t> decodeInt64(const json& value, const char* key) {
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    } else if (value.is_number_float()) {
        // The bounds sit just inside the signed 64-bit range (about 9.223e18), which keeps the
        // cast defined. 1.7e12 passes as 1700000000000, while 1.5 fails the trunc test.
        double d = value.get<double>();
        // Integral values written with a fraction or exponent (1.7e12) are still whole milliseconds.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18)
            return static_cast<std::int64_t>(d);
    }
    return DecodeError(std::string("\"") + key + "\" is not a 64-bit integer");
}

Result<std::string> decodeString(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end())
        return DecodeError(std::string("missing \"") + key + "\"");
    if (!it->is_string())
        return DecodeError(std::string("\"") + key + "\" is not a string");
    return it->get<std::string>();
}

Result<std::int64_t> decodeRequiredInt64(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end())
        return DecodeError(std::string("missing \"") + key + "\"");
    return decodeInt64(*it, key);
}

// Exceptions are switched off in the parse call, so bad text comes back as a discarded value and
// has to be tested for before use.
Result<json> parseObject(std::string_view text) {
    json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return DecodeError("not JSON");
    if (!value.is_object())
        return DecodeError("not a JSON object");
    return value;
}

Result<RenewableCredential> decodeRenewable(std::string_view text) {
    auto object = parseObject(text);
    if (!object)
        return object.error();
    auto token = decodeString(*object, "token");
    if (!token)
        return token.error();
    auto expires = decodeRequiredInt64(*object, "accessExpiresAt");
    if (!expires)
        return expires.error();
    auto refresh = decodeString(*object, "refreshToken");
    if (!refresh)
        return refresh.error();
    RenewableCredential record{std::move(*token), *expires, std::move(*refresh)};
    // A record without an origin keeps the hosted default of RenewableCredential. One that is
    // present but not a string, or not accepted, fails the whole decode and does not fall back to
    // that default.
    if (auto it = object->find("origin"); it != object->end()) {
        if (!it->is_string())
            return DecodeError("\"origin\" is not a string");
        auto origin = ConnectionOrigin::accept(it->get_ref<const std::string&>());
        if (!origin)
            return origin.error();
        record.origin = std::move(*origin);
    }
    return record;
}

} // namespace

bool validToken(std::string_view token) {
    // Testing the length first bounds the byte loop below.
    if (token.empty() || token.size() > kMaxTokenBytes)
        return false;
    for (unsigned char c : token)
        if (!tokenByte(c))
            return false;
    return true;
}

Result<AccessCredential> AccessCredential::decode(std::string_view text) {
    auto object = parseObject(text);
    if (!object)
        return object.error();
    auto token = decodeString(*object, "token");
    if (!token)
        return token.error();
    auto expires = decodeRequiredInt64(*object, "accessExpiresAt");
    if (!expires)
        return expires.error();
    return AccessCredential{std::move(*token), *expires};
}

std::string RenewableCredential::encode() const {
    json object = {
        {"token", token},
        {"accessExpiresAt", accessExpiresAt},
        {"refreshToken", refreshToken},
        {"origin", origin.url()},
    };
    // Written compactly on one line. The replace handler substitutes bytes that are not UTF-8,
    // where the default handler would throw.
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

Result<StoredCredential> StoredCredential::fromBytes(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxStoredCredentialBytes)
        return RenewalError::invalidCredential;
    // A valid token is plain ASCII, so this also settles "valid UTF-8"; nothing is trimmed.
    if (validToken(bytes))
        return legacy(std::string(bytes));
    // The two forms cannot be confused: a JSON object needs braces, and a brace is not a token
    // byte. A bare token of more than 2048 bytes also lands here and is refused as not JSON.
    auto record = decodeRenewable(bytes);
    if (!record)
        return record.error();
    // The shape is right by now; these are the rules on values. Equal access and refresh tokens
    // are refused, as is an expiry of zero or less.
    if (!validToken(record->token) || !validToken(record->refreshToken) ||
        record->token == record->refreshToken || record->accessExpiresAt < 1)
        return RenewalError::invalidCredential;
    return renewable(std::move(*record));
}

} // namespace bridge
