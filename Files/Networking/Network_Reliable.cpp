// Network_Reliable: the reliable layer over UDP: sequence numbers, CRC-32, acknowledgement
// lists sent once a second, resends after the resend interval and the duplicate ring.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Base/Checksum.h"
#include "Files/Base/Common.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Support/Support_Console.h"

namespace
{
constexpr uint32_t RELY_UNRELIABLE = 0;
constexpr uint32_t RELY_DATA = 1;
constexpr uint32_t RELY_ACK = 2;

struct RelyPeer
{
    std::string ip;
    int32_t port = 0;
    int32_t socket = -1;
    uint32_t received[RELY_RING_SIZE] = {};
    uint8_t read = 0;
    uint8_t write = 0;
    uint64_t lastFlush = 0;

    int Pending() const { return (write + RELY_RING_SIZE - read) % RELY_RING_SIZE; }
};

struct RelyResend
{
    uint32_t sequence = 0;
    int32_t buffer = -1;
    std::string ip;
    int32_t port = 0;
    int32_t socket = -1;
    uint64_t sent = 0;
};

std::list<RelyPeer> s_peers;     // in creation order
std::list<RelyResend> s_resends; // in order of last sending
// The resend nodes by sequence number, so that a long acknowledgement list finds each one at once.
using ResendIndex = std::unordered_map<uint32_t, std::list<RelyResend>::iterator>;
ResendIndex s_resendIndex;
// The records of acknowledged packets are kept for the next ones: their list nodes (with the
// room their host texts took) and their index entries are used again instead of freed and
// made anew for every packet.
std::list<RelyResend> s_spareResends;
std::vector<ResendIndex::node_type> s_spareIndex;

uint64_t Now()
{
    return static_cast<uint64_t>(Timing_Time());
}

float SecondsSince(uint64_t then, uint64_t now)
{
    return static_cast<float>(static_cast<int64_t>(now - then)) / 1000000.0f;
}

// The network_send_udp_raw built-in's logic: size -1 sends the buffer's used size.
int SendRaw(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size)
{
    if (socketId < 0 || socketId >= NETWORK_SLOT_COUNT || !NetworkSlots[socketId].used) return -1;
    tbSocket* socket = NetworkSlots[socketId].server ? nullptr : NetworkSlots[socketId].socket;
    if (!socket) return -1;
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return -1;
    if (size == -1) size = b->usedSize;
    if (size < 0 || size > b->size) return -1;
    return socket->SendToPacket(host, port, b->data, size, false);
}

// The node freed, with its index entry under its sequence number (found already, or end).
void FreeResend(std::list<RelyResend>::iterator node, ResendIndex::iterator indexed)
{
    Buffer_Delete(node->buffer);
    if (indexed != s_resendIndex.end()) s_spareIndex.push_back(s_resendIndex.extract(indexed));
    s_spareResends.splice(s_spareResends.begin(), s_resends, node);
}

void FreeResend(std::list<RelyResend>::iterator node)
{
    FreeResend(node, s_resendIndex.find(node->sequence));
}

// A packet of type and payload, its CRC filled in; the buffer index. The packet is written
// straight into the new buffer's block, which is left as writing the header and the payload
// and then the header again at the start would leave it: the position after the header and
// every byte in use.
int32_t BuildPacket(uint32_t type, uint32_t sequence, const uint8_t* payload, int32_t size)
{
    const int32_t total = size + RELY_HEADER_SIZE;
    int32_t packet = Buffer_Create(total, buffer_fast, 1);
    IBuffer* b = Buffer_Get(packet);
    uint8_t* bytes = b->data;
    Net_WriteU32(bytes + 4, type);
    Net_WriteU32(bytes + 8, sequence);
    if (size > 0) std::memcpy(bytes + RELY_HEADER_SIZE, payload, static_cast<size_t>(size));
    Net_WriteU32(bytes, Rely_Checksum(bytes, total));
    b->position = RELY_HEADER_SIZE;
    if (b->usedSize < total) b->usedSize = total;
    return packet;
}

void QueueResend(int32_t socketId, const char* host, int32_t port, int32_t buffer, uint32_t sequence)
{
    if (s_spareResends.empty()) s_spareResends.emplace_back();
    s_resends.splice(s_resends.end(), s_spareResends, s_spareResends.begin());
    auto node = std::prev(s_resends.end());
    node->sequence = sequence;
    node->buffer = buffer;
    node->ip.assign(host ? host : "");
    node->port = port;
    node->socket = socketId;
    node->sent = Now();
    if (!s_spareIndex.empty())
    {
        auto entry = std::move(s_spareIndex.back());
        s_spareIndex.pop_back();
        entry.key() = sequence;
        entry.mapped() = node;
        auto placed = s_resendIndex.insert(std::move(entry));
        // A sequence number already indexed (after the counter went all the way round) now
        // names the newest node, as assigning it would.
        if (!placed.inserted) placed.position->second = node;
        return;
    }
    s_resendIndex[sequence] = node;
}

int SendAck(int32_t socketId, const char* ip, int32_t port, int32_t idsBuffer)
{
    uint32_t sequence = NetworkConfig.sequence++;
    IBuffer* ids = Buffer_Get(idsBuffer);
    int32_t packet = BuildPacket(RELY_ACK, sequence, ids->data, ids->usedSize);
    int r = SendRaw(socketId, ip, port, packet, -1);
    QueueResend(socketId, ip, port, packet, sequence);
    return r;
}

void FlushAcks(RelyPeer& peer)
{
    int pending = peer.Pending();
    if (pending == 0) return;
    int32_t list = Buffer_Create(4 * pending, buffer_fast, 1);
    IBuffer* b = Buffer_Get(list);
    for (int i = 0, at = peer.read; i < pending; ++i, at = (at + 1) % RELY_RING_SIZE)
    {
        uint8_t word[4];
        Net_WriteU32(word, peer.received[at]);
        b->WriteBytes(word, 1, 4);
    }
    SendAck(peer.socket, peer.ip.c_str(), peer.port, list);
    Buffer_Delete(list);
    peer.read = peer.write;
    peer.lastFlush = Now();
}

RelyPeer* FindPeer(const char* ip, int32_t port, int32_t socketId)
{
    for (RelyPeer& peer : s_peers)
        if (peer.port == port && peer.socket == socketId && peer.ip == ip) return &peer;
    return nullptr;
}

void Note(RelyPeer& peer, uint32_t sequence)
{
    peer.received[peer.write] = sequence;
    peer.write = static_cast<uint8_t>((peer.write + 1) % RELY_RING_SIZE);
    // The ring never overwrites an entry that is still to be acknowledged.
    if (peer.Pending() == RELY_RING_SIZE - 1) FlushAcks(peer);
}

// Whether any entry of the ring is the sequence number: the whole ring is compared, four
// entries at a time where the processor has the instructions for it.
bool RingHolds(const uint32_t (&ring)[RELY_RING_SIZE], uint32_t sequence)
{
    size_t i = 0;
    bool seen = false;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(sequence));
    __m128i any = _mm_setzero_si128();
    for (; i + 4 <= RELY_RING_SIZE; i += 4)
        any = _mm_or_si128(any, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ring + i)), wanted));
    seen = _mm_movemask_epi8(any) != 0;
