// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "BridgeError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bridge {

// Statuses of the secret store. Only kItemNotFound is fixed by callers (it decides exit status 2);
// the others follow the platform keychain's numbering so that logs read the same everywhere.
namespace vault_status {
inline constexpr std::int32_t kItemNotFound = -25300;
inline constexpr std::int32_t kDuplicateItem = -25299;
inline constexpr std::int32_t kLocked = -25308;       // the collection or item is locked
inline constexpr std::int32_t kNotAvailable = -25291; // no session bus or no secret service
inline constexpr std::int32_t kTimedOut = -25297;     // the secret service did not answer in time
inline constexpr std::int32_t kFailed = -25293;       // any other failure reported by the service
} // namespace vault_status

// What a read found.
struct VaultItem {
    std::string bytes;
    // More than one item matched: racing stores of an older version can leave two. Every read and
    // every update picks the same one of them.
    bool ambiguous = false;
};

// One item per agent connection, identified by (service, account). Every failure is
// VaultError::keychain(status).
class CredentialVault {
public:
    virtual ~CredentialVault() = default;
    // Refuses an existing item (kDuplicateItem), also one made by a concurrent add; a failed add
    // leaves the store as it was.
    virtual Status add(const std::string& account, std::string_view bytes) = 0;
    // kItemNotFound when there is no item; a locked item is kLocked, not "no item". Each call
    // sees the item as it is now, whoever changed it since the last call.
    virtual Result<VaultItem> read(const std::string& account) = 0;
    // Replaces only the secret; label and protection stay.
    virtual Status update(const std::string& account, std::string_view bytes) = 0;
    // A missing item counts as success.
    virtual Status remove(const std::string& account) = 0;
};

} // namespace bridge
