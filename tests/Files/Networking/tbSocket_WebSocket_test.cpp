// The WebSocket layer over loopback: frame headers and masking on both sides (every byte, any
// length, raw and framed), the frame reader (splits, fragments, ping, close, lengths past the
// bound), the server's upgrade checks, the accept key, and python3-websockets as server and
// as client.
#include <gtest/gtest.h>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbSocket.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestNetwork.h"

using namespace testvalues;
using namespace testnet;

namespace
{
// Builds one frame as a peer would send it. The first byte carries the final bit and the opcode:
// 0x82 is a whole binary message, 0x02 opens a fragmented one, 0x00 continues it and 0x80 ends it,
// while 0x88, 0x89 and 0x8a are close, ping and pong.
std::string WsFrame(uint8_t first, const std::string& payload, bool mask = false)
{
    std::string f(1, static_cast<char>(first));
    uint8_t maskBit = mask ? 0x80 : 0;
    size_t n = payload.size();
    // The length takes the shortest of three forms, and its top bit is kept for the mask flag. A
    // payload of 125 bytes still fits the second byte; one of 126 cannot, since 126 and 127 there
    // announce a longer length field.
    if (n <= 125)
        f += static_cast<char>(maskBit | n);
    else if (n <= 65535)
    {
        f += static_cast<char>(maskBit | 126);
        // The length goes out high byte first: 200 bytes give the header 82 7E 00 C8.
        f += static_cast<char>(n >> 8);
        f += static_cast<char>(n);
    }
    else
    {
        f += static_cast<char>(maskBit | 127);
        for (int i = 7; i >= 0; --i)
            f += static_cast<char>(static_cast<uint64_t>(n) >> (8 * i));
    }
    std::string body = payload;
    if (mask)
    {
        // The four key bytes differ from each other, so a reader that starts at the wrong key byte
        // gets a wrong payload.
        const char key[4] = {0x11, 0x22, 0x33, 0x44};
        f.append(key, 4);
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(body[i] ^ key[i % 4]);
    }
    return f + body;
}

// What ReadFrame found on the wire. The defaults stand when no header arrives, so a missing frame
// shows up as a first byte of 0 in the expectations.
struct ParsedFrame
{
    uint8_t first = 0;
    // Counts the length field and the masking key too, so the smallest masked header is 6 bytes
    // and the smallest unmasked one is 2.
    size_t headerSize = 0;
    bool masked = false;
    std::string payload;
};

// Reads one whole frame from fd.
ParsedFrame ReadFrame(int fd)
{
    ParsedFrame f;
    // Takes just the two bytes that are certain to exist. Each later read asks only for what the
    // header has announced, so the bytes of a following frame stay in the socket for the next
    // call.
    std::string h = Receive(fd, 3000, 2);
    if (h.size() < 2) return f;
    f.first = static_cast<uint8_t>(h[0]);
    f.masked = (h[1] & 0x80) != 0;
    uint64_t n = h[1] & 0x7f;
    f.headerSize = 2;
    if (n == 126 || n == 127)
    {
        size_t extra = n == 126 ? 2 : 8;
        std::string l = Receive(fd, 3000, extra);
        // The marker value is thrown away before the real length is gathered from the bytes after
        // it. The cast to an unsigned byte matters: where char is signed, 0xC8 would otherwise be
        // widened with ones and spoil the higher bits. Bytes 00 C8 give 200.
        n = 0;
        for (char c : l)
            n = n << 8 | static_cast<uint8_t>(c);
        f.headerSize += extra;
    }
    std::string key;
    if (f.masked)
    {
        key = Receive(fd, 3000, 4);
        f.headerSize += 4;
    }
    // A large payload can arrive in several pieces, so the loop asks for the remainder until it
    // has all n bytes. An empty read ends it, leaving a payload shorter than announced that fails
    // the caller's comparison instead of hanging the test.
    while (f.payload.size() < n)
    {
        std::string more = Receive(fd, 3000, static_cast<size_t>(n) - f.payload.size());
        if (more.empty()) break;
        f.payload += more;
    }
    if (f.masked)
        for (size_t i = 0; i < f.payload.size(); ++i)
            f.payload[i] = static_cast<char>(f.payload[i] ^ key[i % 4]);
    return f;
}

// The accept value is the base64 text of a 20-byte SHA-1 digest: seven groups of four make 28
// characters, and the 29th byte holds the terminating zero that the conversion to a string relies
// on.
std::string Accept(const std::string& key)
{
    char out[29];
    WebSocket_AcceptKey(key.data(), key.size(), out);
    return out;
}

// One of our kind-6 client sockets upgraded by a plain loopback peer (fd) acting as server.
struct WsClientPair
{
    // Runs the whole upgrade from one thread, alternating between the two ends. On return the
    // client has had its successful connect event, so tests that wait for a later connect event
    // must count from two.
    explicit WsClientPair(NetworkSession& session) : net(session)
    {
        listener = ListenTcp(&port);
        // The connect has to be asynchronous: a synchronous one would wait inside the call for an
        // answer that is only sent further down.
        net.Call("network_set_config", {Real(1), Real(1)});
        id = static_cast<int32_t>(net.Call("network_create_socket", {Real(6)}));
        EXPECT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), 0);
        fd = AcceptTcp(listener);
        // The request may come in pieces, so the condition appends what has arrived and looks for
        // the blank line that ends the headers. Stepping between the reads lets the client send.
        net.StepUntil([&] { return (request += Receive(fd, 1)).find("\r\n\r\n") != std::string::npos; });
        // The name with its colon and blank is 19 characters, so the value starts there and runs
        // to the end of the line.
        size_t at = request.find("Sec-WebSocket-Key: ") + 19;
        std::string key = request.substr(at, request.find("\r\n", at) - at);
        SendAll(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: " + Accept(key) + "\r\n\r\n");
        // An EXPECT is used because a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(net.StepUntilEvents(4, 1));
        EXPECT_EQ(net.Of(4)[0].reals["succeeded"], 1);
    }
    // Closes whatever descriptor fd holds at that time. A test that closes fd itself must put a
    // new one in its place, as the reconnect test does.
    ~WsClientPair()
    {
        close(fd);
        close(listener);
    }
    // Held by reference, so the session has to be declared before the pair and outlive it.
    NetworkSession& net;
    int listener = -1, port = 0, fd = -1;
    int32_t id = -1;
    // Kept after the upgrade so that tests can examine the headers the client sent.
    std::string request;
};

