// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "HostedMcpBridge.h"
#include "FdWrite.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace bridge {

namespace {

using nlohmann::json;

// Input is split at newlines, and each non-empty frame is checked, authorized, posted and answered
// before the next one is taken up. Failures on the way become JSON-RPC errors for the client,
// while only descriptor or encoding errors end the loop. A successful initialize stores the
// protocol version that later requests carry as a header. The session is dropped when the loop
// ends, so nothing can be forwarded after that.
constexpr const char* kReconnect = "Reconnect this agent in Tavrin Personal Connections";
constexpr const char* kCouldNotComplete = "Could not complete the Tavrin request";
constexpr const char* kInvalidResponse = "Invalid Tavrin response";
// Answers are re-encoded recursively; deeper documents than any MCP result are refused rather
// than risking the stack.
constexpr std::size_t kMaxAnswerDepth = 512;

// Counts open brackets outside strings in one flat pass, so the check itself needs no recursion.
// With a limit of 2, "[[[" is refused at the third bracket while "[[],[]]" passes. Malformed text
// is left for the parser to reject.
bool deeperThan(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skipping the escaped character keeps \" from ending the string, which would make
            // later brackets count wrongly.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Checks only the shape, four digits, two and two joined by hyphens, so "0000-99-99" passes. The
// value later goes into a header line, and this shape leaves no room for a line break.
bool isProtocolVersion(const json& value) {
    if (!value.is_string())
        return false;
    const auto& s = value.get_ref<const std::string&>();
    if (s.size() != 10)
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool hyphen = i == 4 || i == 7;
        if (hyphen ? s[i] != '-' : (s[i] < '0' || s[i] > '9'))
            return false;
    }
    return true;
}

Status writeAnswer(int fd, const json& answer) {
    std::string line;
    try {
        // Compact output escapes newlines inside strings, so the answer stays on one line; invalid
        // UTF-8 is replaced instead of throwing.
        line = answer.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception&) {
        return IoError(EINVAL);
    }
    line += '\n';
    return writeAll(fd, line);
}

} // namespace

HostedMcpBridge::HostedMcpBridge(std::unique_ptr<HttpTransport> session, AuthorizationOperation authorization)
    : session_(std::move(session)), authorization_(std::move(authorization)) {}

// Accepts any string, even an empty one, and whole numbers within the range a double holds
// exactly: 1.0 passes, 1.5 and null do not.
bool HostedMcpBridge::isRequestID(const json& value) {
    if (value.is_string())
        return true;
    constexpr std::int64_t kMax = 9007199254740991; // 2^53 - 1
    // Must come before the signed test, which is also true for unsigned values: one above the
    // int64 range would turn negative there.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        return v >= -kMax && v <= kMax;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= static_cast<double>(kMax);
    }
    return false;
}

json HostedMcpBridge::rpcError(const json& id, int code, std::string_view message) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

