// Http_Client: request records, their threads and the reaping of ended threads.
#include "Files/Networking/Http_Client.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "host/http/http.h"

namespace
{
const char* const CLIENT_FILE = "Files\\Networking\\Http_Client.cpp";
const char* const USER_AGENT = "Pondrel HTTP";
constexpr int32_t READ_LIMIT = 0x7FFFFFF0;
// A Content-Length reserves at most this much ahead; the block still grows as bytes come.
constexpr int64_t RESERVE_LIMIT = 64 * 1024 * 1024;

enum class Entry
{
    Get,
    Post,
    Request,
};

char* CopyText(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MemoryManager::Alloc(n, CLIENT_FILE, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

bool s_errorLogging = false;
} // namespace

// The thread's side of a running request: what it has read so far, behind its own lock.
struct HttpTransfer : HostHttpSink
{
    HostHttpRequest request; // built on the main thread before the thread starts
    bool addressOk = true;
    int32_t headersMap = -1;

    std::mutex lock;
    int32_t status = HTTP_STATUS_CREATED;
    int32_t httpStatus = 200;
    int32_t contentLength = -1;
    int32_t received = 0;
    int32_t capacity = 0;
    uint8_t* data = nullptr; // the body block, owned until the reaper takes it
    std::string error;       // "label: message\n", empty for none
    bool headersIn = false;

    HostHttpCancel cancel;
    std::atomic<bool> ended{false};

    ~HttpTransfer() override { MemoryManager::Free(data); }

    void Headers(int32_t code, const std::string& rawHeaders, int64_t length) override
    {
        HttpHeaders_Parse(rawHeaders.c_str(), headersMap);
        std::lock_guard<std::mutex> hold(lock);
        headersIn = true;
        httpStatus = code;
        status = HTTP_STATUS_IN_PROGRESS;
        if (length >= 0)
        {
            contentLength = static_cast<int32_t>(std::min<int64_t>(length, READ_LIMIT));
            int64_t wanted = std::min<int64_t>(length, RESERVE_LIMIT) + 1;
            if (capacity < wanted) Grow(static_cast<int32_t>(wanted));
        }
    }

    void Body(const uint8_t* bytes, size_t count) override
    {
        std::lock_guard<std::mutex> hold(lock);
        if (count > static_cast<size_t>(READ_LIMIT - received))
        {
            Record("InternetReadFile", "the response is too large");
            cancel.Cancel();
            return;
        }
        int32_t n = static_cast<int32_t>(count);
        if (capacity - received < n)
        {
            int64_t next = capacity > 0 ? capacity : 1;
            while (next - received < n)
                next = next * 3 / 2 + 1;
            Grow(static_cast<int32_t>(std::min<int64_t>(next, READ_LIMIT)));
        }
        std::memcpy(data + received, bytes, count);
        received += n;
    }

    // The block's bytes past those received are never read (the text result writes its own
    // end after them), so the grown part is not cleared: a body announced by its length would
    // otherwise be written twice, once as zeros.
    void Grow(int32_t size)
    {
        data = static_cast<uint8_t*>(
            MemoryManager::ReallocUncleared(data, static_cast<size_t>(size), CLIENT_FILE, __LINE__));
        capacity = size;
    }

    void Record(const char* label, const std::string& message)
    {
        error = std::string(label) + ": " + message + "\n";
        if (error.size() >= static_cast<size_t>(HTTP_ERROR_TEXT_SIZE)) error.resize(HTTP_ERROR_TEXT_SIZE - 1);
    }
};

namespace
{
struct ThreadSlot
{
    std::thread thread;
    HttpRequestContextWin32* request = nullptr;
    std::unique_ptr<HttpTransfer> transfer;
};
ThreadSlot s_slots[HTTP_MAX_THREADS];
int32_t s_slotCount = 0;

void RunTransfer(HttpTransfer* transfer)
{
    if (!transfer->addressOk)
    {
        std::lock_guard<std::mutex> hold(transfer->lock);
        transfer->Record("InternetConnect", "the url could not be split");
    }
    else
    {
        HostHttpOutcome outcome = HostHttp_Perform(transfer->request, *transfer, transfer->cancel);
        if (outcome.stage != HostHttpStage::None)
        {
            std::lock_guard<std::mutex> hold(transfer->lock);
            const char* label = outcome.stage == HostHttpStage::Address   ? "InternetCanonicalizeUrl"
                                : outcome.stage == HostHttpStage::Connect ? "InternetConnect"
                                : outcome.stage == HostHttpStage::Send    ? "HttpSendRequest"
                                                                          : "InternetReadFile";
            if (transfer->error.empty()) transfer->Record(label, outcome.message);
        }
    }
    {
        // A request that never had an answer has no status code.
        std::lock_guard<std::mutex> hold(transfer->lock);
        if (!transfer->headersIn) transfer->httpStatus = 0;
    }
    transfer->ended.store(true);
}

// The request line, headers and body of a record, for its kind.
std::unique_ptr<HttpTransfer> MakeTransfer(HttpRequestContextWin32* request, Entry entry)
{
    auto transfer = std::make_unique<HttpTransfer>();
    HttpUrlParts parts;
    transfer->addressOk = Http_CrackUrl(request->url, &parts);
    // A url that cannot be split goes to the release console; its connection then fails on
    // the thread and is recorded as the request's error.
    if (!transfer->addressOk) HttpError_Log("InternetCanonicalizeUrl", "the url could not be split");
    HostHttpRequest& out = transfer->request;
    out.url = Http_RequestAddress(parts);
    out.userName = parts.userName;
    out.password = parts.password;
    out.userAgent = USER_AGENT;
    transfer->headersMap = request->headersMap;
    transfer->capacity = request->capacity;
    transfer->data = static_cast<uint8_t*>(
        MemoryManager::Alloc(static_cast<size_t>(std::max(request->capacity, 1)), CLIENT_FILE, __LINE__, false));
    const uint8_t* body = request->bodyLength > 0 ? request->data : nullptr;
    switch (entry)
    {
    case Entry::Get:
        out.method = "GET";
        transfer->status = HTTP_STATUS_OPENED;
        break;
    case Entry::Post:
        out.method = "POST";
        out.sendAccept = true;
        out.headers.push_back("Content-Type: application/x-www-form-urlencoded");
        out.body = body ? body : reinterpret_cast<const uint8_t*>("");
        out.bodyLength = body ? static_cast<size_t>(request->bodyLength) : 0;
        transfer->status = HTTP_STATUS_OPENED;
        break;
    case Entry::Request:
    {
        auto* full = static_cast<HttpRequestContextFull*>(request);
        out.method = full->method ? full->method : "GET";
        int32_t status = request->status;
        if (out.method == "POST") status = HTTP_STATUS_OPENED_POST;
        else if (out.method == "GET") status = HTTP_STATUS_OPENED;
        transfer->status = status;
        out.sendAccept = status != HTTP_STATUS_OPENED;
        const char* text = full->headerText ? full->headerText : "";
        while (*text)
        {
            const char* end = text + std::strcspn(text, "\r\n");
            if (end > text) out.headers.emplace_back(text, end);
            text = end;
            while (*text == '\r' || *text == '\n')
                ++text;
        }
        out.body = body;
        out.bodyLength = body ? static_cast<size_t>(request->bodyLength) : 0;
        break;
    }
    }
    return transfer;
}

void Unlink(HttpRequestContext* request)
{
    HttpRequests_Lock();
    for (HttpRequestContext** link = &HttpRequests; *link; link = &(*link)->next)
        if (*link == request)
        {
            *link = request->next;
            break;
        }
    HttpRequests_Unlock();
}

enum class Started
{
    Running,  // its thread runs the request
    NoThread, // every thread is in use
    Refused,  // the system refused its thread: nothing runs it
};

Started HttpThread_Start(HttpRequestContextWin32* request, Entry entry)
{
    if (s_slotCount >= HTTP_MAX_THREADS) return Started::NoThread;
    std::unique_ptr<HttpTransfer> transfer = MakeTransfer(request, entry);
    request->status = transfer->status;
    std::thread thread;
    try
    {
        thread = std::thread(RunTransfer, transfer.get());
    }
    catch (const std::system_error& failure)
    {
        HttpError_Log("Create Http Thread", failure.what());
        return Started::Refused;
    }
    ThreadSlot& slot = s_slots[s_slotCount++];
    slot.thread = std::move(thread);
    slot.request = request;
    slot.transfer = std::move(transfer);
    return Started::Running;
}

Entry EntryOfWaiting(int32_t status)
{
    return status == HTTP_STATUS_WAITING_POST ? Entry::Post
           : status == HTTP_STATUS_WAITING_REQUEST ? Entry::Request
                                                   : Entry::Get;
}

// A waiting request whose thread the system refused: its id is out and the script waits for
// its event, so it completes as a request that never had an answer (no status code, nothing
// received); the pass then fires its event and runs its cleanup.
void FailWaiting(HttpRequestContextWin32* request)
{
    request->httpStatus = 0;
    request->received = 0;
    request->status = HTTP_STATUS_COMPLETE;
}

// Starts the oldest waiting request. One whose thread is refused completes as failed and the
// next oldest is tried in its place: the freed thread is still free, and the requests behind
// would otherwise wait for one that never ends.
void HttpThread_StartWaiting()
{
    for (;;)
    {
        HttpRequestContextWin32* oldest = nullptr;
        HttpRequests_Lock();
        for (HttpRequestContext* request = HttpRequests; request; request = request->next)
            if (request->active &&
                (request->status == HTTP_STATUS_WAITING_POST || request->status == HTTP_STATUS_WAITING_GET ||
                 request->status == HTTP_STATUS_WAITING_REQUEST))
                oldest = static_cast<HttpRequestContextWin32*>(request);
        HttpRequests_Unlock();
        if (!oldest) return;
        Entry entry = EntryOfWaiting(oldest->status);
        oldest->status = HTTP_STATUS_CREATED;
        if (HttpThread_Start(oldest, entry) != Started::Refused) return;
        FailWaiting(oldest);
    }
}

// Copies the thread's progress into the record (main thread); with final, the body too.
void CopyProgress(ThreadSlot& slot, bool final)
{
    HttpTransfer& transfer = *slot.transfer;
    HttpRequestContextWin32& request = *slot.request;
    std::lock_guard<std::mutex> hold(transfer.lock);
    request.status = transfer.status;
    request.httpStatus = transfer.httpStatus;
    request.contentLength = transfer.contentLength;
    request.received = transfer.received;
    if (!final) return;
    MemoryManager::Free(request.data);
    request.data = transfer.data;
    request.capacity = transfer.capacity;
    transfer.data = nullptr;
    if (!transfer.error.empty())
    {
        if (!request.errorText)
            request.errorText = static_cast<char*>(
                MemoryManager::Alloc(HTTP_ERROR_TEXT_SIZE, CLIENT_FILE, __LINE__, true));
        std::snprintf(request.errorText, HTTP_ERROR_TEXT_SIZE, "%s", transfer.error.c_str());
    }
}

HttpRequestContextWin32* NewRecord(const char* url, HttpRequestProcess process, HttpRequestCleanup cleanup,
                                   void* userData, bool full)
{
    if (full) return new HttpRequestContextFull(url, HTTP_DATA_BLOCK, process, cleanup, userData, false);
    return new HttpRequestContextWin32(url, HTTP_DATA_BLOCK, process, cleanup, userData, false);
}

// Puts the body into the record's data block (a larger body gets a block of its own size).
void StoreBody(HttpRequestContextWin32* request, const void* body, int32_t length)
{
    if (!body || length <= 0)
    {
        request->bodyLength = 0;
        return;
    }
    if (length > request->capacity)
    {
        MemoryManager::Free(request->data);
        request->data = static_cast<uint8_t*>(
            MemoryManager::Alloc(static_cast<size_t>(length), CLIENT_FILE, __LINE__, false));
        request->capacity = length;
    }
    std::memcpy(request->data, body, static_cast<size_t>(length));
    request->bodyLength = length;
}

bool Start(HttpRequestContextWin32* request, Entry entry, int32_t waitingStatus)
{
    const Started started = HttpThread_Start(request, entry);
    if (started == Started::NoThread) request->status = waitingStatus;
    if (started != Started::Refused) return true;
    // The starter gives no id for it, so no event fires: the cleanup frees what the requester
    // handed over with the request.
    Unlink(request);
    if (request->cleanup) request->cleanup(request);
    delete request;
    return false;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-encodes the bytes that cannot stand in a url; a '%' that starts an escape stays.
std::string Canonical(const std::string& text)
{
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool escape = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
                      c == '`' || c == '{' || c == '|' || c == '}';
        if (c == '%' && !(i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0))
            escape = true;
        if (escape)
        {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}
} // namespace

HttpRequestContextWin32::~HttpRequestContextWin32()
{
    MemoryManager::Free(errorText);
    errorText = nullptr;
}

HttpRequestContextFull::~HttpRequestContextFull()
{
    MemoryManager::Free(method);
    MemoryManager::Free(headerText);
    method = nullptr;
    headerText = nullptr;
}

bool Http_CrackUrl(const char* url, HttpUrlParts* parts)
{
    *parts = HttpUrlParts{};
    if (!url) return false;
    std::string text = url;
    size_t separator = text.find("://");
    if (separator == std::string::npos) return false;
    std::string scheme = text.substr(0, separator);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int32_t schemeNumber = scheme == "http" ? HTTP_SCHEME_HTTP : scheme == "https" ? HTTP_SCHEME_HTTPS : 0;
    if (!schemeNumber) return false;
    std::string rest = text.substr(separator + 3);
    size_t fragment = rest.find('#');
    if (fragment != std::string::npos) rest.resize(fragment);
    size_t authorityEnd = rest.find_first_of("/?");
    std::string authority = rest.substr(0, authorityEnd);
    std::string path = authorityEnd == std::string::npos ? "" : rest.substr(authorityEnd);
    if (path.empty() || path[0] == '?') path = "/" + path;

    HttpUrlParts out;
    out.scheme = schemeNumber;
    out.port = schemeNumber == HTTP_SCHEME_HTTPS ? 443 : 80;
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
    {
        std::string user = authority.substr(0, at);
        authority = authority.substr(at + 1);
        size_t colon = user.find(':');
        out.userName = user.substr(0, colon);
        if (colon != std::string::npos) out.password = user.substr(colon + 1);
    }
    std::string host = authority;
    std::string portText;
    bool hasPort = false;
    if (!host.empty() && host[0] == '[')
    {
        size_t close = host.find(']');
        if (close == std::string::npos) return false;
        if (close + 1 < host.size())
        {
            if (host[close + 1] != ':') return false;
            portText = host.substr(close + 2);
            hasPort = true;
        }
        host.resize(close + 1);
    }
    else
    {
        size_t colon = host.find(':');
        if (colon != std::string::npos)
        {
            portText = host.substr(colon + 1);
            host.resize(colon);
            hasPort = true;
        }
    }
    if (host.empty()) return false;
    for (char c : host)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '\\') return false;
    if (hasPort && !portText.empty())
    {
        uint32_t port = 0;
        for (char c : portText)
        {
            if (c < '0' || c > '9') return false;
            port = port * 10 + static_cast<uint32_t>(c - '0');
            if (port > 65535) return false;
        }
        if (port == 0) return false;
        out.port = static_cast<uint16_t>(port);
    }
    out.host = host;
    out.path = Canonical(path);
    *parts = out;
    return true;
}

std::string Http_RequestAddress(const HttpUrlParts& parts)
{
    if (parts.host.empty()) return "";
    return std::string(parts.Secure() ? "https://" : "http://") + parts.host + ":" + std::to_string(parts.port) +
           parts.path;
}

bool HTTP_Get(const char* url, int ignored, HttpRequestProcess process, HttpRequestCleanup cleanup, void* userData)
{
    (void)ignored;
    HttpRequestContextWin32* request = NewRecord(url, process, cleanup, userData, false);
    return Start(request, Entry::Get, HTTP_STATUS_WAITING_GET);
}

bool HTTP_Post(const char* url, const char* body, HttpRequestProcess process, HttpRequestCleanup cleanup,
               void* userData)
{
    HttpRequestContextWin32* request = NewRecord(url, process, cleanup, userData, false);
    size_t length = body ? std::strlen(body) : 0;
    StoreBody(request, body, static_cast<int32_t>(std::min<size_t>(length, READ_LIMIT)));
    return Start(request, Entry::Post, HTTP_STATUS_WAITING_POST);
}

bool HTTP_Request(const char* url, const char* method, const char* headerText, const void* body,
                  HttpRequestProcess process, HttpRequestCleanup cleanup, void* userData, int bodyLength)
{
    auto* request = static_cast<HttpRequestContextFull*>(NewRecord(url, process, cleanup, userData, true));
    if (body && bodyLength < 0)
        bodyLength = static_cast<int>(std::min<size_t>(std::strlen(static_cast<const char*>(body)), READ_LIMIT));
    StoreBody(request, body, body ? bodyLength : 0);
    request->method = CopyText(method ? method : "GET");
    request->headerText = CopyText(headerText ? headerText : "");
    return Start(request, Entry::Request, HTTP_STATUS_WAITING_REQUEST);
}

void HttpThread_Reap()
{
    for (int32_t i = 0; i < s_slotCount; ++i)
    {
        ThreadSlot& slot = s_slots[i];
        if (!slot.transfer->ended.load())
        {
            CopyProgress(slot, false);
            continue;
        }
        slot.thread.join();
        CopyProgress(slot, true);
        HttpRequestContextWin32* request = slot.request;
        if (request->errorText && s_errorLogging) ReleaseConsole->Printf("HttpError:%s\n", request->errorText);
        request->status = HTTP_STATUS_COMPLETE;
        slot.transfer.reset();
        slot.request = nullptr;
        if (i != s_slotCount - 1) slot = std::move(s_slots[s_slotCount - 1]);
        --s_slotCount;
        if (s_slotCount >= HTTP_MAX_THREADS - 1) HttpThread_StartWaiting();
    }
}

void HttpThread_StopAll()
{
    for (int32_t i = 0; i < s_slotCount; ++i)
        s_slots[i].transfer->cancel.Cancel();
    for (int32_t i = 0; i < s_slotCount; ++i)
    {
        ThreadSlot& slot = s_slots[i];
        slot.thread.join();
        CopyProgress(slot, true);
        slot.transfer.reset();
        slot.request = nullptr;
    }
    s_slotCount = 0;
}

int32_t HttpThread_Count()
{
    return s_slotCount;
}

void HTTP_SetErrorLogging(bool on)
{
    s_errorLogging = on;
}

bool HTTP_ErrorLogging()
{
    return s_errorLogging;
}

void HttpHeaders_Parse(const char* text, int32_t map)
{
    if (!text) return;
    DsMutexGuard guard;
    CDS_Map* headers = DsMap_Get(map);
    if (!headers) return;
    const char* line = text;
    while (*line)
    {
        size_t length = std::strcspn(line, "\r\n");
        std::string entry(line, length);
        size_t colon = entry.find(": ");
        if (colon != std::string::npos)
        {
            std::string key = entry.substr(0, colon);
            headers->AddTextKey(key.c_str(), 0.0, entry.c_str() + colon + 2);
        }
        line += length;
        while (*line == '\r' || *line == '\n')
            ++line;
    }
}

void HttpError_Log(const char* label, const char* message)
{
    ReleaseConsole->Printf("%s: %s\n", label, message);
}

void HttpClient_Reset()
{
    HttpThread_StopAll();
    s_errorLogging = false;
}