// Stops before the Connection header and the closing blank line, so each test adds the remaining
// headers, good or bad, and ends the block itself.
const std::string UPGRADE_HEAD = "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n";
// The key of the protocol's sample. Its accept value is a known constant, so server answers can be
// compared with fixed text.
const std::string SAMPLE_KEY = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
} // namespace

// The peers in this suite compute their answers with the same function, so a wrong derivation used
// on both sides could still agree with itself. This fixed pair ties it to an outside value.
TEST(NetWebSocket, TheAcceptKeyOfTheProtocolsSampleIsItsGivenValue)
{
    EXPECT_EQ(Accept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(NetWebSocket, TheClientSendsAHostAndFreshKeysAndRefusesAWrongAcceptValue)
{
    NetworkSession net;
    WsClientPair pair(net);
    EXPECT_NE(pair.request.find("Host: 127.0.0.1:" + std::to_string(pair.port) + "\r\n"), std::string::npos);

    // The host is named as the game named it.
    int32_t other = static_cast<int32_t>(net.Call("network_create_socket", {Real(6)}));
    ASSERT_EQ(net.Call("network_connect_raw", {Real(other), Str("localhost"), Real(pair.port)}), 0);
    // The second client connects to the pair's listener, so its connection is accepted from there
    // while the first one stays open.
    int fd = AcceptTcp(pair.listener);
    std::string request;
    net.StepUntil([&] { return (request += Receive(fd, 1)).find("\r\n\r\n") != std::string::npos; });
    EXPECT_NE(request.find("Host: localhost:" + std::to_string(pair.port) + "\r\n"), std::string::npos);
    // The Host lines already differ, so the comparison starts at the key header; two whole
    // requests would be unequal even with a repeated key.
    EXPECT_NE(request.substr(request.find("Sec-WebSocket-Key")), pair.request.substr(pair.request.find("Sec-WebSocket-Key")));
    // A well-formed accept value, but for the sample key and not for the one this client sent, so
    // only a client that checks it against its own key refuses.
    SendAll(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
    // The first connect event belongs to the pair's own upgrade, so this client's result is the
    // second, at index 1.
    ASSERT_TRUE(net.StepUntilEvents(4, 2));
    EXPECT_EQ(net.Of(4)[1].reals["succeeded"], 0);
    close(fd);
}

TEST(NetWebSocket, TheClientTakesTheAcceptHeaderInAnyCaseAndOnlyWithTheSwitchingStatus)
{
    struct Case
    {
        const char* status;
        const char* name;
        const char* blanks; // after the accept value
        bool succeeded;
    };
    // Each case sends the accept value that matches the client's key. A refusal therefore comes
    // from the status or the header name alone, and a success shows that letter case and trailing
    // blanks are not counted against the value.
    const Case cases[] = {
        {"HTTP/1.1 101 Switching Protocols", "sec-websocket-accept", "", true},
        {"HTTP/1.1 101 Switching Protocols", "Sec-WebSocket-Accept", " \t ", true},
        {"HTTP/1.1 200 OK", "Sec-WebSocket-Accept", "", false},
        {"HTTP/1.1 101 Switching Protocols", "X-WebSocket-Accept", "", false}, // no accept header
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.status) + ", " + c.name);
        // A new session for each case keeps its connect event at index 0.
        NetworkSession net;
        int port = 0;
        int listener = ListenTcp(&port);
        net.Call("network_set_config", {Real(1), Real(1)});
        int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(6)}));
        ASSERT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), 0);
        int fd = AcceptTcp(listener);
        std::string request;
        net.StepUntil([&] { return (request += Receive(fd, 1)).find("\r\n\r\n") != std::string::npos; });
        size_t at = request.find("Sec-WebSocket-Key: ") + 19;
        std::string key = request.substr(at, request.find("\r\n", at) - at);
        SendAll(fd, std::string(c.status) + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + c.name +
                        ": " + Accept(key) + c.blanks + "\r\n\r\n");
        ASSERT_TRUE(net.StepUntilEvents(4, 1));
        EXPECT_EQ(net.Of(4)[0].reals["succeeded"], c.succeeded ? 1 : 0);
        close(fd);
        close(listener);
    }
}

