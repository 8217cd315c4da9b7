// TestHttp: the HTTP session over the local peer.
#include "tests/support/TestHttp.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"

// Collects HTTP events from the asynchronous pass so that tests can wait for them by request id.
// The constructor hooks the watcher, whose callback turns each event it is called for into an
// HttpEvent in a shared list. Step runs one pass, StepUntil repeats it, and WaitFor and Of search
// the list.
HttpSession::HttpSession()
{
    testbuffers::RegisterOnce();
    int32_t id = -1;
    if (!Function_Find("http_get", &id)) Function_File_Register();
    watcher.during = [this](int32_t subtype)
    {
        const SeenAsyncEvent& seen = watcher.seen.back();
        HttpEvent event;
        event.subtype = subtype;
        event.reals = seen.reals;
        event.texts = seen.texts;
        // The value is the handle of a map, not text. Its entries are copied into strings under
        // the data-structure lock, so the stored event does not depend on the map living on.
        if (seen.reals.count("response_headers"))
        {
            DsMutexGuard guard;
            if (CDS_Map* map = DsMap_Get(static_cast<int32_t>(seen.reals.at("response_headers"))))
                map->ForEach(
                    [&](const CDS_MapEntry* entry)
                    { event.headers[ScriptValue_TextOrEmpty(&entry->key)] = ScriptValue_TextOrEmpty(&entry->value); });
        }
        events.push_back(event);
    };
}

HttpSession::~HttpSession()
{
    HttpRequests_DropAll();
    Function_File_Reset();
}

std::string HttpSession::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(peer.Port()) + path;
}

void HttpSession::Step()
{
    watcher.Pass();
}

bool HttpSession::StepUntil(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        // The deadline is looked at only after done() has failed, so the result of the last step
        // is still tested before giving up.
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Step();
    }
    return true;
}

HttpEvent HttpSession::WaitFor(double id)
{
    HttpEvent found;
    // The whole list is searched each time, so a completion that has already arrived is returned
    // without a step. On a timeout found keeps its default subtype 0.
    StepUntil(
        [&]
        {
            for (const HttpEvent& e : events)
                if (e.reals.count("id") && e.reals.at("id") == id && !e.Progress())
                {
                    found = e;
                    return true;
                }
            return false;
        });
    return found;
}

void HttpSession::Release(const std::string& key)
{
    int fd = testnet::ConnectTcp(peer.Port());
    testnet::SendAll(fd, "GET /release?key=" + key + " HTTP/1.0\r\n\r\n");
    testnet::Receive(fd, 5000);
    close(fd);
}

std::string HttpSession::PeerLine()
{
    return peer.Line([this] { Step(); });
}

double HttpSession::Call(const char* name, std::vector<ScriptValue> args)
{
    return testbuiltins::CallReal(name, std::move(args));
}

std::vector<HttpEvent> HttpSession::Of(double id) const
{
    std::vector<HttpEvent> out;
    for (const HttpEvent& e : events)
        if (e.reals.count("id") && e.reals.at("id") == id) out.push_back(e);
    return out;
}

std::string HttpEchoBody(const std::string& echo)
{
    // Only the first blank line splits, so blank lines in the body survive: for "a: 1\n\nxyz" the
    // gap is 4 and the body starts at 6.
    size_t gap = echo.find("\n\n");
    return gap == std::string::npos ? "" : echo.substr(gap + 2);
}
