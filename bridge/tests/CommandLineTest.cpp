#include "ChildProcess.h"
#include "LoopbackHttpServer.h"
#include "TavrinVersion.h"
#include "TokenRenewal.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The built mcp-bridge against the private secret service of scripts/with-secret-service.

using namespace bridge::testing;
using nlohmann::json;

namespace {

const std::string kGeneric = "Could not obtain the Tavrin credential.\n";
const std::string kReconnectLine = "Reconnect this agent in Tavrin Personal Connections.\n";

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
    char id[37];
    std::snprintf(id, sizeof id, "6d1c2a4e-0000-4000-8000-%012d", ++counter + ::getpid() % 1000 * 1000);
    return id;
}

std::string renewableRecord(const std::string& origin, std::int64_t expiresAt,
                            const std::string& token = "access-old") {
    return json{
        {"token", token}, {"accessExpiresAt", expiresAt}, {"refreshToken", "refresh-1"}, {"origin", origin}}
        .dump();
}

std::string request(int id) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/list"}}.dump() + "\n";
}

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
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(r.status, 1) << shown;
        EXPECT_EQ(r.err, kGeneric) << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    // The identifier is checked before anything reaches the store: a bad one stores nothing.
    EXPECT_EQ(runBridge({"store", "not-a-uuid"}, "tok").status, 1);
}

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

    ProcessRun again = runBridge({"store", id}, "tok_legacy-2");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, kGeneric);
    EXPECT_EQ(runBridge({"headers", id}).out, R"({"Authorization":"Bearer tok_legacy-1"})")
        << "the first credential stays";

    EXPECT_EQ(runBridge({"delete", id}).status, 0);
    EXPECT_EQ(runBridge({"headers", id}).status, 2);

    const std::string other = newId();
    ProcessRun lineBreak = runBridge({"store", other}, "tok_legacy-1\n");
    EXPECT_EQ(lineBreak.status, 1);
    EXPECT_EQ(lineBreak.err, kGeneric);
    EXPECT_EQ(runBridge({"headers", other}).status, 2);
}

TEST_F(CommandLine, ServeWithALegacyTokenAnswersReconnectAndKeepsRunning) {
    const std::string id = newId();
    ASSERT_EQ(runBridge({"store", id}, "tok_legacy-1").status, 0);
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
    LoopbackHttpServer service([](const CapturedRequest&) {
        return reply(
            200, "application/json",
            json{{"token", "access-new"}, {"accessExpiresAt", bridge::wallClockMillis() + 3'600'000}}.dump());
    });
    const std::string id = newId();
    ASSERT_EQ(runBridge({"store", id}, renewableRecord(service.origin(), bridge::wallClockMillis() + 60'000))
                  .status,
              0);
    ProcessRun first = runBridge({"headers", id});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, R"({"Authorization":"Bearer access-new"})");
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].header("Authorization"), "Bearer refresh-1");

    EXPECT_EQ(runBridge({"headers", id}).out, R"({"Authorization":"Bearer access-new"})");
    EXPECT_EQ(service.requests().size(), 1u) << "the renewed record was written back";
    runBridge({"delete", id});
}

TEST_F(CommandLine, RefusedRefreshMeansReconnect) {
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
    LoopbackHttpServer service([](const CapturedRequest& q) {
        json message = json::parse(q.body);
        return reply(
            200, "application/json",
            json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", {{"auth", q.header("Authorization")}}}}
                .dump());
    });
    const std::string id = newId();
    ASSERT_EQ(
        runBridge({"store", id}, renewableRecord(service.origin(), bridge::wallClockMillis() + 3'600'000))
            .status,
        0);

    // An agent host's minimal environment: no bus address, but the runtime directory is known.
    std::map<std::string, std::string> minimal = {{"HOME", std::getenv("HOME")}, {"PATH", "/usr/bin:/bin"}};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        minimal["XDG_RUNTIME_DIR"] = runtime;
    ChildProcess serve(bridgePath(), {"serve", id}, minimal);
    serve.write(request(1));
    EXPECT_EQ(json::parse(serve.readLine().value_or("null")),
              (json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", {{"auth", "Bearer access-old"}}}}));

    ASSERT_EQ(runBridge({"delete", id}).status, 0);
    serve.write(request(2));
    EXPECT_EQ(json::parse(serve.readLine().value_or("null")),
              (json{{"jsonrpc", "2.0"},
                    {"id", 2},
                    {"error", {{"code", -32603}, {"message", "Could not complete the Tavrin request"}}}}));

    ASSERT_EQ(runBridge({"store", id},
                        renewableRecord(service.origin(), bridge::wallClockMillis() + 3'600'000, "access-2"))
                  .status,
              0);
    serve.write(request(3));
    EXPECT_EQ(json::parse(serve.readLine().value_or("null"))["result"]["auth"], "Bearer access-2");
    EXPECT_EQ(serve.finish(), 0);
    EXPECT_EQ(serve.errors(), "");
    runBridge({"delete", id});
}
