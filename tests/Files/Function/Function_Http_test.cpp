// The http built-ins through the built-in table against the local peer: the url check, the
// completion maps of text, file and buffer results, request headers from a map, the progress
// events of a held-back body, and images downloaded for sprites.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Http.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Networking/Http_Client.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestHttp.h"

using namespace testvalues;

namespace
{
TEST(HttpBuiltins, OnlyLowerCaseHttpAndHttpsUrlsStartARequest)
{
    HttpSession http;
    const int32_t before = HttpRequest_NextId;
    for (const char* url : {"HTTP://127.0.0.1/", "Https://127.0.0.1/", "ftp://127.0.0.1/", "127.0.0.1", "http:/x"})
    {
        EXPECT_EQ(http.Call("http_get", {Str(url)}), -1.0) << url;
        EXPECT_EQ(http.Call("http_post_string", {Str(url), Str("a=1")}), -1.0) << url;
        EXPECT_EQ(http.Call("http_get_file", {Str(url), Str("refused/file.txt")}), -1.0) << url;
        EXPECT_EQ(http.Call("http_request", {Str(url), Str("GET"), Real(-1), Str("")}), -1.0) << url;
    }
    EXPECT_EQ(HttpRequest_NextId, before);
    EXPECT_EQ(HttpRequests, nullptr);
    EXPECT_FALSE(TempFolder::Exists(http.game.prefix + "refused")); // a refused url makes no folder
    EXPECT_EQ(testbuiltins::CallText("http_get_request_crossorigin", {}), "");
    ScriptValue none = testbuiltins::CallBuiltin("http_set_request_crossorigin", {Str("use-credentials")});
    EXPECT_TRUE(none.Is(ValueKind::Undefined));
}

TEST(HttpBuiltins, TextResultsCarryTheBodyUpToAZeroByteAndTheStatusOfWhatArrived)
{
    HttpSession http;
    struct Case
    {
        const char* path;
        double status;
        double httpStatus;
        const char* result;
    } cases[] = {
        {"/text?body=hello", 0, 200, "hello"},
        {"/204", -1, 204, ""},
        {"/zero", 0, 200, "ab"},
        {"/nolength?body=open-ended", 0, 200, "open-ended"},
        {"/missing", 0, 404, "missing"},
    };
    for (const Case& c : cases)
    {
        std::string url = http.Url(c.path);
        double id = http.Call("http_get", {Str(url.c_str())});
        ASSERT_GE(id, 0.0);
        HttpEvent done = http.WaitFor(id);
        EXPECT_EQ(done.subtype, 62) << c.path;
        EXPECT_EQ(done.reals["status"], c.status) << c.path;
        EXPECT_EQ(done.reals["http_status"], c.httpStatus) << c.path;
        EXPECT_EQ(done.texts["result"], c.result) << c.path;
        EXPECT_EQ(done.texts["url"], url) << c.path;
        EXPECT_EQ(done.reals.count("contentLength"), 0u) << c.path;
        EXPECT_EQ(done.reals.count("response_headers"), 1u) << c.path;
    }
}

TEST(HttpBuiltins, PostStringSendsAFormBody)
{
    HttpSession http;
    HttpEvent done = http.WaitFor(http.Call("http_post_string", {Str(http.Url("/echo").c_str()), Str("a=1&b=2")}));
    const std::string& echo = done.texts["result"];
    EXPECT_EQ(echo.substr(0, echo.find('\n')), "POST /echo");
    EXPECT_NE(echo.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("Accept: */*\n"), std::string::npos) << echo;
    EXPECT_EQ(HttpEchoBody(echo), "a=1&b=2");

    // A POST without a body still goes as a POST.
    HttpEvent bodiless =
        http.WaitFor(http.Call("http_request", {Str(http.Url("/echo").c_str()), Str("POST"), Real(-1), Str("")}));
    const std::string& empty = bodiless.texts["result"];
    EXPECT_EQ(empty.substr(0, empty.find('\n')), "POST /echo");
    EXPECT_NE(empty.find("Content-Length: 0\n"), std::string::npos) << empty;

    // A general request's text body is sent whole; a general GET sends no Accept line, other
    // methods do.
    HttpEvent put =
        http.WaitFor(http.Call("http_request", {Str(http.Url("/echo").c_str()), Str("PUT"), Real(-1), Str("hello")}));
    const std::string& putEcho = put.texts["result"];
    EXPECT_EQ(putEcho.substr(0, putEcho.find('\n')), "PUT /echo");
    EXPECT_NE(putEcho.find("Accept: */*\n"), std::string::npos) << putEcho;
    EXPECT_EQ(HttpEchoBody(putEcho), "hello");
    HttpEvent get =
        http.WaitFor(http.Call("http_request", {Str(http.Url("/echo").c_str()), Str("GET"), Real(-1), Str("")}));
    const std::string& getEcho = get.texts["result"];
    EXPECT_EQ(getEcho.substr(0, getEcho.find('\n')), "GET /echo");
    EXPECT_EQ(getEcho.find("Accept:"), std::string::npos) << getEcho;
}

TEST(HttpBuiltins, AContentLengthHeaderCutsABufferBodyAndNamesTheBytesSent)
{
    HttpSession http;
    struct Case
    {
        int bufferBytes;
        const char* header;
        size_t sent;
    } cases[] = {{100, "10", 10}, {4, "10", 4}, {6, "  7 and more", 6}, {20, "x", 0}};
    for (const Case& c : cases)
    {
        int32_t headers = DsMap_Create();
        DsMap_AddKeyString(headers, "Content-Length", c.header);
        DsMap_AddKeyString(headers, "X-Extra", "yes");
        int32_t buffer = Buffer_Create(c.bufferBytes, buffer_fixed, 1);
        IBuffer* b = Buffer_Get(buffer);
        for (int i = 0; i < c.bufferBytes; ++i)
            b->data[i] = static_cast<uint8_t>('A' + i % 26);
        b->usedSize = c.bufferBytes;
        HttpEvent done = http.WaitFor(
            http.Call("http_request", {Str(http.Url("/echo").c_str()), Str("PUT"), Real(headers), Real(buffer)}));
        const std::string& echo = done.texts["result"];
        EXPECT_EQ(echo.substr(0, echo.find('\n')), "PUT /echo") << c.bufferBytes;
        EXPECT_NE(echo.find("Content-Length: " + std::to_string(c.sent) + "\n"), std::string::npos) << echo;
        EXPECT_NE(echo.find("X-Extra: yes\n"), std::string::npos) << echo;
        EXPECT_EQ(HttpEchoBody(echo), std::string(reinterpret_cast<const char*>(b->data), c.sent)) << c.bufferBytes;
        Buffer_Delete(buffer);
        DsMap_DestroyIndex(headers);
    }
}

TEST(HttpBuiltins, HeaderTextFromAMapWritesNumbersAsText)
{
    int32_t headers = DsMap_Create();
    DsMap_AddKeyNumber(headers, "X-Number", 12);
    int32_t length = 50;
    char* text = HttpHeaders_Text(HttpHeaders_Collect(headers), &length);
    EXPECT_STREQ(text, "X-Number: 12\r\n");
    EXPECT_EQ(length, 50);
    MemoryManager::Free(text);
    text = HttpHeaders_Text(HttpHeaders_Collect(-1), &length);
    EXPECT_STREQ(text, "");
    MemoryManager::Free(text);
    DsMap_DestroyIndex(headers);
    // A Content-Length's number is a signed decimal.
    headers = DsMap_Create();
    DsMap_AddKeyString(headers, "Content-Length", " -5");
    text = HttpHeaders_Text(HttpHeaders_Collect(headers), &length);
    EXPECT_STREQ(text, "Content-Length: -5\r\n");
    EXPECT_EQ(length, -5);
    MemoryManager::Free(text);
    DsMap_DestroyIndex(headers);
}

TEST(HttpBuiltins, AnEmptyBufferReceivesTheBodyFromItsPosition)
{
    HttpSession http;
    int32_t buffer = Buffer_Create(2, buffer_grow, 1);
    IBuffer* b = Buffer_Get(buffer);
    b->Seek(buffer_seek_start, 1);
    HttpEvent done = http.WaitFor(
        http.Call("http_request", {Str(http.Url("/text?body=abcdef").c_str()), Str("GET"), Real(-1), Real(buffer)}));
    EXPECT_EQ(done.reals["status"], 0.0);
    EXPECT_EQ(done.reals["contentLength"], 6.0);
    EXPECT_EQ(done.reals["sizeDownloaded"], 6.0);
    EXPECT_EQ(done.reals["result"], 7.0);
    EXPECT_EQ(b->position, 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->data) + 1, 6), "abcdef");

    // Nothing arriving seeks the buffer to its start.
    HttpEvent none = http.WaitFor(
        http.Call("http_request", {Str(http.Url("/204").c_str()), Str("GET"), Real(-1), Real(buffer)}));
    EXPECT_EQ(none.reals["status"], -1.0);
    EXPECT_EQ(none.reals["result"], 0.0);
    Buffer_Delete(buffer);

    // A buffer deleted while its request runs is not touched.
    int32_t gone = Buffer_Create(1, buffer_grow, 1);
    double id = http.Call("http_request", {Str(http.Url("/text?body=late").c_str()), Str("GET"), Real(-1), Real(gone)});
    Buffer_Delete(gone);
    EXPECT_EQ(http.WaitFor(id).reals["result"], 0.0);
}

