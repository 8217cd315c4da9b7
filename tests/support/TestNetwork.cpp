// TestNetwork: the network session, the loopback peers and the Python peer process.
#include "tests/support/TestNetwork.h"
#include "tests/support/TestPaths.h"

#include <chrono>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"

// Drives the network built-ins from a test and gives them peers to talk to. A session runs the
// network pass by hand, and a watcher hook copies each event it accepts into a list that the
// waiting and filtering methods search. Plain loopback sockets act as the other end, while a child
// process reports through a pipe that is read line by line. Sessions work on one global slot table
// and event map, which the destructor resets, so two sessions must not overlap.
extern char** environ;

using namespace testvalues;

NetworkSession::NetworkSession(int32_t connectTimeoutMs)
{
    testbuffers::RegisterOnce();
    int32_t id = -1;
    // The built-ins are registered only when the lookup fails; otherwise the slot table is just
    // emptied for this session.
    if (!Function_Find("network_create_socket", &id))
        Function_Network_Register();
    else
        Network_ClearSlots();
    watcher.during = [this](int32_t subtype)
    {
        if (subtype != 68) return;
        const SeenAsyncEvent& seen = watcher.seen.back();
        NetEvent event{seen.reals, seen.texts, {}};
        // The payload is copied here because it is wanted as it stands while the event runs. The
        // count check comes first since Type() throws when the key is absent.
        if (event.reals.count("type") && event.Type() == 3)
            if (IBuffer* b = Buffer_Get(static_cast<int32_t>(event.reals["buffer"])))
                event.payload.assign(reinterpret_cast<const char*>(b->data),
                                     static_cast<size_t>(event.reals["size"]));
        // Stored before the callback runs, so the callback already finds its own event in the
        // list.
        events.push_back(event);
        if (during) during(events.back());
    };
    Call("network_set_config", {Real(0), Real(connectTimeoutMs)});
}

NetworkSession::~NetworkSession()
{
    Network_Reset();
    // The map goes after the network reset, and its index returns to -1 so that nothing later uses
    // a destroyed map.
    if (NetworkEventMapId >= 0) DsMap_DestroyIndex(NetworkEventMapId);
    NetworkEventMapId = -1;
    testbuffers::ResetAll();
}

void NetworkSession::Step()
{
    Network_Process();
}

// The condition is tested before each pass, so one that already holds runs no step. The last test
// sees the effect of the 5000th pass.
bool NetworkSession::StepUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (done()) return true;
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// n counts from the start of the session: with two such events already seen, waiting for one more
// needs n = 3.
bool NetworkSession::StepUntilEvents(int type, size_t n)
{
    return StepUntil([&] { return Of(type).size() >= n; });
}

double NetworkSession::Call(const char* name, std::vector<ScriptValue> args)
{
    return testbuiltins::CallReal(name, std::move(args));
}

std::string NetworkSession::CallText(const char* name, std::vector<ScriptValue> args)
{
    return testbuiltins::CallText(name, std::move(args));
}

int32_t NetworkSession::Buffer(const std::string& bytes)
{
    int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size()), buffer_fixed, 1);
    IBuffer* b = Buffer_Get(index);
    if (!bytes.empty()) std::memcpy(b->data, bytes.data(), bytes.size());
    // The memcpy bypasses the buffer's own writing, so the used size has to be set by hand.
    b->usedSize = static_cast<int32_t>(bytes.size());
    return index;
}

std::vector<NetEvent> NetworkSession::Of(int type) const
{
    std::vector<NetEvent> out;
    for (const NetEvent& e : events)
        if (e.reals.count("type") && e.Type() == type) out.push_back(e);
    return out;
}

namespace testnet
{
namespace
{
sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// After a bind to port 0 the system has picked the port; this reads it back.
int BoundPort(int fd)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}
} // namespace

int ListenTcp(int* port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 8);
    *port = BoundPort(fd);
    return fd;
}

int ConnectTcp(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

int AcceptTcp(int listener)
{
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return -1;
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

int ReconnectRaw(NetworkSession& net, int32_t id, int port, int listener)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}) != 0) continue;
        // A result of 0 does not prove that a new connection was made, so the listener must show
        // one within 200 ms or the next attempt starts.
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 200) == 1) return AcceptTcp(listener);
    }
    return -1;
}

int UdpSocket(int* port)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    *port = BoundPort(fd);
    return fd;
}

void SendAll(int fd, const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size())
    {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test program.
        ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

void SendUdp(int fd, int port, const std::string& bytes)
{
    sockaddr_in a = Loopback(port);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

std::string Receive(int fd, int timeoutMs, size_t want)
{
    std::string out;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5) != 1) continue;
        char buffer[65536];
        // Asks only for what is still lacking, so later stream bytes stay in the socket for the
        // next call: want 12 with 8 in hand asks for 4.
        size_t ask = want > 0 ? std::min(sizeof buffer, want - out.size()) : sizeof buffer;
        ssize_t n = recv(fd, buffer, ask, 0);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
        if (want == 0 || out.size() >= want) break;
    }
    return out;
}

std::string U32(uint32_t value)
{
    std::string s(4, '\0');
    // Lowest byte first, whatever the host's order: 12 becomes 0C 00 00 00.
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return s;
}

tbSocket* SocketOf(int32_t id)
{
    if (id < 0 || id >= NETWORK_SLOT_COUNT || !NetworkSlots[id].used) return nullptr;
    return NetworkSlots[id].server ? NetworkSlots[id].server->mainSocket : NetworkSlots[id].socket;
}

int PortOf(int32_t id)
{
    tbSocket* socket = SocketOf(id);
    if (!socket) return -1;
    return BoundPort(socket->handle);
}

std::string Frame(const std::string& payload)
{
    // Three four-byte words precede the payload, so "ab" gives 14 bytes with 2 in the third word.
    return U32(0xDEADC0DEu) + U32(12) + U32(static_cast<uint32_t>(payload.size())) + payload;
}
} // namespace testnet

PythonPeer::PythonPeer(const std::vector<std::string>& arguments) : PythonPeer("net_peer.py", arguments) {}

PythonPeer::PythonPeer(const std::string& scriptName, const std::vector<std::string>& arguments)
{
    std::string script = std::string(PONDREL_SOURCE_DIR) + "/tests/support/" + scriptName;
    std::vector<std::string> all = {"/usr/bin/python3", script};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must stay unchanged until the spawn.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    // Both ends close on exec; the copy that dup2 makes as descriptor 1 does not, so the child
    // keeps just its standard output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the pipe would never report the end of the child's
    // output.
    close(pipeFds[1]);
    m_out = pipeFds[0];
    std::string first = Line();
    m_port = first.empty() ? -1 : std::atoi(first.c_str());
}

PythonPeer::~PythonPeer()
{
    // With no child started the pid is -1, and kill on -1 would signal every process the user may
    // signal.
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (m_out >= 0) close(m_out);
}

std::string PythonPeer::Line(const std::function<void()>& step, int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true)
    {
        // Buffered text is searched before the deadline is checked, because one read can bring
        // several lines; a complete line is returned even after the time-out.
        size_t nl = m_pending.find('\n');
        if (nl != std::string::npos)
        {
            std::string line = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return line;
        }
        if (m_out < 0 || std::chrono::steady_clock::now() >= until) return "";
        if (step) step();
        pollfd p{m_out, POLLIN, 0};
        // The wait is 1 ms so that step() keeps running while the peer is silent.
        if (poll(&p, 1, 1) != 1) continue;
        char buffer[4096];
        ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0) return "";
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}
