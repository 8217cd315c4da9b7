// tbSocket_Packets: the frame header, the receive pipeline (read, split, deliver as a data
// event), framed and raw writes, and the client side of the connect handshake.
#include <atomic>
#include <climits>
#include <cstring>

#include <arpa/inet.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Files/Base/Common.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
// A frame header's payload length beyond this would make its packet overflow a 32-bit count.
constexpr uint32_t MAX_FRAME_PAYLOAD = static_cast<uint32_t>(INT32_MAX) - FRAME_HEADER_SIZE;

uint64_t Now()
{
    return static_cast<uint64_t>(Timing_Time());
}

bool PastLimit(uint64_t start)
{
    return Now() - start > NetworkConfig.ConnectLimitMicros();
}

// What AwaitHandshakeBytes answers when the bytes have come.
constexpr int HANDSHAKE_BYTES_CAME = -1;

// The wait of a handshake step for `need` bytes, with its console lines (the bytes waiting, then
// the late text once the time limit has passed): HANDSHAKE_BYTES_CAME when they have come, else
// what the handshake's poll answers (1 while the step waits, 0 once the late socket is closed).
int AwaitHandshakeBytes(tbSocket& socket, int need, const char* what, const char* late)
{
    // Past the upgrade, a WebSocket's step comes as one frame: its two header bytes count, and
    // so do the bytes of it already read (with the upgrade answer, say) and held for the rest.
    const bool framed = socket.kind == SOCKET_WEBSOCKET && socket.handshakeState != HANDSHAKE_AWAITING_UPGRADE;
    if (framed) need += 2;
    const int waiting = socket.Available() + (framed ? socket.webSocketHeld.used : 0);
    ReleaseConsole->Printf("Socket(%d): Waiting for %s (have %d, need %d)\n", socket.id, what, waiting, need);
    if (waiting >= need) return HANDSHAKE_BYTES_CAME;
    if (!PastLimit(socket.handshakeStart)) return 1;
    ReleaseConsole->Printf("Socket(%d): %s (start=%lld, now=%lld).\n", socket.id, late,
                           static_cast<long long>(socket.handshakeStart), static_cast<long long>(Now()));
    socket.Close();
    return 0;
}

// A framed packet's payload of at least this many bytes counts as large: while they come,
// a socket reads them into a block of their own that the data event's buffer takes over.
constexpr int32_t LARGE_PAYLOAD = 16384;

// A framed packet's payload of at most this many bytes is sent from one block with its header.
constexpr int32_t SMALL_PACKET_PAYLOAD = 2036;

// A data event's payload of at most this many bytes is read from its socket's event block.
constexpr int32_t EVENT_BLOCK_PAYLOAD = 2048;

// A fixed buffer of alignment 1 over a block of at least length + 1 bytes whose first length
// bytes hold the payload, the same as Buffer_Create(length, buffer_fixed, 1) filled with it:
// only the byte past the end that the alignment adds is cleared. The buffer owns the block.
int32_t BufferOverBlock(uint8_t* block, int32_t length)
{
    block[length] = 0;
    auto* buffer = new Buffer_Standard(block, length, buffer_fixed, 1, true);
    buffer->allocatedBytes = static_cast<size_t>(length) + 1;
    return Buffer_Add(buffer);
}

// A data event's buffer over its socket's event block: a fixed buffer of alignment 1 that does
// not own its block. The memory of the last one deleted is kept for the next one, so that an
// event makes and frees no object either.
class EventBuffer final : public Buffer_Standard
{
  public:
    using Buffer_Standard::Buffer_Standard;
    static void* operator new(size_t bytes);
    static void operator delete(void* memory);
};

std::atomic<void*> s_spareEventBuffer{nullptr};

void* EventBuffer::operator new(size_t bytes)
{
    if (void* kept = s_spareEventBuffer.exchange(nullptr, std::memory_order_acquire)) return kept;
    return ::operator new(bytes);
}

void EventBuffer::operator delete(void* memory)
{
    void* none = nullptr;
    if (!s_spareEventBuffer.compare_exchange_strong(none, memory, std::memory_order_release)) ::operator delete(memory);
}

