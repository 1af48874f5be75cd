// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ChildProcess.h"
#include "CredentialHelper.h"
#include "LibsecretVault.h"
#include "LoopbackHttpServer.h"
#include "TavrinVersion.h"
#include "SecretStoreProbe.h"
#include "TokenRenewal.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The built mcp-bridge against the private secret service of scripts/with-secret-service.

using namespace bridge::testing;
using namespace std::chrono_literals;
using nlohmann::json;

// Tests the mcp-bridge program through its exit status, output and error text, and through the
// secret store behind it. Most cases run the built program with runBridge or hold a conversation
// with a ChildProcess, while a loopback HTTP server plays the remote service. SecretStoreProbe and
// LibsecretVault inspect or change stored items without going through the command line. The last
// test calls the helper inside this process, because it needs shortened timeouts.
extern char** environ;

namespace {

// The item service of the built mcp-bridge.
const std::string kVaultService = TAVRIN_VAULT_SERVICE;

// Refused arguments and refused stores share this text, so a test that expects it learns from the
// store's contents, not from the message, what went wrong.
const std::string kGeneric = "Could not obtain the Tavrin credential.\n";
// Goes with exit status 3, apart from the generic failure's status 1.
const std::string kReconnectLine = "Reconnect this agent in Tavrin Personal Connections.\n";

// Returns an empty string when the variable is unset, which the fixture's SetUp turns into a skip.
std::string bridgePath() {
    const char* path = std::getenv("MCP_BRIDGE");
    return path != nullptr ? path : "";
}

ProcessRun runBridge(const std::vector<std::string>& args, const std::string& input = "") {
    return runProgram(bridgePath(), args, input);
}

// A fresh connection id per use, so cases never share an item.
std::string newId() {
    static int counter = 0;
    // An identifier is 36 characters long, plus the terminator.
    char id[37];
    // The remainder is taken first, then multiplied, then the counter is added: process 4321 gives
    // 321 * 1000 + 1 = 321001 on its first call, so the last group is 000000321001. The process
    // part keeps ids of separate runs apart in a store they share, unless their process numbers
    // agree in the last three digits.
    std::snprintf(id, sizeof id, "6d1c2a4e-0000-4000-8000-%012d", ++counter + ::getpid() % 1000 * 1000);
    return id;
}

// The expiry chosen by the caller decides whether the program renews: less than 600000 ms ahead it
// does, further ahead it uses the token as it is. The refresh token is fixed and has to differ
// from the access token, or the record would be refused.
std::string renewableRecord(const std::string& origin, std::int64_t expiresAt,
                            const std::string& token = "access-old") {
    return json{
        {"token", token}, {"accessExpiresAt", expiresAt}, {"refreshToken", "refresh-1"}, {"origin", origin}}
        .dump();
}

// The line feed ends the frame, since serve reads one message per line.
std::string request(int id) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/list"}}.dump() + "\n";
}

std::map<std::string, std::string> currentEnvironment() {
    std::map<std::string, std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // Splits at the first equals sign, because a value may contain more of them.
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            out[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return out;
}

// The token is what this child was given to store, whether or not it succeeded; tests compare it
// with what the store holds afterwards.
struct StoreOutcome {
    int status;
    std::string err;
    std::string token;
};

// `tokens.size()` stores for one connection that all reach the secret service at once: every
// process is started and waiting on its input before any input ends. With `ownRuntimeDirectory`
// each gets a runtime directory of its own, so they share no lock (as with an older version).
std::vector<StoreOutcome> storesStartedTogether(const std::string& id, const std::vector<std::string>& tokens,
                                                bool ownRuntimeDirectory) {
    // Held by pointer so that the vector can grow without copying a ChildProcess, whose destructor
    // would kill the child and close its pipes.
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        auto environment = currentEnvironment();
        if (ownRuntimeDirectory) {
            // The id and index keep the directories apart across rounds and racers. It lies below
            // the real runtime directory.
            std::string dir = environment["XDG_RUNTIME_DIR"] + "/racer-" + id + "-" + std::to_string(i);
            ::mkdir(dir.c_str(), 0700);
            environment["XDG_RUNTIME_DIR"] = dir;
        }
        children.push_back(
            std::make_unique<ChildProcess>(bridgePath(), std::vector<std::string>{"store", id}, environment));
    }
    // Gives the children time to start and block on their input, so that the loop below releases
    // them almost together.
    std::this_thread::sleep_for(100ms);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        children[i]->write(tokens[i]);
        children[i]->closeInput();
    }
    std::vector<StoreOutcome> out;
    // Waiting in order does not hold up the later children, whose input has already ended.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        int status = children[i]->finish();
        out.push_back({status, children[i]->errors(), tokens[i]});
    }
    return out;
}

