// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "BridgeError.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

struct HttpRequest {
    std::string url;
    std::vector<std::string> headers; // "Name: value", sent in this order
    std::string_view body;            // sent exactly as given
};

struct HttpHead {
    long status = 0;
    std::string mediaType; // Content-Type without parameters, lower case; empty when absent
    std::string url;       // the URL the response belongs to
};

enum class BodyDecision { read, stop };

struct HttpResponse {
    HttpHead head;
    std::string body;
    bool stopped = false;      // the head decision declined the body
    bool bodyTooLarge = false; // a byte arrived when the body already held the limit
};

// One POST at a time. The head is shown to `onHead` before any body byte is read, so the caller
// can decline a body it will not use.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual Result<HttpResponse> post(const HttpRequest& request,
                                      const std::function<BodyDecision(const HttpHead&)>& onHead,
                                      std::size_t maxBody) = 0;
};

struct HttpLimits {
    std::chrono::milliseconds total; // the whole transfer
    std::chrono::milliseconds idle;  // with no byte moving
};

} // namespace bridge
