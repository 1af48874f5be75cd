// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "TokenRenewal.h"

#include "BridgeLog.h"

#include <chrono>

namespace bridge {

// Supplies an access token and renews it over HTTP when it is close to expiry. accessToken works
// through the clock, refresh and save functions it is given, in the order refresh, check, save,
// return. refreshAccess makes one POST and sorts its outcome into renewal errors, of which
// accessToken treats "unavailable" specially.
std::int64_t wallClockMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Result<std::string> accessToken(const StoredCredential& credential, const Clock& now,
                                const RefreshOperation& refresh, const SaveOperation& save) {
    if (const std::string* legacy = credential.legacyToken())
        return *legacy;
    // The variant holds one of two types, so a null legacy token means this pointer is set.
    const RenewableCredential& record = *credential.renewableRecord();
    // With an expiry of 1000000, the stored token is returned at 399999 but renewed at 400000,
    // where the sum is no longer below the expiry.
    if (now() + kRenewalMarginMs < record.accessExpiresAt)
        return record.token;

    log("access token expires in " + std::to_string((record.accessExpiresAt - now()) / 1000) +
        " s: renewing");
    auto renewed = refresh(record.refreshToken, record.origin);
    if (!renewed) {
        log("renewal failed: " + describe(renewed.error()));
        // The clock is read again because the refresh may have taken a while and the old token may
        // have expired meanwhile.
        if (isRenewal(renewed.error(), RenewalError::unavailable) && now() < record.accessExpiresAt)
            return record.token;
        return renewed.error();
    }
    const AccessCredential& answer = *renewed;
    // These match the rules StoredCredential::fromBytes applies on reading, plus an expiry still
    // ahead, so the record saved below can be loaded again.
    if (!validToken(answer.token) || answer.token == record.refreshToken || !(now() < answer.accessExpiresAt))
        return RenewalError::invalidCredential;

    RenewableCredential next{answer.token, answer.accessExpiresAt, record.refreshToken, record.origin};
    // Saving comes before returning: if it fails the caller gets the error and not the new token.
    if (auto saved = save(next.encode()); !saved) {
        log("renewed token could not be saved: " + describe(saved.error()));
        return saved.error();
    }
    log("access token renewed, valid for " + std::to_string((answer.accessExpiresAt - now()) / 1000) + " s");
    return answer.token;
}

Result<AccessCredential> refreshAccess(const std::string& refreshToken, const ConnectionOrigin& origin,
                                       HttpTransport& transport) {
    HttpRequest request{
        origin.appending("agent-connections/refresh"),
        {"Authorization: Bearer " + refreshToken, "Content-Type: application/json"},
        "{}",
    };
    // Only a 200 body is ever used; the limit decides "too large" without reading further.
    auto onHead = [](const HttpHead& head) {
        return head.status == 200 ? BodyDecision::read : BodyDecision::stop;
    };
    auto response = transport.post(request, onHead, kMaxRenewalAnswerBytes);
    if (!response) {
        // Only a failure marked as unreachable becomes "unavailable", which lets accessToken fall
        // back to a token that is still valid. Other transport errors pass through unchanged.
        if (const auto* t = std::get_if<TransportError>(&response.error()); t && t->serviceUnreachable)
            return RenewalError::unavailable;
        return response.error();
    }
    // An answer from a different URL than the one asked is refused before its status or body
    // counts.
    if (response->head.url != request.url)
        return RenewalError::invalidCredential;
    long status = response->head.status;
    if (status == 200) {
        if (response->bodyTooLarge)
            return RenewalError::invalidCredential;
        return AccessCredential::decode(response->body);
    }
    if (status == 401 || status == 403)
        return RenewalError::reconnect;
    // Timeouts, rate limits and server errors count as temporary, unlike the 401 and 403 above,
    // which no fallback covers.
    if (status == 408 || status == 429 || (status >= 500 && status <= 599))
        return RenewalError::unavailable;
    return RenewalError::invalidCredential;
}

} // namespace bridge