std::optional<json> HostedMcpBridge::forward(std::string_view frame) {
    json message = json::parse(frame.begin(), frame.end(), nullptr, false);
    if (message.is_discarded())
        return rpcError(nullptr, -32700, "Parse error");

    // These refusals carry a null id even when the frame had a readable one, and are sent even
    // when it had none.
    auto invalid = [] { return rpcError(nullptr, -32600, "Invalid JSON-RPC request"); };
    if (!message.is_object())
        return invalid();
    auto version = message.find("jsonrpc");
    auto method = message.find("method");
    if (version == message.end() || *version != "2.0")
        return invalid();
    if (method == message.end() || !method->is_string() || method->get_ref<const std::string&>().empty())
        return invalid();
    auto idMember = message.find("id");
    bool notification = idMember == message.end();
    if (!notification && !isRequestID(*idMember))
        return invalid();
    // Copies are needed because both iterators point into the message, which is emptied just
    // below.
    const json id = notification ? json(nullptr) : *idMember;
    const std::string methodName = method->get<std::string>();
    message = json(); // only the raw frame travels on

    // From here on a failure is answered under the request's own id, or silently dropped for a
    // notification.
    auto fail = [&](const char* text) -> std::optional<json> {
        if (notification)
            return std::nullopt;
        return rpcError(id, -32603, text);
    };

    auto access = authorization_();
    if (!access)
        return fail(isRenewal(access.error(), RenewalError::reconnect) ? kReconnect : kCouldNotComplete);

    // The body is a view of the caller's frame, so that buffer must stay unchanged until the post
    // returns.
    HttpRequest request{
        access->origin.appending("mcp"),
        {"Authorization: Bearer " + access->token, "Content-Type: application/json",
         "Accept: application/json, text/event-stream"},
        frame,
    };
    // An initialize request negotiates the version anew, so it goes out without the earlier one.
    if (protocolVersion_ && methodName != "initialize")
        request.headers.push_back("MCP-Protocol-Version: " + *protocolVersion_);

    // A 400 is read as well as any 2xx because its JSON body may hold a JSON-RPC error worth
    // passing on.
    auto onHead = [&](const HttpHead& head) {
        if (notification || head.url != request.url)
            return BodyDecision::stop;
        bool usable = (head.status >= 200 && head.status <= 299) || head.status == 400;
        return usable && head.mediaType == "application/json" ? BodyDecision::read : BodyDecision::stop;
    };
    auto response = session_->post(request, onHead, kMaxServiceAnswer);
    if (notification)
        return std::nullopt;
    if (!response)
        return fail(kCouldNotComplete);

    const HttpHead& head = response->head;
    // This and the 401/403 test must precede the stopped test: such bodies were declined too, and
    // would otherwise get the generic HTTP status message.
    if (head.url != request.url)
        return fail(kInvalidResponse);
    if (head.status == 401 || head.status == 403)
        return fail(kReconnect);
    if (response->stopped)
        return rpcError(id, -32603, "Tavrin request failed (HTTP " + std::to_string(head.status) + ")");
    if (response->bodyTooLarge)
        return fail("Tavrin response too large");

    const std::string& body = response->body;
    // Runs before parsing, so a tree too deep to re-encode is never built.
    if (deeperThan(body, kMaxAnswerDepth))
        return fail(kCouldNotComplete);
    json answer = json::parse(body.begin(), body.end(), nullptr, false);
    if (answer.is_discarded() || !(answer.is_object() || answer.is_array()))
        return fail(kCouldNotComplete);

    if (!answer.is_object())
        return fail(kInvalidResponse);
    auto answerVersion = answer.find("jsonrpc");
    auto answerId = answer.find("id");
    bool hasResult = answer.contains("result");
    bool hasError = answer.contains("error");
    // The answer must carry the request's id with the same kind, string or number, and exactly one
    // of result and error; both or neither is refused. Numbers compare by value, so 1 matches 1.0.
    if (answerVersion == answer.end() || *answerVersion != "2.0" || answerId == answer.end() ||
        !isRequestID(*answerId) || answerId->is_string() != id.is_string() || *answerId != id ||
        hasResult == hasError)
        return fail(kInvalidResponse);

    // An error answer to initialize skips this and is passed on. A bad version fails the exchange
    // and leaves any earlier stored version in place.
    if (methodName == "initialize" && hasResult && answer["result"].is_object()) {
        auto announced = answer["result"].find("protocolVersion");
        if (announced == answer["result"].end() || !isProtocolVersion(*announced))
            return fail("Invalid Tavrin protocol version");
        protocolVersion_ = announced->get<std::string>();
    }
    return answer;
}

// The pending buffer carries an unfinished line from one read to the next, and the discarding flag
// marks that the rest of an oversized line is being skipped.
Status HostedMcpBridge::serve(int inputFd, int outputFd, std::size_t maxFrame) {
    std::string pending;
    bool discarding = false;
    char buffer[kReadChunk];
    Status outcome = success();

    auto answer = [&](std::string_view frame) -> Status {
        if (auto reply = forward(frame))
            return writeAnswer(outputFd, *reply);
        return success();
    };

    while (true) {
        ssize_t n = ::read(inputFd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            outcome = IoError(errno);
            break;
        }
        if (n == 0) {
            // A last line without a newline is still answered, unless it is the tail of an
            // oversized one.
            if (!discarding && !pending.empty())
                outcome = answer(pending);
            break;
        }
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        // One read may hold several lines or part of one: "a\nb" answers "a" now and keeps "b" for
        // the next read.
        while (!chunk.empty()) {
            std::size_t newline = chunk.find('\n');
            bool complete = newline != std::string_view::npos;
            std::string_view piece = chunk.substr(0, complete ? newline : chunk.size());
            chunk.remove_prefix(complete ? newline + 1 : chunk.size());
            if (discarding) {
                if (complete)
                    discarding = false;
                continue;
            }
            // Tested before appending, so the buffer never outgrows the limit. The newline is not
            // counted: with a limit of 10, 8 pending bytes plus 2 fit, plus 3 do not.
            if (pending.size() + piece.size() > maxFrame) {
                pending.clear();
                pending.shrink_to_fit();
                outcome = writeAnswer(outputFd, rpcError(nullptr, -32600, "MCP request too large"));
                if (!outcome)
                    break;
                // Skipping starts only if the newline has not been seen yet; otherwise the next,
                // valid line would be lost.
                if (!complete)
                    discarding = true;
                continue;
            }
            pending.append(piece);
            if (!complete)
                continue;
            // Blank lines get no answer.
            if (!pending.empty()) {
                outcome = answer(pending);
                pending.clear();
                if (!outcome)
                    break;
            }
        }
        // The breaks above leave only the inner loop, so a failed write has to be tested again
        // here to stop reading.
        if (!outcome)
            break;
    }
    session_.reset(); // invalidates the session: closes its connections
    return outcome;
}

} // namespace bridge
