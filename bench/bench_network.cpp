// Network round trips on loopback: framed packets between two of our sockets through
// network_send_packet and the network pass, against plain POSIX sockets writing the same
// headers and payloads; reliable datagrams against plain datagrams; WebSocket echoes from our
// client to a python3-websockets echo server, against a python3-websockets client (each
// client waits for its echo in the system).
// Recorded (release flags, 15 cores at load 4-20 with other helpers' builds and benchmarks
// running, both ends pinned to one core; bench/compare medians of 9 over eleven runs, and six
// interleaved runs of the program before and after the last changes in the same minutes, each
// medians of 7; the spread is wide, a run of each pair can land 0.2-0.4 away from the others):
//   net_framed/64:    ours/posix = 1.09-1.44, middle 1.24-1.36 (target 1.3, at the line);
//     1.26-1.46 before the last changes, 1.68-1.81 before the epoll set. Per round trip we
//     make 7 system calls to the peer's 6: a write, the server's look at its handles and one
//     read per direction, and the client's empty read in the pass that serves the server;
//     they are about 78% of our time and cost what the peer's do but for the server's epoll
//     set (its wake-up on the write into the watched client and its level-triggered list's
//     second look at a client after it was read, about 75 ns each a round trip). Our own time per
//     round trip fell from about 1.17 us to 0.83 us (profiles of the same build before and
//     after): a small payload's event buffer now wraps a block its socket keeps and the buffer
//     object's memory is kept for the next event (no block or object made and freed per
//     event: about 5% before), small payloads are copied with 16-byte moves (the string
//     instruction the compiler chose took 60-140 ns for 64 bytes on this machine), and the
//     event map's refill leaves the shared sender text in place. What is left is spread thin:
//     the event map's six values (about 1.3%), this benchmark's built-in calls and its look at
//     the map's "id", the buffer table's slot taken and given back (with its lock) and the
//     send and read paths. Alone, ours went from 4.1-4.2 us to 3.9 us in quiet minutes; in
//     the six interleaved runs (at load 5-15) the ratio's medians were 1.42 before and 1.43
//     after: the peer's times moved as much as ours from one run to the next.
//   net_framed/65536: ours/posix = 1.10-1.26 (met). While large packets come, a read that is
//     one whole packet goes into a block that becomes the event's buffer: the payload is
//     copied only by the system, as the peer's is. The rest is the look and the event, as above.
//   net_reliable/64:  ours/udp = 1.78-2.31, middle 1.85-1.94 (target 1.5); 1.87 against
//     2.02 for the program before the last changes in interleaved runs (medians of six);
//     1.93-2.12 and 2.0-2.9 in earlier sessions. Per direction a write and three reads (the
//     other socket's empty one, the datagram, the empty one after it) against the peer's
//     write and read: our kernel time alone (two writes, six reads of which four find
//     nothing, about 3.4 us with the calls' wrappers) is 1.2-1.4 times the peer's whole round
//     trip, so the target would need our own time (about 1.2 us) cut to about 0.3 us. Measured
//     and not kept: recvmmsg of a batch of 8 (with one datagram waiting it costs what the
//     recvfrom and the empty one after it cost, about 1.24 us with the write, and on an empty
//     socket 180 ns against an empty recvfrom's 115 ns), a poll of the two sockets (215-230
//     ns, more than the empty read it spares) and an epoll set (an empty ask is 80 ns, but
//     writes into watched sockets and asks that find one cost 400 ns more). Our own time: the
//     CRC at each end (about 2.9% now that it folds sixteen bytes a step, 4.3% with eight),
//     the clock read per send for its resend record and per pass (about 3.5%; the resend rule
//     counts from the send), the duplicate check (its whole-ring compare) and peer look-up
//     (1.7%), the event map (1.2%), the packet buffer made and deleted per send, the resend
//     record and its index entry, the sender's address text and the built-in calls.
//   net_websocket/125: ours/pywebsockets = 0.41-0.47 (target 1.0); 0.75-0.95 for the program
//     before in the same minutes (three interleaved runs, medians of 5), 1.01-1.02 in earlier
//     whole runs. Our client, the echo server and the peer's client share one core. Our client
//     used to run network passes without a pause while it waited (about 16 empty reads an
//     echo), so it took turns on the core with the server it was waiting for (70-95 us of our
//     process time an echo). Now it waits in poll for the reply, as the peer's asyncio loop
//     waits in epoll_wait, and runs a pass when bytes come. An echo is a send, the mask key's
//     getrandom, a poll and a read (15-17 us of process time, mostly the system's wake-ups).
//     Ours went from 177-227 us to 88-113 us. What is left is the Python server's own work.
//   net_websocket/65536: 0.64-0.69 -> 0.28-0.32, from the same wait and a faster mask: the
//     mask is XORed eight bytes a step while the data is copied. The byte loop took about
//     60 us a message (11% of all samples, the server's included). Our process time an echo
//     went from 310-470 us to 46-60 us.
//   The built-ins are called by id, looked up once per name, as compiled game code calls them.
#include "bench/BenchMain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

