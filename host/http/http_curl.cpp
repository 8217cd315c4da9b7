// http_curl: the HTTP exchange over libcurl's multi interface, so that a cancel wakes the
// wait at once instead of at the next progress tick.
#include "host/http/http.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
std::once_flag s_globalInit;

struct Exchange
{
    HostHttpSink* sink = nullptr;
    CURL* easy = nullptr;
    std::string lines;      // header lines of the response being read
    bool headersDone = false;
};

bool StartsWithNoCase(const std::string& line, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (line.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
    return true;
}

// The value of a header line's number: blanks skipped, decimal digits; -1 without digits.
int64_t HeaderNumber(const std::string& line, size_t from)
{
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
        ++from;
    if (from >= line.size() || !std::isdigit(static_cast<unsigned char>(line[from]))) return -1;
    int64_t value = 0;
    while (from < line.size() && std::isdigit(static_cast<unsigned char>(line[from])))
    {
        if (value > (INT64_MAX - 9) / 10) return -1;
        value = value * 10 + (line[from++] - '0');
    }
    return value;
}

// Content-Length and whether a Location names a target, of the collected lines.
void ScanLines(const std::string& lines, int64_t* contentLength, bool* location)
{
    *contentLength = -1;
    *location = false;
    size_t start = 0;
    while (start < lines.size())
    {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        std::string line = lines.substr(start, end - start);
        if (StartsWithNoCase(line, "content-length:")) *contentLength = HeaderNumber(line, 15);
        // A blank Location names nowhere, and libcurl does not follow it; libcurl counts a
        // vertical tab and a form feed as blank too.
        if (StartsWithNoCase(line, "location:") && line.find_first_not_of(" \t\r\n\v\f", 9) != std::string::npos)
            *location = true;
        start = end + 1;
    }
}

size_t OnHeader(char* bytes, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    size_t n = size * count;
    std::string line(bytes, n);
    if (exchange->headersDone) return n; // trailers
    if (line.rfind("HTTP/", 0) == 0)
    {
        exchange->lines = line;
        return n;
    }
    if (line != "\r\n" && line != "\n")
    {
        exchange->lines += line;
        return n;
    }
    long code = 0;
    curl_easy_getinfo(exchange->easy, CURLINFO_RESPONSE_CODE, &code);
    int64_t contentLength = -1;
    bool location = false;
    ScanLines(exchange->lines, &contentLength, &location);
    // Interim answers and redirects that are about to be followed are not the response: with
    // following on, libcurl follows every 3xx answer that names a Location, but 304.
    if (code / 100 == 1 || (location && code / 100 == 3 && code != 304))
    {
        exchange->lines.clear();
        return n;
    }
    exchange->headersDone = true;
    exchange->sink->Headers(static_cast<int32_t>(code), exchange->lines, contentLength);
    return n;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    size_t n = size * count;
    exchange->sink->Body(reinterpret_cast<const uint8_t*>(bytes), n);
    return n;
}

HostHttpStage StageOf(CURLcode code, bool headersDone)
{
    if (headersDone) return HostHttpStage::Read;
    switch (code)
    {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return HostHttpStage::Address;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_OPERATION_TIMEDOUT: return HostHttpStage::Connect;
    default: return HostHttpStage::Send;
    }
}
} // namespace

struct HostHttpCancelScope
{
    HostHttpCancelScope(HostHttpCancel& cancel, CURLM* multi) : m_cancel(cancel)
    {
        std::lock_guard<std::mutex> hold(cancel.m_lock);
        cancel.m_waiting = multi;
    }
    ~HostHttpCancelScope()
    {
        std::lock_guard<std::mutex> hold(m_cancel.m_lock);
        m_cancel.m_waiting = nullptr;
    }
    HostHttpCancelScope(const HostHttpCancelScope&) = delete;
    HostHttpCancelScope& operator=(const HostHttpCancelScope&) = delete;

  private:
    HostHttpCancel& m_cancel;
};

void HostHttpCancel::Cancel()
{
    m_cancelled.store(true);
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_waiting) curl_multi_wakeup(static_cast<CURLM*>(m_waiting));
}

HostHttpOutcome HostHttp_Perform(const HostHttpRequest& request, HostHttpSink& sink, HostHttpCancel& cancel)
{
    std::call_once(s_globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HostHttpOutcome outcome;
    Exchange exchange;
    exchange.sink = &sink;
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi)
    {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        outcome.stage = HostHttpStage::Connect;
        outcome.message = "out of memory";
        return outcome;
    }
    exchange.easy = easy;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (!request.userName.empty()) curl_easy_setopt(easy, CURLOPT_USERNAME, request.userName.c_str());
    if (!request.password.empty()) curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);

    // Only the lines the caller gives go out besides the request line, Host, User-Agent and
    // the body's length: libcurl's own Accept, Expect and form Content-Type are taken away
    // unless the caller names them.
    auto named = [&](const char* prefix)
    {
        for (const std::string& line : request.headers)
            if (StartsWithNoCase(line, prefix)) return true;
        return false;
    };
    curl_slist* headers = nullptr;
    for (const std::string& line : request.headers)
        headers = curl_slist_append(headers, line.c_str());
    if (!named("accept:")) headers = curl_slist_append(headers, request.sendAccept ? "Accept: */*" : "Accept:");
    if (!named("expect:")) headers = curl_slist_append(headers, "Expect:");
    if (request.body && !named("content-type:")) headers = curl_slist_append(headers, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (request.body)
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodyLength));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(request.body));
        if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    else if (request.method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (request.method != "GET")
    {
        if (request.method == "POST")
        {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
        }
        else
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    CURLcode result = CURLE_OK;
    {
        HostHttpCancelScope scope(cancel, multi);
        curl_multi_add_handle(multi, easy);
        int running = 1;
        while (running && !cancel.Cancelled())
        {
            CURLMcode code = curl_multi_perform(multi, &running);
            if (code != CURLM_OK) break;
            if (!running) break;
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        bool finished = false;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE)
            {
                result = message->data.result;
                finished = true;
            }
        if (!finished) result = CURLE_ABORTED_BY_CALLBACK;
        curl_multi_remove_handle(multi, easy);
    }
    if (result != CURLE_OK)
    {
        outcome.stage = StageOf(result, exchange.headersDone);
        outcome.message = errorText[0] ? errorText : curl_easy_strerror(result);
    }
    else if (!exchange.headersDone)
    {
        // A response that ended on a redirect without a further one, for instance.
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        int64_t contentLength = -1;
        bool location = false;
        ScanLines(exchange.lines, &contentLength, &location);
        sink.Headers(static_cast<int32_t>(code), exchange.lines, contentLength);
    }
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    return outcome;
}
