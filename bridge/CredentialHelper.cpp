// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "CredentialHelper.h"

#include "BridgeLog.h"
#include "CurlTransport.h"
#include "FdWrite.h"

#include <cerrno>
#include <unistd.h>

namespace bridge {

namespace {

// Runs one command for one agent connection: it stores a credential, prints it as a header object,
// serves the MCP bridge with it, or deletes it. runCredentialHelper hands the arguments to
// dispatch, which checks them before the vault is touched, and then turns the returned Status into
// an exit status and at most one fixed line. Both headers and serve get their token through
// currentAccess, which reads the vault, renews if needed and saves the renewed record.
constexpr const char* kReconnectLine = "Reconnect this agent in Tavrin Personal Connections.\n";
constexpr const char* kGenericLine = "Could not obtain the Tavrin credential.\n";
constexpr const char* kAmbiguousLine =
    "More than one Tavrin credential is stored for this connection; using the one stored first. "
    "Delete the connection and store it again to keep one.\n";

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// All of standard input; keeps one byte past the credential limit so oversize input is still
// recognised without holding an unbounded amount in memory.
Result<std::string> readAll(int fd) {
    std::string out;
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return IoError(errno);
        }
        if (n == 0)
            return out;
        // Room shrinks to 0 once the limit plus one byte is held. From then on input is still read
        // to its end but thrown away.
        std::size_t room =
            kMaxStoredCredentialBytes + 1 - std::min(out.size(), kMaxStoredCredentialBytes + 1);
        out.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    }
}

Status store(const std::string& account, HelperEnvironment& env) {
    auto bytes = readAll(env.input);
    if (!bytes)
        return bytes.error();
    // Parsing serves only as a check here; the vault receives the original bytes, not a re-encoded
    // record.
    if (auto credential = StoredCredential::fromBytes(*bytes); !credential)
        return credential.error();
    return env.vault->add(account, *bytes);
}

Status headers(const std::string& account, HelperEnvironment& env) {
    auto access = currentAccess(account, env);
    if (!access)
        return access.error();
    nlohmann::json object = {{"Authorization", "Bearer " + access->token}};
    if (auto written = writeAll(env.output, object.dump()); !written)
        return written;
    // The notice goes to the error stream, after the object, so that standard output holds nothing
    // but the JSON. A failure to write it does not fail the command.
    if (access->ambiguous)
        (void)writeAll(env.error, kAmbiguousLine);
    return success();
}

Status serve(const std::string& account, HelperEnvironment& env) {
    // Each call goes through currentAccess again, so it sees the item as stored at that moment and
    // may renew it. The environment is captured by reference and must outlive the bridge.
    auto authorization = [&env, account]() -> Result<Authorization> {
        auto access = currentAccess(account, env);
        if (!access)
            return access.error();
        // A legacy token can be printed by "headers" but names no origin to serve against.
        if (!access->origin)
            return RenewalError::reconnect;
        return Authorization{std::move(access->token), std::move(*access->origin)};
    };
    HostedMcpBridge bridge(env.makeBridgeSession(), authorization);
    return bridge.serve(env.input, env.output);
}

Status dispatch(const std::vector<std::string>& arguments, HelperEnvironment& env) {
    // Every command takes exactly a name and an account, so missing or extra arguments are invalid
    // input.
    if (arguments.size() != 2)
        return VaultError::invalidInput();
    const std::string& command = arguments[0];
    const std::string& account = arguments[1];
    if (!isCanonicalUuid(account))
        return VaultError::invalidInput();
    if (command == "store")
        return store(account, env);
    if (command == "headers")
        return headers(account, env);
    if (command == "serve")
        return serve(account, env);
    if (command == "delete")
        return env.vault->remove(account);
    return VaultError::invalidInput();
}

} // namespace

HelperEnvironment standardEnvironment(CredentialVault& vault, const HelperTimeouts& timeouts) {
    HelperEnvironment env;
    env.vault = &vault;
    // The limits are copied into the factories, so the timeouts argument may be a temporary. The
    // vault is held by pointer and must outlive the environment.
    env.makeRenewalSession = [limits = timeouts.renewal] { return std::make_unique<CurlTransport>(limits); };
    env.makeBridgeSession = [limits = timeouts.request] { return std::make_unique<CurlTransport>(limits); };
    return env;
}

bool isCanonicalUuid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // These are the four separators of the 8-4-4-4-12 form: 8, then 8+1+4 = 13, 18 and 23.
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isHex(text[i]))
            return false;
    }
    return true;
}

Result<CurrentAccess> currentAccess(const std::string& account, HelperEnvironment& env) {
    auto bytes = env.vault->read(account);
    if (!bytes) {
        log("secret store read failed: " + describe(bytes.error()));
        return bytes.error();
    }
    log("credential read from the secret store");
    auto credential = StoredCredential::fromBytes(bytes->bytes);
    if (!credential)
        return credential.error();
    // The session is created inside the callback, so a token that needs no renewal opens none, and
    // it is destroyed as soon as the exchange ends.
    auto refresh = [&env](const std::string& refreshToken, const ConnectionOrigin& origin) {
        auto session = env.makeRenewalSession();
        return refreshAccess(refreshToken, origin, *session);
    };
    auto save = [&env, &account](std::string_view renewed) { return env.vault->update(account, renewed); };
    auto token = accessToken(*credential, env.now, refresh, save);
    if (!token)
        return token.error();
    std::optional<ConnectionOrigin> origin;
    // Only a renewable record carries an origin. For other credentials it stays empty, which
    // headers accepts and serve answers with a reconnect error.
    if (const auto* record = credential->renewableRecord())
        origin = record->origin;
    return CurrentAccess{std::move(*token), std::move(origin), bytes->ambiguous};
}

int runCredentialHelper(const std::vector<std::string>& arguments, HelperEnvironment& env) {
    Status outcome = dispatch(arguments, env);
    const std::string command = arguments.empty() ? std::string() : arguments[0];
    if (outcome) {
        log(command + ": done");
        return 0;
    }
    const BridgeError& error = outcome.error();
    log(command + ": failed: " + describe(error));
    // A missing item is reported by status 2 alone, with nothing written to the error stream.
    // Other keychain statuses fall through to the generic line and status 1.
    if (const auto* vault = std::get_if<VaultError>(&error);
        vault && vault->kind == VaultError::Kind::keychain && vault->status == vault_status::kItemNotFound)
        return 2;
    if (isRenewal(error, RenewalError::reconnect)) {
        (void)writeAll(env.error, kReconnectLine);
        return 3;
    }
    (void)writeAll(env.error, kGenericLine);
    return 1;
}

} // namespace bridge
