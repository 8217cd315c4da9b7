// Http_Client: GET, form POST and general HTTP requests, one thread each and at most eight
// at a time, over the host's HTTP layer. A request is a record in the pending-request list;
// the asynchronous pass reaps the ended threads, marks their records complete and fires
// their events through the record's process callback.
#pragma once

#include <cstdint>
#include <string>

#include "Files/IO/Async_Requests.h"

// Request statuses besides those of Async_Requests.
constexpr int32_t HTTP_STATUS_OPENED = 5;        // a GET, form POST or general GET request is out
constexpr int32_t HTTP_STATUS_OPENED_POST = 6;   // a general request whose method is "POST"
constexpr int32_t HTTP_STATUS_WAITING_POST = 8;  // waiting for a free thread
constexpr int32_t HTTP_STATUS_WAITING_GET = 9;
constexpr int32_t HTTP_STATUS_WAITING_REQUEST = 10;

constexpr int32_t HTTP_MAX_THREADS = 8;
constexpr int32_t HTTP_DATA_BLOCK = 0x20000;
constexpr int32_t HTTP_ERROR_TEXT_SIZE = 512;

struct HttpTransfer;

// A request that the client runs. The thread keeps its progress in its transfer; the main
// thread copies it into the record at the start of every asynchronous pass, so the record's
// fields are only ever touched on the main thread.
struct HttpRequestContextWin32 : HttpRequestContext
{
    using HttpRequestContext::HttpRequestContext;
    ~HttpRequestContextWin32() override;

    int32_t bodyLength = 0;     // bytes of data to send
    char* errorText = nullptr;  // the last error, HTTP_ERROR_TEXT_SIZE bytes once recorded
};

// A general request: its method and request header text (lines "name: value\r\n").
struct HttpRequestContextFull : HttpRequestContextWin32
{
    using HttpRequestContextWin32::HttpRequestContextWin32;
    ~HttpRequestContextFull() override;

    char* method = nullptr;
    char* headerText = nullptr;
};

// The pieces of one url.
struct HttpUrlParts
{
    std::string host;
    std::string path; // the url path followed by its query
    std::string userName;
    std::string password;
    uint16_t port = 80;
    int32_t scheme = 3; // 3 HTTP, 4 HTTPS
    // The secure flag: TLS when the scheme is HTTPS or the port is 443.
    bool Secure() const { return scheme == 4 || port == 443; }
};
constexpr int32_t HTTP_SCHEME_HTTP = 3;
constexpr int32_t HTTP_SCHEME_HTTPS = 4;

// Splits a url ("http" or "https", any case, with optional user name, password, port, path,
// query; a fragment is dropped). Bytes that cannot stand in a url are percent-encoded.
// False, with the pieces left empty, for anything else.
bool Http_CrackUrl(const char* url, HttpUrlParts* parts);
// The address the request goes to: the scheme the secure flag names, host, port, path.
std::string Http_RequestAddress(const HttpUrlParts& parts);

// Starters: true when the request is under way (its thread runs it, or it waits for a free
// one); false when its thread could not be made: the request is dropped, its cleanup has run
// and no event fires for it. A waiting request whose thread cannot be made when its turn
// comes completes as one that never had an answer, and its event fires.
bool HTTP_Get(const char* url, int ignored, HttpRequestProcess process, HttpRequestCleanup cleanup, void* userData);
bool HTTP_Post(const char* url, const char* body, HttpRequestProcess process, HttpRequestCleanup cleanup,
               void* userData);
// A bodyLength below 0 takes the body as a zero-terminated text; a null body sends none.
bool HTTP_Request(const char* url, const char* method, const char* headerText, const void* body,
                  HttpRequestProcess process, HttpRequestCleanup cleanup, void* userData, int bodyLength);

// The start of the asynchronous pass: copies the threads' progress into their records and
// completes (status 7) those whose threads have ended; a freed slot starts a waiting request.
void HttpThread_Reap();
// Shutdown: cancels every running request, joins its thread and leaves its record to be
// dropped; no event fires.
void HttpThread_StopAll();
// Threads in use.
int32_t HttpThread_Count();

// The script-HTTP flag: set by every built-in that starts a download for the game; with it a
// request's error text goes to the release console when its thread is reaped.
void HTTP_SetErrorLogging(bool on);
bool HTTP_ErrorLogging();

// Parses response header text into a ds_map under the DsMutex: one entry per line holding
// ": " (name before it, value after it, both strings); other lines are skipped; the first
// value of a repeated name stays.
void HttpHeaders_Parse(const char* text, int32_t map);
// Prints "label: message\n" to the release console.
void HttpError_Log(const char* label, const char* message);

// Resets the client between runs (after HttpThread_StopAll); the flag goes off.
void HttpClient_Reset();
