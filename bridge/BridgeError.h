// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace bridge {

// Failures of the secret store and of the command line.
struct VaultError {
    enum class Kind { keychain, invalidInput };
    Kind kind = Kind::keychain;
    std::int32_t status = 0; // meaningful for `keychain` only

    static VaultError keychain(std::int32_t status) { return {Kind::keychain, status}; }
    static VaultError invalidInput() { return {Kind::invalidInput, 0}; }
    bool operator==(const VaultError&) const = default;
};

// Failures of a credential's content or of its renewal.
enum class RenewalError { invalidCredential, reconnect, unavailable };

// The JSON decoder's own error: text that is not a well-formed record.
struct DecodeError {
    explicit DecodeError(std::string why) : message(std::move(why)) {}
    std::string message;
};

// An HTTP transfer that failed before a complete response was received.
struct TransportError {
    explicit TransportError(int code, bool unreachable, std::string why)
        : curlCode(code), serviceUnreachable(unreachable), message(std::move(why)) {}
    int curlCode;
    // True for the failures that mean "the service could not be reached right now"
    // (no route, refused, name lookup, timeout, connection dropped).
    bool serviceUnreachable;
    std::string message;
};

// Reading standard input or writing standard output failed.
struct IoError {
    explicit IoError(int err) : errnoValue(err) {}
    int errnoValue;
};

using BridgeError = std::variant<VaultError, RenewalError, DecodeError, TransportError, IoError>;

inline bool isRenewal(const BridgeError& e, RenewalError which) {
    const auto* r = std::get_if<RenewalError>(&e);
    return r != nullptr && *r == which;
}

struct Unit {};

// A value or the failure that prevented it. Failures travel up as values to the one place
// that turns them into an exit status or a JSON-RPC error answer.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(BridgeError error) : state_(std::in_place_index<1>, std::move(error)) {}
    Result(VaultError error) : Result(BridgeError(error)) {}
    Result(RenewalError error) : Result(BridgeError(error)) {}
    Result(DecodeError error) : Result(BridgeError(std::move(error))) {}
    Result(TransportError error) : Result(BridgeError(std::move(error))) {}
    Result(IoError error) : Result(BridgeError(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    const BridgeError& error() const { return std::get<1>(state_); }
    BridgeError takeError() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, BridgeError> state_;
};

using Status = Result<Unit>;
inline Status success() {
    return Unit{};
}

} // namespace bridge
