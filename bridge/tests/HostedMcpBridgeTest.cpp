// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "HostedMcpBridge.h"

#include "CurlTransport.h"
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace bridge;
using bridge::testing::CannedReply;
using bridge::testing::CapturedRequest;
using bridge::testing::LoopbackHttpServer;
using bridge::testing::reply;
using nlohmann::json;

namespace {

// Answers every request with a matching empty result, like a well-behaved service.
CannedReply echo(const CapturedRequest& request) {
    // With exceptions turned off, a bad body gives a discarded value, which is not an object and
    // so falls into the 202 branch below.
    json message = json::parse(request.body, nullptr, false);
    if (!message.is_object() || !message.contains("id"))
        return reply(202, "");
    // The id is copied as a JSON value, so a string stays a string and a number stays a number, as
    // the bridge's id check needs.
    return reply(200, "application/json",
                 json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", json::object()}}.dump());
}

std::string request(const json& id, const std::string& method = "tools/list") {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}}.dump();
}

// Pass nullptr as id for a frame that was refused before it was forwarded; other failures carry
// the id of the request.
json error(const json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

class BridgeTest : public ::testing::Test {
protected:
    // Declared before access, whose initializer asks the running server for its origin. Swapping
    // the two would read an object that does not exist yet.
    LoopbackHttpServer server{echo};
    // Held as a Result so that a test can replace it with another origin or with a failure. The
    // bridge's callback reads it at each call, so a change also reaches a bridge that was made
    // earlier.
    Result<Authorization> access = Authorization{"access-token", *ConnectionOrigin::accept(server.origin())};
    int authorizations = 0;

    HostedMcpBridge makeBridge() {
        // The callback captures the fixture by pointer, so the bridge must not outlive the test.
        return HostedMcpBridge(
            std::make_unique<CurlTransport>(HttpLimits{std::chrono::seconds(5), std::chrono::seconds(60)}),
            [this]() -> Result<Authorization> {
                ++authorizations;
                return access;
            });
    }

    // Runs serve() over `input` and returns the output lines, parsed.
    std::vector<json> serve(const std::string& input, std::size_t maxFrame = kDefaultMaxFrame) {
        // Files rather than pipes: serve() runs on this same thread, and a frame larger than a
        // pipe's buffer would block the write with nobody reading.
        FILE* in = std::tmpfile();
        FILE* out = std::tmpfile();
        std::fwrite(input.data(), 1, input.size(), in);
        // serve() reads the descriptor and not the FILE, so buffered bytes must be flushed first.
        // The write also moved the shared offset to the end, hence the seek back to the start.
        std::fflush(in);
        ::lseek(fileno(in), 0, SEEK_SET);
        // A new bridge for each call, so a protocol version learned in one run cannot leak into
        // the next.
        auto bridge = makeBridge();
        EXPECT_TRUE(bridge.serve(fileno(in), fileno(out), maxFrame));
        std::string written;
        ::lseek(fileno(out), 0, SEEK_SET);
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fileno(out), buffer, sizeof buffer)) > 0)
            written.append(buffer, static_cast<std::size_t>(n));
        std::fclose(in);
        std::fclose(out);
        std::vector<json> lines;
        std::size_t start = 0;
        // Cuts the output at each line feed and parses the pieces. For two answers of 10 bytes the
        // feeds sit at 10 and 21, and the next starts are 11 and 22, the end. An empty or
        // malformed line makes json::parse throw, which fails the test.
        while (start < written.size()) {
            std::size_t end = written.find('\n', start);
            EXPECT_NE(end, std::string::npos) << "every answer ends with a line feed";
            // npos + 1 wraps to 0, so going on would start again from the first line and never
            // end.
            if (end == std::string::npos)
                break;
            lines.push_back(json::parse(written.substr(start, end - start)));
            start = end + 1;
        }
        return lines;
    }

    // Skips the framing and hands one frame straight to forward(). The default frame has id 7,
    // which the canned answers must repeat to be accepted.
    json forwardWith(const CannedReply& canned, const std::string& frame = request(7)) {
        // Captured by copy because the handler stays installed after this function returns.
        server.setHandler([canned](const CapturedRequest&) { return canned; });
        auto bridge = makeBridge();
        auto answer = bridge.forward(frame);
        EXPECT_TRUE(answer.has_value());
        // A missing answer becomes JSON null, so the caller's comparison fails instead of reading
        // an empty optional.
        return answer.value_or(json());
    }
};