TEST(NetWebSocket, HeadersGrowWithThePayloadAndOnlyTheClientSideMasks)
{
    NetworkSession net;
    WsClientPair pair(net);
    struct Case
    {
        size_t size;
        size_t header; // without the masking key
    };
    // The sizes sit on both sides of each change of length form. The client's frames add 4 bytes
    // of key, and the call returns everything written: for 125 bytes that is 2 + 4 + 125 = 131.
    for (Case c : {Case{125, 2}, Case{126, 4}, Case{65535, 4}, Case{65536, 10}})
    {
        std::string payload(c.size, 'p');
        // A different last byte makes a payload cut short or shifted at its end compare unequal.
        payload[c.size - 1] = 'z';
        int32_t buffer = net.Buffer(payload);
        EXPECT_EQ(net.Call("network_send_raw", {Real(pair.id), Real(buffer), Real(c.size)}), c.header + 4 + c.size);
        ParsedFrame f = ReadFrame(pair.fd);
        EXPECT_EQ(f.first, 0x82);
        EXPECT_TRUE(f.masked);
        EXPECT_EQ(f.headerSize, c.header + 4);
        EXPECT_EQ(f.payload, payload);
    }

    int32_t server = static_cast<int32_t>(net.Call("network_create_server_raw", {Real(6), Real(0), Real(4)}));
    int client = ConnectTcp(PortOf(server));
    SendAll(client, UPGRADE_HEAD + "Connection: Upgrade\r\n" + SAMPLE_KEY + "\r\n");
    ASSERT_TRUE(net.StepUntilEvents(1, 1));
    // The upgrade response has to be taken off the socket first, or ReadFrame would read its text
    // as a frame header.
    std::string response = Receive(client, 2000);
    EXPECT_EQ(response.rfind("HTTP/1.1 101", 0), 0u);
    int32_t accepted = static_cast<int32_t>(net.Of(1)[0].reals["socket"]);
    int32_t buffer = net.Buffer(std::string(126, 's'));
    // The server side has no key to add: 4 bytes of header and 126 of payload make 130.
    EXPECT_EQ(net.Call("network_send_raw", {Real(accepted), Real(buffer), Real(126)}), 130);
    ParsedFrame f = ReadFrame(client);
    EXPECT_FALSE(f.masked);
    EXPECT_EQ(f.headerSize, 4u);
    EXPECT_EQ(f.payload, std::string(126, 's'));
    // A masked frame from a browser is unmasked.
    SendAll(client, WsFrame(0x82, "masked hello", true));
    ASSERT_TRUE(net.StepUntil([&] { return !net.Of(3).empty(); }));
    EXPECT_EQ(net.Of(3).back().payload, "masked hello");
    // The client it accepted still writes as a server's side once the server is destroyed.
    net.Call("network_destroy", {Real(server)});
    EXPECT_EQ(net.Call("network_send_raw", {Real(accepted), Real(buffer), Real(126)}), 130);
    f = ReadFrame(client);
    EXPECT_FALSE(f.masked);
    EXPECT_EQ(f.payload, std::string(126, 's'));
    close(client);
}

