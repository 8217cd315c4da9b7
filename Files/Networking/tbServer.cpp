// tbServer: accepting, refusing, greeting, reading and dropping the clients of a TCP or
// WebSocket server, and receiving the datagrams of a UDP server.
#include "Files/Networking/tbServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include <arpa/inet.h>

#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Support/Support_Console.h"

NetworkDebuggerHooks NetworkDebugger;

namespace
{
// A client reported readable whose read found nothing: when its handle is open and no longer
// readable, the bytes it was reported for were taken meanwhile (a pass nested in an earlier
// event of this one, as a synchronous connect runs while it waits), and it is still connected.
// A peer that closed or reset the connection keeps its handle readable.
bool ReadMeanwhile(const tbSocket* client)
{
    if (client->badStream || client->handle == NET_INVALID_HANDLE) return false;
    NetHandle h = client->handle;
    bool readable = false;
    return HostNet_PollReadable(&h, 1, &readable) == 0;
}
} // namespace

SocketWatchSet::SocketWatchSet() : readySet(HostNet_ReadySetCreate()) {}

SocketWatchSet::~SocketWatchSet()
{
    if (readySet != NET_INVALID_HANDLE) HostNet_Close(readySet);
}

int SocketWatchSet::Add(tbSocket* socket)
{
    auto free = std::find(slots.begin(), slots.end(), nullptr);
    if (free != slots.end())
    {
        *free = socket;
        span = std::max(span, static_cast<uint32_t>(free - slots.begin()) + 1);
    }
    bool listed = Contains(socket->handle);
    if (!listed && handles.size() < CAPACITY)
    {
        handles.push_back(socket->handle);
        listed = true;
    }
    // A listed handle may have been closed and opened again for this socket: it is watched
    // again. A set that cannot watch one of the list's open handles is given up for the list.
    if (listed && readySet != NET_INVALID_HANDLE && socket->handle != NET_INVALID_HANDLE &&
        HostNet_ReadySetAdd(readySet, socket->handle) != 0)
    {
        HostNet_Close(readySet);
        readySet = NET_INVALID_HANDLE;
    }
    return 0;
}

bool SocketWatchSet::Remove(tbSocket* socket)
{
    auto found = std::find(slots.begin(), slots.end(), socket);
    if (found == slots.end()) return false;
    *found = nullptr;
    auto h = std::find(handles.begin(), handles.end(), socket->handle);
    if (h != handles.end())
    {
        handles.erase(h);
        if (readySet != NET_INVALID_HANDLE && socket->handle != NET_INVALID_HANDLE)
            HostNet_ReadySetRemove(readySet, socket->handle);
    }
    return true;
}

int SocketWatchSet::Ready(std::vector<NetHandle>* ready)
{
    const size_t count = handles.size();
    if (readySet != NET_INVALID_HANDLE)
    {
        thread_local std::vector<NetHandle> found;
        if (found.size() < count + 1) found.resize(count + 1);
        int n = HostNet_ReadySetPoll(readySet, found.data(), static_cast<int>(count + 1));
        ready->assign(found.begin(), found.begin() + (n > 0 ? n : 0));
        return n;
    }
    thread_local std::vector<uint8_t> readable;
    readable.assign(count + 1, 0);
    int n = HostNet_PollReadable(handles.data(), static_cast<int>(count), reinterpret_cast<bool*>(readable.data()));
    ready->clear();
    if (n <= 0) return n;
    for (size_t i = 0; i < count; ++i)
        if (readable[i]) ready->push_back(handles[i]);
    return n;
}

bool SocketWatchSet::Contains(NetHandle h) const
{
    return std::find(handles.begin(), handles.end(), h) != handles.end();
}

tbServer::tbServer(bool isRaw) : raw(isRaw)
{
    datagramBuffer.assign(65536, 0);
    if (!NetworkConfig.started)
    {
        Net_StartWinsock();
        NetworkConfig.started = true;
    }
}

tbServer::~tbServer()
{
    Free();
}

