// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <vector>

namespace bridge::testing {

// Direct access to the secret service under test, beside the vault: to look at what a store left
// and to make the changes another program (or an older bridge) could make.
class SecretStoreProbe {
public:
    explicit SecretStoreProbe(std::string serviceName);

    // Paths of every item of `account`, locked or not, in the service's order.
    std::vector<std::string> items(const std::string& account) const;
    std::string secretAt(const std::string& path) const;
    // A new item even when one exists, as two racing stores of an older version made them.
    std::string create(const std::string& account, const std::string& bytes) const;
    // Moves the item to another account.
    void setAccount(const std::string& path, const std::string& account) const;

private:
    std::string serviceName_;
};

} // namespace bridge::testing
