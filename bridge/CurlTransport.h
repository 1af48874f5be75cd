// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "HttpTransport.h"

namespace bridge {

// libcurl: no redirects, no cookie engine, no credential or response cache, http and https only.
// The handle (and with it the connection) is kept across posts until the object is destroyed.
class CurlTransport final : public HttpTransport {
public:
    explicit CurlTransport(HttpLimits limits);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    Result<HttpResponse> post(const HttpRequest& request,
                              const std::function<BodyDecision(const HttpHead&)>& onHead,
                              std::size_t maxBody) override;

private:
    HttpLimits limits_;
    void* handle_ = nullptr;
};

} // namespace bridge