// Masking covers every byte whatever the length and wherever the data starts against the key:
// payloads whose bytes all differ from their neighbours, of lengths around the eight-byte
// steps, sent raw and framed (the engine's header first) by our client, and sent masked to
// our server.
TEST(NetWebSocket, MaskingCoversEveryByteOfPayloadsOfAnyLength)
{
    // Neighbouring bytes differ by 37, and since 37 is odd the sequence runs through all 256
    // values before it repeats: 11, 48, 85 and so on. A byte left unmasked or masked with the
    // wrong key byte cannot hide among equal neighbours.
    auto varied = [](size_t n)
    {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(i * 37 + 11);
        return s;
    };
    // Writes the low byte first, so 12 becomes 0C 00 00 00, the reverse of the order in a frame's
    // own length field.
    auto u32 = [](uint32_t v)
    {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(v >> (8 * i));
        return s;
    };
    // Besides the steps of eight, 125, 126 and 65537 reach the three header sizes. In the framed
    // pass 12 more bytes count as payload, so 125 becomes 137 and already takes the 16-bit length.
    const size_t lengths[] = {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 125, 126, 1001, 65537};

    NetworkSession net;
    WsClientPair pair(net);
    for (size_t n : lengths)
        for (bool framed : {false, true})
        {
            SCOPED_TRACE(std::to_string(n) + (framed ? " framed" : " raw"));
            std::string payload = varied(n);
            int32_t buffer = net.Buffer(payload);
            net.Call(framed ? "network_send_packet" : "network_send_raw", {Real(pair.id), Real(buffer), Real(n)});
            ParsedFrame f = ReadFrame(pair.fd);
            EXPECT_TRUE(f.masked);
            // The framed payload is three 32-bit words followed by the data, all masked as one
            // run; a one-byte buffer arrives as 13 bytes.
            std::string expected = framed ? u32(0xDEADC0DE) + u32(12) + u32(static_cast<uint32_t>(n)) + payload : payload;
            EXPECT_EQ(f.payload, expected);
        }

    int32_t server = static_cast<int32_t>(net.Call("network_create_server_raw", {Real(6), Real(0), Real(4)}));
    int client = ConnectTcp(PortOf(server));
    SendAll(client, UPGRADE_HEAD + "Connection: Upgrade\r\n" + SAMPLE_KEY + "\r\n");
    ASSERT_TRUE(net.StepUntilEvents(1, 1));
    EXPECT_EQ(Receive(client, 2000).rfind("HTTP/1.1 101", 0), 0u);
    // Earlier data events stay in the session's record, so each round waits for the count to grow
    // and then looks at the newest one.
    size_t events = net.Of(3).size();
    for (size_t n : lengths)
    {
        SCOPED_TRACE(n);
        SendAll(client, WsFrame(0x82, varied(n), true));
        ASSERT_TRUE(net.StepUntil([&] { return net.Of(3).size() > events; }));
        events = net.Of(3).size();
        EXPECT_EQ(net.Of(3).back().payload, varied(n));
    }
    close(client);
}

