// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "BridgeError.h"

#include <string>
#include <string_view>

namespace bridge {

// Lines for a person debugging an agent connection, on standard error and only when MCP_BRIDGE_LOG=1:
// standard output is the protocol. What happened, how long it took and how big it was; never a
// token, a credential or a message's content.
bool logEnabled();
void log(std::string_view line);

// A failure by its kind and numbers only: a decoder's text may quote the bytes it choked on.
std::string describe(const BridgeError& error);

// Scheme, host and path of an address, without its query.
std::string_view withoutQuery(std::string_view url);

} // namespace bridge
