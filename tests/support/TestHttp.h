// TestHttp: the http built-ins against the local HTTP peer (tests/support/http_peer.py): a
// session that registers the file family (which holds them), a save area, the asynchronous
// pass as the frame runs it, and the HTTP events seen with their response headers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestAsync.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/TestValues.h"

struct HttpEvent
{
    int32_t subtype = 0;
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> headers; // the "response_headers" map's entries
    bool Progress() const { return reals.count("status") && reals.at("status") == 1.0 && !reals.count("http_status"); }
};

// The part of an echo from the peer's /echo after its header block: the body the peer received.
std::string HttpEchoBody(const std::string& echo);

class HttpSession
{
  public:
    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // "http://127.0.0.1:PORT" followed by the path.
    std::string Url(const std::string& path) const;
    // One asynchronous pass, as the frame runs it.
    void Step();
    // Steps (1 ms apart) until done() holds or about ten seconds have passed; done()'s value.
    bool StepUntil(const std::function<bool()>& done);
    // Steps until the request's completion event has come; that event (subtype 0 when none).
    HttpEvent WaitFor(double id);
    // Asks the peer to let the held responses of key go (over a plain socket).
    void Release(const std::string& key);
    // The peer's next line ("got ..." or "holding ..."), stepping while waiting.
    std::string PeerLine();

    double Call(const char* name, std::vector<ScriptValue> args);
    // The events of one request, in order.
    std::vector<HttpEvent> Of(double id) const;

    std::vector<HttpEvent> events;
    CapturedConsole console;
    GameFolder game{"HttpGame"};
    PythonPeer peer{"http_peer.py", {}};

  private:
    AsyncEventWatcher watcher;
};
