// The HTTP client: url splitting, the eight request threads and the waiting requests, the
// response headers, and shutdown while requests run, against the local peer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Networking/Http_Client.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestHttp.h"

using namespace testvalues;

namespace
{
HttpRequestContext* RecordOf(double id)
{
    for (HttpRequestContext* r = HttpRequests; r; r = r->next)
        if (r->id == static_cast<int32_t>(id)) return r;
    return nullptr;
}

TEST(HttpUrl, SchemesPortsPathsAndTheSecureFlag)
{
    struct Case
    {
        const char* url;
        bool ok;
        const char* host;
        int port;
        const char* path;
        bool secure;
        const char* address;
    } cases[] = {
        {"https://example.test/a/b?x=1&y=2", true, "example.test", 443, "/a/b?x=1&y=2", true,
         "https://example.test:443/a/b?x=1&y=2"},
        {"http://example.test:443/p", true, "example.test", 443, "/p", true, "https://example.test:443/p"},
        {"http://example.test:8080", true, "example.test", 8080, "/", false, "http://example.test:8080/"},
        {"http://example.test?q", true, "example.test", 80, "/?q", false, "http://example.test:80/?q"},
        {"HTTP://Example.test/x#part", true, "Example.test", 80, "/x", false, "http://Example.test:80/x"},
        {"http://example.test/a b\x01", true, "example.test", 80, "/a%20b%01", false,
         "http://example.test:80/a%20b%01"},
        {"http://example.test/a%20b%zz", true, "example.test", 80, "/a%20b%25zz", false,
         "http://example.test:80/a%20b%25zz"},
        {"http://[::1]:99/", true, "[::1]", 99, "/", false, "http://[::1]:99/"},
        {"ftp://example.test/", false, "", 80, "", false, ""},
        {"http://example.test:99999/", false, "", 80, "", false, ""},
        {"http://example.test:8x/", false, "", 80, "", false, ""},
        {"http:///path", false, "", 80, "", false, ""},
        {"example.test/path", false, "", 80, "", false, ""},
        // An escape that ends the path stays; braces and bars are escaped.
        {"http://example.test/a%20", true, "example.test", 80, "/a%20", false, "http://example.test:80/a%20"},
        {"http://example.test/{|}", true, "example.test", 80, "/%7B%7C%7D", false,
         "http://example.test:80/%7B%7C%7D"},
        // A colon with no port after it keeps the scheme's port.
        {"http://example.test:/p", true, "example.test", 80, "/p", false, "http://example.test:80/p"},
        {"https://example.test:/", true, "example.test", 443, "/", true, "https://example.test:443/"},
        {"http://example.test:65535/", true, "example.test", 65535, "/", false, "http://example.test:65535/"},
        {"http://example.test:0/", false, "", 80, "", false, ""},
        {"http://example.test:65536/", false, "", 80, "", false, ""},
        {"http://[::1]x/", false, "", 80, "", false, ""},
        {"http://[::1/", false, "", 80, "", false, ""},
        {"http://exa\\mple.test/", false, "", 80, "", false, ""},
    };
    for (const Case& c : cases)
    {
        HttpUrlParts parts;
        EXPECT_EQ(Http_CrackUrl(c.url, &parts), c.ok) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.Secure(), c.secure) << c.url;
        EXPECT_EQ(Http_RequestAddress(parts), c.address) << c.url;
    }
    HttpUrlParts parts;
    ASSERT_TRUE(Http_CrackUrl("http://name:secret@example.test/", &parts));
    EXPECT_EQ(parts.userName, "name");
    EXPECT_EQ(parts.password, "secret");
    EXPECT_EQ(parts.host, "example.test");
    // The host follows the last '@'; the password follows the first ':' of what comes before.
    ASSERT_TRUE(Http_CrackUrl("http://a@b:pa:ss@example.test:81/", &parts));
    EXPECT_EQ(parts.userName, "a@b");
    EXPECT_EQ(parts.password, "pa:ss");
    EXPECT_EQ(parts.host, "example.test");
    EXPECT_EQ(parts.port, 81);
}