#endif
    for (; i < RELY_RING_SIZE; ++i)
        seen |= ring[i] == sequence;
    return seen;
}

bool RecordReceived(int32_t socketId, const char* ip, int32_t port, uint32_t sequence)
{
    RelyPeer* peer = FindPeer(ip, port, socketId);
    if (!peer)
    {
        s_peers.emplace_back();
        peer = &s_peers.back();
        peer->ip = ip;
        peer->port = port;
        peer->socket = socketId;
        peer->lastFlush = Now();
    }
    else
    {
        if (RingHolds(peer->received, sequence))
        {
            ReleaseConsole->Printf("Already received packet %d from %s:%d\n", static_cast<int>(sequence), ip, port);
            // A duplicate means our acknowledgement was lost: it is acknowledged again,
            // else the sender would resend it for the rest of the socket's life.
            Note(*peer, sequence);
            return false;
        }
    }
    Note(*peer, sequence);
    return true;
}

void Acknowledge(uint32_t sequence)
{
    auto found = s_resendIndex.find(sequence);
    if (found != s_resendIndex.end()) FreeResend(found->second, found);
}
} // namespace

uint32_t Rely_Checksum(const uint8_t* data, int32_t length)
{
    return CRC32_Data(data + 4, length > 4 ? static_cast<size_t>(length - 4) : 0);
}

