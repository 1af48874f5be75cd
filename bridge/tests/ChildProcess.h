// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bridge::testing {

// A real child process with pipes on its three standard streams.
class ChildProcess {
public:
    // `environment` replaces the child's environment when given.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 std::optional<std::map<std::string, std::string>> environment = std::nullopt);
    ~ChildProcess();

    void write(const std::string& bytes);
    void closeInput();
    // One line from standard output without its line feed; nothing at end of output.
    std::optional<std::string> readLine();
    // Closes input, drains both outputs and waits; returns the exit status (or 128 + signal).
    int finish();

    const std::string& output() const { return out_; }
    const std::string& errors() const { return err_; }

private:
    int pid_ = -1;
    int in_ = -1, outFd_ = -1, errFd_ = -1;
    std::string out_, err_, lineBuffer_;
    bool finished_ = false;
    int status_ = -1;
};

struct ProcessRun {
    int status;
    std::string out;
    std::string err;
};

// Runs to the end with `input` on standard input.
ProcessRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input = "",
                      std::optional<std::map<std::string, std::string>> environment = std::nullopt);

} // namespace bridge::testing
