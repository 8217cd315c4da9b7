// An HTTP download of 1 MB from a server on loopback in this process: http_get through the
// built-in table until its request completes in the asynchronous pass, against libcurl's easy
// interface fetching the same URL into memory.
#include "bench/BenchMain.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Networking/Http_Client.h"
#include "Files/Room/Room_Events.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr size_t HTTP_BENCH_BODY = 1 << 20;

// A server on 127.0.0.1 that answers every request on a connection of its own with the same
// 1 MB body (Content-Length given, no zero byte in it) and closes the connection.
class HttpBenchServer
{
  public:
    HttpBenchServer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0)
            return;
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                   std::to_string(HTTP_BENCH_BODY) + "\r\nConnection: close\r\n\r\n";
        response.append(HTTP_BENCH_BODY, 'x');
        worker = std::thread([this] { Serve(); });
    }
    ~HttpBenchServer()
    {
        stopping = true;
        shutdown(listener, SHUT_RDWR); // wakes the accept
        if (worker.joinable()) worker.join();
        close(listener);
    }
    HttpBenchServer(const HttpBenchServer&) = delete;
    HttpBenchServer& operator=(const HttpBenchServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/body"; }
    bool Ready() const { return port != 0; }

  private:
    void Serve()
    {
        while (!stopping)
        {
            int connection = accept(listener, nullptr, nullptr);
            if (connection < 0) continue;
            // The request head, up to its blank line.
            std::string head;
            char block[4096];
            while (head.find("\r\n\r\n") == std::string::npos)
            {
                ssize_t n = recv(connection, block, sizeof block, 0);
                if (n <= 0) break;
                head.append(block, static_cast<size_t>(n));
            }
            size_t sent = 0;
            while (sent < response.size())
            {
                ssize_t n = send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            shutdown(connection, SHUT_WR);
            close(connection);
        }
    }

    int listener = -1;
    int port = 0;
    std::string response;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

double HttpBenchCall(const char* name, const char* text)
{
    int32_t id = -1;
    Function_Find(name, &id);
    ScriptValue argument;
    ScriptValue_MakeString(&argument, text);
    ScriptValue* arguments[] = {&argument};
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    VM_CallBuiltin(nullptr, nullptr, &result, 1, id, arguments);
    ScriptValue_Release(&argument);
    double d = result.real;
    ScriptValue_Release(&result);
    return d;
}

// http_get of the body, then the asynchronous pass as the frame runs it until the request's
// record has completed and gone (its completion map built with the body as "result").
void BM_HttpGet_Ours(benchmark::State& state)
{
    static bool ready = []
    {
        MemoryManager::Init();
        static DummyConsole quiet;
        ReleaseConsole = &quiet;
        Function_File_Register();
        return true;
    }();
    (void)ready;
    HttpBenchServer server;
    if (!server.Ready())
    {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::string url = server.Url();
    for (auto _ : state)
    {
        if (HttpBenchCall("http_get", url.c_str()) < 0)
        {
            state.SkipWithError("http_get refused the url");
            break;
        }
        while (HttpRequests)
        {
            HandleAsyncCompletions();
            std::this_thread::yield();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(HTTP_BENCH_BODY));
    HttpThread_StopAll();
    HttpRequests_DropAll();
}
BENCHMARK(BM_HttpGet_Ours)->Name("http_get/1mb/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

size_t HttpBenchAppend(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::vector<char>*>(user);
    body->insert(body->end(), data, data + size * count);
    return size * count;
}

// A handle of its own per fetch, as each of our requests makes, the body kept in memory.
void BM_HttpGet_Curl(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    HttpBenchServer server;
    if (!server.Ready())
    {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::string url = server.Url();
    for (auto _ : state)
    {
        std::vector<char> body;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, HttpBenchAppend);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        CURLcode code = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (code != CURLE_OK || body.size() != HTTP_BENCH_BODY)
        {
            state.SkipWithError("the fetch failed");
            break;
        }
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(HTTP_BENCH_BODY));
}
BENCHMARK(BM_HttpGet_Curl)->Name("http_get/1mb/peer-curl")->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

PONDREL_BENCHMARK_MAIN();
