// Function_Network: the socket table that names sockets and servers by id, the network_*
// built-ins, the per-step network pass with its networking events, and the reliable layer
// over UDP (acknowledged, resent and duplicate-free datagrams guarded by CRC-32).
#pragma once

#include <cstdint>

class tbSocket;
class tbServer;

constexpr int32_t NETWORK_SLOT_COUNT = 1024;
constexpr int32_t NETWORK_MAX_CLIENTS = 1014;
// The networking event: asynchronous subtype 68 of the other events.
constexpr int32_t NETWORK_EVENT_SUBTYPE = 68;

struct NetworkSlot
{
    bool used = false;
    bool clientOfServer = false; // holds a client accepted by a server
    tbSocket* socket = nullptr;
    tbServer* server = nullptr;
};
extern NetworkSlot NetworkSlots[NETWORK_SLOT_COUNT];

struct NetworkSettings
{
    int32_t connectTimeout = 50000; // milliseconds
    bool asyncConnect = false;
    bool started = false;
    uint32_t sequence = 1; // the next reliable sequence number
    float ackInterval = 1.0f;    // seconds
    float resendInterval = 3.0f; // seconds

    // The connect time-out as the waits take it: a negative one waits not at all (a wait
    // told to take it as it is would never end).
    int32_t ConnectWaitMs() const { return connectTimeout > 0 ? connectTimeout : 0; }
    uint64_t ConnectLimitMicros() const { return static_cast<uint64_t>(ConnectWaitMs()) * 1000u; }
};
extern NetworkSettings NetworkConfig;

void Function_Network_Register();
void Network_ClearSlots();
int32_t Network_AllocSlot();
void Network_DestroySlot(int32_t index);
int32_t Network_FreeSocket(tbSocket* socket);
void Network_DestroyAll();
void Network_ServeServers();
void Network_Process();
// Game end: every socket and server destroyed, the reliable layer's records dropped and the
// settings back to their start values.
void Network_Reset();

void Network_FireConnectEvent(int32_t serverId, int32_t socketId, int32_t port, int32_t otherPort, const char* ip,
                              bool connected);
void Network_FireDataEvent(int32_t socketId, int32_t buffer, int32_t size);
void Network_FireConnectResultEvent(int32_t socketId, bool succeeded);

// Work that may run networking events (the pass, a connecting built-in) holds this while it
// runs: sockets and servers that a script destroys meanwhile are closed and taken out of the
// table at once, and deleted when the outermost holder ends.
struct NetworkBusy
{
    NetworkBusy();
    ~NetworkBusy();
    NetworkBusy(const NetworkBusy&) = delete;
    NetworkBusy& operator=(const NetworkBusy&) = delete;
};

// The reliable layer.
constexpr int32_t RELY_HEADER_SIZE = 12;
constexpr int32_t RELY_RING_SIZE = 255;
int Rely_Send(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size);
// The payload of an incoming datagram on a reliable socket (its length into *payloadLength),
// or null when it is dropped.
const uint8_t* Rely_CheckIncoming(int32_t socketId, const uint8_t* data, int32_t length, const char* ip,
                                  int32_t port, int32_t* payloadLength);
// The acknowledgement and resend passes of the network pass.
void Rely_Pass();
void Rely_Reset();
// Drops the peer records and the packets waiting for resending of a socket id whose socket
// is gone.
void Rely_ForgetSocket(int32_t socketId);
// The CRC of a reliable datagram (bytes 4 to the end).
uint32_t Rely_Checksum(const uint8_t* data, int32_t length);
