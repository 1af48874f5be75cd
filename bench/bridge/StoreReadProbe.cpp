// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

// Times LibsecretVault::read the way `mcp-bridge serve` meets it: one read per message, and between
// two reads the rest of the loop's work. The secret service idles between messages and wakes up
// slower than it answers back to back, so a read timed in a tight loop understates the real one.
//
//   bridge-bench-store-read <service> <account> <reads> <mcp-url> <token> <tool>
//
// Spaced reads: after each read, one tools/call POST to <mcp-url> over a kept connection (what
// serve forwards) and one line through a child process's pipes and back (the host's turnaround on
// standard input and output). Prints one JSON object: the tight and spaced read medians and p99s
// and the median of the work between reads, all in microseconds.
#include "CurlTransport.h"
#include "LibsecretVault.h"
#include "SessionBus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Quantiles {
    double median, p99;
};

Quantiles quantiles(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    };
    return {at(0.5), at(0.99)};
}

// A line out to `cat` and back.
class EchoPeer {
public:
    EchoPeer() {
        int to[2], from[2];
        if (::pipe(to) != 0 || ::pipe(from) != 0)
            std::exit(1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from[1], 1);
        posix_spawn_file_actions_addclose(&actions, to[1]);
        posix_spawn_file_actions_addclose(&actions, from[0]);
        char cat[] = "cat";
        char* argv[] = {cat, nullptr};
        if (::posix_spawnp(&pid_, "cat", &actions, nullptr, argv, environ) != 0)
            std::exit(1);
        posix_spawn_file_actions_destroy(&actions);
        ::close(to[0]);
        ::close(from[1]);
        out_ = to[1];
        in_ = from[0];
    }
    ~EchoPeer() {
        ::close(out_);
        ::close(in_);
        ::waitpid(pid_, nullptr, 0);
    }
    void roundTrip(const std::string& line) {
        if (::write(out_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::exit(1);
        std::size_t got = 0;
        char buffer[4096];
        while (got < line.size()) {
            ssize_t n = ::read(in_, buffer, sizeof buffer);
            if (n <= 0)
                std::exit(1);
            got += static_cast<std::size_t>(n);
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: bridge-bench-store-read <service> <account> <reads> <mcp-url> <token> <tool>\n");
        return 64;
    }
    bridge::ensureSessionBusAddress();
    bridge::LibsecretVault vault(argv[1]);
    const std::string account = argv[2];
    const int reads = std::max(1, std::atoi(argv[3]));
    const std::string frame =
        std::string(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")") + argv[6] +
        R"(","arguments":{}}})";
    bridge::HttpRequest request{argv[4],
                                {std::string("Authorization: Bearer ") + argv[5],
                                 "Content-Type: application/json",
                                 "Accept: application/json, text/event-stream"},
                                frame};
    bridge::CurlTransport http({std::chrono::seconds(30), std::chrono::seconds(60)});
    auto readBody = [](const bridge::HttpHead&) { return bridge::BodyDecision::read; };
    EchoPeer host;
    const std::string line = frame + "\n";

    if (!vault.read(account)) {
        std::fprintf(stderr, "bridge-bench-store-read: the item cannot be read\n");
        return 1;
    }
    std::vector<double> tight, spaced, between;
    for (int i = 0; i < reads; ++i) {
        auto start = Clock::now();
        if (!vault.read(account))
            return 1;
        tight.push_back(us(Clock::now() - start));
    }
    for (int i = 0; i < reads; ++i) {
        auto start = Clock::now();
        if (!vault.read(account))
            return 1;
        auto read = Clock::now();
        auto answer = http.post(request, readBody, 1 << 20);
        if (!answer || answer->head.status != 200) {
            std::fprintf(stderr, "bridge-bench-store-read: the MCP endpoint did not answer 200\n");
            return 1;
        }
        host.roundTrip(line);
        spaced.push_back(us(read - start));
        between.push_back(us(Clock::now() - read));
    }
    Quantiles t = quantiles(tight), s = quantiles(spaced), b = quantiles(between);
    std::printf("{\"reads\":%d,\"tightMedianUs\":%.1f,\"tightP99Us\":%.1f,\"spacedMedianUs\":%.1f,"
                "\"spacedP99Us\":%.1f,\"betweenMedianUs\":%.1f}\n",
                reads, t.median, t.p99, s.median, s.p99, b.median);
    return 0;
}
