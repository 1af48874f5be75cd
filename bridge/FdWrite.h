// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "BridgeError.h"

#include <string_view>

namespace bridge {

// Writes every byte to a file descriptor, retrying short writes and EINTR.
Status writeAll(int fd, std::string_view bytes);

} // namespace bridge