// A valid request padded to exactly `size` bytes.
std::string frameOfSize(std::size_t size) {
    std::string head = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"pad":")";
    std::string tail = "\"}}";
    // The fixed parts take 63 + 3 bytes, so a size of 100 gets 34 letters of padding. The size
    // must be at least 66, or the unsigned subtraction wraps to a huge count.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

} // namespace

TEST(RequestId, Table) {
    // Integers are accepted up to 2^53 - 1 on either side of zero, the range in which a double
    // holds every integer exactly. The 2^64 - 1 row matters because it would turn into -1, an
    // acceptable id, if it were read as a signed number. 1.0 passes since it has no fraction, and
    // an empty string is still a string.
    struct Case {
        json id;
        bool accepted;
    } cases[] = {
        {"abc", true},
        {"", true},
        {1, true},
        {9007199254740991LL, true},
        {-9007199254740991LL, true},
        {9007199254740992LL, false},
        {-9007199254740992LL, false},
        {18446744073709551615ULL, false},
        {1.0, true},
        {1.5, false},
        {true, false},
        {nullptr, false},
        {json::array(), false},
        {json::object(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostedMcpBridge::isRequestID(c.id), c.accepted) << c.id.dump();
}

TEST_F(BridgeTest, FramingTable) {
    // Both framing errors carry a null id, even where the refused frame had a usable one, as in
    // the row with id 1 and an empty method.
    const json parseError = error(nullptr, -32700, "Parse error");
    const json invalid = error(nullptr, -32600, "Invalid JSON-RPC request");
    const json ok1 = {{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object()}};
    // Text that does not parse gives -32700, and JSON that is not an acceptable request gives
    // -32600, the bare 5 included. An empty expected list means silence, which is right for blank
    // lines and valid notifications but not for a malformed notification. A last line without a
    // line feed still counts as a frame.
    struct Case {
        const char* name;
        std::string input;
        std::vector<json> expected;
    } cases[] = {
        {"empty input", "", {}},
        {"leading line feed and empty lines", "\n\n\n", {}},
        {"bare number", "5\n", {invalid}},
        {"unterminated object", "{\"jsonrpc\":\"2.0\"\n", {parseError}},
        {"array", "[]\n", {invalid}},
        {"id 1.5",
         R"({"jsonrpc":"2.0","id":1.5,"method":"m"})"
         "\n",
         {invalid}},
        {"id true",
         R"({"jsonrpc":"2.0","id":true,"method":"m"})"
         "\n",
         {invalid}},
        {"id null",
         R"({"jsonrpc":"2.0","id":null,"method":"m"})"
         "\n",
         {invalid}},
        {"id 2^53",
         R"({"jsonrpc":"2.0","id":9007199254740992,"method":"m"})"
         "\n",
         {invalid}},
        {"wrong version",
         R"({"jsonrpc":"1.0","id":1,"method":"m"})"
         "\n",
         {invalid}},
        {"empty method",
         R"({"jsonrpc":"2.0","id":1,"method":""})"
         "\n",
         {invalid}},
        {"a response from the host",
         R"({"jsonrpc":"2.0","id":1,"result":{}})"
         "\n",
         {invalid}},
        {"invalid notification",
         R"({"jsonrpc":"2.0","method":7})"
         "\n",
         {invalid}},
        {"valid notification",
         R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
         "\n",
         {}},
        {"no final line feed", request(1), {ok1}},
        {"CRLF line", request(1) + "\r\n", {ok1}},
        {"in order",
         "5\n" + request(1) + "\n\n" + request("s") + "\n",
         {invalid, ok1, {{"jsonrpc", "2.0"}, {"id", "s"}, {"result", json::object()}}}},
        {"lowest id",
         request(-9007199254740991LL) + "\n",
         {{{"jsonrpc", "2.0"}, {"id", -9007199254740991LL}, {"result", json::object()}}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serve(c.input), c.expected) << c.name;
}

TEST_F(BridgeTest, FrameLimit) {
    const json tooLarge = error(nullptr, -32600, "MCP request too large");
    const json ok1 = {{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object()}};
    // The limit counts the frame without its line feed, so this frame at exactly the limit must
    // pass.
    std::string exact = frameOfSize(kDefaultMaxFrame);
    EXPECT_EQ(serve(exact + "\n"), std::vector<json>{ok1});
    // Comparing the whole body shows that nothing was cut off at the limit.
    EXPECT_EQ(server.requests().back().body, exact);
    // libcurl can add this header to large uploads by itself, so the transport has to suppress it.
    EXPECT_EQ(server.requests().back().header("Expect"), "") << "no 100-continue wait on large bodies";

    // One byte too many. The refusal must consume the rest of that line and no more, so that the
    // request after it is still answered.
    std::string over = frameOfSize(kDefaultMaxFrame + 1);
    EXPECT_EQ(serve(over + "\n" + request(1) + "\n"), (std::vector<json>{tooLarge, ok1}));
    EXPECT_EQ(serve(over), std::vector<json>{tooLarge}) << "oversize last line without a line feed";
    // A small limit shows the discarding across chunk boundaries and that one answer is written.
    EXPECT_EQ(serve(std::string(40000, 'x') + "\n" + request(1) + "\n", 100),
              (std::vector<json>{tooLarge, ok1}));
}

TEST_F(BridgeTest, ForwardsTheFrameAsReadWithTheExactHeaders) {
    // The odd spacing, the key order and 1.50 would not survive a parse and a dump, which sorts
    // the keys and writes 1.5. An equal body therefore shows that the original bytes were sent.
    std::string frame = R"({ "method" : "tools/list", "id" : 3 , "jsonrpc":"2.0", "params": {"a": 1.50}})";
    auto answers = serve(frame + "\n");
    ASSERT_EQ(answers.size(), 1u);
    auto q = server.requests().at(0);
    EXPECT_EQ(q.target, "/mcp");
    EXPECT_EQ(q.body, frame);
    // Compared as a full ordered list, so an extra header such as a default User-Agent fails the
    // test as surely as a missing one.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Host", "127.0.0.1:" + std::to_string(server.port())},
        {"Authorization", "Bearer access-token"},
        {"Content-Type", "application/json"},
        {"Accept", "application/json, text/event-stream"},
        {"Content-Length", std::to_string(frame.size())},
    };
    EXPECT_EQ(q.headers, expected);
}

TEST_F(BridgeTest, AnswerChecksTable) {
    const std::string body7 = R"({"jsonrpc":"2.0","id":7,"result":{"ok":true}})";
    const json passed = json::parse(body7);
    const json rpcFailure =
        json::parse(R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"bad"}})");
    // Once a request has been read, its failures are reported under its own id, here 7.
    auto failure = [](const std::string& message) { return error(7, -32603, message); };
    // The status is judged before the body: a valid body does not rescue a 404 or 500, while a 400
    // with a JSON-RPC error is passed on. Bodies that do not parse, or hold a bare scalar, count
    // as an incomplete request; objects and arrays that break the protocol count as an invalid
    // response. The 7.0 row shows that ids are matched by numeric value, though a string "7" never
    // equals the number 7.
    struct Case {
        const char* name;
        CannedReply canned;
        json expected;
    } cases[] = {
        {"200 JSON", reply(200, "application/json", body7), passed},
        {"media type parameters", reply(200, "application/json; charset=utf-8", body7), passed},
        {"400 with JSON-RPC error", reply(400, "application/json", rpcFailure.dump()), rpcFailure},
        {"404", reply(404, "application/json", body7), failure("Tavrin request failed (HTTP 404)")},
        {"500", reply(500, "application/json", body7), failure("Tavrin request failed (HTTP 500)")},
        {"302 is not followed", reply(302, "").withHeader("Location", "/mcp2"),
         failure("Tavrin request failed (HTTP 302)")},
        {"event stream", reply(200, "text/event-stream", "data: {}\n\n"),
         failure("Tavrin request failed (HTTP 200)")},
        {"no media type", reply(200, "", body7), failure("Tavrin request failed (HTTP 200)")},
        {"401", reply(401), failure("Reconnect this agent in Tavrin Personal Connections")},
        {"403", reply(403), failure("Reconnect this agent in Tavrin Personal Connections")},
        {"string id for a number",
         reply(200, "application/json", R"({"jsonrpc":"2.0","id":"7","result":{}})"),
         failure("Invalid Tavrin response")},
        {"other id", reply(200, "application/json", R"({"jsonrpc":"2.0","id":8,"result":{}})"),
         failure("Invalid Tavrin response")},
        {"both result and error",
         reply(200, "application/json",
               R"({"jsonrpc":"2.0","id":7,"result":{},"error":{"code":1,"message":"x"}})"),
         failure("Invalid Tavrin response")},
        {"neither result nor error", reply(200, "application/json", R"({"jsonrpc":"2.0","id":7})"),
         failure("Invalid Tavrin response")},
        {"wrong version", reply(200, "application/json", R"({"jsonrpc":"1.0","id":7,"result":{}})"),
         failure("Invalid Tavrin response")},
        {"array body", reply(200, "application/json", "[]"), failure("Invalid Tavrin response")},
        {"numerically equal id", reply(200, "application/json", R"({"jsonrpc":"2.0","id":7.0,"result":{}})"),
         json::parse(R"({"jsonrpc":"2.0","id":7.0,"result":{}})")},
        {"not JSON", reply(200, "application/json", "{\"jsonrpc\":"),
         failure("Could not complete the Tavrin request")},
        {"scalar JSON", reply(200, "application/json", "7"),
         failure("Could not complete the Tavrin request")},
        {"hang-up", reply(200).withHangUp(), failure("Could not complete the Tavrin request")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forwardWith(c.canned), c.expected) << c.name;
    // One request for each row shows that the redirect was not followed and that no failure, the
    // hang-up included, was retried.
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(BridgeTest, AnswerSizeLimit) {
    std::string head = R"({"jsonrpc":"2.0","id":7,"result":{"pad":")";
    std::string tail = "\"}}";
    // Padded so that the whole body, not just the result, is exactly kMaxServiceAnswer bytes long.
    std::string exact = head + std::string(kMaxServiceAnswer - head.size() - tail.size(), 'x') + tail;
    // Compares the length of the padding, so a failure does not print the whole body.
    EXPECT_EQ(forwardWith(reply(200, "application/json", exact))["result"]["pad"]
                  .get_ref<const std::string&>()
                  .size(),
              kMaxServiceAnswer - head.size() - tail.size());
    // The added space is legal after a JSON value, so size is the one ground for refusing this
    // answer.
    EXPECT_EQ(forwardWith(reply(200, "application/json", exact + " ")),
              error(7, -32603, "Tavrin response too large"));
}

TEST_F(BridgeTest, ProtocolVersionHandshake) {
    auto initializeAnswer = [](const json& result) {
        return reply(200, "application/json", json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", result}}.dump());
    };
    // One bridge serves the whole test because the negotiated version is kept inside it. The steps
    // below therefore depend on their order.
    auto bridge = makeBridge();
    // Returns the answer together with the version header that the server saw on that request.
    auto send = [&](const CannedReply& canned, const std::string& method) {
        server.setHandler([canned](const CapturedRequest&) { return canned; });
        auto answer = bridge.forward(request(1, method));
        return std::make_pair(answer.value_or(json()),
                              server.requests().back().header("MCP-Protocol-Version"));
    };

    // The month lacks its zero, so the text is not of the form 2025-06-18. This and the numeric
    // version below turn a successful answer into an error and leave no version stored.
    EXPECT_EQ(send(initializeAnswer({{"protocolVersion", "2025-6-18"}}), "initialize").first,
              error(1, -32603, "Invalid Tavrin protocol version"));
    EXPECT_EQ(send(initializeAnswer({{"protocolVersion", 20250618}}), "initialize").first,
              error(1, -32603, "Invalid Tavrin protocol version"));
    EXPECT_FALSE(bridge.protocolVersion());
    // A result that is not an object is passed on unchanged and simply sets no version.
    EXPECT_EQ(send(initializeAnswer("not an object"), "initialize").first["result"], "not an object");
    EXPECT_FALSE(bridge.protocolVersion());

    send(initializeAnswer({{"protocolVersion", "2025-06-18"}}), "initialize");
    EXPECT_EQ(bridge.protocolVersion(), "2025-06-18");
    // From here on, other methods carry the stored version.
    EXPECT_EQ(send(initializeAnswer({}), "tools/list").second, "2025-06-18");
    // A version is already stored at this point, so an empty header shows that initialize leaves
    // it out on purpose. The answer then replaces the stored version, as the ping below confirms.
    EXPECT_EQ(send(initializeAnswer({{"protocolVersion", "2024-11-05"}}), "initialize").second, "")
        << "initialize itself never carries the header";
    EXPECT_EQ(send(initializeAnswer({}), "ping").second, "2024-11-05");
    auto errorAnswer =
        reply(200, "application/json", R"({"jsonrpc":"2.0","id":1,"error":{"code":-1,"message":"no"}})");
    EXPECT_TRUE(send(errorAnswer, "initialize").first.contains("error"));
    // A failed initialize keeps the version from the last good one.
    EXPECT_EQ(bridge.protocolVersion(), "2024-11-05");
}

TEST_F(BridgeTest, AuthorizationFailures) {
    // Just the reconnect error tells the user to reconnect. Other failures, such as the keychain
    // status -25300, are reduced to the general message, so the code does not reach the host.
    struct Case {
        BridgeError failure;
        std::string message;
    } cases[] = {
        {RenewalError::reconnect, "Reconnect this agent in Tavrin Personal Connections"},
        {RenewalError::unavailable, "Could not complete the Tavrin request"},
        {VaultError::keychain(-25300), "Could not complete the Tavrin request"},
    };
    for (const auto& c : cases) {
        access = c.failure;
        // Authorization fails for both frames, but the notification has no id to answer, so a
        // single error is expected.
        EXPECT_EQ(serve(request(4) + "\n" +
                        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                        "\n"),
                  std::vector<json>{error(4, -32603, c.message)});
    }
    // Authorization comes before any network traffic, so the server must not have seen a request.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BridgeTest, NotificationsGetNoAnswerWhateverTheService) {
    server.setHandler([](const CapturedRequest&) { return reply(500, "text/plain", "boom"); });
    EXPECT_TRUE(serve(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{}})"
                      "\n")
                    .empty());
    // The notification was really forwarded, with one authorization and no retry after the 500;
    // its answer was just dropped.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(authorizations, 1);
}

TEST_F(BridgeTest, FailsWhenTheOutputCannotBeWritten) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]); // nobody reads: the write fails with EPIPE (SIGPIPE ignored below)
    // By default SIGPIPE would end the whole test process before write could return EPIPE. The
    // setting is process-wide and stays in force after this test.
    std::signal(SIGPIPE, SIG_IGN);
    FILE* in = std::tmpfile();
    // Two requests, so that stopping early can be seen: the first is forwarded before its answer
    // fails to be written, and the second must never reach the server.
    std::string input = request(1) + "\n" + request(2) + "\n";
    std::fwrite(input.data(), 1, input.size(), in);
    std::fflush(in);
    ::lseek(fileno(in), 0, SEEK_SET);
    auto bridge = makeBridge();
    auto outcome = bridge.serve(fileno(in), fds[1]);
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(std::holds_alternative<IoError>(outcome.error()));
    EXPECT_EQ(server.requests().size(), 1u) << "stops at the first failed write";
    ::close(fds[1]);
    std::fclose(in);
}

