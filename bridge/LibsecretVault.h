#pragma once

#include "CredentialVault.h"

#include <chrono>
#include <memory>
#include <string>

namespace bridge {

// The credential vault on the freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC).
// The connection to the service is opened on first use and kept for the life of the object;
// every call is cancelled when the service does not answer within `callTimeout`.
class LibsecretVault final : public CredentialVault {
public:
    explicit LibsecretVault(std::string serviceName,
                            std::chrono::milliseconds callTimeout = std::chrono::seconds(5));
    ~LibsecretVault() override;
    LibsecretVault(const LibsecretVault&) = delete;
    LibsecretVault& operator=(const LibsecretVault&) = delete;

    Status add(const std::string& account, std::string_view bytes) override;
    Result<std::string> read(const std::string& account) override;
    Status update(const std::string& account, std::string_view bytes) override;
    Status remove(const std::string& account) override;

    // Locks the default collection; used by tests of the locked path.
    Status lockDefaultCollection();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bridge