// Copies a small run of bytes (at most a small packet's payload) sixteen at a time, the last
// sixteen overlapping the ones before them, rather than with the string instruction the
// compiler picks for a length it does not know, which is slow to start.
void CopySmall(void* to, const void* from, size_t length)
{
    auto* out = static_cast<uint8_t*>(to);
    const auto* in = static_cast<const uint8_t*>(from);
#if defined(__SSE2__)
    if (length >= 16)
    {
        size_t at = 0;
        for (; at + 16 <= length; at += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)));
        if (at < length)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length - 16),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + length - 16)));
        return;
    }
    // Fewer than sixteen: two words of 8 or 4 that may overlap, or single bytes.
    const size_t word = length >= 8 ? 8 : length >= 4 ? 4 : 0;
    if (word > 0)
    {
        uint64_t first = 0, last = 0;
        std::memcpy(&first, in, word);
        std::memcpy(&last, in + length - word, word);
        std::memcpy(out, &first, word);
        std::memcpy(out + length - word, &last, word);
        return;
    }
    for (size_t at = 0; at < length; ++at)
        out[at] = in[at];
#else
    std::memcpy(out, in, length);
#endif
}

// The same buffer made from a copy of the payload.
int32_t PayloadBuffer(const uint8_t* payload, int32_t length)
{
    size_t bytes = static_cast<size_t>(length) + 1;
    auto* block = static_cast<uint8_t*>(
        MemoryManager::Alloc(bytes, "Files\\Networking\\tbSocket_Packets.cpp", __LINE__, false));
    if (!block) return Buffer_Create(length, buffer_fixed, 1);
    if (length > 0) std::memcpy(block, payload, static_cast<size_t>(length));
    return BufferOverBlock(block, length);
}

// Fires the data event of the socket with the buffer, and deletes the buffer after it unless
// the event did. The buffer is known by its serial: one the event makes after deleting it can
// take its index, and its memory too.
void FireWithBuffer(int32_t socketId, int32_t buffer, int32_t length)
{
    const uint64_t serial = Buffer_SerialAt(buffer);
    if (serial == 0) return;
    Network_FireDataEvent(socketId, buffer, length);
    if (Buffer_GetOfSerial(buffer, serial)) Buffer_Delete(buffer);
}
} // namespace

uint8_t* PartialData::Combine(uint8_t* bytes, int32_t length, int32_t* combinedLength)
{
    if (used == 0)
    {
        *combinedLength = length;
        return bytes;
    }
    size_t total = static_cast<size_t>(used) + static_cast<size_t>(length);
    if (data.size() < total) data.resize(total);
    if (length > 0) std::memmove(data.data() + used, bytes, static_cast<size_t>(length));
    *combinedLength = static_cast<int32_t>(total);
    used = 0;
    return data.data();
}

void PartialData::Keep(const uint8_t* bytes, int32_t length)
{
    if (!data.empty() && bytes == data.data())
    {
        used = length;
        return;
    }
    if (length > 0)
    {
        const uint8_t* start = data.data();
        bool inside = !data.empty() && bytes >= start && bytes < start + data.size();
        if (inside)
            std::memmove(data.data(), bytes, static_cast<size_t>(length));
        else
        {
            if (data.size() < static_cast<size_t>(length)) data.resize(static_cast<size_t>(length));
            std::memcpy(data.data(), bytes, static_cast<size_t>(length));
        }
    }
    used = length;
}

