// tbServer: a listening endpoint: a TCP or WebSocket server that accepts, greets, reads and
// drops its clients each step, or a UDP server that receives datagrams on one port.
#pragma once

#include <cstdint>
#include <vector>

#include "host/net/net.h"

class tbSocket;

// The sockets a server polls: the main socket and every accepted client, with their handles
// kept in step in a prepared list, and watched in the system's readiness set when it has one.
struct SocketWatchSet
{
    static constexpr uint32_t CAPACITY = 1024;
    uint32_t capacity = CAPACITY;
    uint32_t spare = 0;
    std::vector<NetHandle> handles;              // at most CAPACITY, no repeats
    std::vector<tbSocket*> slots{CAPACITY, nullptr};
    uint32_t span = 0; // slots at and past this index have never been used
    // Watches every handle of the list while it is open; NET_INVALID_HANDLE when there is
    // none (none could be made, or a handle could not be added): the list is polled instead.
    NetHandle readySet = NET_INVALID_HANDLE;

    SocketWatchSet();
    ~SocketWatchSet();
    SocketWatchSet(const SocketWatchSet&) = delete;
    SocketWatchSet& operator=(const SocketWatchSet&) = delete;

    int Add(tbSocket* socket);
    bool Remove(tbSocket* socket);
    bool Contains(NetHandle handle) const;
    // The listed handles that are readable now (or report an error or a hang-up), in no
    // order, into ready; their number (0 when none is), or -1 on a failure.
    int Ready(std::vector<NetHandle>* ready);
};

class tbServer
{
  public:
    explicit tbServer(bool raw);
    ~tbServer();
    tbServer(const tbServer&) = delete;
    tbServer& operator=(const tbServer&) = delete;

    int Start(int32_t kind, int32_t port, int32_t maxClients, bool debugger);
    void Process();
    void HandlePacket(tbSocket* client, const uint8_t* data, int32_t length);
    void HandleWebSocketUpgrade(tbSocket* client, const uint8_t* data, int32_t length);
    bool RemoveClient(tbSocket* socket);
    void SetId(int32_t slot);
    void Free();

    tbSocket* mainSocket = nullptr;
    SocketWatchSet* watchSet = nullptr;
    std::vector<uint8_t> datagramBuffer;
    int32_t debugBufferSize = 131072;
    int32_t id = -1;
    bool raw = false;
    int32_t kind = 0;
    int32_t maxClients = 1014;
    int32_t clientCount = 0;
    bool destroyed = false; // freed by a script while one of its events ran

  private:
    void ProcessStreams();
    void ProcessDatagrams();
    void AcceptClient();
    void Refuse(tbSocket* client);
    void DisconnectClient(tbSocket* client);
    void DropClient(tbSocket* client);
};

// The debugger's handling of its own packets and of its clients' arrival and departure;
// null until the remote debugger installs them.
struct NetworkDebuggerHooks
{
    void (*packet)(tbSocket* client, const uint8_t* data, int32_t length) = nullptr;
    void (*connected)(tbSocket* client) = nullptr;
    void (*disconnected)(tbSocket* client) = nullptr;
};
extern NetworkDebuggerHooks NetworkDebugger;
