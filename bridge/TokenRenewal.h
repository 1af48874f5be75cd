// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "HttpTransport.h"
#include "StoredCredential.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bridge {

// An access token is renewed when it expires within this margin.
inline constexpr std::int64_t kRenewalMarginMs = 600000;
inline constexpr std::size_t kMaxRenewalAnswerBytes = 8192;

using Clock = std::function<std::int64_t()>;
using RefreshOperation =
    std::function<Result<AccessCredential>(const std::string& refreshToken, const ConnectionOrigin& origin)>;
using SaveOperation = std::function<Status(std::string_view bytes)>;

// Milliseconds since the Unix epoch, fraction dropped.
std::int64_t wallClockMillis();

// A usable access token for `credential`: legacy tokens as they are; renewable records renewed
// (and saved) when they expire within the margin, or the old token while the service is
// unavailable and it is still valid.
Result<std::string> accessToken(const StoredCredential& credential, const Clock& now,
                                const RefreshOperation& refresh, const SaveOperation& save);

// POST <origin>/agent-connections/refresh with the refresh token as bearer.
Result<AccessCredential> refreshAccess(const std::string& refreshToken, const ConnectionOrigin& origin,
                                       HttpTransport& transport);

} // namespace bridge