int tbSocket::SendPacket(const void* data, int length)
{
    if (Net_DebugDumps())
    {
        ReleaseConsole->Printf("WRI : ");
        Net_HexDump(static_cast<const uint8_t*>(data), length);
    }
    // Header and payload leave in one write, gathered from where they are.
    uint8_t header[FRAME_HEADER_SIZE];
    Net_WriteU32(header, FRAME_MAGIC);
    Net_WriteU32(header + 4, FRAME_HEADER_SIZE);
    Net_WriteU32(header + 8, static_cast<uint32_t>(length));
    if (handle == NET_INVALID_HANDLE) return -1;
    // A small packet is put together beside its header and leaves with a plain write, which
    // the system takes faster than a gathered one; a large one is gathered from where it is.
    if (length >= 0 && length <= SMALL_PACKET_PAYLOAD)
    {
        uint8_t packet[FRAME_HEADER_SIZE + SMALL_PACKET_PAYLOAD];
        std::memcpy(packet, header, FRAME_HEADER_SIZE);
        if (length > 0) CopySmall(packet + FRAME_HEADER_SIZE, data, static_cast<size_t>(length));
        return HostNet_Send(handle, packet, static_cast<int>(FRAME_HEADER_SIZE) + length, ioFlags);
    }
    return HostNet_SendGather(handle, header, FRAME_HEADER_SIZE, data, length, ioFlags);
}

int tbSocket::SendToPacket(const char* host, int toPort, const void* data, int length, bool framed)
{
    const void* bytes = data;
    int total = length;
    if (framed)
    {
        // No datagram that large can leave: it fails as the system's refusal of an oversized
        // one does, before the header's length is added past the int range.
        if (length > INT_MAX - static_cast<int>(FRAME_HEADER_SIZE)) return -2;
        total = length + static_cast<int>(FRAME_HEADER_SIZE);
        if (sendBuffer.size() < static_cast<size_t>(total)) sendBuffer.resize(static_cast<size_t>(total));
        Net_WriteU32(sendBuffer.data(), FRAME_MAGIC);
        Net_WriteU32(sendBuffer.data() + 4, FRAME_HEADER_SIZE);
        Net_WriteU32(sendBuffer.data() + 8, static_cast<uint32_t>(length));
        if (length > 0) std::memcpy(sendBuffer.data() + FRAME_HEADER_SIZE, data, static_cast<size_t>(length));
        bytes = sendBuffer.data();
    }
    int r = SendTo(host, toPort, bytes, total);
    return r < 0 ? r : total;
}

int tbSocket::ReadInto(int wanted)
{
    if (!HasReceiveBuffer()) return 0;
    return ReadWaiting(wanted, Available());
}

int tbSocket::ReadWaiting(int wanted, int waiting)
{
    if (!HasReceiveBuffer()) return 0;
    int total = 0;
    for (bool first = true;; first = false)
    {
        if (!first) waiting = Available();
        if (waiting <= 0) break;
        int room = static_cast<int>(receiveBuffer.size()) - total;
        if (waiting > room)
        {
            receiveBuffer.resize(receiveBuffer.size() + static_cast<size_t>(waiting - room) + 16384);
            room = static_cast<int>(receiveBuffer.size()) - total;
        }
        int ask = wanted < room ? wanted : room;
        if (ask <= 0) break;
        int got = Recv(receiveBuffer.data() + total, ask, 0);
        if (got <= 0) break;
        total += got;
        if (got == wanted) break;
    }
    return total;
}

int tbSocket::ReadEverything()
{
    return ReadEverythingFrom(0);
}

int tbSocket::ReadEverythingFrom(int total)
{
    if (!HasReceiveBuffer()) return 0;
    // The bytes waiting are read straight into the buffer, without counting them first; only
    // a read that fills the buffer asks how many more are waiting, to make room for them.
    for (;;)
    {
        int room = static_cast<int>(receiveBuffer.size()) - total;
        if (room <= 0)
        {
            int waiting = Available();
            if (waiting <= 0) break;
            receiveBuffer.resize(receiveBuffer.size() + static_cast<size_t>(waiting) + 16384);
            room = static_cast<int>(receiveBuffer.size()) - total;
        }
        int got = Recv(receiveBuffer.data() + total, room, 0);
        if (got <= 0) break;
        total += got;
        if (got < room) break;
    }
    return total;
}