TEST(HttpHeaders, LinesWithoutColonBlankAreSkippedAndTheFirstValueOfANameStays)
{
    int32_t map = DsMap_Create();
    HttpHeaders_Parse("HTTP/1.1 200 OK\r\nA: one\r\n\r\nA: two\nB:none\rC: x: y\r\n: empty name\r\n", map);
    {
        DsMutexGuard guard;
        CDS_Map* headers = DsMap_Get(map);
        ASSERT_NE(headers, nullptr);
        EXPECT_EQ(headers->Size(), 3);
        auto text = [&](const char* key)
        {
            ScriptValue k;
            ScriptValue_MakeString(&k, key);
            CDS_MapEntry* entry = headers->Find(&k);
            ScriptValue_Release(&k);
            return entry ? std::string(ScriptValue_TextOrEmpty(&entry->value)) : std::string("<none>");
        };
        EXPECT_EQ(text("A"), "one");
        EXPECT_EQ(text("B:none"), "<none>");
        EXPECT_EQ(text("C"), "x: y");
        EXPECT_EQ(text(""), "empty name");
    }
    DsMap_DestroyIndex(map);
}

// Requests past the eighth wait, and each reaped thread starts the oldest waiting one.
TEST(HttpClient, TenRequestsRunEightThreadsAndTheOthersWaitAndStartOldestFirst)
{
    HttpSession http;
    double ids[10];
    for (int i = 0; i < 10; ++i)
        ids[i] = http.Call("http_get", {Str(http.Url("/hold?key=" + std::to_string(i)).c_str())});
    EXPECT_EQ(HttpThread_Count(), 8);
    ASSERT_NE(RecordOf(ids[8]), nullptr);
    EXPECT_EQ(RecordOf(ids[8])->status, HTTP_STATUS_WAITING_GET);
    ASSERT_NE(RecordOf(ids[9]), nullptr);
    EXPECT_EQ(RecordOf(ids[9])->status, HTTP_STATUS_WAITING_GET);
    int holding = 0;
    while (holding < 8)
    {
        std::string line = http.PeerLine();
        ASSERT_FALSE(line.empty());
        if (line.rfind("holding", 0) == 0) ++holding;
        EXPECT_NE(line, "got GET /hold?key=8");
        EXPECT_NE(line, "got GET /hold?key=9");
    }
    EXPECT_EQ(RecordOf(ids[8])->status, HTTP_STATUS_WAITING_GET);

    http.Release("3");
    EXPECT_EQ(http.WaitFor(ids[3]).texts["result"], "xyz");
    EXPECT_NE(RecordOf(ids[8])->status, HTTP_STATUS_WAITING_GET);
    EXPECT_EQ(HttpThread_Count(), 8);
    std::string line;
    while ((line = http.PeerLine()).rfind("holding", 0) != 0)
        ASSERT_FALSE(line.empty());
    EXPECT_EQ(line, "holding 8");
    EXPECT_EQ(RecordOf(ids[9])->status, HTTP_STATUS_WAITING_GET);

    http.Release("all");
    for (double id : ids)
        EXPECT_EQ(http.WaitFor(id).reals["status"], 0.0) << id;
    EXPECT_EQ(HttpThread_Count(), 0);
}

