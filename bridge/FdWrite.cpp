// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "FdWrite.h"

#include <cerrno>
#include <unistd.h>

namespace bridge {

// Trims the view by the count each write accepts, so the next call resumes there; empty input
// succeeds without a system call, and an error can leave a prefix already written.
Status writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return IoError(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return success();
}

} // namespace bridge