int tbSocket::ReadLargePacket(tbServer* owner, bool* delivered)
{
    *delivered = false;
    // Only where a whole framed packet would go straight to DeliverPacket: a plain stream
    // between packets, with nothing held, no dump to write, and on a server's side a client
    // past its handshake that is not the debugger's.
    if (!largePackets || destroyed || badStream || kind == SOCKET_WEBSOCKET || isDebugger ||
        streamHeld.used != 0 || webSocketHeld.used != 0 || receiveBuffer.size() < FRAME_HEADER_SIZE ||
        Net_DebugDumps() || (owner && connectionState != CLIENT_CONNECTED))
        return -1;
    const size_t blockSize = receiveBuffer.size();
    if (payloadBlockSize < blockSize)
    {
        if (payloadBlock) MemoryManager::Free(payloadBlock);
        payloadBlockSize = 0;
        payloadBlock = static_cast<uint8_t*>(
            MemoryManager::Alloc(blockSize, "Files\\Networking\\tbSocket_Packets.cpp", __LINE__, false));
        if (!payloadBlock) return -1;
        payloadBlockSize = blockSize;
    }
    const int head = static_cast<int>(FRAME_HEADER_SIZE);
    const int room = head + static_cast<int>(payloadBlockSize);
    int got = HostNet_RecvSplit(handle, receiveBuffer.data(), head, payloadBlock,
                                static_cast<int>(payloadBlockSize), ioFlags);
    if (got <= 0) return 0;
    const uint8_t* header = receiveBuffer.data();
    if (got > head && Net_ReadU32(header) == FRAME_MAGIC && Net_ReadU32(header + 4) == FRAME_HEADER_SIZE &&
        static_cast<int64_t>(Net_ReadU32(header + 8)) + head == got && got < room)
    {
        // One whole packet, and nothing more was waiting: its payload is the event's buffer.
        const int32_t length = got - head;
        largePackets = length >= LARGE_PAYLOAD;
        uint8_t* block = payloadBlock;
        payloadBlock = nullptr;
        payloadBlockSize = 0;
        *delivered = true;
        FireWithBuffer(id, BufferOverBlock(block, length), length);
        return got;
    }
    // Anything else is read on as ReadEverything would, from the bytes joined up behind the
    // header's.
    if (got > head)
    {
        if (receiveBuffer.size() < static_cast<size_t>(got)) receiveBuffer.resize(static_cast<size_t>(got));
        std::memcpy(receiveBuffer.data() + head, payloadBlock, static_cast<size_t>(got - head));
    }
    if (got < room) return got;
    return ReadEverythingFrom(got);
}

bool tbSocket::ReadStream(tbServer* owner)
{
    struct Reading
    {
        bool& flag;
        explicit Reading(bool& f) : flag(f) { flag = true; }
        ~Reading() { flag = false; }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    } busy(reading);
    bool delivered = false;
    int got = ReadLargePacket(owner, &delivered);
    if (got < 0) got = ReadEverything();
    if (got <= 0) return false;
    if (delivered) return true;
    uint8_t* cursor = receiveBuffer.data();
    uint8_t* end = cursor + got;
    uint8_t* message = nullptr;
    int32_t messageLength = 0;
    while (!destroyed && !badStream && NextWebSocketMessage(&cursor, &end, &message, &messageLength))
    {
        uint8_t* packetCursor = message;
        uint8_t* packetEnd = message + messageLength;
        uint8_t* packet = nullptr;
        int32_t packetLength = 0;
        while (!destroyed && NextPacket(&packetCursor, &packetEnd, &packet, &packetLength))
        {
            if (owner)
                owner->HandlePacket(this, packet, packetLength);
            else
                DeliverPacket(packetLength, packet);
        }
    }
    // A peer that announced a length no packet can have is not followed further.
    if (badStream && !destroyed)
    {
        streamHeld.used = 0;
        webSocketHeld.used = 0;
        if (owner) return false;
        Close();
    }
    return true;
}