extern char** environ;

namespace
{
void Setup()
{
    static bool ready = []
    {
        MemoryManager::Init();
        static DummyConsole quiet;
        ReleaseConsole = &quiet;
        Function_Network_Register();
        return true;
    }();
    (void)ready;
}

// A built-in called by its id, looked up once per call site's name (a literal) as a game's
// compiled code holds the ids it calls, with its arguments in place (the list's values are
// released after the call).
double Call(const char* name, std::initializer_list<ScriptValue> list)
{
    static std::unordered_map<const char*, int32_t> ids;
    auto known = ids.find(name);
    if (known == ids.end())
    {
        int32_t found = -1;
        Function_Find(name, &found);
        known = ids.emplace(name, found).first;
    }
    constexpr size_t MOST = 8;
    ScriptValue args[MOST];
    ScriptValue* pointers[MOST];
    size_t n = 0;
    for (const ScriptValue& a : list)
    {
        if (n == MOST) break;
        args[n] = a;
        pointers[n] = &args[n];
        ++n;
    }
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(n), known->second, pointers);
    for (size_t i = 0; i < n; ++i)
        ScriptValue_Release(&args[i]);
    double d = result.real;
    ScriptValue_Release(&result);
    return d;
}

ScriptValue Real(double d)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}

ScriptValue Str(const char* text)
{
    ScriptValue v;
    ScriptValue_MakeString(&v, text);
    return v;
}

int LocalPort(int fd)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

int PortOf(int32_t id)
{
    const NetworkSlot& slot = NetworkSlots[id];
    return LocalPort(slot.server ? slot.server->mainSocket->handle : slot.socket->handle);
}

// Runs a network pass each time the entry's handle has bytes to read until a data event of
// the entry has fired (the event map emptied once before), for the echoes from another
// process: between passes this end waits in the system for the reply, as a client's event
// loop waits and as the peer's does, so that while the echo server works on its core (both
// ends share one) this end does not take turns with it running passes that find nothing.
void WaitUntilData(int32_t id)
{
    if (NetworkEventMapId >= 0) DsMap_ClearIndex(NetworkEventMapId);
    static const ScriptValue key = Str("id");
    pollfd watched{NetworkSlots[id].socket->handle, POLLIN, 0};
    for (;;)
    {
        poll(&watched, 1, 10000);
        Network_Process();
        CDS_Map* map = NetworkEventMapId >= 0 ? DsMap_Get(NetworkEventMapId) : nullptr;
        CDS_MapEntry* entry = map ? map->Find(&key) : nullptr;
        if (entry && static_cast<int32_t>(entry->value.real) == id) break;
    }
}

// The event map emptied, before the round trips that wait with PassUntilTurn.
void ForgetEvents()
{
    if (NetworkEventMapId >= 0) DsMap_ClearIndex(NetworkEventMapId);
}

