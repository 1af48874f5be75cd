// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bridge::testing {

// Declares a small HTTP server for tests together with the request it records and the reply it
// sends. A test passes a handler that maps a CapturedRequest to a CannedReply, points its client
// at origin(), and afterwards inspects requests(). The handler runs on connection threads,
// possibly several at once, so state it shares needs its own protection.
struct CapturedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; // in the order received
    std::string body;

    std::string header(const std::string& name) const; // case-insensitive, "" when absent
};

struct CannedReply {
    int status = 200;
    // When empty, no Content-Type header is sent.
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> extraHeaders;
    // Also waited out before a hang-up, so the two together act as a server that stalls and then
    // drops the connection.
    std::chrono::milliseconds delay{0}; // before the head is sent
    bool hangUp = false;                // close without answering

    // The with functions change a copy and return it, so they can be chained and a shared base
    // reply stays as it was.
    CannedReply withHeader(std::string name, std::string value) const {
        CannedReply r = *this;
        r.extraHeaders.emplace_back(std::move(name), std::move(value));
        return r;
    }
    CannedReply withDelay(std::chrono::milliseconds d) const {
        CannedReply r = *this;
        r.delay = d;
        return r;
    }
    CannedReply withHangUp() const {
        CannedReply r = *this;
        r.hangUp = true;
        return r;
    }
};

inline CannedReply reply(int status, std::string contentType = "application/json", std::string body = "") {
    CannedReply r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

// A keep-alive HTTP/1.1 server on 127.0.0.1 and an ephemeral port, answering from a handler.
class LoopbackHttpServer {
public:
    using Handler = std::function<CannedReply(const CapturedRequest&)>;
    // Throws std::runtime_error when the loopback socket cannot be bound or listened on.
    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();

    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy taken under the lock, which later requests do not change.
    std::vector<CapturedRequest> requests() const;
    // Applies to requests not yet dispatched; a handler call already under way finishes with the
    // old one.
    void setHandler(Handler handler);

private:
    void acceptLoop();
    void serveConnection(int fd);

    int listenFd_ = -1;
    // Written before the acceptor thread starts and not changed after, so port() and origin() need
    // no lock.
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<CapturedRequest> requests_;
    // Descriptors stay listed and open after their worker ends, until the destructor closes them.
    std::vector<int> connections_;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

} // namespace bridge::testing