int tbServer::Start(int32_t newKind, int32_t port, int32_t limit, bool debugger)
{
    maxClients = limit;
    kind = newKind;
    if (!(Socket_IsStreamKind(kind) || Socket_IsDatagramKind(kind))) return -1;
    delete mainSocket;
    mainSocket = new tbSocket(kind);
    mainSocket->isDebugger = debugger;
    mainSocket->Create();
    if (mainSocket->handle == NET_INVALID_HANDLE)
    {
        ReleaseConsole->Printf("Error: Can't open main server socket\n");
        delete mainSocket;
        mainSocket = nullptr;
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The debugger's server answers local connections only: it can change the running game.
    address.sin_addr.s_addr = htonl(debugger ? INADDR_LOOPBACK : INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    int r = mainSocket->Bind(address);
    if (r != 0)
    {
        ReleaseConsole->Printf("cannot bind port ");
        delete mainSocket;
        mainSocket = nullptr;
        return r;
    }
    if (Socket_IsStreamKind(kind))
    {
        r = mainSocket->Listen(5);
        if (r != 0)
        {
            ReleaseConsole->Printf("cannot listen on selected port");
            delete mainSocket;
            mainSocket = nullptr;
            return r;
        }
    }
    else
        mainSocket->debugBuffer = new Buffer_Standard(debugBufferSize, buffer_grow, 1);
    mainSocket->port = port;
    delete watchSet;
    watchSet = new SocketWatchSet();
    watchSet->Add(mainSocket);
    return 0;
}

void tbServer::SetId(int32_t slot)
{
    id = slot;
    if (mainSocket) mainSocket->id = slot;
}

bool tbServer::RemoveClient(tbSocket* socket)
{
    if (!watchSet || !watchSet->Remove(socket)) return false;
    --clientCount;
    return true;
}

void tbServer::Free()
{
    delete mainSocket;
    mainSocket = nullptr;
    delete watchSet;
    watchSet = nullptr;
    std::vector<uint8_t>().swap(datagramBuffer);
}

void tbServer::Process()
{
    if (!watchSet || !mainSocket || destroyed) return;
    NetworkBusy busy; // clients dropped during the pass are deleted after it
    if (Socket_IsDatagramKind(kind))
        ProcessDatagrams();
    else
        ProcessStreams();
}

void tbServer::ProcessStreams()
{
    // The pass works on a copy of the set's slots in use: events may add and drop clients
    // meanwhile. The readable handles are kept sorted for lookup.
    thread_local std::vector<NetHandle> ready;
    int n = watchSet->Ready(&ready);
    if (n == 0) return;
    if (n < 0)
    {
        Net_LogLastError();
        return;
    }
    std::sort(ready.begin(), ready.end());
    // Events below may run a pass of this server again (a synchronous connect serves every
    // server while it waits): this pass keeps its own copies, in storage kept for its depth
    // of nesting so that a pass allocates nothing once the storage has grown.
    struct PassCopies
    {
        std::vector<NetHandle> ready;
        std::vector<tbSocket*> slots;
    };
    thread_local std::vector<std::unique_ptr<PassCopies>> copies;
    thread_local size_t depth = 0;
    if (depth == copies.size()) copies.push_back(std::make_unique<PassCopies>());
    PassCopies& mine = *copies[depth];
    struct Nesting
    {
        size_t& depth;
        explicit Nesting(size_t& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    } nesting(depth);
    mine.ready.assign(ready.begin(), ready.end());
    mine.slots.assign(watchSet->slots.begin(), watchSet->slots.begin() + watchSet->span);
    const std::vector<NetHandle>& readyHere = mine.ready;
    const std::vector<tbSocket*>& slotsHere = mine.slots;
    for (tbSocket* socket : slotsHere)
    {
        if (destroyed) return;
        if (!socket || !std::binary_search(readyHere.begin(), readyHere.end(), socket->handle)) continue;
        if (socket == mainSocket)
        {
            AcceptClient();
            continue;
        }
        // A client dropped by an event earlier in this pass is no longer watched; one whose
        // read fired the event this pass runs in is left to the pass of the next step.
        if (socket->destroyed || socket->reading ||
            std::find(watchSet->slots.begin(), watchSet->slots.begin() + watchSet->span, socket) ==
                watchSet->slots.begin() + watchSet->span)
            continue;
        if (!socket->ReadStream(this) && !socket->destroyed && !ReadMeanwhile(socket))
            DisconnectClient(socket);
    }
}

void tbServer::Refuse(tbSocket* client)
{
    client->ReadPeerAddress();
    ReleaseConsole->Printf("Client Refused: %s\n", client->ip);
    if (client->Send(HANDSHAKE_FAREWELL, HANDSHAKE_FAREWELL_SIZE) < HANDSHAKE_FAREWELL_SIZE)
        ReleaseConsole->Printf("send error");
    client->Close();
    delete client;
}

void tbServer::AcceptClient()
{
    NetHandle accepted = mainSocket->Accept();
    if (accepted == NET_INVALID_HANDLE) return; // nothing accepted: no client is counted
    tbSocket* client = new tbSocket(accepted, kind, true);
    client->server = this;
    client->acceptedByServer = true;
    if (clientCount >= maxClients)
    {
        Refuse(client);
        return;
    }
    int32_t slot = -1;
    if (mainSocket->isDebugger)
        client->isDebugger = true;
    else
    {
        slot = Network_AllocSlot();
        if (slot < 0)
        {
            Refuse(client);
            return;
        }
        NetworkSlots[slot].clientOfServer = true;
        NetworkSlots[slot].socket = client;
    }
    ++clientCount;
    watchSet->Add(client);
    client->ReadPeerAddress();
    ReleaseConsole->Printf("Client(%d) Connected: %s\n", slot, client->ip);
    client->port = mainSocket->port;
    if (slot >= 0) client->id = slot;
    if (client->isDebugger) client->debugBuffer = new Buffer_Standard(debugBufferSize, buffer_grow, 1);
    if (kind == SOCKET_WEBSOCKET)
        client->connectionState = CLIENT_AWAITING_UPGRADE;
    else if (!raw)
    {
        client->connectionState = CLIENT_AWAITING_ANSWER;
        if (client->Send(HANDSHAKE_GREETING, HANDSHAKE_GREETING_SIZE) < HANDSHAKE_GREETING_SIZE)
        {
            // No longer watched, the client would never be read again nor reported: its
            // table entry and its socket go with it (it has produced no event).
            ReleaseConsole->Printf("send error");
            DropClient(client);
        }
    }
    else
    {
        client->connectionState = CLIENT_CONNECTED;
        Network_FireConnectEvent(id, client->id, client->port, client->otherPort, client->ip, true);
    }
}

void tbServer::DisconnectClient(tbSocket* client)
{
    int32_t state = client->connectionState;
    ReleaseConsole->Printf("Client(%d) Disconnected: %s\n", client->id, client->ip);
    int32_t port = client->port, otherPort = client->otherPort;
    char ip[64];
    std::memcpy(ip, client->ip, sizeof ip);
    if (client->isDebugger && NetworkDebugger.disconnected) NetworkDebugger.disconnected(client);
    RemoveClient(client);
    client->Close();
    client->connectionState = CLIENT_CLOSED;
    // A debugger's client has no table entry: it is only deleted (after the pass).
    bool debugger = client->isDebugger;
    int32_t index = Network_FreeSocket(client);
    if (debugger) return;
    if (state >= CLIENT_CONNECTED) Network_FireConnectEvent(id, index, port, otherPort, ip, false);
}

void tbServer::DropClient(tbSocket* client)
{
    RemoveClient(client);
    Network_FreeSocket(client);
}

void tbServer::ProcessDatagrams()
{
    bool readable = false;
    NetHandle h = mainSocket->handle;
    if (HostNet_PollReadable(&h, 1, &readable) < 1) return;
    // Datagrams are taken without asking first how many bytes wait: an empty datagram at the
    // head of the queue would answer 0 and hold back every one behind it. The buffer holds the
    // largest datagram there is.
    while (!destroyed)
    {
        const char* from = nullptr;
        int fromPort = 0;
        int got = mainSocket->RecvFrom(datagramBuffer.data(), static_cast<int>(datagramBuffer.size()), 0, &from, &fromPort);
        if (got < 0) break;
        // An empty datagram carries nothing to deliver.
        if (got == 0) continue;
        std::snprintf(mainSocket->ip, sizeof mainSocket->ip, "%s", from);
        mainSocket->port = fromPort;
        mainSocket->otherPort = fromPort;
        HandlePacket(mainSocket, datagramBuffer.data(), got);
    }
}

void tbServer::HandlePacket(tbSocket* client, const uint8_t* data, int32_t length)
{
    if (Socket_IsStreamKind(kind) && client->connectionState == CLIENT_AWAITING_UPGRADE)
    {
        HandleWebSocketUpgrade(client, data, length);
        return;
    }
    if (Socket_IsStreamKind(kind) && client->connectionState == CLIENT_AWAITING_ANSWER)
    {
        bool good = length >= 12 && Net_ReadU32(data) == HANDSHAKE_ANSWER_WORD1 &&
                    Net_ReadU32(data + 4) == HANDSHAKE_ANSWER_WORD2 && Net_ReadU32(data + 8) == HANDSHAKE_ANSWER_SIZE;
        if (!good)
        {
            ReleaseConsole->Printf("ERROR: login failed\n");
            DropClient(client);
            return;
        }
        uint8_t reply[HANDSHAKE_REPLY_SIZE];
        Net_WriteU32(reply, HANDSHAKE_REPLY_WORD1);
        Net_WriteU32(reply + 4, HANDSHAKE_REPLY_WORD2);
        Net_WriteU32(reply + 8, HANDSHAKE_REPLY_SIZE);
        if (kind == SOCKET_WEBSOCKET)
            client->SendWebSocketFrame(reply, HANDSHAKE_REPLY_SIZE, false);
        else
            client->Send(reply, HANDSHAKE_REPLY_SIZE);
        client->connectionState = CLIENT_CONNECTED;
        if (client->isDebugger)
        {
            if (NetworkDebugger.connected) NetworkDebugger.connected(client);
        }
        else
            Network_FireConnectEvent(id, client->id, client->port, client->otherPort, client->ip, true);
        return;
    }
    if (client->connectionState == CLIENT_CONNECTED || Socket_IsDatagramKind(kind))
    {
        if (client->isDebugger && length >= 12 && Net_ReadU32(data) == DEBUG_MAGIC &&
            Net_ReadU32(data + 4) == DEBUG_HEADER_MARKER)
        {
            if (client->debugBuffer) client->debugBuffer->Seek(buffer_seek_start, 0);
            if (NetworkDebugger.packet) NetworkDebugger.packet(client, data, length);
            return;
        }
        client->DeliverPacket(length, data);
    }
}

void tbServer::HandleWebSocketUpgrade(tbSocket* client, const uint8_t* data, int32_t length)
{
    auto fail = [&](const char* why)
    {
        ReleaseConsole->Printf("Socket(%d): WS handshake failed (%s).\n", client->id, why);
        DropClient(client);
    };
    if (length < 4 || std::memcmp(data, "GET", 3) != 0)
    {
        ReleaseConsole->Printf("Socket(%d): WS handshake failed (%s).\n", client->id, "first packet isn't a HTTP request");
        std::string dump = "Request data:";
        char shown[8];
        for (int32_t i = 0; i < length; ++i)
        {
            if (data[i] >= 0x20)
                std::snprintf(shown, sizeof shown, " %c", data[i]);
            else
                std::snprintf(shown, sizeof shown, " %02x", data[i]);
            dump += shown;
        }
        ReleaseConsole->Printf("%s\n", dump.c_str());
        DropClient(client);
        return;
    }
    // Header names, and the tokens that the checks look for, are compared without regard
    // to case, as HTTP has them.
    bool haveUpgrade = false, haveConnection = false;
    std::string key;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + length;
    while (p < end)
    {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        std::string line(p, lineEnd);
        p = lineEnd;
        if (p < end && *p == '\r') ++p;
        if (p < end && *p == '\n') ++p;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        size_t v = colon + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
            ++v;
        std::string value = line.substr(v);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (strcasecmp(name.c_str(), "Upgrade") == 0)
        {
            if (strncasecmp(value.c_str(), "websocket", 9) != 0)
            {
                fail("'Upgrade' is not 'websocket'");
                return;
            }
            haveUpgrade = true;
        }
        else if (strcasecmp(name.c_str(), "Connection") == 0)
        {
            if (!strcasestr(value.c_str(), "Upgrade"))
            {
                fail("'Connection' does not contain 'Upgrade'");
                return;
            }
            haveConnection = true;
        }
        else if (strcasecmp(name.c_str(), "Sec-WebSocket-Key") == 0)
            key = value;
    }
    if (key.empty())
    {
        fail("'Sec-WebSocket-Key' was not sent");
        return;
    }
    if (!haveConnection)
    {
        fail("'Connection' was not sent");
        return;
    }
    if (!haveUpgrade)
    {
        fail("'Upgrade' was not sent");
        return;
    }
    char accept[29];
    WebSocket_AcceptKey(key.data(), key.size(), accept);
    char response[256];
    int n = std::snprintf(response, sizeof response,
                          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: %s\r\n\r\n",
                          accept);
    client->Send(response, n);
    ReleaseConsole->Printf("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->id);
    if (raw)
    {
        client->connectionState = CLIENT_CONNECTED;
        Network_FireConnectEvent(id, client->id, client->port, client->otherPort, client->ip, true);
    }
    else
    {
        client->connectionState = CLIENT_AWAITING_ANSWER;
        client->SendWebSocketFrame(HANDSHAKE_GREETING, HANDSHAKE_GREETING_SIZE, false);
    }
}
