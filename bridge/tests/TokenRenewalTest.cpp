// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "TokenRenewal.h"

#include "CurlTransport.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace bridge;
using bridge::testing::CannedReply;
using bridge::testing::CapturedRequest;
using bridge::testing::LoopbackHttpServer;
using bridge::testing::reply;
using nlohmann::json;

namespace {

// Checks token renewal at two levels. The AccessToken tests drive accessToken through Fakes, which
// supplies the clock, the refresh and the save as callbacks and records what was called. The
// RefreshAccess tests send real HTTP requests to a loopback server with canned replies, then look
// at the result and at the requests the server captured.
constexpr std::int64_t kExpiry = 1'800'000'000'000;

// Fakes::run expects this same refresh token and origin in the refresh callback, so change them
// together. Nothing connects to the origin, because that callback answers from memory.
StoredCredential renewable(std::int64_t expiresAt = kExpiry) {
    return StoredCredential::renewable(
        {"old-access", expiresAt, "the-refresh", *ConnectionOrigin::accept("http://127.0.0.1:9")});
}

// The defaults describe a renewal that works: the new token expires an hour (3'600'000 ms) after
// the old one, and the save succeeds. A test overrides just the part it is about.
struct Fakes {
    std::int64_t clock = 0;
    Result<AccessCredential> answer = AccessCredential{"new-access", kExpiry + 3'600'000};
    int refreshCalls = 0;
    std::vector<std::string> saved;
    Status saveOutcome = success();

    Result<std::string> run(const StoredCredential& credential) {
        return accessToken(
            credential, [this] { return clock; },
            [this](const std::string& refreshToken, const ConnectionOrigin& origin) {
                ++refreshCalls;
                EXPECT_EQ(refreshToken, "the-refresh");
                EXPECT_EQ(origin.url(), "http://127.0.0.1:9");
                return answer;
            },
            [this](std::string_view bytes) {
                // The bytes are recorded before the outcome is returned, so a save that fails
                // leaves its entry in `saved` too.
                saved.emplace_back(bytes);
                return saveOutcome;
            });
    }
};

// In a call such as refreshAccess(..., *quickSession()) the temporary session lives until the
// whole expression ends, which is long enough for the request.
std::unique_ptr<CurlTransport> quickSession(std::chrono::milliseconds total = std::chrono::seconds(5)) {
    return std::make_unique<CurlTransport>(HttpLimits{total, std::chrono::seconds(60)});
}

} // namespace

TEST(AccessToken, RenewsAtTheMarginAndNotBefore) {
    Fakes early;
    // The remaining life is the margin plus 1 ms here, so the old token still serves. Below, it
    // equals the margin exactly, and that already renews.
    early.clock = kExpiry - kRenewalMarginMs - 1;
    EXPECT_EQ(*early.run(renewable()), "old-access");
    EXPECT_EQ(early.refreshCalls, 0);

    Fakes atMargin;
    atMargin.clock = kExpiry - kRenewalMarginMs;
    EXPECT_EQ(*atMargin.run(renewable()), "new-access");
    ASSERT_EQ(atMargin.saved.size(), 1u);
    // Comparing parsed JSON makes the key order irrelevant, while an extra or missing key still
    // fails. The refresh token and the origin must carry over unchanged.
    EXPECT_EQ(json::parse(atMargin.saved[0]), (json{{"token", "new-access"},
                                                    {"accessExpiresAt", kExpiry + 3'600'000},
                                                    {"refreshToken", "the-refresh"},
                                                    {"origin", "http://127.0.0.1:9"}}));
}

TEST(AccessToken, LegacyNeverRenews) {
    Fakes f;
    // Far past any expiry used in these tests, yet a legacy credential is returned as it stands,
    // with no refresh and no save.
    f.clock = kExpiry * 2;
    EXPECT_EQ(*f.run(StoredCredential::legacy("plain")), "plain");
    EXPECT_EQ(f.refreshCalls, 0);
    EXPECT_TRUE(f.saved.empty());
}