// Runs the command line in this process with the given limits; returns (status, output, errors).
struct InProcessRun {
    int status;
    std::string out;
    std::string err;
};

// Reads to the end and closes the descriptor. The write end must be closed beforehand, or the loop
// would wait forever.
std::string drain(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

InProcessRun runInProcess(bridge::CredentialVault& vault, const bridge::HelperTimeouts& timeouts,
                          const std::vector<std::string>& args, const std::string& input) {
    int in[2], out[2], err[2];
    // The single bar runs all three pipe calls, where a logical or would stop at the first
    // non-zero result.
    EXPECT_EQ(::pipe(in) | ::pipe(out) | ::pipe(err), 0);
    // Nothing reads the pipe yet, so the input has to fit in the pipe's buffer. The same holds for
    // what the helper prints, because its output is drained only after it returns. Tests that use
    // this function must keep both small.
    EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(in[1]);
    bridge::HelperEnvironment env = bridge::standardEnvironment(vault, timeouts);
    env.input = in[0];
    env.output = out[1];
    env.error = err[1];
    int status = bridge::runCredentialHelper(args, env);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    return {status, drain(out[0]), drain(err[0])};
}

// Without a program to run, the tests are skipped rather than failed. The timeout test at the end
// does not use this fixture, since it needs no built binary.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (bridgePath().empty())
            GTEST_SKIP() << "MCP_BRIDGE is not set";
    }
};

} // namespace