// Each case feeds raw bytes to an upgraded client and compares the complete list of data events,
// so a frame delivered twice, too early or after a close fails as surely as a missing one.
TEST(NetWebSocket, TheReaderJoinsSplitsAndFragmentsAnswersPingsAndStopsAtClose)
{
    struct Case
    {
        const char* name;
        // Each entry is sent and read before the next one goes out, which is how a split in a
        // chosen place is produced.
        std::vector<std::string> writes;
        std::vector<std::string> expected;
        const char* console = nullptr; // a line the reader writes, when it writes one
    };
    const std::string whole = WsFrame(0x82, "split frame payload");
    // 203 bytes of payload give the header 82 7E 00 CB. A cut after three bytes falls between the
    // two length bytes; the three-way cut sends 82, then 7E 00, then the rest.
    const std::string longer = WsFrame(0x82, std::string(200, 'L') + "end"); // a 16-bit length
    // The close payload 03 E8 is the code high byte first: 3 * 256 + 232 = 1000, the number in the
    // console line. Frames named "lost" follow a frame that ends the batch and must never appear
    // as events.
    const Case cases[] = {
        {"a frame over two reads", {whole.substr(0, 7), whole.substr(7)}, {"split frame payload"}},
        {"a frame split after its first byte", {whole.substr(0, 1), whole.substr(1)}, {"split frame payload"}},
        {"a frame split inside its length", {longer.substr(0, 3), longer.substr(3)}, {std::string(200, 'L') + "end"}},
        {"a frame split in three inside its header",
         {longer.substr(0, 1), longer.substr(1, 2), longer.substr(3)},
         {std::string(200, 'L') + "end"}},
        {"three fragments", {WsFrame(0x02, "ab") + WsFrame(0x00, "cd") + WsFrame(0x80, "efg")}, {"abcdefg"}},
        {"a ping, then a frame", {WsFrame(0x89, "hi") + WsFrame(0x82, "next")}, {"next"}},
        {"a pong is passed over", {WsFrame(0x8a, "hi") + WsFrame(0x82, "next")}, {"next"}},
        {"a close ends the batch", {WsFrame(0x82, "one") + WsFrame(0x88, "\x03\xe8") + WsFrame(0x82, "lost")}, {"one"},
         "Connection closed, error code 1000.\n"},
        {"a close without a code ends the batch", {WsFrame(0x82, "one") + WsFrame(0x88, "") + WsFrame(0x82, "lost")},
         {"one"}, "Connection closed, no error.\n"},
        {"an empty ping at the end of a read", {WsFrame(0x82, "one") + WsFrame(0x89, "")}, {"one"}},
        {"a frame of a reserved opcode ends the batch",
         {WsFrame(0x82, "one") + WsFrame(0x83, "odd") + WsFrame(0x82, "lost")}, {"one"}},
        {"a new message drops the unfinished one",
         {WsFrame(0x02, "ab") + WsFrame(0x02, "cd") + WsFrame(0x80, "ef")},
         {"cdef"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkSession net;
        WsClientPair pair(net);
        for (const std::string& w : c.writes)
        {
            SendAll(pair.fd, w);
            net.Step();
            // Waits until the client has taken the bytes from the socket. Without this two writes
            // could merge into one read and the split would not be tested.
            net.StepUntil([&] { return SocketOf(pair.id)->Available() == 0; });
            // The cases with several writes each hold a single frame, so no event may exist before
            // the last piece is in.
            if (&w != &c.writes.back())
            {
                EXPECT_TRUE(net.Of(3).empty());
            }
        }
        ASSERT_TRUE(net.StepUntilEvents(3, c.expected.size()));
        // The wait above stops as soon as the expected number is reached; these extra passes give
        // an unwanted further event the chance to show itself.
        for (int i = 0; i < 10; ++i)
            net.Step();
        std::vector<std::string> got;
        for (const NetEvent& e : net.Of(3))
            got.push_back(e.payload);
        EXPECT_EQ(got, c.expected);
        // The check for an answer is chosen by the word "ping" in the case name, and the empty
        // payload by "empty", so renaming a case changes what is checked. The pong must repeat the
        // ping's payload, masked like other client frames.
        if (std::string(c.name).find("ping") != std::string::npos)
        {
            ParsedFrame pong = ReadFrame(pair.fd);
            EXPECT_EQ(pong.first, 0x8a);
            EXPECT_TRUE(pong.masked);
            EXPECT_EQ(pong.payload, std::string(c.name).find("empty") != std::string::npos ? "" : "hi");
        }
        if (c.console)
        {
            EXPECT_TRUE(net.console.Contains(c.console));
        }
    }
}

TEST(NetWebSocket, APayloadLengthPastTheBoundClosesTheConnection)
{
    {
        // The inner block ends this session and its pair before the second half starts its own.
        NetworkSession net;
        WsClientPair pair(net);
        // The header is written by hand because WsFrame can only announce the size of a payload it
        // really holds. Here the length is 2 to the 40th, sent as 00 00 01 00 00 00 00 00.
        std::string header = "\x82\x7f";
        for (int i = 7; i >= 0; --i)
            header += static_cast<char>((uint64_t{1} << 40) >> (8 * i));
        SendAll(pair.fd, header + "some bytes");
        // The connection must close on the announced length alone, since the payload itself never
        // comes.
        ASSERT_TRUE(net.StepUntil([&] { return SocketOf(pair.id)->handle == NET_INVALID_HANDLE; }));
        EXPECT_TRUE(net.Of(3).empty());
        EXPECT_EQ(Receive(pair.fd, 2000), "");
    }
    // A frame of exactly the bound is waited for.
    NetworkSession net;
    WsClientPair pair(net);
    std::string header = "\x82\x7f";
    for (int i = 7; i >= 0; --i)
        header += static_cast<char>(WEBSOCKET_MAX_PAYLOAD >> (8 * i));
    SendAll(pair.fd, header + "some bytes");
    net.StepUntil([&] { return SocketOf(pair.id)->Available() == 0; });
    // Further passes after the bytes are read, so that a late close would be noticed by the checks
    // below.
    for (int i = 0; i < 10; ++i)
        net.Step();
    EXPECT_NE(SocketOf(pair.id)->handle, NET_INVALID_HANDLE);
    EXPECT_TRUE(net.Of(3).empty());
}

// Fragments each within the bound whose message passes it close the connection: none of the
// message is delivered, and nothing more is read.
TEST(NetWebSocket, AMessageWhoseFragmentsTogetherPassTheBoundClosesTheConnection)
{
    NetworkSession net;
    WsClientPair pair(net);
    const size_t piece = 1024 * 1024;
    const std::string fragment = WsFrame(0x00, std::string(piece, 'f'));
    std::string stream = WsFrame(0x02, std::string(piece, 'f'));
    // Adds whole pieces until the bound is reached. The total equals the bound only while the
    // bound is a multiple of 1 MiB; the one-byte final fragment then makes the message bound + 1
    // long, the figure expected in the console line.
    for (size_t sent = piece; sent < WEBSOCKET_MAX_PAYLOAD; sent += piece)
        stream += fragment;
    stream += WsFrame(0x80, "x") + WsFrame(0x82, "after");
    // The peer writes as the socket makes room, stepping the network pass meanwhile.
    size_t at = 0;
    ASSERT_TRUE(net.StepUntil(
        [&]
        {
            while (at < stream.size())
            {
                // Both ends run in this thread, so a blocking send on a full socket would stop the
                // passes that empty it. MSG_NOSIGNAL turns a write to a connection the client has
                // already closed into an error instead of a signal that ends the process.
                ssize_t n = send(pair.fd, stream.data() + at, stream.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            // The close is accepted as an end too: once the client has dropped the connection the
            // rest of the stream can no longer be sent.
            return at == stream.size() || SocketOf(pair.id)->handle == NET_INVALID_HANDLE;
        }));
    ASSERT_TRUE(net.StepUntil([&] { return SocketOf(pair.id)->handle == NET_INVALID_HANDLE; }));
    EXPECT_TRUE(net.console.Contains("WebSocket message of " + std::to_string(WEBSOCKET_MAX_PAYLOAD + 1) +
                                     " bytes is too long.\n"));
    EXPECT_TRUE(net.Of(3).empty());
}

TEST(NetWebSocket, TheServerChecksTheUpgradeRequestWithNamesInAnyCase)
{
    struct Case
    {
        std::string request;
        const char* failure; // null: accepted
    };
    // The accepted cases vary letter case, a Connection list and trailing blanks; the refused ones
    // leave out or change one header at a time, so the reason in the console can be matched
    // exactly. The last one is not a GET request at all.
    const Case cases[] = {
        {UPGRADE_HEAD + "Connection: keep-alive, Upgrade\r\n" + SAMPLE_KEY + "\r\n", nullptr},
        {"GET / HTTP/1.1\r\nupgrade: WebSocket\r\nconnection: upgrade\r\nsec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
         nullptr},
        {UPGRADE_HEAD + "Connection: Upgrade \t\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ== \t\r\n\r\n", nullptr},
        {UPGRADE_HEAD + "Connection: Upgrade\r\n\r\n", "'Sec-WebSocket-Key' was not sent"},
        {UPGRADE_HEAD + SAMPLE_KEY + "\r\n", "'Connection' was not sent"},
        {"GET / HTTP/1.1\r\nConnection: Upgrade\r\n" + SAMPLE_KEY + "\r\n", "'Upgrade' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n" + SAMPLE_KEY + "\r\n", "'Upgrade' is not 'websocket'"},
        {UPGRADE_HEAD + "Connection: keep-alive\r\n" + SAMPLE_KEY + "\r\n", "'Connection' does not contain 'Upgrade'"},
        {"POST / HTTP/1.1\r\n\r\n", "first packet isn't a HTTP request"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        NetworkSession net;
        int32_t server = static_cast<int32_t>(net.Call("network_create_server_raw", {Real(6), Real(0), Real(4)}));
        int client = ConnectTcp(PortOf(server));
        SendAll(client, c.request);
        if (!c.failure)
        {
            ASSERT_TRUE(net.StepUntilEvents(1, 1));
            std::string response = Receive(client, 2000);
            // The accepted requests all carry the sample key, so one fixed answer fits them.
            EXPECT_NE(response.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
        }
        else
        {
            ASSERT_TRUE(net.StepUntil([&] { return net.console.Contains(std::string("WS handshake failed (") + c.failure + ")"); }));
            // A refused client gets no response text, and the script sees no event of it, neither
            // a connect nor a disconnect.
            EXPECT_EQ(Receive(client, 2000), "");
            EXPECT_TRUE(net.events.empty());
        }
        close(client);
    }
}

TEST(NetWebSocket, PythonWebsocketsTalksToOurServerAndOurClientTalksToIt)
{
    NetworkSession net;
    int32_t server = static_cast<int32_t>(net.Call("network_create_server_raw", {Real(6), Real(0), Real(4)}));
    // The reply is sent from inside the data event. The payload test limits it to the first half,
    // since the echo later raises a data event as well and must not be answered.
    net.during = [&](const NetEvent& e)
    {
        if (e.Type() != 3 || e.payload != "ws-python") return;
        int32_t buffer = net.Buffer("ws-ours");
        net.Call("network_send_raw", {Real(e.reals.at("id")), Real(buffer), Real(7)});
    };
    {
        PythonPeer client({"ws-client", std::to_string(PortOf(server))});
        // The peer prints what it received in hexadecimal: 77 73 2d 6f 75 72 73 is "ws-ours". The
        // session is stepped while waiting for the line, or the server would never serve the peer.
        EXPECT_EQ(client.Line([&] { net.Step(); }), "got 77732d6f757273");
        ASSERT_EQ(net.Of(3).size(), 1u);
        EXPECT_EQ(net.Of(3)[0].payload, "ws-python");
    }

    PythonPeer echo({"ws-echo-server"});
    ASSERT_GT(echo.Port(), 0);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(6)}));
    ASSERT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(echo.Port())}), 0);
    int32_t buffer = net.Buffer("hello over websocket");
    // No asynchronous setting is made in this test, so the send can follow the connect directly
    // without waiting for a connect event.
    net.Call("network_send_raw", {Real(id), Real(buffer), Real(20)});
    // The record still holds the event of the first half, so the echo is the second one.
    ASSERT_TRUE(net.StepUntil([&] { return net.Of(3).size() == 2; }));
    EXPECT_EQ(net.Of(3)[1].payload, "hello over websocket");
    EXPECT_EQ(net.Of(3)[1].reals["id"], id);
}