int Rely_Send(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size)
{
    // A payload whose packet would pass the int range cannot be sent (no datagram is that
    // large): the send error, with no packet built or kept for resending.
    if (size > INT32_MAX - RELY_HEADER_SIZE) return -2;
    uint32_t sequence = NetworkConfig.sequence++;
    IBuffer* source = Buffer_Get(buffer);
    int32_t packet = BuildPacket(RELY_DATA, sequence, source->data, size);
    int r = SendRaw(socketId, host, port, packet, size + RELY_HEADER_SIZE);
    QueueResend(socketId, host, port, packet, sequence);
    if (r > RELY_HEADER_SIZE) return r - RELY_HEADER_SIZE;
    if (r >= 0) return -4;
    return r;
}

const uint8_t* Rely_CheckIncoming(int32_t socketId, const uint8_t* data, int32_t length, const char* ip,
                                  int32_t port, int32_t* payloadLength)
{
    // Datagrams too short for the header fields their checks read are dropped.
    if (length < 8) return nullptr;
    if (Rely_Checksum(data, length) != Net_ReadU32(data))
    {
        ReleaseConsole->Printf("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", ip, port);
        return nullptr;
    }
    uint32_t type = data[4];
    if (type == RELY_UNRELIABLE)
    {
        *payloadLength = length - 8;
        return data + 8;
    }
    if (type != RELY_DATA && type != RELY_ACK)
    {
        ReleaseConsole->Printf("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", ip, port);
        return nullptr;
    }
    if (length < RELY_HEADER_SIZE) return nullptr;
    uint32_t sequence = Net_ReadU32(data + 8);
    if (!RecordReceived(socketId, ip, port, sequence)) return nullptr;
    if (type == RELY_DATA)
    {
        *payloadLength = length - RELY_HEADER_SIZE;
        return data + RELY_HEADER_SIZE;
    }
    for (int32_t at = RELY_HEADER_SIZE; at + 4 <= length; at += 4)
        Acknowledge(Net_ReadU32(data + at));
    return nullptr;
}

void Rely_Pass()
{
    // With no peer and nothing to resend there is nothing to time.
    if (s_peers.empty() && s_resends.empty()) return;
    uint64_t now = Now();
    bool flushed = false;
    for (RelyPeer& peer : s_peers)
        if (SecondsSince(peer.lastFlush, now) > NetworkConfig.ackInterval && peer.Pending() > 0)
        {
            FlushAcks(peer);
            flushed = true;
        }
    // The clock is read again only when sending took time.
    if (flushed) now = Now();
    while (!s_resends.empty())
    {
        auto node = s_resends.begin();
        if (!(SecondsSince(node->sent, now) > NetworkConfig.resendInterval)) return;
        int r = SendRaw(node->socket, node->ip.c_str(), node->port, node->buffer, -1);
        if (r >= 0)
        {
            // Sent again: the node moves to the tail, in the order of last sending.
            node->sent = now;
            s_resends.splice(s_resends.end(), s_resends, node);
            return;
        }
        FreeResend(node);
    }
}

void Rely_ForgetSocket(int32_t socketId)
{
    // The records name the socket by its id, which a socket made later may be given: what
    // they would send (acknowledgements, resends) would leave through that other socket.
    s_peers.remove_if([socketId](const RelyPeer& peer) { return peer.socket == socketId; });
    for (auto node = s_resends.begin(); node != s_resends.end();)
    {
        auto next = std::next(node);
        if (node->socket == socketId) FreeResend(node);
        node = next;
    }
}

void Rely_Reset()
{
    for (RelyResend& node : s_resends)
        Buffer_Delete(node.buffer);
    s_resends.clear();
    s_resendIndex.clear();
    s_spareResends.clear();
    s_spareIndex.clear();
    s_peers.clear();
}