TEST_F(BridgeTest, ForwardsToALocalhostOrigin) {
    // The response URL check must hold for every accepted spelling of a local origin.
    access = Authorization{"access-token",
                           *ConnectionOrigin::accept("http://localhost:" + std::to_string(server.port()))};
    const json ok1 = {{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object()}};
    EXPECT_EQ(serve(request(1) + "\n"), std::vector<json>{ok1});
    // The Host header keeps the name as spelled in the origin and is not rewritten to 127.0.0.1.
    EXPECT_EQ(server.requests().at(0).header("Host"), "localhost:" + std::to_string(server.port()));
}

TEST_F(BridgeTest, TheProxyTunnelsAnswerIsNotTheServices) {
    // An https origin behind a proxy from the environment: the proxy grants the tunnel, then hangs up
    // before any TLS. Its "200 Connection established" must not be taken for the service's answer.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zero-initialised, so the port is 0 and the system picks a free one. getsockname then writes
    // the chosen port back into addr for the proxy URL.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // Written by the proxy thread and read here only after join(), which is why it needs no lock.
    std::string connectHead;
    std::thread proxy([&] {
        // Blocks until the bridge connects. If it never does, the shutdown of the listener below
        // makes accept fail, so join() cannot hang.
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        char chunk[4096];
        ssize_t n;
        // The head may arrive in several pieces, so reading goes on until its blank line, or until
        // the peer closes or recv fails.
        while (connectHead.find("\r\n\r\n") == std::string::npos &&
               (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
            connectHead.append(chunk, static_cast<std::size_t>(n));
        std::string granted = "HTTP/1.1 200 Connection established\r\n\r\n";
        (void)::send(fd, granted.data(), granted.size(), MSG_NOSIGNAL);
        ::close(fd);
    });
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    ::setenv("https_proxy", proxyUrl.c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    // Nothing has to listen on port 9, since the proxy grants the tunnel without opening a
    // connection to it.
    access = Authorization{"access-token", *ConnectionOrigin::accept("https://127.0.0.1:9")};
    auto answer = makeBridge().forward(request(7));
    ::unsetenv("https_proxy");
    ::shutdown(listener, SHUT_RDWR);
    proxy.join();
    ::close(listener);
    // rfind with position 0 can match only at the start, which makes this a prefix test. It shows
    // that the request did go through the proxy, without which the next check would prove little.
    EXPECT_EQ(connectHead.rfind("CONNECT 127.0.0.1:9 ", 0), 0u) << connectHead;
    // The tunnel's 200 must not be reported as an HTTP status, and the lost connection must
    // surface as an ordinary failure under id 7.
    EXPECT_EQ(answer, error(7, -32603, "Could not complete the Tavrin request"));
}
