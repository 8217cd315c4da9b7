// http: one HTTP exchange over libcurl, run to its end on the calling thread. The caller
// chooses the address, method, headers and body; the response's headers and body reach it
// through a sink as they arrive, and the sink can abort the exchange at any time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct HostHttpRequest
{
    std::string url;      // scheme, host, port, path and query, already split and rebuilt
    std::string method;   // "GET", "POST" or any other verb
    std::string userName; // empty: none
    std::string password;
    std::string userAgent;
    std::vector<std::string> headers; // "Name: value" lines, sent as given
    bool sendAccept = false;          // "Accept: */*"; without it no Accept line goes out
    const uint8_t* body = nullptr;    // null: no body
    size_t bodyLength = 0;
};

class HostHttpSink
{
  public:
    virtual ~HostHttpSink() = default;
    // The final response's status line and headers (after any redirect): its status code,
    // its header lines separated by CR LF, and its Content-Length (-1 when none was sent).
    virtual void Headers(int32_t status, const std::string& rawHeaders, int64_t contentLength) = 0;
    // Body bytes in arrival order.
    virtual void Body(const uint8_t* bytes, size_t count) = 0;
};

// Ends a running exchange from another thread: the exchange wakes at once and stops.
class HostHttpCancel
{
  public:
    void Cancel();
    bool Cancelled() const { return m_cancelled.load(); }

  private:
    friend struct HostHttpCancelScope;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_lock;
    void* m_waiting = nullptr; // the exchange's wait, woken by Cancel
};

// Where an exchange stopped when it failed.
enum class HostHttpStage
{
    None,    // it succeeded
    Address, // the address could not be used
    Connect, // no connection (name lookup, connect, TLS handshake or certificate)
    Send,    // the request could not be sent or no response came
    Read,    // the body broke off after the headers
};

struct HostHttpOutcome
{
    HostHttpStage stage = HostHttpStage::None;
    std::string message; // libcurl's text for the failure
};

// Runs the exchange: redirects are followed for http and https only, certificates are
// verified, proxies come from the environment, the body ends at its Content-Length.
// A cancelled exchange fails at the stage it had reached.
HostHttpOutcome HostHttp_Perform(const HostHttpRequest& request, HostHttpSink& sink, HostHttpCancel& cancel);