TEST_F(CommandLine, VersionAndHelpAreTheOnlyArgument) {
    ProcessRun version = runBridge({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "mcp-bridge " TAVRIN_VERSION "\n");
    EXPECT_EQ(version.err, "");
    ProcessRun help = runBridge({"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the rest of the help text free to change.
    EXPECT_EQ(help.out.rfind("Usage: mcp-bridge store|headers|serve|delete CONNECTION-ID\n", 0), 0u);
    // Beside a subcommand they are ordinary arguments, refused like any other.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version", newId()},
                                                 std::vector<std::string>{"headers", "--help"}}) {
        ProcessRun r = runBridge(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, kGeneric) << args[0];
    }
}

TEST_F(CommandLine, RejectedInvocations) {
    const std::string id = newId();
    // Covers a missing subcommand, a missing and a surplus argument, a subcommand in the wrong
    // case, an unknown one, and identifiers that are malformed, a character short, in braces or
    // without hyphens.
    std::vector<std::vector<std::string>> cases = {
        {},
        {"headers"},
        {"headers", id, "extra"},
        {"Headers", id},
        {"list", id},
        {"delete", "not-a-uuid"},
        {"delete", id.substr(1)},
        {"delete", "{" + id.substr(1) + "}"},
        {"delete", "6d1c2a4e00004000800000000000000000"},
    };
    for (const auto& args : cases) {
        ProcessRun r = runBridge(args);
        // Names the failing case in the messages, as all of them run through the same three
        // checks.
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_EQ(r.err, kGeneric) << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    // The identifier is checked before anything reaches the store: a bad one stores nothing.
    EXPECT_EQ(runBridge({"store", "not-a-uuid"}, "tok").status, 1);
    // The probe looks into the store directly, because the program itself would refuse this
    // identifier.
    EXPECT_TRUE(SecretStoreProbe(kVaultService).items("not-a-uuid").empty());
}

// Nothing stored is a normal answer and not a failure: headers reports it through status 2 alone,
// without any text, and delete succeeds because the wanted state already holds.
TEST_F(CommandLine, MissingItem) {
    const std::string id = newId();
    ProcessRun headers = runBridge({"headers", id});
    EXPECT_EQ(headers.status, 2);
    EXPECT_EQ(headers.out, "");
    EXPECT_EQ(headers.err, "");
    ProcessRun del = runBridge({"delete", id});
    EXPECT_EQ(del.status, 0);
    EXPECT_EQ(del.err, "");
}

TEST_F(CommandLine, StoreHeadersDeleteWithALegacyToken) {
    const std::string id = newId();
    EXPECT_EQ(runBridge({"store", id}, "tok_legacy-1").status, 0);
    ProcessRun headers = runBridge({"headers", id});
    EXPECT_EQ(headers.status, 0);
    EXPECT_EQ(headers.out, R"({"Authorization":"Bearer tok_legacy-1"})");
    EXPECT_EQ(headers.err, "");

    // A second store for the same connection must be refused and not overwrite; replacing a
    // credential takes a delete first.
    ProcessRun again = runBridge({"store", id}, "tok_legacy-2");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, kGeneric);
    EXPECT_EQ(runBridge({"headers", id}).out, R"({"Authorization":"Bearer tok_legacy-1"})")
        << "the first credential stays";

    // Status 2 from headers afterwards shows that the item is gone, and not merely unreadable.
    EXPECT_EQ(runBridge({"delete", id}).status, 0);
    EXPECT_EQ(runBridge({"headers", id}).status, 2);

    const std::string other = newId();
    // Input is not trimmed. A line feed is not a token byte, so these bytes are no legacy token,
    // and they are not a JSON object either.
    ProcessRun lineBreak = runBridge({"store", other}, "tok_legacy-1\n");
    EXPECT_EQ(lineBreak.status, 1);
    EXPECT_EQ(lineBreak.err, kGeneric);
    EXPECT_EQ(runBridge({"headers", other}).status, 2);
}

TEST_F(CommandLine, ServeWithALegacyTokenAnswersReconnectAndKeepsRunning) {
    const std::string id = newId();
    ASSERT_EQ(runBridge({"store", id}, "tok_legacy-1").status, 0);
    // The third message is a notification without an id, so it must get no answer: the expected
    // output holds exactly two lines. The reply to the second request shows that the first error
    // did not end the program.
    ProcessRun serve = runBridge(
        {"serve", id}, request(1) + request(2) + R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    EXPECT_EQ(serve.status, 0);
    EXPECT_EQ(serve.err, "");
    auto reconnect = [](int n) {
        return json{{"jsonrpc", "2.0"},
                    {"id", n},
                    {"error",
                     {{"code", -32603}, {"message", "Reconnect this agent in Tavrin Personal Connections"}}}}
                   .dump() +
               "\n";
    };
    EXPECT_EQ(serve.out, reconnect(1) + reconnect(2));
}

TEST_F(CommandLine, HeadersRenewsAnExpiringRecordAndSavesIt) {
    // The new expiry is an hour ahead, well beyond the ten-minute margin, so a second headers call
    // has no reason to renew again.
    LoopbackHttpServer service([](const CapturedRequest&) {
        return reply(
            200, "application/json",
            json{{"token", "access-new"}, {"accessExpiresAt", bridge::wallClockMillis() + 3'600'000}}.dump());
    });
    const std::string id = newId();
    // One minute ahead lies inside the renewal margin, which forces the first call to renew
    // although the token is still valid.
    ASSERT_EQ(runBridge({"store", id}, renewableRecord(service.origin(), bridge::wallClockMillis() + 60'000))
                  .status,
              0);
    ProcessRun first = runBridge({"headers", id});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, R"({"Authorization":"Bearer access-new"})");
    ASSERT_EQ(service.requests().size(), 1u);
    // The renewal has to present the refresh token, not the access token it replaces.
    EXPECT_EQ(service.requests()[0].header("Authorization"), "Bearer refresh-1");

    // This call gets the new token while the request count stays at one, so it must have come from
    // the store.
    EXPECT_EQ(runBridge({"headers", id}).out, R"({"Authorization":"Bearer access-new"})");
    EXPECT_EQ(service.requests().size(), 1u) << "the renewed record was written back";
    runBridge({"delete", id});
}

TEST_F(CommandLine, RefusedRefreshMeansReconnect) {
    // Both statuses map to "reconnect". The stored token would be good for another minute, but
    // accessToken falls back to it only when the service is unavailable, so nothing may appear on
    // standard output.
    for (int status : {401, 403}) {
        LoopbackHttpServer service([status](const CapturedRequest&) { return reply(status); });
        const std::string id = newId();
        ASSERT_EQ(
            runBridge({"store", id}, renewableRecord(service.origin(), bridge::wallClockMillis() + 60'000))
                .status,
            0);
        ProcessRun r = runBridge({"headers", id});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, kReconnectLine);
        EXPECT_EQ(r.out, "");
        runBridge({"delete", id});
    }
}

TEST_F(CommandLine, ServeReadsTheStoreForEveryMessage) {
    // Echoes the Authorization header in the result, which lets the test see which token serve had
    // read for that message.
    LoopbackHttpServer service([](const CapturedRequest& q) {
        json message = json::parse(q.body);
        return reply(
            200, "application/json",
            json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", {{"auth", q.header("Authorization")}}}}
                .dump());
    });
    const std::string id = newId();
    // The expiry is an hour ahead here and in the later records, so no renewal request reaches
    // this service, whose handler expects a JSON-RPC body.
    ASSERT_EQ(
        runBridge({"store", id}, renewableRecord(service.origin(), bridge::wallClockMillis() + 3'600'000))
            .status,
        0);

    // An agent host's minimal environment: no bus address, but the runtime directory is known.
    std::map<std::string, std::string> minimal = {{"HOME", std::getenv("HOME")}, {"PATH", "/usr/bin:/bin"}};
    // Copied only when set, since a string cannot be built from a null pointer.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        minimal["XDG_RUNTIME_DIR"] = runtime;
    ChildProcess serve(bridgePath(), {"serve", id}, minimal);
    serve.write(request(1));
    // If the output has ended, the fallback parses as JSON null, so the comparison fails with a
    // readable message instead of throwing.
    EXPECT_EQ(json::parse(serve.readLine().value_or("null")),
              (json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", {{"auth", "Bearer access-old"}}}}));

    const json cannotComplete = {{"code", -32603}, {"message", "Could not complete the Tavrin request"}};

    // Each change by another process shows on the very next message.
    ASSERT_TRUE(bridge::LibsecretVault(kVaultService)
                    .update(id, renewableRecord(service.origin(), bridge::wallClockMillis() + 3'600'000,
                                                "access-2")));
    // The same serve process is used throughout. Had it kept the first credential in memory, this
    // answer would still show access-old.
    serve.write(request(2));
    EXPECT_EQ(json::parse(serve.readLine().value_or("null"))["result"]["auth"], "Bearer access-2")
        << "a new secret on the same item";

    ASSERT_EQ(runBridge({"delete", id}).status, 0);
    // With the item gone the request gets an error reply, but the process has to stay alive for
    // the messages that follow.
    serve.write(request(3));
    EXPECT_EQ(json::parse(serve.readLine().value_or("null")),
              (json{{"jsonrpc", "2.0"}, {"id", 3}, {"error", cannotComplete}}));

    ASSERT_EQ(runBridge({"store", id},
                        renewableRecord(service.origin(), bridge::wallClockMillis() + 3'600'000, "access-3"))
                  .status,
              0);
    // A newly created item is picked up without a restart, even right after a request that failed.
    serve.write(request(4));
    EXPECT_EQ(json::parse(serve.readLine().value_or("null"))["result"]["auth"], "Bearer access-3");

    SecretStoreProbe probe(kVaultService);
    auto items = probe.items(id);
    // Checked before items[0] is used below; an assertion that stops the test is needed, as an
    // empty list would be indexed.
    ASSERT_EQ(items.size(), 1u);
    probe.setAccount(items[0], newId());
    serve.write(request(5));
    EXPECT_EQ(json::parse(serve.readLine().value_or("null"))["error"], cannotComplete)
        << "an item moved to another connection is no longer this one's";
    // Closing the input is the ordinary way to end serve, and the failed requests before it must
    // not change its exit status.
    EXPECT_EQ(serve.finish(), 0);
    EXPECT_EQ(serve.errors(), "");
    runBridge({"delete", id});
}

// Asked for with MCP_BRIDGE_LOG=1, standard error tells what happened: requests, a renewal, the store.
// No token, credential or message text reaches it, and standard output stays the protocol.
TEST_F(CommandLine, LogLinesHoldNoSecret) {
    // Each of these strings has a distinctive tail, so finding one in the log can only mean that
    // it leaked.
    const std::string oldToken = "access-old-7d41c9";
    const std::string newToken = "access-renewed-2b8e5a";
    const std::string refreshToken = "refresh-secret-93f0d1";
    const std::string question = "question-text-a61f";
    const std::string answer = "answer-text-c07e2b";
    // One server plays two parts and tells them apart by the bearer: the refresh token marks a
    // renewal, and anything else is a message to answer.
    LoopbackHttpServer service([&](const CapturedRequest& q) {
        if (q.header("Authorization") == "Bearer " + refreshToken)
            return reply(
                200, "application/json",
                json{{"token", newToken}, {"accessExpiresAt", bridge::wallClockMillis() + 3'600'000}}.dump());
        json message = json::parse(q.body);
        return reply(200, "application/json",
                     json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", {{"text", answer}}}}.dump());
    });
    const std::string id = newId();
    const std::string record = json{
        {"token", oldToken},
        {"accessExpiresAt", bridge::wallClockMillis() + 60'000},
        {"refreshToken", refreshToken},
        {"origin",
         service.origin()}}.dump();
    ASSERT_EQ(runBridge({"store", id}, record).status, 0);

    std::map<std::string, std::string> logging = currentEnvironment();
    logging["MCP_BRIDGE_LOG"] = "1";

    // The record is one minute from expiry, so this run renews and saves. It comes before serve,
    // which then finds a fresh token and sends only its message.
    ProcessRun headers = runProgram(bridgePath(), {"headers", id}, "", logging);
    ASSERT_EQ(headers.status, 0) << headers.err;
    EXPECT_EQ(headers.out, R"({"Authorization":"Bearer )" + newToken + R"("})");

    ChildProcess serve(bridgePath(), {"serve", id}, logging);
    serve.write(
        json{{"jsonrpc", "2.0"}, {"id", 7}, {"method", "tools/call"}, {"params", {{"q", question}}}}.dump() +
        "\n");
    // Standard output must parse as a plain reply even with logging on, so a log line that strayed
    // there would fail here.
    const json line = json::parse(serve.readLine().value_or("null"));
    EXPECT_EQ(line["result"]["text"], answer);
    EXPECT_EQ(serve.finish(), 0);

    // Finish has already run, so the error text of serve is complete. The two logs are joined
    // because the renewal lines come from headers, and the secrets must be absent from both.
    const std::string log = headers.err + serve.errors();
    // Without these checks an empty log would pass the search for secrets below.
    for (const std::string& expected :
         {std::string("mcp-bridge: POST ") + service.origin(), std::string("renewing"),
          std::string("access token renewed"), std::string("status 200"), std::string("headers: done")})
        EXPECT_NE(log.find(expected), std::string::npos) << expected << " is not in:\n" << log;
    for (const std::string& secret : {oldToken, newToken, refreshToken, question, answer})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds " << secret << ":\n" << log;
    runBridge({"delete", id});
}

TEST_F(CommandLine, StoresStartedTogetherKeepOne) {
    // The outcome depends on timing, so the race is repeated with a new id each round.
    for (int round = 0; round < 5; ++round) {
        const std::string id = newId();
        auto outcomes = storesStartedTogether(id, {"tok_racer-a", "tok_racer-b", "tok_racer-c"}, false);
        // Collects the tokens whose store reported success; the losers must fail with the generic
        // message.
        std::vector<std::string> stored;
        for (const auto& o : outcomes) {
            if (o.status == 0) {
                stored.push_back(o.token);
            } else {
                EXPECT_EQ(o.status, 1);
                EXPECT_EQ(o.err, kGeneric);
            }
        }
        ASSERT_EQ(stored.size(), 1u) << "round " << round << ": exactly one store reports success";
        SecretStoreProbe probe(kVaultService);
        auto items = probe.items(id);
        ASSERT_EQ(items.size(), 1u) << "round " << round;
        // Counting items is not enough: a store could report success while the token of another
        // one was kept.
        EXPECT_EQ(probe.secretAt(items[0]), stored[0]) << "the caller told \"stored\" reads its own token";
        EXPECT_EQ(runBridge({"headers", id}).out, "{\"Authorization\":\"Bearer " + stored[0] + "\"}");
        runBridge({"delete", id});
    }
}

TEST_F(CommandLine, StoresThatShareNoLockStillNeverLeaveTwo) {
    // Without a common lock the second look after creating is what refuses the duplicate; both
    // may then refuse, but none reports success for a token that is not the one stored.
    for (int round = 0; round < 8; ++round) {
        const std::string id = newId();
        auto outcomes = storesStartedTogether(id, {"tok_racer-a", "tok_racer-b"}, true);
        // Losers are not checked for their message here; what matters is that reported successes
        // and stored items agree.
        std::vector<std::string> stored;
        for (const auto& o : outcomes)
            if (o.status == 0)
                stored.push_back(o.token);
        SecretStoreProbe probe(kVaultService);
        auto items = probe.items(id);
        // With at most one item allowed, this permits one success with one item, or no success
        // with none. A success whose item was removed again, or an item nobody reported, fails.
        ASSERT_EQ(items.size(), stored.size()) << "round " << round;
        ASSERT_LE(items.size(), 1u) << "round " << round;
        // Both stores may have refused, and then there is no item to compare.
        if (!items.empty()) {
            EXPECT_EQ(probe.secretAt(items[0]), stored[0]) << "round " << round;
        }
        runBridge({"delete", id});
    }
}

TEST_F(CommandLine, HeadersSaysSoWhenTwoItemsAreStored) {
    const std::string id = newId();
    // The probe creates the items directly, because the store command would refuse the second one.
    SecretStoreProbe probe(kVaultService);
    probe.create(id, "tok_first");
    probe.create(id, "tok_second");
    ProcessRun headers = runBridge({"headers", id});
    // The duplicate is a warning, not a failure: the status stays 0, standard output holds only
    // the header, and the notice goes to standard error.
    EXPECT_EQ(headers.status, 0);
    EXPECT_EQ(headers.out, R"({"Authorization":"Bearer tok_first"})");
    EXPECT_EQ(headers.err, "More than one Tavrin credential is stored for this connection; using the one "
                           "stored first. Delete the connection and store it again to keep one.\n");
    // One delete has to remove both items, as the notice tells the user to delete and store again.
    EXPECT_EQ(runBridge({"delete", id}).status, 0);
    EXPECT_TRUE(probe.items(id).empty());
}

TEST(HelperTimeouts, RenewalAndRequestLimitsAreSettings) {
    // Pins the default limits, so that a change to them is noticed here.
    const bridge::HelperTimeouts production;
    EXPECT_EQ(production.renewal.total, 7s);
    EXPECT_EQ(production.request.total, 30s);

    // A service slower than the shortened limits but well inside the production ones.
    LoopbackHttpServer service([](const CapturedRequest& q) {
        // Both kinds of request are delayed by 1500 ms, and the path tells a renewal from a
        // message.
        if (q.target == "/agent-connections/refresh")
            return reply(200, "application/json",
                         json{{"token", "access-new"},
                              {"accessExpiresAt", bridge::wallClockMillis() + 3'600'000}}
                             .dump())
                .withDelay(1500ms);
        json message = json::parse(q.body);
        return reply(200, "application/json",
                     json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", {}}}.dump())
            .withDelay(1500ms);
    });
    // A service name of its own keeps these items apart from those of the built program.
    bridge::LibsecretVault vault("test.tavrin.mcp-connection");
    const std::string id = newId();
    // Inside the renewal margin but still valid: a renewal that times out falls back to this token.
    ASSERT_TRUE(vault.add(id, renewableRecord(service.origin(), bridge::wallClockMillis() + 300'000)));
    // 200 ms against a delay of 1500 ms makes both the renewal and the request run out of time.
    const bridge::HelperTimeouts quick{{200ms, 60s}, {200ms, 60s}};

    // The old token in the output shows that the timeout was treated as "unavailable", the one
    // renewal error that permits this fallback.
    InProcessRun headers = runInProcess(vault, quick, {"headers", id}, "");
    EXPECT_EQ(headers.status, 0) << headers.err;
    EXPECT_EQ(headers.out, R"({"Authorization":"Bearer access-old"})") << "the renewal gave up at its limit";

    // Here both limits come into play: the renewal gives up and leaves the old token, then the
    // request sent with it gives up as well. The client gets an error reply and the exit status
    // remains 0.
    InProcessRun serve = runInProcess(vault, quick, {"serve", id}, request(1));
    EXPECT_EQ(serve.status, 0);
    EXPECT_EQ(json::parse(serve.out),
              (json{{"jsonrpc", "2.0"},
                    {"id", 1},
                    {"error", {{"code", -32603}, {"message", "Could not complete the Tavrin request"}}}}))
        << "the request gave up at its limit";
    EXPECT_TRUE(vault.remove(id));
}