bool tbSocket::NextPacket(uint8_t** cursor, uint8_t** end, uint8_t** packet, int32_t* packetLength)
{
    int32_t length = 0;
    uint8_t* start = streamHeld.Combine(*cursor, static_cast<int32_t>(*end - *cursor), &length);
    uint8_t* rangeEnd = start + length;
    *cursor = start;
    *end = rangeEnd;
    if (length <= 0) return false;
    int32_t take = length;
    if (length >= static_cast<int32_t>(FRAME_HEADER_SIZE))
    {
        uint32_t magic = Net_ReadU32(start);
        uint32_t field = Net_ReadU32(start + 4);
        uint32_t announced = Net_ReadU32(start + 8);
        int64_t whole = -1;
        if (magic == FRAME_MAGIC && field == FRAME_HEADER_SIZE)
        {
            if (announced > MAX_FRAME_PAYLOAD)
            {
                badStream = true;
                *cursor = rangeEnd;
                return false;
            }
            whole = static_cast<int64_t>(announced) + FRAME_HEADER_SIZE;
        }
        else if (magic == DEBUG_MAGIC && field == DEBUG_HEADER_MARKER)
        {
            if (announced < FRAME_HEADER_SIZE || announced > static_cast<uint32_t>(INT32_MAX))
            {
                badStream = true;
                *cursor = rangeEnd;
                return false;
            }
            whole = announced;
        }
        if (whole >= 0)
        {
            if (whole > length)
            {
                streamHeld.Keep(start, length);
                *cursor = rangeEnd;
                return false;
            }
            take = static_cast<int32_t>(whole);
        }
    }
    *packet = start;
    *packetLength = take;
    *cursor = start + take;
    *end = rangeEnd;
    return true;
}

void tbSocket::DeliverPacket(int32_t length, const uint8_t* data)
{
    if (!data) data = receiveBuffer.data();
    if (length < 0) return;
    if (Net_DebugDumps())
    {
        ReleaseConsole->Printf("RCV : ");
        Net_HexDump(data, length);
    }
    // The payload goes straight from the bytes read into the event's buffer: the packet is
    // not copied on the way.
    const uint8_t* payload = data;
    int32_t payloadLength = length;
    if (length >= static_cast<int32_t>(FRAME_HEADER_SIZE) && Net_ReadU32(payload) == FRAME_MAGIC &&
        Net_ReadU32(payload + 4) == FRAME_HEADER_SIZE)
    {
        uint32_t announced = Net_ReadU32(payload + 8);
        // A header that announces more than follows it is dropped with its bytes.
        if (announced > static_cast<uint32_t>(length) - FRAME_HEADER_SIZE) return;
        payload += FRAME_HEADER_SIZE;
        payloadLength = static_cast<int32_t>(announced);
        largePackets = payloadLength >= LARGE_PAYLOAD;
    }
    // A small payload is copied into the socket's event block, which the event's buffer wraps;
    // the buffer is the same to the event as one that owns a copy (it holds the payload and a
    // cleared byte past it), and a script that resizes it gets a block of its own.
    if (!eventBlockBusy && payloadLength <= EVENT_BLOCK_PAYLOAD)
    {
        if (!eventBlock)
            eventBlock = static_cast<uint8_t*>(MemoryManager::Alloc(
                EVENT_BLOCK_PAYLOAD + 1, "Files\\Networking\\tbSocket_Packets.cpp", __LINE__, false));
        if (eventBlock)
        {
            if (payloadLength > 0) CopySmall(eventBlock, payload, static_cast<size_t>(payloadLength));
            eventBlock[payloadLength] = 0;
            auto* wrapper = new EventBuffer(eventBlock, payloadLength, buffer_fixed, 1, false);
            wrapper->allocatedBytes = static_cast<size_t>(payloadLength) + 1;
            eventBlockBusy = true;
            FireWithBuffer(id, Buffer_Add(wrapper), payloadLength);
            eventBlockBusy = false;
            return;
        }
    }
    int32_t buffer = PayloadBuffer(payload, payloadLength);
    FireWithBuffer(id, buffer, payloadLength);
}