TEST(HttpBuiltins, GetFileWritesInsideTheSaveAreaOnly)
{
    HttpSession http;
    HttpEvent saved = http.WaitFor(
        http.Call("http_get_file", {Str(http.Url("/text?body=filed").c_str()), Str("dl/one.txt")}));
    EXPECT_EQ(saved.reals["status"], 0.0);
    EXPECT_EQ(saved.texts["result"], http.game.prefix + "dl/one.txt");
    EXPECT_EQ(TempFolder::Read(http.game.prefix + "dl/one.txt"), "filed");

    HttpEvent refused = http.WaitFor(
        http.Call("http_get_file", {Str(http.Url("/text?body=evil").c_str()), Str("/tmp/pondrel-http-evil.txt")}));
    EXPECT_EQ(refused.subtype, 62);
    EXPECT_EQ(refused.reals["status"], -1.0);
    EXPECT_FALSE(TempFolder::Exists("/tmp/pondrel-http-evil.txt"));
}

// In a child process that may start no more threads, so that the system refuses every
// request's thread: calls each starter and ends the process with the number of them that did
// not give -1 or left a request record (each named on the error output).
[[noreturn]] void StartRequestsWithThreadsRefused()
{
    testbuffers::RegisterOnce();
    int32_t found = -1;
    if (!Function_Find("http_get", &found)) Function_File_Register();
    const int32_t buffer = Buffer_Create(4, buffer_grow, 1);
    // The thread limit binds only a process without root's powers.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(100);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) std::_Exit(101);
    const char* url = "http://127.0.0.1:9/";
    // A name long enough that its path is one of the allocator's counted blocks.
    const std::string longName(600, 'n');
    struct Case
    {
        const char* name;
        std::function<std::vector<ScriptValue>()> args; // made after the count below is taken
    } cases[] = {
        {"http_get", [&] { return std::vector<ScriptValue>{Str(url)}; }},
        {"http_post_string", [&] { return std::vector<ScriptValue>{Str(url), Str("a=1")}; }},
        {"http_get_file", [&] { return std::vector<ScriptValue>{Str(url), Str(longName.c_str())}; }},
        {"http_request", [&] { return std::vector<ScriptValue>{Str(url), Str("POST"), Real(-1), Str("body")}; }},
        {"http_request", [&] { return std::vector<ScriptValue>{Str(url), Str("GET"), Real(-1), Real(buffer)}; }},
    };
    int wrong = 0;
    for (Case& c : cases)
    {
        // What the starter hands over with the request (the file name's path among them) is
        // freed again once its thread is refused.
        const int64_t blocks = MemoryManager::LiveBlocks();
        const double id = testbuiltins::CallReal(c.name, c.args());
        if (MemoryManager::LiveBlocks() != blocks)
        {
            std::fprintf(stderr, "%s kept %lld blocks\n", c.name,
                         static_cast<long long>(MemoryManager::LiveBlocks() - blocks));
            ++wrong;
        }
        if (id == -1 && !HttpRequests) continue;
        std::fprintf(stderr, "%s gave %g%s\n", c.name, id, HttpRequests ? " and left its record" : "");
        ++wrong;
    }
    std::_Exit(wrong);
}