// The same socket is used twice: first for a raw connect that fails halfway through its upgrade,
// then for a framed one. What the failed attempt left in the socket must not change how the second
// handshake is read.
TEST(NetWebSocket, ASynchronousFramedConnectAfterAnUpgradeThatTimedOutReadsTheHandshakeInFrames)
{
    NetworkSession net(1000);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(6)}));
    {
        // An asynchronous connect whose upgrade is never answered fails while it waits for it.
        TestClock clock;
        // The test clock exists only inside this block, so the synchronous connect after it runs
        // without it.
        int port = 0;
        int listener = ListenTcp(&port);
        net.Call("network_set_config", {Real(1), Real(1)});
        EXPECT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), 0);
        int fd = AcceptTcp(listener);
        // The clock may move only once the client is waiting for the answer; expiring earlier
        // would leave the socket in a different state from the one under test.
        ASSERT_TRUE(
            net.StepUntil([&] { return SocketOf(id)->handshakeState == HANDSHAKE_AWAITING_UPGRADE; }));
        // Goes just past the 1000 given to the session, so the wait runs out at once instead of in
        // real time.
        clock.Advance(1001 * 1000);
        net.Step();
        ASSERT_EQ(net.Of(4).size(), 1u);
        EXPECT_EQ(net.Of(4)[0].reals["succeeded"], 0);
        close(fd);
        close(listener);
    }
    // Turns the asynchronous setting off again, so the next connect completes its handshake within
    // the call.
    net.Call("network_set_config", {Real(1), Real(0)});
    int32_t server = static_cast<int32_t>(net.Call("network_create_server", {Real(6), Real(0), Real(4)}));
    EXPECT_EQ(net.Call("network_connect", {Real(id), Str("127.0.0.1"), Real(PortOf(server))}), 0);
    EXPECT_TRUE(net.console.Contains("synchronous handshake step 2 completed"));
}

