// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "CredentialHelper.h"
#include "LibsecretVault.h"
#include "SessionBus.h"
#include "TavrinVersion.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef TAVRIN_VAULT_SERVICE
#define TAVRIN_VAULT_SERVICE "app.tavrin.mcp-connection"
#endif

static const char usage[] =
    "Usage: mcp-bridge store|headers|serve|delete CONNECTION-ID\n"
    "\n"
    "Keeps the credential of one agent connection in the Secret Service and serves the Tavrin\n"
    "MCP tools over standard input and output. See mcp-bridge(1).\n";

int main(int argc, char** argv) {
    // Only as the one argument: every real invocation has a subcommand and an identifier.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("mcp-bridge " TAVRIN_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // A closed output pipe must surface as a write error (exit 1), not kill the process silently.
    std::signal(SIGPIPE, SIG_IGN);
    bridge::ensureSessionBusAddress();

    bridge::LibsecretVault vault(TAVRIN_VAULT_SERVICE);
    bridge::HelperEnvironment env = bridge::standardEnvironment(vault);
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return bridge::runCredentialHelper(arguments, env);
}