// When the system refuses the request's thread, nothing runs the request and no event will
// ever come for it: each starter gives -1, as for a url it refuses, and leaves no request
// record behind.
TEST(HttpBuiltins, ARequestWhoseThreadTheSystemRefusesGivesMinusOneAndLeavesNoRecord)
{
    GameFolder game{"HttpNoThread"};
    EXPECT_EXIT(StartRequestsWithThreadsRefused(), testing::ExitedWithCode(0), "");
}

// In a child process: eight requests take every request thread, one request of each starter
// waits behind them, and then the system refuses every further thread, so that the pass that
// reaps the eight cannot start the waiting ones. Ends the process with the number of waiting
// requests that did not get one completion event of a request that had no answer, or that
// left their record (each named on the error output).
[[noreturn]] void QueueRequestsWhoseThreadsAreThenRefused(HttpSession& http)
{
    for (int i = 0; i < HTTP_MAX_THREADS; ++i)
        if (http.Call("http_get", {Str(http.Url("/text?body=busy").c_str())}) < 0) std::_Exit(102);
    const int32_t buffer = Buffer_Create(4, buffer_grow, 1);
    const std::string url = http.Url("/text?body=late");
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        double id;
    } cases[] = {
        {"http_get", {Str(url.c_str())}, -1},
        {"http_post_string", {Str(url.c_str()), Str("a=1")}, -1},
        {"http_get_file", {Str(url.c_str()), Str("queued.txt")}, -1},
        {"http_request", {Str(url.c_str()), Str("POST"), Real(-1), Str("body")}, -1},
        {"http_request", {Str(url.c_str()), Str("GET"), Real(-1), Real(buffer)}, -1},
    };
    for (Case& c : cases)
        c.id = http.Call(c.name, std::move(c.args));
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(100);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) std::_Exit(101);
    http.StepUntil([] { return HttpRequests == nullptr; });
    int wrong = HttpRequests ? 1 : 0;
    if (HttpRequests) std::fprintf(stderr, "request records are left\n");
    for (const Case& c : cases)
    {
        const std::vector<HttpEvent> seen = http.Of(c.id);
        // The file's status says whether the unprivileged process could write it.
        const bool fits = c.id >= 0 && seen.size() == 1 && seen[0].subtype == 62 &&
                          seen[0].reals.at("http_status") == 0 &&
                          (std::strcmp(c.name, "http_get_file") == 0 || seen[0].reals.at("status") == -1);
        if (fits) continue;
        std::fprintf(stderr, "%s (id %g) got %zu events\n", c.name, c.id, seen.size());
        ++wrong;
    }
    std::_Exit(wrong);
}

