// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace bridge::testing {

namespace {

// Serves scripted HTTP replies to tests over real loopback sockets. One thread accepts connections
// and starts a worker for each; a worker reads requests one after another, records them, asks the
// current handler for a reply and sends it on the same connection. One mutex guards the handler,
// the recorded requests and the lists of sockets and workers. The destructor wakes blocked threads
// by shutting sockets down, and closes descriptors after the threads are joined.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// send may take part of the data, so the loop continues from the first unsent byte. MSG_NOSIGNAL
// makes a client that has gone away show up as false here instead of ending the test process with
// SIGPIPE.
bool sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    // Other codes still need some text in the status line; 503 goes out as "503 Status".
    default:
        return "Status";
    }
}

} // namespace

// Returns the first match in the order received, so a repeated header gives its earliest value. An
// absent header and one with an empty value look the same.
std::string CapturedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (lower(k) == lower(name))
            return v;
    return "";
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below finds out which.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the port is known and the socket is listening, so a client may connect as
    // soon as the constructor returns.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Set before the sockets are shut down. A connection accepted too late for the loop below is
    // then ended by its own worker, which sees the flag before it reads.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    {
        std::lock_guard lock(mutex_);
        for (int fd : connections_)
            ::shutdown(fd, SHUT_RDWR);
    }
    // The acceptor must finish first, because it adds to workers_ and connections_; after this
    // join both can be walked without the lock.
    acceptor_.join();
    for (auto& w : workers_)
        w.join();
    // Workers only shut their sockets down; closing here keeps a descriptor from being reused while
    // the destructor above may still shut it down.
    for (int fd : connections_)
        ::close(fd);
    ::close(listenFd_);
}

std::vector<CapturedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpServer::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void LoopbackHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms limit makes the loop look at stopping_ regularly; a timeout and an error are
        // both simply tried again.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Socket and worker are added under one lock, so the destructor finds the descriptor
        // either in the list or not yet served.
        std::lock_guard lock(mutex_);
        connections_.push_back(fd);
        workers_.emplace_back([this, fd] { serveConnection(fd); });
    }
}

void LoopbackHttpServer::serveConnection(int fd) {
    // Lives as long as the connection: bytes received beyond one request stay here as the start of
    // the next.
    std::string buffer;
    char chunk[65536];
    while (!stopping_) {
        std::size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        CapturedRequest request;
        std::string head = buffer.substr(0, headEnd);
        buffer.erase(0, headEnd + 4);
        std::size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        // For "GET /mcp HTTP/1.1" the spaces are at 3 and 8, so the target is the 4 characters
        // from position 4, "/mcp".
        auto sp1 = requestLine.find(' ');
        auto sp2 = requestLine.find(' ', sp1 + 1);
        request.method = requestLine.substr(0, sp1);
        request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        // With no line break in the head there are no headers, and starting at its end skips the
        // loop. The last header has no line break either, as the head was cut before the blank
        // line.
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            std::size_t end = head.find("\r\n", pos);
            if (end == std::string::npos)
                end = head.size();
            std::string line = head.substr(pos, end - pos);
            auto colon = line.find(':');
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            request.headers.emplace_back(line.substr(0, colon), value);
            pos = end + 2;
        }
        std::size_t length =
            std::stoul(request.header("Content-Length").empty() ? "0" : request.header("Content-Length"));
        // Part of the body may have arrived with the head, so this reads just until the declared
        // length is present. Without a Content-Length header the length is 0.
        while (buffer.size() < length) {
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);

        Handler handler;
        {
            // The request is recorded before the handler runs, so it is seen even when the reply
            // hangs up. The handler is copied and called outside the lock, which lets it call
            // requests() or setHandler() without deadlock and keeps a slow one from blocking other
            // connections.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            handler = handler_;
        }
        CannedReply reply = handler(request);
        if (reply.delay.count() > 0)
            std::this_thread::sleep_for(reply.delay);
        if (reply.hangUp) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        std::string response =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
        if (!reply.contentType.empty())
            response += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto& [k, v] : reply.extraHeaders)
            response += k + ": " + v + "\r\n";
        // Sent even for an empty body as 0, since the connection stays open and the client needs
        // to know where the reply ends.
        response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
        response += reply.body;
        if (!sendAll(fd, response)) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace bridge::testing