void tbSocket::ReadDatagrams()
{
    // Datagrams are taken one plain call each until none is waiting: a call per datagram and
    // one that finds nothing cost less than calls that take several at a time. A datagram an
    // event sends to this very socket is read in the same pass, after the ones before it.
    constexpr int ROOM = 65536;
    if (receiveBuffer.size() < static_cast<size_t>(ROOM)) receiveBuffer.resize(static_cast<size_t>(ROOM));
    for (;;)
    {
        sockaddr_in from{};
        int length = HostNet_RecvDatagram(handle, receiveBuffer.data(), ROOM, ioFlags, &from);
        if (length < 0) return;
        // An empty datagram carries nothing to deliver; it is taken so that the ones behind it
        // are read.
        if (length == 0) continue;
        const uint8_t* bytes = receiveBuffer.data();
        Net_AddressText(from, ip, sizeof ip);
        port = ntohs(from.sin_port);
        if (reliable)
        {
            int32_t payloadLength = 0;
            const uint8_t* payload = Rely_CheckIncoming(id, bytes, length, ip, port, &payloadLength);
            if (payload) DeliverPacket(payloadLength, payload);
        }
        else
            DeliverPacket(length, bytes);
        if (destroyed) return;
    }
}

bool tbSocket::AnswerGreeting(int timeoutMs, const uint8_t* data, int32_t length)
{
    if (!data)
    {
        uint8_t* read = nullptr;
        length = SyncRead(timeoutMs, HANDSHAKE_GREETING_SIZE, &read);
        data = read;
    }
    if (length != HANDSHAKE_GREETING_SIZE || !data) return false;
    if (std::memcmp(data, HANDSHAKE_GREETING, HANDSHAKE_GREETING_SIZE) != 0) return false;
    uint8_t answer[HANDSHAKE_ANSWER_SIZE];
    Net_WriteU32(answer, HANDSHAKE_ANSWER_WORD1);
    Net_WriteU32(answer + 4, HANDSHAKE_ANSWER_WORD2);
    Net_WriteU32(answer + 8, HANDSHAKE_ANSWER_SIZE);
    Net_WriteU32(answer + 12, 0);
    if (kind == SOCKET_WEBSOCKET)
        SendWebSocketFrame(answer, HANDSHAKE_ANSWER_SIZE, false);
    else
        Send(answer, HANDSHAKE_ANSWER_SIZE);
    return true;
}

bool tbSocket::CheckHandshakeReply(int timeoutMs)
{
    uint8_t* data = nullptr;
    int got = SyncRead(timeoutMs, HANDSHAKE_REPLY_SIZE, &data);
    return got == HANDSHAKE_REPLY_SIZE && data && Net_ReadU32(data) == HANDSHAKE_REPLY_WORD1 &&
           Net_ReadU32(data + 4) == HANDSHAKE_REPLY_WORD2 && Net_ReadU32(data + 8) == HANDSHAKE_REPLY_SIZE;
}

int tbSocket::SyncRead(int timeoutMs, int wanted, uint8_t** data)
{
    uint64_t start = Now();
    bool webSocket = kind == SOCKET_WEBSOCKET && handshakeState != HANDSHAKE_AWAITING_UPGRADE;
    int count = 0;
    *data = nullptr;
    while (true)
    {
        int ask = wanted;
        if (webSocket) ask += wanted < 126 ? 2 : wanted < 65536 ? 4 : 6;
        int got = ReadInto(ask);
        if (got > 0)
        {
            if (webSocket)
            {
                uint8_t* cursor = receiveBuffer.data();
                uint8_t* end = cursor + got;
                uint8_t* message = nullptr;
                int32_t length = 0;
                if (NextWebSocketMessage(&cursor, &end, &message, &length))
                {
                    *data = message;
                    count = length;
                }
            }
            else
            {
                *data = receiveBuffer.data();
                count = got;
            }
        }
        else
            Network_ServeServers();
        if (Now() - start > static_cast<uint64_t>(timeoutMs) * 1000u)
        {
            if (timeoutMs > 0) ReleaseConsole->Printf("Socket(%d): Synchronous read timed out.\n", id);
            return count;
        }
        if (count != 0) return count;
    }
}