TEST(AccessToken, FailuresOfTheRefresh) {
    struct Case {
        const char* name;
        // At kExpiry - 1 the refresh is already due but the old token still has a millisecond
        // left; at kExpiry it counts as expired. Only `unavailable` falls back to the old token,
        // and only in the first of these two states.
        std::int64_t clock;
        RenewalError refreshError;
        std::optional<RenewalError> expectedError; // none: the old token is used
    } cases[] = {
        {"unavailable, still valid", kExpiry - 1, RenewalError::unavailable, std::nullopt},
        {"unavailable, expired", kExpiry, RenewalError::unavailable, RenewalError::unavailable},
        {"reconnect, still valid", kExpiry - 1, RenewalError::reconnect, RenewalError::reconnect},
        {"invalid answer, still valid", kExpiry - 1, RenewalError::invalidCredential,
         RenewalError::invalidCredential},
    };
    for (const auto& c : cases) {
        Fakes f;
        f.clock = c.clock;
        f.answer = c.refreshError;
        auto r = f.run(renewable());
        if (c.expectedError) {
            ASSERT_FALSE(r) << c.name;
            EXPECT_TRUE(isRenewal(r.error(), *c.expectedError)) << c.name;
        } else {
            EXPECT_EQ(*r, "old-access") << c.name;
        }
        // A refresh that failed must not touch the stored credential, even when the call itself
        // succeeds with the old token.
        EXPECT_TRUE(f.saved.empty()) << c.name;
    }
}

TEST(AccessToken, RejectsBadAnswersWithoutSaving) {
    // The old token is still good for one second, so falling back to it would be possible. The
    // test demands an error instead: a bad answer is not treated like an unreachable server.
    const std::int64_t now = kExpiry - 1000;
    AccessCredential answers[] = {
        {"the-refresh", kExpiry + 1000}, // equals the refresh token
        {"new-access", now},             // not after now
        {"new access", kExpiry + 1000},  // not a token
        {"", kExpiry + 1000},
    };
    for (const auto& a : answers) {
        Fakes f;
        f.clock = now;
        f.answer = a;
        auto r = f.run(renewable());
        ASSERT_FALSE(r) << a.token;
        EXPECT_TRUE(isRenewal(r.error(), RenewalError::invalidCredential)) << a.token;
        EXPECT_TRUE(f.saved.empty());
    }
}

TEST(AccessToken, SaveFailureWithholdsTheNewToken) {
    Fakes f;
    f.clock = kExpiry;
    // The refresh itself succeeds with the default answer. The vault's error must come back with
    // its code intact, in place of a token that was not stored.
    f.saveOutcome = VaultError::keychain(-25293);
    auto r = f.run(renewable());
    ASSERT_FALSE(r);
    EXPECT_EQ(std::get<VaultError>(r.error()), VaultError::keychain(-25293));
}

TEST(RefreshAccess, SendsTheExactRequestAndDecodesTheAnswer) {
    LoopbackHttpServer server([](const CapturedRequest&) {
        // The text/plain type and the unknown key are deliberate: neither may keep the body from
        // being decoded.
        return reply(200, "text/plain", R"({"token":"fresh","accessExpiresAt":42,"ignored":1})");
    });
    auto origin = *ConnectionOrigin::accept(server.origin());
    auto session = quickSession();
    auto r = refreshAccess("the-refresh", origin, *session);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->token, "fresh");
    EXPECT_EQ(r->accessExpiresAt, 42);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& q = requests[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.target, "/agent-connections/refresh");
    EXPECT_EQ(q.body, "{}");
    std::vector<std::string> names;
    for (const auto& [k, v] : q.headers)
        names.push_back(k);
    // The list is compared whole and in order, so a header the library adds by itself, such as the
    // Accept that libcurl sends by default, fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"Host", "Authorization", "Content-Type", "Content-Length"}));
    EXPECT_EQ(q.header("Authorization"), "Bearer the-refresh");
    EXPECT_EQ(q.header("Content-Type"), "application/json");
}