// A waiting request has handed out its id, so a script waits for its event: when its turn
// comes and the system refuses its thread, it completes as a request that had no answer
// ("http_status" 0, nothing received), and the requests behind it are not left waiting.
TEST(HttpBuiltins, AWaitingRequestWhoseThreadTheSystemRefusesCompletesWithNoAnswer)
{
    HttpSession http;
    EXPECT_EXIT(QueueRequestsWhoseThreadsAreThenRefused(http), testing::ExitedWithCode(0), "");
}

TEST(HttpBuiltins, AHeldBackBodyGivesAProgressEventInEveryPass)
{
    HttpSession http;
    struct Case
    {
        const char* path;
        const char* key;
        double contentLength;
    } cases[] = {{"/hold?key=a", "a", 3},
                 {"/hold?key=b&nolength=1", "b", -1},
                 {"/hold?key=c&length=99999999999999999999", "c", -1},  // past 64 bits: unknown
                 {"/hold?key=d&length=5000000000", "d", 2147483632}}; // past 32 bits: the largest read
    for (const Case& c : cases)
    {
        std::string url = http.Url(c.path);
        double id = http.Call("http_get", {Str(url.c_str())});
        ASSERT_TRUE(http.StepUntil([&] { return !http.Of(id).empty(); })) << c.path;
        ASSERT_TRUE(http.StepUntil([&] { return http.Of(id).back().reals["sizeDownloaded"] == 1.0; })) << c.path;
        size_t before = http.Of(id).size();
        for (int i = 0; i < 5; ++i)
            http.Step();
        std::vector<HttpEvent> seen = http.Of(id);
        ASSERT_EQ(seen.size(), before + 5) << c.path;
        for (const HttpEvent& e : seen)
        {
            EXPECT_TRUE(e.Progress()) << c.path;
            EXPECT_EQ(e.subtype, 62);
            EXPECT_EQ(e.reals.at("contentLength"), c.contentLength) << c.path;
            EXPECT_EQ(e.texts.at("url"), url);
        }
        http.Release(c.key);
        EXPECT_EQ(http.WaitFor(id).texts["result"], "xyz") << c.path;
    }
}
} // namespace