int tbSocket::PollHandshake()
{
    uint64_t now = Now();
    switch (handshakeState)
    {
    case HANDSHAKE_START:
        handshakeStart = now;
        if (kind == SOCKET_WEBSOCKET)
        {
            ReleaseConsole->Printf("Starting WebSocket handshake for socket(%d) at t=%lld\n", id,
                                   static_cast<long long>(now));
            SendWebSocketRequest();
            handshakeState = HANDSHAKE_AWAITING_UPGRADE;
            return 1;
        }
        if (!wantHandshake) return 2;
        ReleaseConsole->Printf("Starting PNS handshake for socket(%d) at t=%lld\n", id, static_cast<long long>(now));
        handshakeState = HANDSHAKE_AWAITING_GREETING;
        return 1;
    case HANDSHAKE_AWAITING_GREETING:
    {
        const int poll = AwaitHandshakeBytes(*this, HANDSHAKE_GREETING_SIZE, "handshake step 1",
                                             "Handshake step 1 timed out");
        if (poll != HANDSHAKE_BYTES_CAME) return poll;
        if (AnswerGreeting(0, nullptr, 0))
        {
            ReleaseConsole->Printf("Socket(%d): Handshake step 1 completed.\n", id);
            handshakeStart = Now();
            handshakeState = HANDSHAKE_AWAITING_REPLY;
            return 1;
        }
        ReleaseConsole->Printf("Socket(%d): Handshake step 1 failed (format mismatch).\n", id);
        Close();
        return 0;
    }
    case HANDSHAKE_AWAITING_REPLY:
    {
        const int poll = AwaitHandshakeBytes(*this, HANDSHAKE_REPLY_SIZE, "handshake step 2",
                                             "Handshake step 2 timed out");
        if (poll != HANDSHAKE_BYTES_CAME) return poll;
        if (CheckHandshakeReply(0))
        {
            ReleaseConsole->Printf("Socket(%d): Handshake completed.\n", id);
            return 2;
        }
        ReleaseConsole->Printf("Socket(%d): Handshake step 2 failed (format mismatch).\n", id);
        Close();
        return 0;
    }
    case HANDSHAKE_AWAITING_UPGRADE:
    {
        const int poll = AwaitHandshakeBytes(*this, 13, "websocket handshake", "WebSocket handshake expired");
        if (poll != HANDSHAKE_BYTES_CAME) return poll;
        int r = ReadWebSocketResponse(0, wantHandshake);
        if (r <= 0) return 0;
        ReleaseConsole->Printf("Socket(%d): WebSocket handshake completed.\n", id);
        if (!wantHandshake) return 2;
        handshakeStart = Now();
        if (r == 2)
        {
            ReleaseConsole->Printf("Socket(%d): Handshake step 1 completed (was after WS handshake).\n", id);
            handshakeState = HANDSHAKE_AWAITING_REPLY;
        }
        else
            handshakeState = HANDSHAKE_AWAITING_GREETING;
        return 1;
    }
    default: return 0;
    }
}

int tbSocket::ConnectHandshake(const char* host, int targetPort, bool handshake)
{
    int r = Connect(host, targetPort);
    if (r != 0) return r;
    if (NetworkConfig.asyncConnect)
    {
        wantHandshake = handshake;
        handshakeAfterConnect = true;
        return 0;
    }
    bool answered = false;
    if (kind == SOCKET_WEBSOCKET)
    {
        SendWebSocketRequest();
        int w = ReadWebSocketResponse(5000, handshake);
        if (w == 0)
        {
            ReleaseConsole->Printf("Socket(%d): synchronous WebSocket handshake failed.\n", id);
            return -1;
        }
        ReleaseConsole->Printf("Socket(%d): synchronous WebSocket handshake completed.\n", id);
        answered = w == 2;
    }
    if (!handshake) return 0;
    if (!answered)
    {
        if (!AnswerGreeting(5000, nullptr, 0))
        {
            ReleaseConsole->Printf("Socket(%d): synchronous handshake step 1 failed.\n", id);
            Close();
            return -1;
        }
        ReleaseConsole->Printf("Socket(%d): synchronous handshake step 1 completed.\n", id);
    }
    if (CheckHandshakeReply(5000))
    {
        ReleaseConsole->Printf("Socket(%d): synchronous handshake step 2 completed.\n", id);
        return 0;
    }
    ReleaseConsole->Printf("Socket(%d): synchronous handshake step 2 failed.\n", id);
    Close();
    return -1;
}
