// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "CredentialVault.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace bridge {

// The credential vault on the freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC).
// The connection to the service is opened on first use and kept for the life of the object;
// every call is cancelled when the service does not answer within `callTimeout`.
//
// Reads go over a bus connection of their own (SecretBusReader). They remember where the item was
// found and fetch only its secret the next time; the service's item signals, and any failure of
// that fetch, send the next read back to a full search.
// Adds take a per-connection lock file in `lockDirectory` (when there is one), so two stores
// started together cannot both create an item.
class LibsecretVault final : public CredentialVault {
public:
    explicit LibsecretVault(std::string serviceName,
                            std::chrono::milliseconds callTimeout = std::chrono::seconds(5),
                            std::optional<std::string> lockDirectory = defaultLockDirectory());
    ~LibsecretVault() override;
    LibsecretVault(const LibsecretVault&) = delete;
    LibsecretVault& operator=(const LibsecretVault&) = delete;

    Status add(const std::string& account, std::string_view bytes) override;
    Result<VaultItem> read(const std::string& account) override;
    Status update(const std::string& account, std::string_view bytes) override;
    Status remove(const std::string& account) override;

    // Locks the default collection; used by tests of the locked path.
    Status lockDefaultCollection();

    // "tavrin-mcp-bridge" in the user's runtime directory ($XDG_RUNTIME_DIR, else
    // /run/user/<uid>), when that is a private directory of this user.
    static std::optional<std::string> defaultLockDirectory();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bridge