namespace
{
// The http request built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST(HttpBuiltinCounts, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    Function_File_Register();
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "http_get http_get_file http_post_string http_request", testvalues::Real(0)));
    Function_Clear();
}
} // namespace

// The game destroys the response headers map in the request's event and makes a map, which takes
// the same index: the request's record, deleted after the event, leaves the game's map alone.
TEST(HttpBuiltins, AMapMadeInTheEventAtTheHeadersMapsIndexStays)
{
    int32_t found = -1;
    if (!Function_Find("http_get", &found)) Function_File_Register();
    if (!Function_Find("ds_map_create", &found)) Function_Data_Structures_Register();
    PythonPeer peer{"http_peer.py", {}};
    AsyncEventWatcher watcher;
    int32_t headers = -1, made = -1;
    watcher.during = [&](int32_t subtype)
    {
        const SeenAsyncEvent& seen = watcher.seen.back();
        if (subtype != 62 || made >= 0 || !seen.reals.count("http_status")) return;
        headers = static_cast<int32_t>(seen.reals.at("response_headers"));
        testbuiltins::CallReal("ds_map_destroy", {Real(headers)});
        made = static_cast<int32_t>(testbuiltins::CallReal("ds_map_create", {}));
        testbuiltins::CallReal("ds_map_add", {Real(made), Str("kept"), Real(5)});
    };
    std::string url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/text?body=hello";
    ASSERT_GE(testbuiltins::CallReal("http_get", {Str(url.c_str())}), 0.0);
    for (int i = 0; i < 10000 && made < 0; ++i)
    {
        usleep(1000);
        watcher.Pass();
    }
    ASSERT_GE(made, 0);
    ASSERT_EQ(made, headers);
    EXPECT_EQ(HttpRequests, nullptr);
    EXPECT_EQ(testbuiltins::CallReal("ds_map_find_value", {Real(made), Str("kept")}), 5.0);
    DsMap_DestroySlot(made);
    HttpRequests_DropAll();
    Function_File_Reset();
}

