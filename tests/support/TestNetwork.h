// TestNetwork: the network built-ins over loopback: a session that registers them, runs the
// step's network pass and records the networking events with their payloads; plain POSIX
// peers; and a Python peer process (tests/support/net_peer.py) that the test starts and ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestAsync.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

class tbSocket;

struct NetEvent
{
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::string payload; // type 3: the buffer's bytes while the event ran
    int Type() const { return static_cast<int>(reals.at("type")); }
};

class NetworkSession
{
  public:
    // The connect time-out is set short (connectTimeoutMs) through network_set_config.
    explicit NetworkSession(int32_t connectTimeoutMs = 400);
    ~NetworkSession();
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    // One network pass, as the step runs it.
    void Step();
    // Steps (1 ms apart) until done() holds or about five seconds have passed; done()'s value.
    bool StepUntil(const std::function<bool()>& done);
    // Steps until n events of the type have been seen.
    bool StepUntilEvents(int type, size_t n);

    double Call(const char* name, std::vector<ScriptValue> args);
    std::string CallText(const char* name, std::vector<ScriptValue> args);
    // A fixed buffer holding the bytes; its index.
    int32_t Buffer(const std::string& bytes);

    std::vector<NetEvent> Of(int type) const;
    std::vector<NetEvent> events;
    std::function<void(const NetEvent&)> during;
    CapturedConsole console;

  private:
    AsyncEventWatcher watcher;
};

namespace testnet
{
// Loopback POSIX peers; every handle is the caller's to close. Ports are found by binding 0.
int ListenTcp(int* port);
int ConnectTcp(int port);
int AcceptTcp(int listener); // waits at most five seconds; -1 when none came
// Connects the script's socket id to the listener again with network_connect_raw, up to three
// times, until a new connection reaches it (a connect on the old handle is refused and closes
// it, or reports the old connection); the accepted handle, or -1.
int ReconnectRaw(NetworkSession& net, int32_t id, int port, int listener);
int UdpSocket(int* port);
void SendAll(int fd, const std::string& bytes);
void SendUdp(int fd, int port, const std::string& bytes);
// Waits at most timeoutMs for bytes and returns what has come (up to want bytes, when want > 0).
std::string Receive(int fd, int timeoutMs, size_t want = 0);
std::string Frame(const std::string& payload);
std::string U32(uint32_t value);
// The local port of a table entry's socket (a server's main socket for a server).
int PortOf(int32_t id);
// The engine's socket of a table entry (a server's main socket for a server).
tbSocket* SocketOf(int32_t id);
} // namespace testnet

// A Python peer started with /usr/bin/python3 (net_peer.py unless another script of
// tests/support is named); its first line is its port. The destructor
// ends the process (the test's own PID) and reaps it.
class PythonPeer
{
  public:
    explicit PythonPeer(const std::vector<std::string>& arguments);
    // Another script of tests/support (file name only), with its arguments.
    PythonPeer(const std::string& script, const std::vector<std::string>& arguments);
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    int Port() const { return m_port; }
    // The next line of its output, waiting while step() runs (or at most timeoutMs); "" at
    // the end of its output or after the wait.
    std::string Line(const std::function<void()>& step = nullptr, int timeoutMs = 10000);

  private:
    int m_pid = -1;
    int m_out = -1;
    int m_port = -1;
    std::string m_pending;
};