TEST(RefreshAccess, StatusTable) {
    struct Case {
        CannedReply reply;
        // Each row has to name an error, as the loop dereferences this without a check.
        std::optional<RenewalError> expected;
    } cases[] = {
        {reply(401), RenewalError::reconnect},
        {reply(403), RenewalError::reconnect},
        {reply(408), RenewalError::unavailable},
        {reply(429), RenewalError::unavailable},
        {reply(503), RenewalError::unavailable},
        {reply(599), RenewalError::unavailable},
        {reply(302, "").withHeader("Location", "/elsewhere"), RenewalError::invalidCredential},
        {reply(204), RenewalError::invalidCredential},
        {reply(404), RenewalError::invalidCredential},
        {reply(200).withDelay(std::chrono::milliseconds(400)), RenewalError::unavailable}, // timeout
        {reply(200).withHangUp(), RenewalError::unavailable},
    };
    for (const auto& c : cases) {
        // A fresh server for each case starts the request count at zero, which the check for
        // exactly one request relies on.
        LoopbackHttpServer server([&](const CapturedRequest&) { return c.reply; });
        // Only the slow case gets a short limit, so a loaded machine cannot turn the others into timeouts.
        auto session = quickSession(c.reply.delay.count() > 0 ? std::chrono::milliseconds(150)
                                                              : std::chrono::seconds(5));
        auto r = refreshAccess("the-refresh", *ConnectionOrigin::accept(server.origin()), *session);
        ASSERT_FALSE(r) << c.reply.status;
        EXPECT_TRUE(isRenewal(r.error(), *c.expected)) << c.reply.status;
        EXPECT_EQ(server.requests().size(), 1u) << "redirects are never followed";
    }
}

TEST(RefreshAccess, AnswerOfAtMost8192Bytes) {
    // A well-formed answer padded to the exact size.
    auto answerOf = [](std::size_t size) {
        const std::string head = R"({"token":"fresh","accessExpiresAt":42,"pad":")";
        // The 2 is the closing quote and brace. The head has 45 characters, so a size of 8192
        // takes 8145 of padding: 45 + 8145 + 2. A size below 47 would wrap the unsigned
        // subtraction.
        return head + std::string(size - head.size() - 2, 'x') + "\"}";
    };
    // Both bodies are valid JSON with the same fields, so the length alone decides between them.
    for (std::size_t size : {std::size_t{8192}, std::size_t{8193}}) {
        std::string body = answerOf(size);
        ASSERT_EQ(body.size(), size);
        LoopbackHttpServer server(
            [&](const CapturedRequest&) { return reply(200, "application/json", body); });
        auto r = refreshAccess("the-refresh", *ConnectionOrigin::accept(server.origin()), *quickSession());
        if (size == 8192) {
            ASSERT_TRUE(r) << size;
            EXPECT_EQ(r->token, "fresh");
        } else {
            ASSERT_FALSE(r) << size;
            EXPECT_TRUE(isRenewal(r.error(), RenewalError::invalidCredential));
        }
    }
}

TEST(RefreshAccess, BadBodyIsTheDecodersErrorAndNoListenerIsUnavailable) {
    LoopbackHttpServer server(
        [](const CapturedRequest&) { return reply(200, "application/json", "{\"token\":"); });
    auto session = quickSession();
    auto bad = refreshAccess("r", *ConnectionOrigin::accept(server.origin()), *session);
    // JSON cut off in the middle comes back as a DecodeError, a different alternative of the error
    // variant than the RenewalError of the other failures.
    EXPECT_TRUE(std::holds_alternative<DecodeError>(bad.error()));

    int closedPort;
    {
        // The inner block ends this server's life and keeps just its port number, so the request
        // below goes to a port that had a listener a moment ago and is expected to have none now.
        LoopbackHttpServer gone([](const CapturedRequest&) { return reply(200); });
        closedPort = gone.port();
    }
    auto unreachable = refreshAccess(
        "r", *ConnectionOrigin::accept("http://127.0.0.1:" + std::to_string(closedPort)), *quickSession());
    EXPECT_TRUE(isRenewal(unreachable.error(), RenewalError::unavailable));
}