TEST(NetWebSocket, ASocketDestroyedByAnEventOfItsUpgradeGetsNoFurtherEvents)
{
    // The raw server sends two packets at its connect event: they come with the upgrade
    // response, and the first one's event destroys our client.
    NetworkSession net;
    int32_t server = static_cast<int32_t>(net.Call("network_create_server_raw", {Real(6), Real(0), Real(4)}));
    int32_t client = static_cast<int32_t>(net.Call("network_create_socket", {Real(6)}));
    // Serves both ends, told apart by event type and socket id: the server's connect event sends
    // the packets, and the client's first data event destroys the very socket whose data is being
    // delivered.
    net.during = [&](const NetEvent& e)
    {
        if (e.Type() == 1)
            for (const std::string text : {"alpha", "beta"})
                net.Call("network_send_raw", {Real(e.reals.at("socket")), Real(net.Buffer(text)),
                                              Real(static_cast<double>(text.size()))});
        else if (e.Type() == 3 && e.reals.at("id") == client)
            net.Call("network_destroy", {Real(client)});
    };
    net.Call("network_set_config", {Real(1), Real(1)});
    EXPECT_EQ(net.Call("network_connect_raw", {Real(client), Str("127.0.0.1"), Real(PortOf(server))}), 0);
    // The slot becoming free shows that the destroy has taken effect; the passes after it would
    // reveal a second packet still delivered.
    ASSERT_TRUE(net.StepUntil([&] { return !NetworkSlots[client].used; }));
    for (int i = 0; i < 20; ++i)
        net.Step();
    std::vector<std::string> payloads;
    for (const NetEvent& e : net.Of(3))
        if (e.reals.at("id") == client) payloads.push_back(e.payload);
    EXPECT_EQ(payloads, std::vector<std::string>{"alpha"});
    // The connect's own result event is dropped as well, because the socket was gone before it was
    // due.
    EXPECT_TRUE(net.Of(4).empty());
}

TEST(NetWebSocket, AReconnectedSocketDropsTheFrameItsLastConnectionLeftIncomplete)
{
    NetworkSession net;
    WsClientPair pair(net);
    // Four bytes are the header 82 09 and "ol", so the reader is left with 2 of 9 payload bytes.
    // If it kept them, the next connection's bytes would be taken for the missing seven.
    SendAll(pair.fd, WsFrame(0x82, "old frame").substr(0, 4));
    net.Step();
    net.StepUntil([&] { return SocketOf(pair.id)->Available() == 0; });
    EXPECT_TRUE(net.Of(3).empty());
    close(pair.fd);
    // The script connects again, and the peer answers its upgrade.
    pair.fd = ReconnectRaw(net, pair.id, pair.port, pair.listener);
    ASSERT_GE(pair.fd, 0);
    std::string request;
    ASSERT_TRUE(net.StepUntil(
        [&] { return (request += Receive(pair.fd, 1)).find("\r\n\r\n") != std::string::npos; }));
    size_t at = request.find("Sec-WebSocket-Key: ") + 19;
    SendAll(pair.fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Accept: " + Accept(request.substr(at, request.find("\r\n", at) - at)) +
                         "\r\n\r\n");
    ASSERT_TRUE(net.StepUntilEvents(4, 2));
    EXPECT_EQ(net.Of(4)[1].reals["succeeded"], 1);
    SendAll(pair.fd, WsFrame(0x82, "fresh"));
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    // Gives a leftover of the old frame time to surface before the count is checked.
    for (int i = 0; i < 10; ++i)
        net.Step();
    ASSERT_EQ(net.Of(3).size(), 1u);
    EXPECT_EQ(net.Of(3)[0].payload, "fresh");
}