TEST(HttpClient, TheResponseHeadersReachTheMapAndThePathCarriesItsQuery)
{
    HttpSession http;
    HttpEvent headers = http.WaitFor(http.Call("http_get", {Str(http.Url("/headers").c_str())}));
    EXPECT_EQ(headers.texts["result"], "ok");
    EXPECT_EQ(headers.headers["X-Twice"], "first");
    EXPECT_EQ(headers.headers.count("X-Nospace:novalue"), 0u);
    EXPECT_EQ(headers.headers.count("X-Nospace"), 0u);
    EXPECT_EQ(headers.headers["Content-Length"], "2");

    // An interim answer is not the response: the final one's status, headers and body are.
    HttpEvent early = http.WaitFor(http.Call("http_get", {Str(http.Url("/early").c_str())}));
    EXPECT_EQ(early.reals["http_status"], 200.0);
    EXPECT_EQ(early.texts["result"], "ok");
    EXPECT_EQ(early.headers.count("X-Early"), 0u);
    EXPECT_EQ(early.headers["Content-Length"], "2");

    HttpEvent echo = http.WaitFor(http.Call("http_get", {Str(http.Url("/echo/p?x=1&y=two").c_str())}));
    const std::string& text = echo.texts["result"];
    EXPECT_EQ(text.substr(0, text.find('\n')), "GET /echo/p?x=1&y=two");
    EXPECT_NE(text.find("User-Agent: Pondrel HTTP\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Accept:"), std::string::npos) << text;
}

TEST(HttpClient, AFollowedRedirectGivesTheStatusHeadersAndBodyOfTheResponseItLeadsTo)
{
    HttpSession http;
    // Every 3xx answer with a Location but 304 is followed; the event describes the final answer.
    for (int code : {301, 302, 303, 307, 308, 300, 305, 306, 399})
    {
        std::string url = http.Url("/redirect?code=" + std::to_string(code) + "&to=/text?body=final");
        HttpEvent done = http.WaitFor(http.Call("http_get", {Str(url.c_str())}));
        EXPECT_EQ(done.reals["http_status"], 200.0) << code;
        EXPECT_EQ(done.texts["result"], "final") << code;
        EXPECT_EQ(done.reals["status"], 0.0) << code;
        EXPECT_EQ(done.headers.count("X-Redirect"), 0u) << code;
        EXPECT_EQ(done.headers["Content-Length"], "5") << code;
    }
    // A 304 is the answer itself.
    HttpEvent same =
        http.WaitFor(http.Call("http_get", {Str(http.Url("/redirect?code=304&to=/text").c_str())}));
    EXPECT_EQ(same.reals["http_status"], 304.0);
    EXPECT_EQ(same.texts["result"], "");
    EXPECT_EQ(same.headers["X-Redirect"], "yes");
}

TEST(HttpClient, ARedirectWithABlankLocationIsTheAnswerWithItsHeadersAndBody)
{
    HttpSession http;
    // A space, a vertical tab or a form feed: each is blank, so nothing is followed.
    for (const char* blank : {"1", "vt", "ff"})
    {
        std::string url = http.Url(std::string("/redirect?code=302&blank=") + blank);
        HttpEvent done = http.WaitFor(http.Call("http_get", {Str(url.c_str())}));
        EXPECT_EQ(done.reals["http_status"], 302.0) << blank;
        EXPECT_EQ(done.texts["result"], "moved") << blank;
        EXPECT_EQ(done.headers["X-Redirect"], "yes") << blank;
        EXPECT_EQ(done.headers["Content-Length"], "5") << blank;
    }
}

TEST(HttpClient, ARequestThatGetsNoAnswerCompletesWithStatusZeroAndLogsItsError)
{
    HttpSession http;
    int port = 0;
    int listener = testnet::ListenTcp(&port);
    close(listener); // nothing listens there now
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    HttpEvent done = http.WaitFor(http.Call("http_get", {Str(url.c_str())}));
    EXPECT_EQ(done.subtype, 62);
    EXPECT_EQ(done.reals["status"], -1.0);
    EXPECT_EQ(done.reals["http_status"], 0.0);
    EXPECT_EQ(done.texts["result"], "");
    EXPECT_TRUE(http.console.Contains("HttpError:InternetConnect: ")) << http.console.Text();
}