// Runs network passes until a data event of the entry has fired, for round trips whose ends
// take turns: the event map shows the other end's event until this one's comes, so the map
// is only read, as a game's event reads it, and keeps its keys from one event to the next.
void PassUntilTurn(int32_t id)
{
    static const ScriptValue key = Str("id");
    for (;;)
    {
        Network_Process();
        CDS_Map* map = NetworkEventMapId >= 0 ? DsMap_Get(NetworkEventMapId) : nullptr;
        CDS_MapEntry* entry = map ? map->Find(&key) : nullptr;
        if (entry && static_cast<int32_t>(entry->value.real) == id) break;
    }
}

void Teardown()
{
    Network_Reset();
    Buffer_FreeAll();
}

int32_t FilledBuffer(int size)
{
    int32_t b = Buffer_Create(size, buffer_fixed, 1);
    std::memset(Buffer_Get(b)->data, 'x', static_cast<size_t>(size));
    return b;
}

template <int Size> void Framed_Ours(benchmark::State& state)
{
    Setup();
    const int size = Size;
    int32_t server = static_cast<int32_t>(Call("network_create_server", {Real(0), Real(0), Real(4)}));
    int32_t client = static_cast<int32_t>(Call("network_create_socket", {Real(0)}));
    Call("network_connect", {Real(client), Str("127.0.0.1"), Real(PortOf(server))});
    int32_t accepted = -1;
    for (int32_t i = 0; i < NETWORK_SLOT_COUNT; ++i)
        if (NetworkSlots[i].used && NetworkSlots[i].clientOfServer) accepted = i;
    int32_t buffer = FilledBuffer(size);
    ForgetEvents();
    for (auto _ : state)
    {
        Call("network_send_packet", {Real(client), Real(buffer), Real(size)});
        PassUntilTurn(accepted);
        Call("network_send_packet", {Real(accepted), Real(buffer), Real(size)});
        PassUntilTurn(client);
    }
    Teardown();
}

void RecvExactly(int fd, char* out, size_t n)
{
    size_t at = 0;
    while (at < n)
    {
        ssize_t got = recv(fd, out + at, n - at, 0);
        if (got <= 0) return;
        at += static_cast<size_t>(got);
    }
}

template <int Size> void Framed_Posix(benchmark::State& state)
{
    const size_t size = Size;
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    a.sin_port = htons(static_cast<uint16_t>(LocalPort(listener)));
    int client = socket(AF_INET, SOCK_STREAM, 0);
    connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int served = accept(listener, nullptr, nullptr);
    int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(served, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> packet(size + 12, 'x'), in(size + 12);
    uint32_t header[3] = {0xDEADC0DEu, 12, static_cast<uint32_t>(size)};
    std::memcpy(packet.data(), header, 12);
    for (auto _ : state)
    {
        for (int from : {client, served})
        {
            int to = from == client ? served : client;
            send(from, packet.data(), packet.size(), MSG_NOSIGNAL);
            RecvExactly(to, in.data(), 12);
            uint32_t length;
            std::memcpy(&length, in.data() + 8, 4);
            RecvExactly(to, in.data() + 12, length);
        }
    }
    close(client);
    close(served);
    close(listener);
}

template <int Size> void Reliable_Ours(benchmark::State& state)
{
    Setup();
    const int size = Size;
    int32_t a = static_cast<int32_t>(Call("network_create_socket_ext", {Real(1), Real(0)}));
    int32_t b = static_cast<int32_t>(Call("network_create_socket_ext", {Real(1), Real(0)}));
    Call("network_set_config", {Real(2), Real(a)});
    Call("network_set_config", {Real(2), Real(b)});
    int portA = PortOf(a), portB = PortOf(b);
    int32_t buffer = FilledBuffer(size);
    ForgetEvents();
    for (auto _ : state)
    {
        Call("network_send_udp", {Real(a), Str("127.0.0.1"), Real(portB), Real(buffer), Real(size)});
        PassUntilTurn(b);
        Call("network_send_udp", {Real(b), Str("127.0.0.1"), Real(portA), Real(buffer), Real(size)});
        PassUntilTurn(a);
    }
    Teardown();
}

template <int Size> void Udp_Plain(benchmark::State& state)
{
    const size_t size = Size + 12;
    int fds[2];
    sockaddr_in addresses[2];
    for (int i = 0; i < 2; ++i)
    {
        fds[i] = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fds[i], reinterpret_cast<sockaddr*>(&a), sizeof a);
        a.sin_port = htons(static_cast<uint16_t>(LocalPort(fds[i])));
        addresses[i] = a;
    }
    std::vector<char> out(size, 'x'), in(65536);
    for (auto _ : state)
        for (int i = 0; i < 2; ++i)
        {
            sendto(fds[i], out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&addresses[1 - i]), sizeof addresses[0]);
            recv(fds[1 - i], in.data(), in.size(), 0);
        }
    close(fds[0]);
    close(fds[1]);
}

