// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "StoredCredential.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace bridge;
using nlohmann::json;

namespace {

// The two ways a parse can succeed and the two ways it can fail, flattened into one value so that
// a table row can name either kind of result.
enum class Outcome { legacy, renewable, invalidCredential, decodeError };

// Success is tested first because an error can be read only from a failed result.
Outcome classify(const Result<StoredCredential>& r) {
    if (r)
        return r->isLegacy() ? Outcome::legacy : Outcome::renewable;
    if (isRenewal(r.error(), RenewalError::invalidCredential))
        return Outcome::invalidCredential;
    // An error other than invalidCredential has to be a DecodeError. EXPECT records a mismatch
    // without stopping, so a row that expects decodeError still fails when the error is of a third
    // kind.
    EXPECT_TRUE(std::holds_alternative<DecodeError>(r.error()));
    return Outcome::decodeError;
}

std::string record(const json& fields) {
    return fields.dump();
}

json base() {
    return {{"token", "access-1"}, {"accessExpiresAt", 1700000000000}, {"refreshToken", "refresh-1"}};
}

// Works on its own copy of j and returns it, so calls can be nested. An existing key is
// overwritten and a new one is added.
json with(json j, const std::string& key, json value) {
    j[key] = std::move(value);
    return j;
}

} // namespace

TEST(ValidToken, Table) {
    struct Case {
        std::string token;
        bool valid;
    } cases[] = {
        {"abc.DEF_123~-", true},
        {std::string(2048, 'a'), true},
        {std::string(2049, 'a'), false},
        {"", false},
        {"has space", false},
        {"line\n", false},
        {"tab\t", false},
        {"plus+slash/", false},
        {"caf\xc3\xa9", false},
        {std::string("nul\0x", 5), false},
    };
    // The message shows at most 20 characters, which keeps a failure of the 2049-character rows
    // readable.
    for (const auto& c : cases)
        EXPECT_EQ(validToken(c.token), c.valid) << c.token.substr(0, 20);
}

TEST(StoredCredentialBytes, Table) {
    // Built twice to hit the limit exactly. The first record is 8280 bytes, so the JSON around the
    // padding takes 88, and the second pass pads with 8192 - 88 = 8104. This works because x needs
    // no escaping and so costs one byte.
    std::string exact = record(with(base(), "pad", std::string(8192, 'x')));
    exact = record(with(base(), "pad", std::string(8192 - (exact.size() - 8192), 'x')));
    ASSERT_EQ(exact.size(), 8192u);
    // A record of the wrong shape is a decodeError, while a well-formed record with a bad value,
    // an empty input or one over 8192 bytes is an invalidCredential. So 2049 letters, too long for
    // a token but within the size limit, fail as JSON, whereas 8193 letters fail on size. The
    // space added to the 8192-byte record is legal JSON whitespace, which leaves its length as the
    // one reason to refuse it.
    struct Case {
        const char* name;
        std::string bytes;
        Outcome expected;
    } cases[] = {
        {"bare token", "tok_123", Outcome::legacy},
        {"token with line break", "tok_123\n", Outcome::decodeError},
        {"empty", "", Outcome::invalidCredential},
        {"8192 bytes", exact, Outcome::renewable},
        {"8193 bytes", exact + " ", Outcome::invalidCredential},
        {"8193 token bytes", std::string(8193, 'a'), Outcome::invalidCredential},
        {"2049-byte token is not legacy", std::string(2049, 'a'), Outcome::decodeError},
        {"renewable", record(base()), Outcome::renewable},
        {"unknown keys", record(with(base(), "scope", "mcp")), Outcome::renewable},
        {"token equals refresh", record(with(base(), "token", "refresh-1")), Outcome::invalidCredential},
        {"expiry zero", record(with(base(), "accessExpiresAt", 0)), Outcome::invalidCredential},
        {"expiry negative", record(with(base(), "accessExpiresAt", -5)), Outcome::invalidCredential},
        {"bad access token", record(with(base(), "token", "a b")), Outcome::invalidCredential},
        {"bad refresh token", record(with(base(), "refreshToken", "")), Outcome::invalidCredential},
        {"missing refresh", record(json{{"token", "a"}, {"accessExpiresAt", 1}}), Outcome::decodeError},
        {"expiry not a number", record(with(base(), "accessExpiresAt", "1")), Outcome::decodeError},
        {"expiry fraction", record(with(base(), "accessExpiresAt", 1.5)), Outcome::decodeError},
        {"origin null", record(with(base(), "origin", nullptr)), Outcome::decodeError},
        {"origin number", record(with(base(), "origin", 8080)), Outcome::decodeError},
        {"origin rejected", record(with(base(), "origin", "https://evil.example")),
         Outcome::invalidCredential},
        {"array", "[1,2]", Outcome::decodeError},
        {"truncated JSON", "{\"token\":", Outcome::decodeError},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify(StoredCredential::fromBytes(c.bytes)), c.expected) << c.name;
}