TEST(HttpClient, AUrlThatCannotBeSplitIsLoggedAndItsRequestCompletesWithNothing)
{
    HttpSession http;
    for (const char* url : {"http:///path", "http://127.0.0.1:99999/x", "https://bad host/"})
    {
        http.console.Clear();
        HttpEvent done = http.WaitFor(http.Call("http_get", {Str(url)}));
        EXPECT_EQ(done.subtype, 62) << url;
        EXPECT_EQ(done.reals["status"], -1.0) << url;
        EXPECT_EQ(done.texts["result"], "") << url;
        EXPECT_TRUE(http.console.Contains("InternetCanonicalizeUrl: ")) << http.console.Text();
        EXPECT_TRUE(http.console.Contains("HttpError:InternetConnect: ")) << http.console.Text();
    }
}

// A redirect to a scheme other than http and https is not followed: the request completes as
// one that had no answer, and its error is the address's.
TEST(HttpClient, ARedirectToAnotherSchemeIsNotFollowedAndCompletesWithNoAnswer)
{
    HttpSession http;
    HttpEvent done = http.WaitFor(http.Call("http_get", {Str(http.Url("/redirect?code=302&to=ftp://127.0.0.1/x").c_str())}));
    EXPECT_EQ(done.subtype, 62);
    EXPECT_EQ(done.reals["status"], -1.0);
    EXPECT_EQ(done.reals["http_status"], 0.0);
    EXPECT_EQ(done.texts["result"], "");
    EXPECT_TRUE(http.console.Contains("HttpError:InternetCanonicalizeUrl: ")) << http.console.Text();
}

TEST(HttpClient, ShutdownEndsRunningRequestsAndJoinsThemWithoutEvents)
{
    HttpSession http;
    double id = http.Call("http_get", {Str(http.Url("/hold?key=never").c_str())});
    while (http.PeerLine().rfind("holding", 0) != 0)
    {
    }
    EXPECT_EQ(HttpThread_Count(), 1);
    HttpRequests_DropAll();
    EXPECT_EQ(HttpThread_Count(), 0);
    EXPECT_EQ(HttpRequests, nullptr);
    http.Step();
    for (const HttpEvent& e : http.Of(id))
        EXPECT_TRUE(e.Progress());
}

