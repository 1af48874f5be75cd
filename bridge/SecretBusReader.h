// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "BridgeError.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

// The items of one account, as the Secret Service's search returned them.
struct ItemSearch {
    std::vector<std::string> unlocked;
    std::size_t locked = 0;
    std::size_t count() const { return unlocked.size() + locked; }
};

// Reads Secret Service items over a session-bus connection of its own, in the calling thread.
// `serve` reads the store for every message, so this is its hot path: one blocking call waits on
// the socket directly, with no hand-over to a bus worker thread and back.
//
// The secrets travel encrypted in a session of this connection (Diffie-Hellman, then AES), as
// libsecret negotiates them; only a service that refuses that algorithm gets a plain session.
// Item signals of the service arrive on the same connection, queued in order with the answers:
// after an answer, every change the service made before it has been queued.
class SecretBusReader {
public:
    enum class Session { negotiate, plain };

    explicit SecretBusReader(std::chrono::milliseconds callTimeout, Session session = Session::negotiate);
    ~SecretBusReader();
    SecretBusReader(const SecretBusReader&) = delete;
    SecretBusReader& operator=(const SecretBusReader&) = delete;

    // Connects, subscribes to the collections' item signals and opens a session; a no-op once
    // open. Every failure is VaultError::keychain(status).
    Status open();
    // True when the open session encrypts secrets.
    bool encrypted() const;

    // Items whose attributes are exactly these.
    Result<ItemSearch> search(const std::vector<std::pair<std::string, std::string>>& attributes);
    // The secret of the unlocked item at `path`; status 0 when the service has no such item.
    Result<std::string> secretAt(const std::string& path);

    // Hands every item signal queued so far to `onSignal` (its member name and item path).
    void drainSignals(const std::function<void(std::string_view member, std::string_view item)>& onSignal);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bridge