TEST(StoredCredentialBytes, LegacyTokenIsKeptAsGiven) {
    auto r = StoredCredential::fromBytes("tok_123");
    // Stops the test here on failure, since the next line dereferences the result.
    ASSERT_TRUE(r);
    EXPECT_EQ(*r->legacyToken(), "tok_123");
}

TEST(StoredCredentialBytes, OriginDefaultsToHostedAndRoundTrips) {
    auto plain = StoredCredential::fromBytes(record(base()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->renewableRecord()->origin, ConnectionOrigin::hosted());

    // The extra key x is accepted on input but must be gone after encoding.
    auto local =
        StoredCredential::fromBytes(record(with(with(base(), "origin", "http://localhost:8080"), "x", 1)));
    ASSERT_TRUE(local);
    // Parsing the encoded text makes the comparison independent of key order, while a dropped or
    // added key still fails it.
    json encoded = json::parse(local->renewableRecord()->encode());
    EXPECT_EQ(encoded, (json{{"token", "access-1"},
                             {"accessExpiresAt", 1700000000000},
                             {"refreshToken", "refresh-1"},
                             {"origin", "http://localhost:8080"}}));
}

TEST(ConnectionOriginAccept, Table) {
    // Taken from the code under test, so the rows follow the hosted address if it changes.
    const std::string hosted = ConnectionOrigin::hosted().url();
    // Matching is strict: a trailing slash, an upper-case scheme, user info or a query is refused.
    // Ports run from 1 to 65535 without leading zeros, so 65535 passes while 0, 08080 and 65536 do
    // not.
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {hosted, true},
        {hosted + "/", false},
        {"http://localhost:8080", true},
        {"https://localhost", true},
        {"http://127.0.0.1:65535", true},
        {"http://[::1]:3000", true},
        {"http://localhost:8080/", false},
        {"http://localhost:0", false},
        {"http://localhost:08080", false},
        {"http://localhost:65536", false},
        {"http://localhost:99999", false},
        {"http://localhost:123456", false},
        {"http://localhost:", false},
        {"http://example.com", false},
        {"http://localhost.example.com", false},
        {"http://user@localhost", false},
        {"http://localhost?x=1", false},
        {"ftp://localhost", false},
        {"HTTP://localhost", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto r = ConnectionOrigin::accept(c.text);
        EXPECT_EQ(r.ok(), c.accepted) << c.text;
        // A refusal must also carry the same error that a bad stored record gives.
        if (!r) {
            EXPECT_TRUE(isRenewal(r.error(), RenewalError::invalidCredential)) << c.text;
        }
    }
    EXPECT_EQ(ConnectionOrigin::accept(hosted)->url(), hosted);
    // An accepted origin has no trailing slash, so appending has to supply the one before the
    // path.
    EXPECT_EQ(ConnectionOrigin::accept("http://localhost:8080")->appending("mcp"),
              "http://localhost:8080/mcp");
}

TEST(AccessCredentialDecode, Table) {
    EXPECT_TRUE(AccessCredential::decode(R"({"token":"t","accessExpiresAt":5,"other":true})"));
    // In turn: a missing expiry, a missing token, a token of the wrong type, a non-object and text
    // that is not JSON.
    for (const char* bad :
         {R"({"token":"t"})", R"({"accessExpiresAt":5})", R"({"token":1,"accessExpiresAt":5})", "[]", "x"})
        EXPECT_TRUE(std::holds_alternative<DecodeError>(AccessCredential::decode(bad).error())) << bad;
}
