// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Timing helpers shared by the inbox benchmarks.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace benchtiming {

// Wall time of one pass, in milliseconds.
inline double millis(const std::function<void()>& pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace benchtiming
