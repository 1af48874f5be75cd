#include "CredentialHelper.h"
#include "CurlTransport.h"
#include "LibsecretVault.h"
#include "SessionBus.h"

#include <csignal>
#include <string>
#include <vector>

#ifndef TAVRIN_VAULT_SERVICE
#define TAVRIN_VAULT_SERVICE "app.tavrin.mcp-connection"
#endif

int main(int argc, char** argv) {
    // A closed output pipe must surface as a write error (exit 1), not kill the process silently.
    std::signal(SIGPIPE, SIG_IGN);
    bridge::ensureSessionBusAddress();

    bridge::LibsecretVault vault(TAVRIN_VAULT_SERVICE);
    bridge::HelperEnvironment env;
    env.vault = &vault;
    env.makeRenewalSession = [] {
        return std::make_unique<bridge::CurlTransport>(
            bridge::HttpLimits{std::chrono::seconds(7), std::chrono::seconds(60)});
    };
    env.makeBridgeSession = [] {
        return std::make_unique<bridge::CurlTransport>(
            bridge::HttpLimits{std::chrono::seconds(30), std::chrono::seconds(60)});
    };
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return bridge::runCredentialHelper(arguments, env);
}
