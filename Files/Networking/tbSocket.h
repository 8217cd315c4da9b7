// tbSocket: the engine's network endpoint (TCP, UDP or WebSocket over TCP): the record, its
// handles and options, connecting with a time-out, the transfers, the packet framing with
// its stream splitter and the connect handshake, and the WebSocket frames.
#pragma once

#include <cstdint>
#include <vector>

#include "host/net/net.h"

class IBuffer;
class tbServer;

// Socket kinds as the built-ins and the server take them.
enum SocketKind : int32_t
{
    SOCKET_TCP = 0,
    SOCKET_UDP = 1,
    SOCKET_BLUETOOTH = 2,
    SOCKET_WEBSOCKET = 6,
};
// Kinds 0, 3 and 6 are polled and served as streams; 1, 4 and 5 as datagrams.
inline bool Socket_IsStreamKind(int32_t kind)
{
    return kind == 0 || kind == 3 || kind == 6;
}
inline bool Socket_IsDatagramKind(int32_t kind)
{
    return kind == 1 || kind == 4 || kind == 5;
}

// Server-side states of an accepted client.
enum ClientState : int32_t
{
    CLIENT_NEW = 0,
    CLIENT_AWAITING_ANSWER = 1,
    CLIENT_CONNECTED = 2,
    CLIENT_CLOSED = 3,
    CLIENT_AWAITING_UPGRADE = 4,
};

// The frame header in front of every framed packet, and the debugger's header.
constexpr uint32_t FRAME_MAGIC = 0xDEADC0DEu;
constexpr uint32_t FRAME_HEADER_SIZE = 12;
constexpr uint32_t DEBUG_MAGIC = 0xBE11C0DEu;
constexpr uint32_t DEBUG_HEADER_MARKER = 44;

// The handshake of framed connections: fixed values, the same at both ends.
// Greeting, server to client: 17 characters and a NUL (18 bytes).
constexpr char HANDSHAKE_GREETING[18] = "PONDREL-NET-HELLO";
// Answer, client to server: {first word, second word, 16, 0} (16 bytes).
constexpr uint32_t HANDSHAKE_ANSWER_WORD1 = 0xC0DEF00Du;
constexpr uint32_t HANDSHAKE_ANSWER_WORD2 = 0x00010001u;
// Reply, server to client: {first word, second word, 12} (12 bytes).
constexpr uint32_t HANDSHAKE_REPLY_WORD1 = 0xF00DC0DEu;
constexpr uint32_t HANDSHAKE_REPLY_WORD2 = 0x00010002u;
// Farewell to a client refused for the client limit: 6 characters, no NUL.
constexpr char HANDSHAKE_FAREWELL[7] = "BYEBYE";
constexpr int32_t HANDSHAKE_GREETING_SIZE = 18;
constexpr int32_t HANDSHAKE_ANSWER_SIZE = 16;
constexpr int32_t HANDSHAKE_REPLY_SIZE = 12;
constexpr int32_t HANDSHAKE_FAREWELL_SIZE = 6;

// Client handshake states.
enum HandshakeState : int32_t
{
    HANDSHAKE_START = 0,
    HANDSHAKE_AWAITING_GREETING = 1,
    HANDSHAKE_AWAITING_REPLY = 3,
    HANDSHAKE_AWAITING_UPGRADE = 4,
};

// The longest WebSocket payload a connection accepts; a frame announcing more closes it.
constexpr uint64_t WEBSOCKET_MAX_PAYLOAD = 64u * 1024u * 1024u;

// Bytes of an incomplete packet or frame kept between reads.
struct PartialData
{
    std::vector<uint8_t> data; // its size is the capacity
    int32_t used = 0;

    // The new bytes after the held ones (or the new bytes themselves when none are held).
    uint8_t* Combine(uint8_t* bytes, int32_t length, int32_t* combinedLength);
    // Holds length bytes from data (which may lie inside the holder's own block).
    void Keep(const uint8_t* bytes, int32_t length);
};

class tbSocket
{
  public:
    explicit tbSocket(int32_t kind);
    tbSocket(NetHandle handle, int32_t kind, bool withReceiveBuffer);
    ~tbSocket();
    tbSocket(const tbSocket&) = delete;
    tbSocket& operator=(const tbSocket&) = delete;

    void Init(int32_t kind);
    void AllocReceiveBuffer(int32_t size);
    void Destroy();
    void FreeBuffers();
    void Close();
    bool HasReceiveBuffer() const { return !receiveBuffer.empty(); }

    NetHandle CreateHandle();
    int Create();
    int SetTimeouts(int receiveMs, int sendMs);
    int SetHardClose();
    int Bind(const sockaddr_in& address);
    int Listen(int backlog);
    NetHandle Accept();
    void ReadPeerAddress();

    int Connect(const char* host, int port);
    int ConnectHandshake(const char* host, int port, bool handshake);
    void PollConnect();

    int Available();
    int Recv(void* buffer, int size, int flags);
    // The sender's dotted text (valid until the next call) and host-order port.
    int RecvFrom(void* buffer, int size, int flags, const char** ipText, int* port);
    int Send(const void* data, int length);
    int SendTo(const char* host, int port, const void* data, int length);
    int SendBroadcast(int port, const void* data, int length);