// http_request given a header map one of whose values is a script object: its toString, run
// while the header texts are made, destroys the map or deletes the buffer that holds the body.
// The request still sends every header the map held, and a body buffer deleted by then is
// taken as the missing buffer it now is (nothing sent). Before, the header walk went on
// through the destroyed map and the body was read from the deleted buffer.
TEST(HttpConversions, AHeaderWhoseConversionDestroysTheMapOrDeletesTheBodyStillSendsTheHeaders)
{
    const struct
    {
        const char* what;
        const char* destroy; // the built-in the toString calls on %M% or %B%
        const char* body;    // the body the peer gets
    } cases[] = {
        {"the map destroyed", "push.d %M%\n    conv.d.v\n    call.i ds_map_destroy 1", "ABCDEF"},
        {"the buffer deleted", "push.d %B%\n    conv.d.v\n    call.i buffer_delete 1", ""},
    };
    PythonPeer peer{"http_peer.py", {}};
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/echo";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each game load clears the built-in table that the next one resolves names through.
        testbuffers::RegisterOnce();
        int32_t id = -1;
        if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
        if (!Function_Find("ds_map_create", &id)) Function_Data_Structures_Register();
        if (!Function_Find("http_request", &id)) Function_File_Register();
        const int32_t map = DsMap_Create();
        const char* names[] = {"X-A", "X-B", "X-C", "X-D", "X-E", "X-F", "X-G", "X-H"};
        for (const char* name : names)
            DsMap_AddKeyString(map, name, "yes");
        const int32_t buffer = Buffer_Create(6, buffer_fixed, 1);
        IBuffer* b = Buffer_Get(buffer);
        std::memcpy(b->data, "ABCDEF", 6);
        b->usedSize = 6;
        const std::string source = ReplaceAll(
            ReplaceAll(std::string(".code convert\n.script convert\n    ") + c.destroy +
                           "\n    popz.v\n    push.s \"late\"\n    conv.s.v\n    ret.v\n.code main\n" +
                           CallLinesWithObject("ds_map_add", {"%M%", "\"X-Late\"", "OBJ"}, "toString") +
                           "    popz.v\n" +
                           CallLinesWithObject("http_request", {"\"" + url + "\"", "\"PUT\"", "%M%", "%B%"}) +
                           "    ret.v\n",
                       "%M%", std::to_string(map)),
            "%B%", std::to_string(buffer));
        double request = -1;
        {
            TestBytecode bc(source);
            ASSERT_TRUE(bc.loaded) << bc.error;
            ScriptValue r = bc.Run("main");
            request = r.real;
            ScriptValue_Release(&r);
        }
        ASSERT_GE(request, 0.0);
        // The completion event, seen by a watcher made once the game that asked is gone.
        std::string echo;
        bool seen = false;
        AsyncEventWatcher watcher;
        for (int i = 0; i < 10000 && !seen; ++i)
        {
            usleep(1000);
            watcher.Pass();
            for (const SeenAsyncEvent& e : watcher.seen)
                if (e.reals.count("id") && e.reals.at("id") == request && e.reals.count("http_status"))
                {
                    seen = true;
                    echo = e.texts.count("result") ? e.texts.at("result") : "";
                }
        }
        ASSERT_TRUE(seen);
        EXPECT_EQ(echo.substr(0, echo.find('\n')), "PUT /echo");
        for (const char* name : names)
            EXPECT_NE(echo.find(std::string(name) + ": yes\n"), std::string::npos) << name << "\n" << echo;
        EXPECT_NE(echo.find("X-Late: late\n"), std::string::npos) << echo;
        EXPECT_EQ(HttpEchoBody(echo), c.body);
        TestScriptObjects_FreeAll();
        if (Buffer_Get(buffer)) Buffer_Delete(buffer);
        if (DsMap_Get(map)) DsMap_DestroyIndex(map);
    }
    EXPECT_EQ(HttpRequests, nullptr);
    HttpRequests_DropAll();
}

// The url, method and file name of the http built-ins given script objects are converted once
// each: their toString, which counts its runs in global.n and gives "x" (a url that starts
// nothing), runs once per argument. Before, each was converted twice, once to test the text it
// gave and once to take it.
TEST(HttpConversions, EachTextArgumentIsConvertedOnce)
{
    const struct
    {
        const char* call;
        std::vector<std::string> args; // OBJ is the object
        double runs;
    } cases[] = {
        {"http_post_string", {"OBJ", "\"a=1\""}, 1},
        {"http_get_file", {"OBJ", "OBJ"}, 2},
        {"http_request", {"OBJ", "OBJ", "-1", "\"\""}, 2},
    };
    std::string mains;
    for (size_t k = 0; k < std::size(cases); ++k)
        mains += ".code main" + std::to_string(k) + "\n    push.d 0\n    conv.d.v\n    pop.v.v $n$ global\n" +
                 CallLinesWithObject(cases[k].call, cases[k].args, "toString") +
                 "    popz.v\n    push.v $n$ global\n    ret.v\n";
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
    if (!Function_Find("http_get", &id)) Function_File_Register();
    const int32_t before = HttpRequest_NextId;
    {
        TestBytecode bc(".code count\n.script count\n    push.v $n$ global\n    push.i 1\n    add.i.v\n"
                        "    pop.v.v $n$ global\n    push.s \"x\"\n    conv.s.v\n    ret.v\n" +
                        mains);
        ASSERT_TRUE(bc.loaded) << bc.error;
        for (size_t k = 0; k < std::size(cases); ++k)
        {
            SCOPED_TRACE(cases[k].call);
            ScriptValue runs = bc.Run("main" + std::to_string(k));
            EXPECT_EQ(runs.real, cases[k].runs);
            ScriptValue_Release(&runs);
        }
    }
    EXPECT_EQ(HttpRequest_NextId, before);
    EXPECT_EQ(HttpRequests, nullptr);
}