// An asynchronous framed connect over a WebSocket: the server's greeting frame may come with
// the upgrade answer, part of it or all, or later in pieces; each way the client answers it once
// it is whole, and the connect succeeds with the server's reply, which may come in pieces too.
TEST(NetWebSocket, AGreetingFrameSplitAnywhereAfterTheUpgradeCompletesTheHandshake)
{
    // The zero is appended by itself because building a string from a literal leaves out the
    // terminator. The payload is 18 bytes and the whole frame 20, the figures behind the cuts
    // below.
    const std::string greeting = WsFrame(0x82, std::string("PONDREL-NET-HELLO") + '\0');
    struct Case
    {
        const char* name;
        size_t withAnswer;        // bytes of the greeting sent with the upgrade answer
        // Offsets from the start of the greeting, not lengths, in rising order and not below
        // withAnswer. With 3 bytes sent along and a cut at 10, the writes carry 3, 7 and 10 bytes.
        std::vector<size_t> cuts; // where the rest is cut into the later writes
        // The reply's frame is 2 bytes of header and 12 of payload, so a cut at 12 holds back its
        // last two bytes and a cut at 2 sends the header alone.
        size_t replyCut = 0;      // the bytes of the reply's frame in its first write (0: whole)
    };
    const Case cases[] = {
        {"whole with the answer", greeting.size(), {}},
        {"one byte with the answer", 1, {}},
        {"five bytes with the answer", 5, {}},
        {"all but one byte with the answer", greeting.size() - 1, {}},
        {"later, in two writes", 0, {18}},
        {"later, its header alone first", 0, {2}},
        {"part with the answer, the rest in two writes", 3, {10}},
        {"whole, and the reply in two writes", greeting.size(), {}, 12},
        {"the reply's header alone first", greeting.size(), {}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkSession net;
        int port = 0;
        int listener = ListenTcp(&port);
        net.Call("network_set_config", {Real(1), Real(1)});
        int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(6)}));
        ASSERT_EQ(net.Call("network_connect", {Real(id), Str("127.0.0.1"), Real(port)}), 0);
        int fd = AcceptTcp(listener);
        std::string request;
        ASSERT_TRUE(net.StepUntil(
            [&] { return (request += Receive(fd, 1)).find("\r\n\r\n") != std::string::npos; }));
        size_t at = request.find("Sec-WebSocket-Key: ") + 19;
        // The answer and the start of the greeting form one string and one send, so they can reach
        // the client in the same read and the bytes past the blank line must be kept for the frame
        // reader.
        std::vector<std::string> writes = {
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: " + Accept(request.substr(at, request.find("\r\n", at) - at)) + "\r\n\r\n" +
            greeting.substr(0, c.withAnswer)};
        size_t from = c.withAnswer;
        for (size_t cut : c.cuts)
        {
            writes.push_back(greeting.substr(from, cut - from));
            from = cut;
        }
        // Skipped when the greeting has already gone out completely, which avoids an empty write.
        if (from < greeting.size()) writes.push_back(greeting.substr(from));
        // A few passes after each write, well within the handshake's time limit: the bytes of a
        // part are waiting or read by the next write.
        for (const std::string& w : writes)
        {
            SendAll(fd, w);
            for (int i = 0; i < 20; ++i)
            {
                net.Step();
                usleep(1000);
            }
        }
        // Reading the client's answer here proves that the greeting was put together whole. The
        // third word of the answer and of the reply is the size of that message: four words make
        // 16 bytes, three make 12.
        const ParsedFrame answer = ReadFrame(fd);
        EXPECT_TRUE(answer.masked);
        EXPECT_EQ(answer.payload, U32(0xC0DEF00D) + U32(0x00010001) + U32(16) + U32(0));
        const std::string reply = WsFrame(0x82, U32(0xF00DC0DE) + U32(0x00010002) + U32(12));
        if (c.replyCut > 0)
        {
            SendAll(fd, reply.substr(0, c.replyCut));
            for (int i = 0; i < 20; ++i)
            {
                net.Step();
                usleep(1000);
            }
            // Part of a reply must not complete the connect, neither as a success nor as a
            // failure.
            EXPECT_TRUE(net.Of(4).empty());
        }
        // With a cut of 0 this sends the complete reply; otherwise it sends only what the first
        // write held back.
        SendAll(fd, reply.substr(c.replyCut));
        ASSERT_TRUE(net.StepUntilEvents(4, 1));
        EXPECT_EQ(net.Of(4)[0].reals["succeeded"], 1);
        close(fd);
        close(listener);
    }
}
