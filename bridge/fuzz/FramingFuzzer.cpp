// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// The stdio framing and one exchange per line, against an in-process service whose answer head
// and body come from the input too. Every byte written must form complete lines of JSON objects.
#include "HostedMcpBridge.h"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace bridge;

namespace {

// Feeds fuzzer bytes through HostedMcpBridge and aborts when its output breaks the line protocol.
// FakeService replaces the network with one fixed answer, and memory files stand in for standard
// input and output. The fuzz entry point splits its data into the answer, the settings and the
// input text, runs serve to the end, then reads back and parses what was written.
class FakeService final : public HttpTransport {
public:
    FakeService(HttpHead head, std::string body, bool fail)
        : head_(std::move(head)), body_(std::move(body)), fail_(fail) {}

    Result<HttpResponse> post(const HttpRequest& request,
                              const std::function<BodyDecision(const HttpHead&)>& onHead,
                              std::size_t maxBody) override {
        // A failing transport never reaches the head callback, so this comes first.
        if (fail_)
            return TransportError(7, true, "refused");
        HttpResponse response;
        response.head = head_;
        // An empty URL means the answer came from the address requested; a set one plays an answer
        // from somewhere else.
        if (response.head.url.empty())
            response.head.url = request.url;
        // The callback decides on the head before the body is looked at, so a stopped response
        // carries no body.
        if (onHead(response.head) == BodyDecision::stop) {
            response.stopped = true;
            return response;
        }
        // Small limits stand in for the real 32 MiB one.
        std::size_t limit = std::min<std::size_t>(maxBody, 4096);
        if (body_.size() > limit) {
            response.bodyTooLarge = true;
            return response;
        }
        response.body = body_;
        return response;
    }

private:
    HttpHead head_;
    std::string body_;
    bool fail_;
};

// Returns a descriptor the caller must close, rewound so that reading starts at the first byte.
// Setup failures, including a short write, abort rather than let the run go on with partial input.
int memoryFile(const std::string& contents) {
    int fd = memfd_create("fuzz", 0);
    if (fd < 0)
        std::abort();
    if (!contents.empty() &&
        ::write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
        std::abort();
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The order and ranges of the Consume calls below decide what a saved input means; changing
    // them gives existing corpus files a different meaning.
    FuzzedDataProvider in(data, size);
    static const long statuses[] = {200, 202, 204, 400, 401, 403, 404, 302, 500};
    static const char* types[] = {"application/json", "text/event-stream", "", "application/json+x"};
    HttpHead head{statuses[in.ConsumeIntegralInRange<size_t>(0, std::size(statuses) - 1)],
                  types[in.ConsumeIntegralInRange<size_t>(0, std::size(types) - 1)],
                  in.ConsumeBool() ? "" : "http://127.0.0.1:1/other"};
    bool transportFails = in.ConsumeProbability<float>() < 0.05f;
    // 0 and 1 select the two authorization failures below, and the other eight values give a
    // usable token.
    int authorization = in.ConsumeIntegralInRange<int>(0, 9);
    // Limits of 1 to 64 bytes let short inputs reach the handling of frames that are too long.
    std::size_t maxFrame =
        in.ConsumeBool() ? kDefaultMaxFrame : in.ConsumeIntegralInRange<std::size_t>(1, 64);
    // Slightly more than the 4096-byte limit in FakeService, so the too-large branch can be
    // reached.
    std::string body = in.ConsumeRandomLengthString(4200);
    // Takes what is left, so it has to stay the last call on the provider.
    std::string input = in.ConsumeRemainingBytesAsString();

    HostedMcpBridge bridge(std::make_unique<FakeService>(head, body, transportFails),
                           [authorization]() -> Result<Authorization> {
                               if (authorization == 0)
                                   return RenewalError::reconnect;
                               if (authorization == 1)
                                   return VaultError::keychain(-25300);
                               return Authorization{"token", *ConnectionOrigin::accept("http://127.0.0.1:1")};
                           });
    int inFd = memoryFile(input);
    int outFd = memoryFile("");
    if (!bridge.serve(inFd, outFd, maxFrame))
        std::abort();

    // Seeking to the end gives the size; pread then reads from offset 0 regardless of the file
    // position.
    off_t length = ::lseek(outFd, 0, SEEK_END);
    std::string written(static_cast<std::size_t>(length), '\0');
    if (length > 0 && ::pread(outFd, written.data(), written.size(), 0) != length)
        std::abort();
    ::close(inFd);
    ::close(outFd);
    // This also guards the loop below: with a final line feed, find succeeds for each line start
    // and end is never npos.
    if (!written.empty() && written.back() != '\n')
        std::abort();
    std::size_t start = 0;
    while (start < written.size()) {
        std::size_t end = written.find('\n', start);
        auto line = nlohmann::json::parse(written.begin() + static_cast<long>(start),
                                          written.begin() + static_cast<long>(end), nullptr, false);
        // An empty line does not parse and therefore aborts too.
        if (line.is_discarded() || !line.is_object() || line.value("jsonrpc", "") != "2.0")
            std::abort();
        start = end + 1;
    }
    return 0;
}
