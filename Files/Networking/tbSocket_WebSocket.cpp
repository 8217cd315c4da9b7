// tbSocket_WebSocket: the client's opening handshake, the frame reader that turns received
// bytes into whole messages (fragments, ping, pong, close) and the frame writer.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Files/Base/Checksum.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Support/Support_Console.h"

namespace
{
// Carries a socket's WebSocket traffic, from the opening upgrade to the frames in both directions.
// SendWebSocketRequest leaves its random key in the socket, and ReadWebSocketResponse checks the
// server's answer against that key, so the request must go first. After that, received bytes pass
// through NextWebSocketMessage, which hands out one message per call. An incomplete frame waits in
// webSocketHeld and a half-gathered message in webSocketMessage until a later call. Outgoing
// frames, pongs included, are built by WriteFrame in the socket's sendBuffer.
const char WEBSOCKET_GUID[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// n bytes of in into out (the same block or apart), each XORed with key[i & 3] by its place
// i: eight bytes a step against the key twice over (a byte's place in the step and in the
// doubled key agree whatever the machine's byte order), the last few one by one. A byte loop
// took about 60 us for a 64 KB message.
void MaskCopy(uint8_t* out, const uint8_t* in, size_t n, const uint8_t key[4])
{
    uint8_t doubled[8];
    std::memcpy(doubled, key, 4);
    std::memcpy(doubled + 4, key, 4);
    uint64_t k;
    std::memcpy(&k, doubled, 8);
    size_t i = 0;
    // Each word is loaded before it is stored, so working in place is fine. The loop stops at a
    // multiple of 8, which keeps the tail in step with the key: for n = 13, bytes 8 to 12 take
    // key[0], key[1], key[2], key[3], key[0].
    for (; i + 8 <= n; i += 8)
    {
        uint64_t w;
        std::memcpy(&w, in + i, 8);
        w ^= k;
        std::memcpy(out + i, &w, 8);
    }
    for (; i < n; ++i)
        out[i] = static_cast<uint8_t>(in[i] ^ key[i & 3]);
}

// One frame with FIN set: masked with a fresh random key on the client side (no owning
// server), with the engine's frame header first when framed.
int WriteFrame(tbSocket* socket, uint8_t opcode, const void* data, int length, bool framed)
{
    if (Net_DebugDumps())
    {
        ReleaseConsole->Printf("WRI : ");
        Net_HexDump(static_cast<const uint8_t*>(data), length);
    }
    // The length a frame announces counts the engine's header too, so framing can push short data
    // into a longer length form.
    uint64_t inner = static_cast<uint64_t>(length) + (framed ? FRAME_HEADER_SIZE : 0);
    bool masked = socket->server == nullptr && !socket->acceptedByServer;
    // An inner length of 125 takes a 2-byte header, 126 to 65535 take 4 bytes, and 65536 takes 10;
    // the mask key adds 4 more.
    size_t header = inner <= 125 ? 2 : inner <= 65535 ? 4 : 10;
    if (masked) header += 4;
    std::vector<uint8_t>& out = socket->sendBuffer;
    size_t total = header + static_cast<size_t>(inner);
    // The buffer only grows, and p is taken after the resize because growing may move the block.
    // The data must not lie in sendBuffer itself, since the header is written there before the
    // data is copied.
    if (out.size() < total) out.resize(total);
    uint8_t* p = out.data();
    p[0] = static_cast<uint8_t>(0x80 | opcode);
    size_t at = 2;
    if (inner <= 125)
        p[1] = static_cast<uint8_t>(inner);
    else if (inner <= 65535)
    {
        p[1] = 126;
        p[2] = static_cast<uint8_t>(inner >> 8);
        p[3] = static_cast<uint8_t>(inner);
        at = 4;
    }
    else
    {
        p[1] = 127;
        // The high byte goes first, as in the 16-bit form above.
        for (int i = 0; i < 8; ++i)
            p[2 + i] = static_cast<uint8_t>(inner >> (56 - 8 * i));
        at = 10;
    }
    uint8_t key[4] = {};
    if (masked)
    {
        // The mask bit shares its byte with the length, so it is added after the length is
        // written: a length of 5 becomes 0x85.
        p[1] |= 0x80;
        HostNet_RandomBytes(key, sizeof key);
        std::memcpy(p + at, key, 4);
        at += 4;
    }
    uint8_t* payload = p + at;
    if (framed)
    {
        Net_WriteU32(payload, FRAME_MAGIC);
        Net_WriteU32(payload + 4, FRAME_HEADER_SIZE);
        Net_WriteU32(payload + 8, static_cast<uint32_t>(length));
    }
    // The engine's header is a whole number of key lengths: the data's mask starts at the
    // key's first byte either way. Masked data is copied and masked in one pass.
    static_assert(FRAME_HEADER_SIZE % 4 == 0);
    uint8_t* body = payload + (framed ? FRAME_HEADER_SIZE : 0);
    if (masked)
    {
        if (framed) MaskCopy(payload, payload, FRAME_HEADER_SIZE, key);
        if (length > 0) MaskCopy(body, static_cast<const uint8_t*>(data), static_cast<size_t>(length), key);
    }
    else if (length > 0)
        std::memcpy(body, data, static_cast<size_t>(length));
    return socket->Send(p, static_cast<int>(total));
}

// The value of the header named name (compared without regard to case) in the text up to
// end, trimmed, into out; false when there is none.
bool FindHeader(const char* text, const char* end, const char* name, char* out, size_t size)
{
    // The first matching line wins. The colon must follow the name directly, and a value too long
    // for out is cut to size - 1 characters, so size must be at least 1.
    size_t nameLength = std::strlen(name);
    const char* line = text;
    while (line < end)
    {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        const char* colon = static_cast<const char*>(std::memchr(line, ':', static_cast<size_t>(lineEnd - line)));
        if (colon && static_cast<size_t>(colon - line) == nameLength && strncasecmp(line, name, nameLength) == 0)
        {
            const char* value = colon + 1;
            while (value < lineEnd && (*value == ' ' || *value == '\t'))
                ++value;
            const char* valueEnd = lineEnd;
            while (valueEnd > value && (valueEnd[-1] == ' ' || valueEnd[-1] == '\t'))
                --valueEnd;
            size_t n = static_cast<size_t>(valueEnd - value);
            if (n >= size) n = size - 1;
            std::memcpy(out, value, n);
            out[n] = '\0';
            return true;
        }
        // Accepts CRLF, a lone CR or a lone LF. The scan stopped either at end or on one of these,
        // so every pass moves forward, blank lines included.
        line = lineEnd;
        if (line < end && *line == '\r') ++line;
        if (line < end && *line == '\n') ++line;
    }
    return false;
}
} // namespace

// Hashes the key's text, not the 16 bytes it encodes, followed by the GUID. The 20-byte SHA-1
// digest becomes 28 Base64 characters, and the closing zero makes the 29 of out.
void WebSocket_AcceptKey(const char* key, size_t keyLength, char out[29])
{
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, key, keyLength);
    // The - 1 leaves the string's terminating zero out of the hash.
    SHA1Input(&context, WEBSOCKET_GUID, sizeof WEBSOCKET_GUID - 1);
    SHA1Result(&context);
    uint8_t digest[20];
    for (int i = 0; i < 5; ++i)
    {
        uint32_t w = context.intermediateHash[i];
        digest[4 * i] = static_cast<uint8_t>(w >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(w >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(w >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(w);
    }
    Base64_Encode(out, digest, sizeof digest);
}

int tbSocket::SendWebSocketRequest()
{
    uint8_t raw[16];
    HostNet_RandomBytes(raw, sizeof raw);
    // Sixteen bytes encode to 24 characters. The text is kept because the server's proof is
    // computed from it later.
    Base64_Encode(webSocketKey, raw, sizeof raw);
    char request[512];
    int n = std::snprintf(request, sizeof request,
                          "GET / HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n",
                          connectHost[0] ? connectHost : ip, port, webSocketKey);
    return Send(request, n);
}

// Answers 0 when the upgrade failed and the socket was closed, 1 when it is done, and 2 when the
// greeting that came with it has been answered as well.
int tbSocket::ReadWebSocketResponse(int timeoutMs, bool handshake)
{
    int32_t saved = handshakeState;
    // SyncRead goes by this state to read plain bytes rather than frames. The synchronous connect
    // never sets it, so it is set for this one read and then put back.
    handshakeState = HANDSHAKE_AWAITING_UPGRADE;
    uint8_t* data = nullptr;
    // 65536 is a ceiling, not an amount to wait for: SyncRead returns once a read has brought some
    // bytes.
    int got = SyncRead(timeoutMs, 65536, &data);
    handshakeState = saved;
    if (got < 12 || !data || std::memcmp(data, "HTTP/1.1 101", 12) != 0)
    {
        Close();
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(data);
    const char* textEnd = text + got;
    const char* headersEnd = nullptr;
    // Whatever follows the blank line already belongs to the WebSocket stream and must not be
    // lost.
    for (const char* p = text; p + 4 <= textEnd; ++p)
        if (std::memcmp(p, "\r\n\r\n", 4) == 0)
        {
            headersEnd = p + 4;
            break;
        }
    // The server must prove that it read our key.
    char accept[64] = {};
    char expected[29];
    WebSocket_AcceptKey(webSocketKey, std::strlen(webSocketKey), expected);
    if (!FindHeader(text, headersEnd ? headersEnd : textEnd, "Sec-WebSocket-Accept", accept, sizeof accept) ||
        std::strcmp(accept, expected) != 0)
    {
        ReleaseConsole->Printf("Socket(%d): WebSocket handshake failed (wrong Sec-WebSocket-Accept).\n", id);
        Close();
        return 0;
    }
    if (!headersEnd || headersEnd == textEnd) return 1;
    uint8_t* cursor = data + (headersEnd - text);
    uint8_t* end = data + got;
    uint8_t* message = nullptr;
    int32_t length = 0;
    if (handshake)
    {
        // If only part of the greeting's frame has come, the reader holds it, and the handshake's
        // next step counts those held bytes.
        if (NextWebSocketMessage(&cursor, &end, &message, &length) && AnswerGreeting(0, message, length)) return 2;
        return 1;
    }
    // An event that destroyed the socket ends the delivery: the rest is not its any more.
    while (!destroyed && NextWebSocketMessage(&cursor, &end, &message, &length))
        DeliverPacket(length, message);
    return 1;
}

// Call it repeatedly with the same cursor and end until it answers false. Both may be moved into
// the held bytes' storage, so the caller must go on with the updated values. A message points into
// the bytes read or into webSocketMessage, and has to be used before more is read.
bool tbSocket::NextWebSocketMessage(uint8_t** cursor, uint8_t** end, uint8_t** message, int32_t* length)
{
    // Plain sockets, and clients still awaiting their upgrade, get the whole range as a single
    // message.
    if (kind != SOCKET_WEBSOCKET || connectionState == CLIENT_AWAITING_UPGRADE)
    {
        if (*cursor >= *end) return false;
        *message = *cursor;
        *length = static_cast<int32_t>(*end - *cursor);
        *cursor = *end;
        return true;
    }
    int32_t combined = 0;
    // Combine empties the held bytes, so each exit below that meets an incomplete frame has to
    // Keep it again.
    uint8_t* p = webSocketHeld.Combine(*cursor, static_cast<int32_t>(*end - *cursor), &combined);
    uint8_t* rangeEnd = p + combined;
    *end = rangeEnd;
    while (p < rangeEnd)
    {
        size_t left = static_cast<size_t>(rangeEnd - p);
        if (left < 2)
        {
            webSocketHeld.Keep(p, static_cast<int32_t>(left));
            *cursor = rangeEnd;
            return false;
        }
        bool fin = (p[0] & 0x80) != 0;
        uint8_t opcode = p[0] & 0x0f;
        bool masked = (p[1] & 0x80) != 0;
        uint8_t len7 = p[1] & 0x7f;
        // With p[1] = 0xFE the frame is masked and len7 is 126, so the header is 2 + 2 + 4 = 8
        // bytes.
        size_t header = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0) + (masked ? 4 : 0);
        if (left < header)
        {
            webSocketHeld.Keep(p, static_cast<int32_t>(left));
            *cursor = rangeEnd;
            return false;
        }
        uint64_t payloadLength = len7;
        if (len7 == 126)
            payloadLength = static_cast<uint64_t>(p[2]) << 8 | p[3];
        else if (len7 == 127)
        {
            payloadLength = 0;
            for (int i = 0; i < 8; ++i)
                payloadLength = payloadLength << 8 | p[2 + i];
        }
        // A length past the bound closes the connection: no bytes of it are held.
        if (payloadLength > WEBSOCKET_MAX_PAYLOAD)
        {
            ReleaseConsole->Printf("Socket(%d): WebSocket frame of %llu bytes is too long.\n", id,
                                   static_cast<unsigned long long>(payloadLength));
            badStream = true;
            webSocketHeld.used = 0;
            *cursor = rangeEnd;
            return false;
        }
        // The header is known to fit, so the subtraction cannot wrap. The frame is kept from its
        // first byte and parsed afresh once more bytes come.
        if (left - header < payloadLength)
        {
            webSocketHeld.Keep(p, static_cast<int32_t>(left));
            *cursor = rangeEnd;
            return false;
        }
        uint8_t* payload = p + header;
        // Unmasking happens in place and only on a whole frame: one kept and parsed again would
        // otherwise be XORed twice.
        if (masked)
        {
            uint8_t key[4];
            std::memcpy(key, payload - 4, 4);
            MaskCopy(payload, payload, static_cast<size_t>(payloadLength), key);
        }
        uint8_t* next = payload + payloadLength;
        int32_t n = static_cast<int32_t>(payloadLength);
        // A ping is answered with a pong carrying the same payload. It may arrive between two
        // fragments, so the message being gathered is left untouched.
        if (opcode == 9)
        {
            WriteFrame(this, 10, payload, n, false);
            p = next;
            continue;
        }
        if (opcode == 10)
        {
            p = next;
            continue;
        }
        // A close frame ends the range, and the bytes behind it are dropped. Its code is two
        // bytes, high first: 0x03 0xE8 prints 1000.
        if (opcode == 8)
        {
            if (n >= 2)
                ReleaseConsole->Printf("Socket(%d): Connection closed, error code %d.\n", id, payload[0] << 8 | payload[1]);
            else
                ReleaseConsole->Printf("Socket(%d): Connection closed, no error.\n", id);
            *cursor = rangeEnd;
            return false;
        }
        // Continuation (0), text (1) and binary (2) go on from here; text and binary are treated
        // alike.
        if (opcode > 2)
        {
            ReleaseConsole->Printf("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", id,
                                   opcode, p[0] << 8 | p[1], n);
            *cursor = rangeEnd;
            return false;
        }
        // An unfragmented message is handed out where it lies, without a copy, and any
        // half-gathered one is discarded.
        if (fin && opcode != 0)
        {
            *message = payload;
            *length = n;
            webSocketMessageLength = 0;
            *cursor = next;
            return true;
        }
        // A nonzero opcode without FIN starts a new message, and opcode 0 adds to it: a 3-byte
        // text fragment followed by a 5-byte continuation with FIN gives one message of 8 bytes.
        if (opcode != 0) webSocketMessageLength = 0;
        size_t assembled = static_cast<size_t>(webSocketMessageLength) + payloadLength;
        // Each frame passed the bound on its own, but many fragments together could exceed it, so
        // the sum is checked before the buffer grows.
        if (assembled > WEBSOCKET_MAX_PAYLOAD)
        {
            ReleaseConsole->Printf("Socket(%d): WebSocket message of %llu bytes is too long.\n", id,
                                   static_cast<unsigned long long>(assembled));
            badStream = true;
            webSocketMessageLength = 0;
            *cursor = rangeEnd;
            return false;
        }
        if (webSocketMessage.size() < assembled) webSocketMessage.resize(assembled);
        if (n > 0) std::memcpy(webSocketMessage.data() + webSocketMessageLength, payload, payloadLength);
        webSocketMessageLength = static_cast<int32_t>(assembled);
        p = next;
        if (fin)
        {
            *message = webSocketMessage.data();
            *length = webSocketMessageLength;
            // Only the count is reset; the bytes stay for the caller until the next fragment
            // overwrites them.
            webSocketMessageLength = 0;
            *cursor = next;
            return true;
        }
    }
    *cursor = rangeEnd;
    // All frames were used up without completing a message; gathered fragments wait for the next
    // call.
    return false;
}

// Sends one binary frame. The handshake's answer passes framed as false because it travels without
// the engine's header.
int tbSocket::SendWebSocketFrame(const void* data, int length, bool framed)
{
    return WriteFrame(this, 2, data, length, framed);
}
