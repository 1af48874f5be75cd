// SPDX-FileCopyrightText: 2026 The Tavrin Notch developers
// SPDX-License-Identifier: Apache-2.0

#include "CurlTransport.h"

#include "BridgeLog.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <curl/curl.h>
#include <mutex>

namespace bridge {

namespace {

// Sends one HTTP POST through libcurl and collects the answer under a size limit. While
// curl_easy_perform runs, onHeaderLine gathers the response head and asks the caller's onHead
// whether the body is wanted, and onBody appends the body. Both callbacks share one Transfer,
// which lives on the stack of post. A callback that returns less than it was given makes libcurl
// abort, and post uses the flags in the response to tell such a deliberate stop from a real
// failure.
struct Transfer {
    CURL* curl = nullptr;
    const std::function<BodyDecision(const HttpHead&)>* onHead = nullptr;
    std::size_t maxBody = 0;
    std::string contentType;
    // Set once the final head is complete, before onHead is asked; body bytes count only after
    // that.
    bool headDone = false;
    HttpResponse response;
};

// Reduces a Content-Type value to its bare lowercase media type, so "Application/JSON;
// charset=utf-8" becomes "application/json".
std::string mediaTypeOf(std::string_view value) {
    auto semicolon = value.find(';');
    if (semicolon != std::string_view::npos)
        value = value.substr(0, semicolon);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
        value.remove_prefix(1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.remove_suffix(1);
    std::string out(value);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* context) {
    auto* t = static_cast<Transfer*>(context);
    std::size_t length = size * count;
    std::string_view line(data, length);
    // libcurl passes header lines with their line ending, so the blank line that closes a head
    // becomes empty here.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        t->contentType.clear(); // a new response head (after an interim 1xx) starts afresh
    } else if (startsWithNoCase(line, "content-type:")) {
        // 13 is the length of "content-type:"; mediaTypeOf trims the space that usually follows.
        t->contentType = mediaTypeOf(line.substr(13));
    } else if (line.empty()) {
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200)
            return length; // interim answer; the real head follows
        char* url = nullptr;
        curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &url);
        // The address is copied into a string because libcurl owns the memory behind url.
        t->response.head = HttpHead{status, t->contentType, url != nullptr ? url : ""};
        t->headDone = true;
        if ((*t->onHead)(t->response.head) == BodyDecision::stop) {
            t->response.stopped = true;
            return 0; // aborts before any body byte is read
        }
    }
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto* t = static_cast<Transfer*>(context);
    std::size_t length = size * count;
    // Claiming the full length drops these bytes without aborting the transfer.
    if (!t->headDone)
        return length;
    // A body of exactly maxBody bytes is accepted. With a limit of 10 and 8 bytes held, a chunk of
    // 3 is refused whole and the body stays at 8.
    if (t->response.body.size() + length > t->maxBody) {
        t->response.bodyTooLarge = true;
        return 0;
    }
    t->response.body.append(data, length);
    return length;
}

// Sorts curl codes into passing network trouble and the rest. Codes not listed, such as a
// malformed address or a failed certificate check, count as not unreachable.
bool unreachable(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return true;
    default:
        return false;
    }
}

} // namespace

CurlTransport::CurlTransport(HttpLimits limits) : limits_(limits) {
    // libcurl's global setup must happen once per process, before handles are used, however many
    // transports are created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransport::~CurlTransport() {
    if (handle_ != nullptr)
        curl_easy_cleanup(static_cast<CURL*>(handle_));
}

Result<HttpResponse> CurlTransport::post(const HttpRequest& request,
                                         const std::function<BodyDecision(const HttpHead&)>& onHead,
                                         std::size_t maxBody) {
    // The handle is created on the first post and reused by later ones, which lets them share an
    // open connection.
    if (handle_ == nullptr)
        handle_ = curl_easy_init();
    CURL* curl = static_cast<CURL*>(handle_);
    if (curl == nullptr)
        return TransportError(CURLE_FAILED_INIT, false, "no HTTP handle");
    curl_easy_reset(curl); // keeps the connection cache, drops the previous request's options

    curl_slist* headers = nullptr;
    for (const auto& h : request.headers)
        headers = curl_slist_append(headers, h.c_str());
    // No "Expect: 100-continue" on large bodies (servers that ignore it stall the upload), and no
    // default "Accept: */*" unless the caller names one.
    headers = curl_slist_append(headers, "Expect:");
    bool hasAccept = std::any_of(request.headers.begin(), request.headers.end(),
                                 [](const std::string& h) { return startsWithNoCase(h, "accept:"); });
    if (!hasAccept)
        headers = curl_slist_append(headers, "Accept:");

    Transfer t;
    t.curl = curl;
    t.onHead = &onHead;
    t.maxBody = maxBody;

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is handed to the caller as an ordinary response, and the request headers are not
    // sent on to another address.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Behind a proxy the tunnel's own "200 Connection established" head would otherwise reach
    // the head decision as if it were the service's answer.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy the body, so the request has to stay alive and unchanged until the
    // transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // This option counts whole seconds and 0 would switch the idle check off, hence the minimum of
    // 1: 60000 ms gives 60, 1500 gives 1, and 400 gives 0 raised to 1.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(limits_.idle.count() / 1000)));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);

    const auto started = std::chrono::steady_clock::now();
    CURLcode code = curl_easy_perform(curl);
    // Our own body callback stopped the transfer: the answer is whatever came, not a failure.
    const bool bodyCut = code == CURLE_WRITE_ERROR && (t.response.stopped || t.response.bodyTooLarge);
    if (logEnabled()) {
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        std::string line = "POST " + std::string(withoutQuery(request.url)) + ": ";
        line += t.headDone ? "status " + std::to_string(t.response.head.status) : std::string("no answer");
        if (code != CURLE_OK && !bodyCut)
            line += std::string(", ") + curl_easy_strerror(code);
        line += ", " + std::to_string(took.count()) + " ms, " + std::to_string(request.body.size()) +
                " bytes sent, " + std::to_string(t.response.body.size()) + " received";
        if (t.response.stopped)
            line += " (body declined)";
        if (t.response.bodyTooLarge)
            line += " (body over the limit)";
        log(line);
    }
    curl_slist_free_all(headers);
    // The handle outlives this call, so it must not keep pointers to the freed list or to the
    // caller's body.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);

    if (code == CURLE_OK) {
        // A transfer that succeeds without a final head has no status to report, so it is treated
        // as an unreachable service.
        if (!t.headDone)
            return TransportError(CURLE_GOT_NOTHING, true, "no response head");
        return std::move(t.response);
    }
    // A cut answer is returned as a success; callers have to look at stopped and bodyTooLarge
    // before relying on the body being complete.
    if (bodyCut)
        return std::move(t.response);
    return TransportError(code, unreachable(code), curl_easy_strerror(code));
}

} // namespace bridge