TEST(HttpClient, RequestsDroppedAtShutdownFreeWhatTheirEventsWouldHaveFreed)
{
    HttpSession http;
    int32_t buffer = Buffer_Create(8, buffer_grow, 1);
    // A name long enough that its path is one of the allocator's counted blocks (the request
    // never gets as far as writing the file).
    const std::string name(600, 'n');
    struct Case
    {
        const char* name;
        std::function<double()> start;
    };
    const Case cases[] = {
        {"a download into a file",
         [&] {
             return http.Call("http_get_file", {Str(http.Url("/hold?key=file").c_str()), Str(name.c_str())});
         }},
        {"a download into a buffer",
         [&]
         {
             return http.Call("http_request", {Str(http.Url("/hold?key=buffer").c_str()), Str("GET"),
                                               Real(-1), Real(buffer)});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int64_t blocks = MemoryManager::LiveBlocks();
        double id = c.start();
        ASSERT_GE(id, 0.0);
        while (http.PeerLine().rfind("holding", 0) != 0)
        {
        }
        HttpRequests_DropAll();
        EXPECT_EQ(HttpRequests, nullptr);
        EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    }
    Buffer_Delete(buffer);
}

// "a".."z" repeated for n bytes, as the peer's /big sends.
std::string ClientLetters(size_t n)
{
    std::string text;
    while (text.size() < n)
        text += static_cast<char>('a' + text.size() % 26);
    return text;
}

// Bodies larger than a request's first data block, in both directions: a response without a
// length that grows the block as its pieces come, and a form body that needs a block of its own.
TEST(HttpClient, BodiesLargerThanTheFirstDataBlockArriveAndGoWhole)
{
    HttpSession http;
    const size_t n = static_cast<size_t>(HTTP_DATA_BLOCK) * 2 + 1234;
    HttpEvent got = http.WaitFor(
        http.Call("http_get", {Str(http.Url("/big?nolength=1&n=" + std::to_string(n)).c_str())}));
    EXPECT_EQ(got.reals["status"], 0.0);
    EXPECT_TRUE(got.texts["result"] == ClientLetters(n)) << got.texts["result"].size();

    const std::string form = "a=" + ClientLetters(static_cast<size_t>(HTTP_DATA_BLOCK) + 777);
    HttpEvent echo = http.WaitFor(http.Call("http_post_string", {Str(http.Url("/echo").c_str()), Str(form.c_str())}));
    EXPECT_TRUE(HttpEchoBody(echo.texts["result"]) == form) << echo.texts["result"].size();
}

// Requests that wait for a free thread go out as they were asked for when their turn comes: a
// form POST with its body and content type, a general request with its method, headers and body.
TEST(HttpClient, WaitingRequestsGoOutWithTheirOwnMethodHeadersAndBody)
{
    HttpSession http;
    double holds[HTTP_MAX_THREADS];
    for (int i = 0; i < HTTP_MAX_THREADS; ++i)
        holds[i] = http.Call("http_get", {Str(http.Url("/hold?key=w" + std::to_string(i)).c_str())});
    const int32_t headers = DsMap_Create();
    DsMap_AddKeyString(headers, "X-Queued", "yes");
    const double post = http.Call("http_post_string", {Str(http.Url("/echo/post").c_str()), Str("a=1")});
    const double put = http.Call("http_request", {Str(http.Url("/echo/put").c_str()), Str("PUT"), Real(headers), Str("b=2")});
    ASSERT_NE(RecordOf(post), nullptr);
    EXPECT_EQ(RecordOf(post)->status, HTTP_STATUS_WAITING_POST);
    ASSERT_NE(RecordOf(put), nullptr);
    EXPECT_EQ(RecordOf(put)->status, HTTP_STATUS_WAITING_REQUEST);
    http.Release("all");
    for (double id : holds)
        http.WaitFor(id);
    const std::string posted = http.WaitFor(post).texts["result"];
    EXPECT_EQ(posted.substr(0, posted.find('\n')), "POST /echo/post");
    EXPECT_NE(posted.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos) << posted;
    EXPECT_EQ(HttpEchoBody(posted), "a=1");
    const std::string sent = http.WaitFor(put).texts["result"];
    EXPECT_EQ(sent.substr(0, sent.find('\n')), "PUT /echo/put");
    EXPECT_NE(sent.find("X-Queued: yes\n"), std::string::npos) << sent;
    EXPECT_EQ(HttpEchoBody(sent), "b=2");
    DsMap_DestroyIndex(headers);
}

// A url's user name and password go with the request as its credentials.
TEST(HttpClient, TheUrlsUserNameAndPasswordAreSentAsCredentials)
{
    HttpSession http;
    std::string url = http.Url("/echo");
    url.insert(url.find("//") + 2, "name:secret@");
    const std::string echo = http.WaitFor(http.Call("http_get", {Str(url.c_str())})).texts["result"];
    EXPECT_EQ(echo.substr(0, echo.find('\n')), "GET /echo");
    EXPECT_NE(echo.find("Authorization: Basic bmFtZTpzZWNyZXQ=\n"), std::string::npos) << echo;
}
// A HEAD request asks for the headers alone: it completes on them, with the length that the
// answer names and nothing received.
TEST(HttpClient, AHeadRequestCompletesOnItsHeadersWithoutABody)
{
    HttpSession http;
    const HttpEvent done = http.WaitFor(
        http.Call("http_request", {Str(http.Url("/text?body=payload").c_str()), Str("HEAD"), Real(-1), Str("")}));
    ASSERT_NE(done.subtype, 0);
    EXPECT_EQ(done.reals.at("http_status"), 200.0);
    EXPECT_EQ(done.texts.at("result"), "");
    EXPECT_EQ(done.headers.at("Content-Length"), "7");
    EXPECT_EQ(http.PeerLine(), "got HEAD /text?body=payload");
}
} // namespace