// The Python peer of the tests, started for a benchmark and ended after it.
struct Peer
{
    explicit Peer(std::vector<std::string> arguments)
    {
        std::vector<std::string> all = {"/usr/bin/python3", std::string(PONDREL_SOURCE_DIR) + "/tests/support/net_peer.py"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& s : all)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        int p[2];
        if (pipe(p) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, p[1], 1);
        posix_spawn_file_actions_addclose(&actions, p[0]);
        // The echo server's complaint about clients that leave without a close frame.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(p[1]);
        out = fdopen(p[0], "r");
        port = std::atoi(Line().c_str());
    }
    ~Peer()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (out) fclose(out);
    }
    std::string Line()
    {
        char line[256] = {};
        if (!out || !fgets(line, sizeof line, out)) return "";
        return line;
    }
    pid_t pid = -1;
    FILE* out = nullptr;
    int port = -1;
};

constexpr int WS_ROUND_TRIPS = 200;

template <int Size> void WebSocket_Ours(benchmark::State& state)
{
    Setup();
    const int size = Size;
    Peer echo({"ws-echo-server"});
    int32_t client = static_cast<int32_t>(Call("network_create_socket", {Real(6)}));
    Call("network_connect_raw", {Real(client), Str("127.0.0.1"), Real(echo.port)});
    int32_t buffer = FilledBuffer(size);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        Call("network_send_raw", {Real(client), Real(buffer), Real(size)});
        WaitUntilData(client);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Teardown();
}

template <int Size> void WebSocket_Python(benchmark::State& state)
{
    const int size = Size;
    Peer echo({"ws-echo-server"});
    Peer client({"ws-client", std::to_string(echo.port), std::to_string(WS_ROUND_TRIPS), std::to_string(size)});
    double seconds = std::atof(client.Line().substr(8).c_str());
    for (auto _ : state)
        state.SetIterationTime(seconds / WS_ROUND_TRIPS);
}
} // namespace

BENCHMARK(Framed_Ours<64>)->Name("net_framed/64/ours")->UseRealTime();
BENCHMARK(Framed_Posix<64>)->Name("net_framed/64/peer-posix")->UseRealTime();
BENCHMARK(Framed_Ours<65536>)->Name("net_framed/65536/ours")->UseRealTime();
BENCHMARK(Framed_Posix<65536>)->Name("net_framed/65536/peer-posix")->UseRealTime();
BENCHMARK(Reliable_Ours<64>)->Name("net_reliable/64/ours")->UseRealTime();
BENCHMARK(Udp_Plain<64>)->Name("net_reliable/64/peer-udp")->UseRealTime();
BENCHMARK(WebSocket_Ours<125>)->Name("net_websocket/125/ours")->UseManualTime();
BENCHMARK(WebSocket_Python<125>)->Name("net_websocket/125/peer-pywebsockets")->UseManualTime();
BENCHMARK(WebSocket_Ours<65536>)->Name("net_websocket/65536/ours")->UseManualTime();
BENCHMARK(WebSocket_Python<65536>)->Name("net_websocket/65536/peer-pywebsockets")->UseManualTime();

PONDREL_BENCHMARK_MAIN();
