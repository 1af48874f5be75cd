// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Credential bytes as they come from the secret store or the store command: never a crash, and a
// renewable record survives its own encoding unchanged.
#include "StoredCredential.h"

#include <cstdlib>
#include <string_view>

using namespace bridge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto credential = StoredCredential::fromBytes(bytes);
    if (credential && !credential->isLegacy()) {
        const RenewableCredential& record = *credential->renewableRecord();
        auto again = StoredCredential::fromBytes(record.encode());
        if (!again || again->isLegacy())
            std::abort();
        const RenewableCredential& copy = *again->renewableRecord();
        if (copy.token != record.token || copy.refreshToken != record.refreshToken ||
            copy.accessExpiresAt != record.accessExpiresAt || !(copy.origin == record.origin))
            std::abort();
    }
    if (credential && credential->isLegacy() && !validToken(*credential->legacyToken()))
        std::abort();
    (void)ConnectionOrigin::accept(bytes);
    (void)AccessCredential::decode(bytes);
    return 0;
}