    // Framing and the handshake.
    int SendPacket(const void* data, int length);
    int SendToPacket(const char* host, int port, const void* data, int length, bool framed);
    int ReadInto(int wanted);
    // ReadInto with the bytes waiting already counted for its first round.
    int ReadWaiting(int wanted, int waiting);
    // Every byte waiting (0 when none is, the stream has ended or failed).
    int ReadEverything();
    // ReadEverything for a buffer whose first total bytes are already read.
    int ReadEverythingFrom(int total);
    // While large framed packets come: one read into the first header's worth of the receive
    // buffer and the payload block. A read that is one whole framed packet is delivered with
    // the block as the event's buffer (*delivered set); any other read is joined up in the
    // receive buffer. The bytes read (as ReadEverything), or -1 when this read does not apply.
    int ReadLargePacket(tbServer* server, bool* delivered);
    bool ReadStream(tbServer* server);
    void ReadDatagrams();
    bool NextPacket(uint8_t** cursor, uint8_t** end, uint8_t** packet, int32_t* packetLength);
    void DeliverPacket(int32_t length, const uint8_t* data);
    int PollHandshake();
    bool AnswerGreeting(int timeoutMs, const uint8_t* data, int32_t length);
    bool CheckHandshakeReply(int timeoutMs);
    int SyncRead(int timeoutMs, int wanted, uint8_t** data);

    // WebSocket.
    int SendWebSocketRequest();
    int ReadWebSocketResponse(int timeoutMs, bool handshake);
    bool NextWebSocketMessage(uint8_t** cursor, uint8_t** end, uint8_t** message, int32_t* length);
    int SendWebSocketFrame(const void* data, int length, bool framed);

    // The record.
    NetHandle handle = NET_INVALID_HANDLE;
    NetHandle broadcastHandle = NET_INVALID_HANDLE;
    int32_t kind = 0;
    int32_t ioFlags = 0;
    int32_t peerAddressLength = 16;
    sockaddr_in peerAddress{};
    int32_t connectionState = CLIENT_NEW;
    bool isDebugger = false;
    // The remote debugger's ping socket: its table entry is the debugger's only while it holds
    // this socket (a script may destroy the entry, and a socket of its own may take it).
    bool debuggerPing = false;
    bool connecting = false;
    bool handshakeAfterConnect = false;
    bool wantHandshake = false;
    bool handshakeRunning = false;
    bool reliable = false;
    int32_t handshakeState = HANDSHAKE_START;
    uint64_t handshakeStart = 0;
    uint64_t connectStart = 0;
    IBuffer* debugBuffer = nullptr; // owned
    std::vector<uint8_t> receiveBuffer; // its size is the capacity
    std::vector<uint8_t> sendBuffer;
    PartialData streamHeld;
    // The block the next large framed packet is read into (owned; null until one is needed),
    // and whether the last framed packet delivered was a large one.
    uint8_t* payloadBlock = nullptr;
    size_t payloadBlockSize = 0;
    bool largePackets = false;
    // The block that the data events' buffers of small payloads read from (owned; null until
    // one is needed): each event's buffer wraps it without owning it, so no block is made and
    // freed per event. Busy while an event's buffer wraps it; an event fired meanwhile (from
    // a pass nested in it) gets a block of its own.
    uint8_t* eventBlock = nullptr;
    bool eventBlockBusy = false;
    PartialData webSocketHeld;
    int32_t id = -1;
    char ip[64] = {};
    int32_t port = 0;
    int32_t otherPort = 0;
    int32_t receiveTimeout = 120;
    int32_t sendTimeout = 120;
    tbServer* server = nullptr;
    bool acceptedByServer = false; // server side of its connection: frames it sends are not masked
    std::vector<uint8_t> webSocketMessage;
    int32_t webSocketMessageLength = 0;

    // Set when a peer announced a length the stream cannot hold (the connection is closed
    // after the batch), and while a networking event of this socket may have destroyed it.
    bool badStream = false;
    bool destroyed = false;
    // Set while ReadStream works through the bytes it read: a pass nested in one of its events
    // leaves the socket to it, as a read then would put new bytes over the ones not yet split.
    bool reading = false;
    // The WebSocket key this client sent, for checking the server's accept value.
    char webSocketKey[32] = {};
    char connectHost[64] = {};
};

// The accept value of a WebSocket key: base64 of the SHA-1 of the key and the protocol's
// fixed suffix (28 characters and a NUL).
void WebSocket_AcceptKey(const char* key, size_t keyLength, char out[29]);

// The address of a host name ("localhost" is 127.0.0.1; dotted text is taken as it is), or
// false (the resolver's code kept as the last result).
bool Net_ResolveAddress(const char* host, sockaddr_in* out);
// The dotted text of the host's address ("" when it cannot be resolved).
bool Net_ResolveText(const char* host, char out[16]);
void Net_StartWinsock();
void Net_LogLastError();
void Net_LogError(int error);
void Net_HexDump(const uint8_t* data, int32_t length);
// "%d.%d.%d.%d" of an address.
void Net_AddressText(const sockaddr_in& address, char* out, size_t size);
// The last connect or resolution result.
extern int32_t Net_LastResult;
// Set by "-networkdebug": traffic is dumped on the release console.
bool Net_DebugDumps();

// Little-endian words at any offset.
uint32_t Net_ReadU32(const uint8_t* p);
void Net_WriteU32(uint8_t* p, uint32_t value);
