// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Runs a real program for tests, with pipes on its standard streams. The constructor spawns it,
// write and readLine hold a conversation, and finish closes the input, collects the rest of both
// outputs and reaps the process. What readLine and finish read gathers in out_, so output() is
// complete only after finish. A second finish returns the remembered status, and the destructor
// relies on that flag.
extern char** environ;

namespace bridge::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           std::optional<std::map<std::string, std::string>> environment) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // Close-on-exec leaves the child with just the three duplicates made below. If it inherited
    // the write end of its own input, it would never see that input end.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // argv points into these strings, so the list is filled completely before pointers are taken;
    // growing it later could move them. The environment strings follow the same rule.
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argvStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    // An empty map gives the child an empty environment, whereas no map at all passes on this
    // process's own.
    if (environment) {
        for (const auto& [k, v] : *environment)
            envStrings.push_back(k + "=" + v);
        for (auto& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    // posix_spawn does not search PATH, so program must be a path.
    int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(),
                           environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends were closed above because a write end left open here would keep reads of
    // its output from ever reporting the end.
    in_ = in[1];
    outFd_ = out[0];
    errFd_ = err[0];
    if (rc != 0)
        throw std::runtime_error("cannot start " + program);
}

// A child still running is killed first, so that the finish call cannot wait for a program that
// will not exit; finish then reaps it.
ChildProcess::~ChildProcess() {
    if (!finished_) {
        ::kill(pid_, SIGKILL);
        finish();
    }
}

// Continues after short and interrupted writes. With SIGPIPE ignored, a child that stopped reading
// shows up as a failed write, which ends the call without telling the caller.
void ChildProcess::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(in_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void ChildProcess::closeInput() {
    if (in_ >= 0)
        ::close(in_);
    in_ = -1;
}

// Blocks until a full line has arrived. A last piece without a line feed yields nothing here but
// is still part of output().
std::optional<std::string> ChildProcess::readLine() {
    while (true) {
        auto nl = lineBuffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = lineBuffer_.substr(0, nl);
            lineBuffer_.erase(0, nl + 1);
            return line;
        }
        char buffer[65536];
        ssize_t n = ::read(outFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        // One read may bring several lines; the surplus waits in lineBuffer_ for the next call.
        lineBuffer_.append(buffer, static_cast<std::size_t>(n));
        out_.append(buffer, static_cast<std::size_t>(n));
    }
}

int ChildProcess::finish() {
    if (finished_)
        return status_;
    // A child that reads until its input ends would otherwise never exit.
    closeInput();
    // Both pipes are watched together: draining one at a time could leave the child blocked on the
    // other once that is full.
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll skips entries with a negative descriptor, so the finished stream no longer
                // wakes the loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    finished_ = true;
    // A child killed by SIGKILL, signal 9, reports 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
}

ProcessRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input,
                      std::optional<std::map<std::string, std::string>> environment) {
    ChildProcess child(program, arguments, std::move(environment));
    child.write(input);
    int status = child.finish();
    return {status, child.output(), child.errors()};
}

} // namespace bridge::testing
