// The socket object over loopback: connecting, resolution, binding, the frame splitter and
// the delivery of data events, and the client side of the connect handshake.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestNetwork.h"

using namespace testvalues;
using namespace testnet;

namespace
{
// One of our stream sockets connected raw to a plain loopback peer (fd).
struct RawPair
{
    // The listener has to exist before the connect. A synchronous connect finishes inside the
    // system against the listener's queue, so one thread can connect first and accept afterwards.
    // The checks are EXPECT because ASSERT returns from the enclosing function, which a
    // constructor does not allow.
    explicit RawPair(NetworkSession& session) : net(session)
    {
        listener = ListenTcp(&port);
        id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
        EXPECT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), 0);
        fd = AcceptTcp(listener);
    }
    // Closes the plain side only; the library's socket stays with the session. Tests that close fd
    // themselves put another open descriptor in its place, so that this close has something of its
    // own to act on.
    ~RawPair()
    {
        close(fd);
        close(listener);
    }
    // Sends bytes and steps until the socket has read them all.
    void Feed(const std::string& bytes)
    {
        SendAll(fd, bytes);
        // One step is taken in any case, since Available() is also 0 when nothing has arrived yet
        // and the wait alone could end without a read. Reaching 0 means the bytes have left the
        // system's queue, not that an event came: a packet still incomplete is held back by the
        // splitter.
        net.Step();
        net.StepUntil([&] { return SocketOf(id)->Available() == 0; });
    }
    // A reference, so the session must be declared before the pair; it is then destroyed after it.
    NetworkSession& net;
    int listener = -1, port = 0, fd = -1;
    int32_t id = -1;
};

// Takes the payloads of the type 3 events, in the order they were recorded. In these tests type 3
// is data, type 4 the result of an asynchronous connect, and types 1 and 2 are a server's client
// arriving and leaving.
std::vector<std::string> Payloads(const NetworkSession& net)
{
    std::vector<std::string> out;
    for (const NetEvent& e : net.Of(3))
        out.push_back(e.payload);
    return out;
}
} // namespace

TEST(NetSocket, LocalhostReachesTheLoopbackAddressAndAnUnknownHostLeavesTheRecord)
{
    NetworkSession net;
    int port = 0;
    int listener = ListenTcp(&port);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    ASSERT_EQ(net.Call("network_connect_raw", {Real(id), Str("localhost"), Real(port)}), 0);
    int fd = AcceptTcp(listener);
    ASSERT_GE(fd, 0);
    // Seen from the accepting side, the peer is our own socket. A connection made to the loopback
    // address also leaves from it, so its source address shows where "localhost" led. The address
    // is in network order and is turned round before the comparison.
    sockaddr_in peer{};
    socklen_t n = sizeof peer;
    getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &n);
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_STREQ(SocketOf(id)->ip, "127.0.0.1");
    // A synchronous connect leaves its handle blocking: a send larger than the system holds
    // waits for room (up to the send time-out) instead of stopping short.
    EXPECT_EQ(fcntl(SocketOf(id)->handle, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(net.CallText("network_resolve", {Str("localhost")}), "127.0.0.1");
    // The ending .invalid is reserved for names that do not exist, so this lookup fails on a
    // machine with or without a name server.
    EXPECT_EQ(net.CallText("network_resolve", {Str("nosuchhost.invalid")}), "");

    // A new socket is needed here: the first one already holds an address and port from its good
    // connect, and only an untouched record can show that a failed lookup wrote nothing into it.
    int32_t other = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    EXPECT_EQ(net.Call("network_connect_raw", {Real(other), Str("nosuchhost.invalid"), Real(port)}), -1);
    EXPECT_EQ(SocketOf(other)->handle, NET_INVALID_HANDLE);
    EXPECT_STREQ(SocketOf(other)->ip, "");
    EXPECT_EQ(SocketOf(other)->port, 0);
    close(fd);
    close(listener);
}

TEST(NetSocket, DottedHostsNamedInTurnEachResolveToThemselves)
{
    NetworkSession net;
    struct Case
    {
        const char* host;
        const char* text;
    };
    for (Case c :
         {Case{"10.1.2.3", "10.1.2.3"}, Case{"10.1.2.3", "10.1.2.3"}, Case{"192.168.0.1", "192.168.0.1"},
          Case{"localhost", "127.0.0.1"}, Case{"10.1.2.3", "10.1.2.3"}, Case{"nosuchhost.invalid", ""},
          Case{"255.255.255.255", "255.255.255.255"}, Case{"100.10.0.1", "100.10.0.1"},
          Case{"10.1.2.3", "10.1.2.3"}})
        EXPECT_EQ(net.CallText("network_resolve", {Str(c.host)}), c.text) << c.host;
    // Datagrams to dotted hosts named in turn reach each one: a second loopback address has a
    // socket of its own on the same port.
    int port = 0;
    int atFirst = UdpSocket(&port);
    // Both sockets use one port number and differ only in address, which the system accepts for
    // two binds. A datagram that went to the previously named host would therefore land in the
    // other socket's queue and be noticed.
    int atSecond = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in second{};
    second.sin_family = AF_INET;
    second.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
    second.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(bind(atSecond, reinterpret_cast<sockaddr*>(&second), sizeof second), 0);
    int32_t udp = static_cast<int32_t>(net.Call("network_create_socket", {Real(1)}));
    for (const char* host : {"127.0.0.1", "127.0.0.2", "127.0.0.1"})
    {
        // The payload is the host's own text, so whatever a socket receives names the address it
        // was meant for. Both texts are nine characters long, hence the size of 9.
        int32_t buffer = net.Buffer(host);
        EXPECT_EQ(net.Call("network_send_udp_raw", {Real(udp), Str(host), Real(port), Real(buffer), Real(9)}),
                  9);
    }
    EXPECT_EQ(Receive(atFirst, 1000), "127.0.0.1");
    EXPECT_EQ(Receive(atFirst, 1000), "127.0.0.1");
    EXPECT_EQ(Receive(atSecond, 1000), "127.0.0.2");
    // The first address was named twice and has been read twice; a short wait that brings nothing
    // shows that no third datagram strayed here.
    EXPECT_EQ(Receive(atFirst, 100), "");
    close(atFirst);
    close(atSecond);
}

TEST(NetSocket, ARefusedConnectFailsAtOnceSynchronouslyAndAfterTheTimeOutAsynchronously)
{
    // The session's argument is the connect time-out in milliseconds, while the test clock
    // advances in microseconds: 2001 * 1000 is one millisecond past the limit of 2000.
    NetworkSession net(2000);
    int port = 0;
    // Listening and closing again yields a port number that was free a moment ago, so the system
    // answers a connect to it with a refusal instead of silence.
    int closed = ListenTcp(&port);
    close(closed); // nothing listens there now
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    EXPECT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), -1);
    EXPECT_EQ(SocketOf(id)->handle, NET_INVALID_HANDLE);
    EXPECT_TRUE(net.console.Contains("Error (WSAECONNREFUSED): Connection refused.\n"));

    TestClock clock;
    // Switches connects to asynchronous. From here a return of 0 means that the connect was
    // started, and its outcome comes later as a type 4 event.
    net.Call("network_set_config", {Real(1), Real(1)});
    EXPECT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), 0);
    // The real sleeps give the refusal time to reach the socket while the test clock is not
    // advanced. Still no event may come: an asynchronous connect that was refused is reported when
    // its time-out runs out, not when the refusal arrives.
    for (int i = 0; i < 20; ++i)
    {
        net.Step();
        usleep(1000);
    }
    EXPECT_TRUE(net.Of(4).empty());
    clock.Advance(2001 * 1000);
    net.Step();
    auto results = net.Of(4);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].reals["succeeded"], 0);
    EXPECT_EQ(results[0].reals["socket"], id);
    EXPECT_EQ(results[0].reals["port"], port);
    EXPECT_EQ(results[0].texts["ip"], "127.0.0.1");
    EXPECT_EQ(SocketOf(id)->handle, NET_INVALID_HANDLE);
}

TEST(NetSocket, ANegativeConnectTimeOutWaitsNotAtAll)
{
    // A listener whose queue is full answers no more connects: they neither complete nor fail.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A queue length of 0 still lets the system take a connection or so, which is why several
    // connects are made below to fill it.
    ASSERT_EQ(listen(listener, 0), 0);
    // The bind asked for port 0, so the system chose one. Reading it back into the same structure
    // also makes that structure the target of the connects below, so it has to happen before the
    // loop.
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> queued;
    for (int i = 0; i < 4; ++i)
    {
        // These sockets must not block: the ones that find the queue full would otherwise hold up
        // the test in connect. Their results are ignored, as being left pending is what is wanted
        // of them.
        queued.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // Lets the system settle the queued connects first; a queue not yet full could accept the
    // connect under test.
    usleep(50000);
    const int port = ntohs(address.sin_port);

    NetworkSession net(-1);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    net.Call("network_set_config", {Real(1), Real(1)});
    EXPECT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), 0);
    ASSERT_TRUE(net.StepUntilEvents(4, 1)); // the first step past the start fails it
    EXPECT_EQ(net.Of(4)[0].reals["succeeded"], 0);
    EXPECT_EQ(SocketOf(id)->handle, NET_INVALID_HANDLE);

    // The same socket entry is used again, now synchronously. With a limit below zero the call
    // itself gives up, returns -1 and names the time-out on the console, where the asynchronous
    // case above reported through an event.
    net.Call("network_set_config", {Real(1), Real(0)});
    EXPECT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), -1);
    EXPECT_TRUE(net.console.Contains("Socket timeout connecting\n"));
    EXPECT_EQ(SocketOf(id)->handle, NET_INVALID_HANDLE);
    for (int fd : queued)
        close(fd);
    close(listener);
}

TEST(NetSocket, ABindToAPortInUseRetriesOnceWithReuseAddress)
{
    NetworkSession net;
    int port = 0;
    int taken = UdpSocket(&port);
    // The retry fails too, because reuse has to be allowed by both sockets and the one holding the
    // port never asked for it. All three console messages therefore appear, and the call gives -1.
    EXPECT_EQ(net.Call("network_create_socket_ext", {Real(1), Real(port)}), -1);
    EXPECT_TRUE(net.console.Contains("Can't bind port\n"));
    EXPECT_TRUE(net.console.Contains("Setting SO_REUSEADDR and retrying..."));
    EXPECT_TRUE(net.console.Contains("Can't bind port even with SO_REUSEADDR\n"));
    EXPECT_FALSE(NetworkSlots[0].used); // the entry is released
    close(taken);
    // A port held by a socket that allows reuse is bound by the retry: the socket is made.
    net.console.Clear();
    int shared = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // The option has to be set before this socket is bound, or the retry by the library's socket
    // would be refused as in the first half.
    setsockopt(shared, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(shared, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(shared, reinterpret_cast<sockaddr*>(&address), &length);
    int32_t id =
        static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(ntohs(address.sin_port))}));
    EXPECT_GE(id, 0);
    // The first plain bind is refused even here, which the retry message proves; the missing final
    // message shows that the second attempt was the one that worked.
    EXPECT_TRUE(net.console.Contains("Setting SO_REUSEADDR and retrying..."));
    EXPECT_FALSE(net.console.Contains("even with SO_REUSEADDR"));
    close(shared);
}

TEST(NetFraming, TheSplitterDeliversWholePacketsInOrderAndRawChunksAsTheyCome)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> writes;
        std::vector<std::string> expected;
    };
    // A frame header is three 32-bit words: the mark 0xDEADC0DE, the header's own size 12 and the
    // payload's length. This string lacks the third word, and its case cuts it down to five bytes,
    // so there are too few bytes to judge and they are passed on raw.
    const std::string header = U32(0xDEADC0DE) + U32(12);
    const std::string big(70000, 'b');
    const std::string middle(300, 'm');
    // With the 70000-byte packet the frame is 70012 bytes: the first write holds the header and 8
    // payload bytes, the second 30000 more, the third the last 39992. The split 300-byte packet
    // ends with a write of 292 bytes of its own plus 16 of the next frame, and both must come out
    // of it. A header size of 13 makes the bytes raw before the length is looked at; otherwise the
    // case announcing 100 would wait for bytes that never come.
    const Case cases[] = {
        {"two packets in one read", {Frame("first") + Frame("second")}, {"first", "second"}},
        {"one packet over three reads", {Frame(big).substr(0, 20), Frame(big).substr(20, 30000), Frame(big).substr(30020)}, {big}},
        {"fewer than 12 bytes are raw", {header.substr(0, 5)}, {header.substr(0, 5)}},
        {"payload length 0", {Frame("")}, {""}},
        {"raw bytes without a header", {"plain text!!!!"}, {"plain text!!!!"}},
        {"a header whose size field is not 12 is raw", {U32(0xDEADC0DE) + U32(13) + U32(2) + "xy"},
         {U32(0xDEADC0DE) + U32(13) + U32(2) + "xy"}},
        {"a header whose size field is not 12 is raw whatever length it announces",
         {U32(0xDEADC0DE) + U32(13) + U32(100) + "xy"}, {U32(0xDEADC0DE) + U32(13) + U32(100) + "xy"}},
        {"a header alone in the first read",
         {Frame("abc").substr(0, 12), "abc" + Frame("next")},
         {"abc", "next"}},
        {"a packet completed in the read that brings the next",
         {Frame(middle).substr(0, 20), Frame(middle).substr(20) + Frame("next")},
         {middle, "next"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkSession net;
        RawPair pair(net);
        for (const std::string& w : c.writes)
        {
            // Every write but a case's last must bring no event, so a case whose earlier write
            // completes a packet does not fit this table. The addresses are compared, not the
            // texts, because two writes could hold the same bytes.
            size_t before = net.Of(3).size();
            pair.Feed(w);
            if (&w != &c.writes.back())
            {
                EXPECT_EQ(net.Of(3).size(), before) << "delivered before the last read";
            }
        }
        ASSERT_TRUE(net.StepUntilEvents(3, c.expected.size()));
        EXPECT_EQ(Payloads(net), c.expected);
        for (const NetEvent& e : net.Of(3))
        {
            EXPECT_EQ(e.reals.at("id"), pair.id);
            // The reported size is that of the payload, with the 12 header bytes already taken
            // off.
            EXPECT_EQ(e.reals.at("size"), static_cast<double>(e.payload.size()));
        }
    }
}

TEST(NetFraming, AfterLargePacketsEveryReadStillGivesWholePacketsAndRawChunksInOrder)
{
    // Each case starts with a large packet, so that the reads after it are those of a socket
    // that large packets come to; on our client's socket and on a raw server's client.
    struct Case
    {
        const char* name;
        std::vector<std::string> writes;
        std::vector<size_t> eventsAfter; // data events seen once each write has been read
        std::vector<std::string> expected;
    };
    const std::string large(40000, 'L');
    const std::string other(70000, 'o');
    const std::string huge(100000, 'h');
    // In the case counted {1, 1, 2, 3} the second write holds 20 bytes of a 312-byte frame and
    // brings nothing. The third has the other 292 and the first 1000 bytes of a 70012-byte frame,
    // so it completes one packet and begins another. The fourth brings the remaining 69012.
    const Case cases[] = {
        {"large packets one per read", {Frame(large), Frame(other), Frame(large)}, {1, 2, 3}, {large, other, large}},
        {"a small packet after a large one", {Frame(large), Frame("small")}, {1, 2}, {large, "small"}},
        {"two small packets in one read after a large one",
         {Frame(large), Frame("small") + Frame("tail")},
         {1, 3},
         {large, "small", "tail"}},
        {"two packets in one read", {Frame(large), Frame(other) + Frame("tail")}, {1, 3}, {large, other, "tail"}},
        {"a packet completed in the read that brings most of a long one",
         {Frame(large), Frame(std::string(300, 'm')).substr(0, 20),
          Frame(std::string(300, 'm')).substr(20) + Frame(other).substr(0, 1000), Frame(other).substr(1000)},
         {1, 1, 2, 3},
         {large, std::string(300, 'm'), other}},
        {"a large packet over three reads",
         {Frame(large), Frame(other).substr(0, 20), Frame(other).substr(20, 30000), Frame(other).substr(30020)},
         {1, 1, 1, 2},
         {large, other}},
        {"a packet longer than the receive buffer", {Frame(large), Frame(huge)}, {1, 2}, {large, huge}},
        {"raw bytes after a large packet", {Frame(large), "plain text!!!!"}, {1, 2}, {large, "plain text!!!!"}},
        {"fewer than 12 bytes after a large packet", {Frame(large), "tiny"}, {1, 2}, {large, "tiny"}},
        {"an empty packet after a large one", {Frame(large), Frame("")}, {1, 2}, {large, ""}},
    };
    for (bool serverSide : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (serverSide ? " (server side)" : " (client side)"));
            NetworkSession net;
            int listener = -1, fd = -1, port = 0;
            int32_t id = -1;
            if (serverSide)
            {
                int32_t server =
                    static_cast<int32_t>(net.Call("network_create_server_raw", {Real(0), Real(0), Real(4)}));
                // The connection stands as soon as the system has queued it, but the server learns
                // of it only when stepped. Its type 1 event then carries the id of the socket made
                // for this client, which is the one the case reads from.
                fd = ConnectTcp(PortOf(server));
                ASSERT_TRUE(net.StepUntilEvents(1, 1));
                id = static_cast<int32_t>(net.Of(1)[0].reals["socket"]);
            }
            else
            {
                listener = ListenTcp(&port);
                id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
                ASSERT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(port)}), 0);
                fd = AcceptTcp(listener);
            }
            std::vector<int32_t> sizes;
            // Runs while an event is being delivered, the one time its buffer exists, so the size
            // has to be noted here. A buffer that cannot be found is noted as -1, which then fails
            // the comparison with the expected size instead of ending the test by a null access.
            net.during = [&](const NetEvent& e)
            {
                if (e.Type() != 3) return;
                IBuffer* b = Buffer_Get(static_cast<int32_t>(e.reals.at("buffer")));
                sizes.push_back(b ? b->size : -1);
            };
            for (size_t i = 0; i < c.writes.size(); ++i)
            {
                // Written without waiting, the network stepped meanwhile, so that a write longer
                // than the connection holds goes out while our side reads.
                const std::string& w = c.writes[i];
                size_t at = 0;
                while (at < w.size())
                {
                    // The test thread plays both ends, so a send that waited for room would wait
                    // for itself. A partial send moves the position by what was accepted; when
                    // nothing was, a step lets our side read and make room.
                    ssize_t n = send(fd, w.data() + at, w.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (n > 0)
                        at += static_cast<size_t>(n);
                    else
                        net.Step();
                }
                net.Step();
                net.StepUntil([&] { return SocketOf(id)->Available() == 0; });
                // Counted after each write and not just at the end: a packet has to be delivered
                // by the read that completes it, and may not wait for later bytes to push it out.
                EXPECT_EQ(net.Of(3).size(), c.eventsAfter[i]) << "after write " << i;
            }
            ASSERT_TRUE(net.StepUntilEvents(3, c.expected.size()));
            EXPECT_EQ(Payloads(net), c.expected);
            ASSERT_EQ(sizes.size(), c.expected.size());
            const std::vector<NetEvent> data = net.Of(3);
            for (size_t i = 0; i < sizes.size(); ++i)
            {
                const NetEvent& e = data[i];
                EXPECT_EQ(e.reals.at("id"), id);
                EXPECT_EQ(e.reals.at("size"), static_cast<double>(c.expected[i].size()));
                EXPECT_EQ(sizes[i], static_cast<int32_t>(c.expected[i].size()));
            }
            // No event's buffer outlives it.
            for (int32_t b = 0; b < 64; ++b)
                EXPECT_EQ(Buffer_Get(b), nullptr) << "buffer " << b;
            close(fd);
            if (listener >= 0) close(listener);
        }
}

TEST(NetFraming, AnnouncedLengthsThatCannotBeAPacketCloseTheConnectionWithoutAnEvent)
{
    // Added in 32 bits, 0xFFFFFFF8 + 12 wraps round to 4, which would look like a packet already
    // complete. The other mark has a 44-byte header and a third word that counts the whole packet:
    // 5 is less than the header alone, and 0x80000000 is negative when read as a signed number.
    const std::string cases[] = {
        U32(0xDEADC0DE) + U32(12) + U32(0xFFFFFFF8) + "abcd", // 12 + length passes 2^31
        U32(0xBE11C0DE) + U32(44) + U32(5) + "abcd",          // debugger total below its header
        U32(0xBE11C0DE) + U32(44) + U32(0x80000000) + "abcd",
    };
    for (const std::string& bytes : cases)
    {
        // A raw server drops the client that sent them: its disconnect event, no data event.
        NetworkSession net;
        int32_t server =
            static_cast<int32_t>(net.Call("network_create_server_raw", {Real(0), Real(0), Real(4)}));
        int fd = ConnectTcp(PortOf(server));
        ASSERT_TRUE(net.StepUntilEvents(1, 1));
        SendAll(fd, bytes);
        EXPECT_TRUE(net.StepUntilEvents(2, 1));
        EXPECT_TRUE(net.Of(3).empty());
        close(fd);
    }
    for (const std::string& bytes : cases)
    {
        NetworkSession net;
        RawPair pair(net);
        // For a connected client socket there is no type 2 event to wait for as with the server,
        // so the end of the connection is seen by its handle becoming invalid.
        SendAll(pair.fd, bytes);
        ASSERT_TRUE(net.StepUntil([&] { return SocketOf(pair.id)->handle == NET_INVALID_HANDLE; }));
        EXPECT_TRUE(net.Of(3).empty());
        EXPECT_EQ(Receive(pair.fd, 2000), ""); // the peer sees the connection end
    }
}

TEST(NetFraming, ASocketClosedForAnImpossibleLengthReadsItsNextConnection)
{
    NetworkSession net;
    RawPair pair(net);
    SendAll(pair.fd, U32(0xDEADC0DE) + U32(12) + U32(0xFFFFFFF8) + "abcd");
    ASSERT_TRUE(net.StepUntil([&] { return SocketOf(pair.id)->handle == NET_INVALID_HANDLE; }));
    close(pair.fd);
    // The same entry connects again to the listener that is still open. If the rejected header or
    // the bytes behind it had been kept, "fresh" would be judged together with them and not come
    // out as a packet of its own.
    ASSERT_EQ(net.Call("network_connect_raw", {Real(pair.id), Str("127.0.0.1"), Real(pair.port)}), 0);
    pair.fd = AcceptTcp(pair.listener);
    ASSERT_GE(pair.fd, 0);
    SendAll(pair.fd, Frame("fresh"));
    EXPECT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(Payloads(net), std::vector<std::string>{"fresh"});
    EXPECT_NE(SocketOf(pair.id)->handle, NET_INVALID_HANDLE);
}

TEST(NetFraming, AReconnectedSocketDropsThePacketItsLastConnectionLeftIncomplete)
{
    NetworkSession net;
    RawPair pair(net);
    // A header announcing ten bytes, and three of them: held for the rest.
    pair.Feed(U32(0xDEADC0DE) + U32(12) + U32(10) + "old");
    EXPECT_TRUE(net.Of(3).empty());
    close(pair.fd);
    // If the 3 bytes held from the old connection survived, the missing 7 would be taken from the
    // start of the new one: the event would carry "old" and part of a header, and the rest of the
    // stream would be cut at the wrong places.
    pair.fd = ReconnectRaw(net, pair.id, pair.port, pair.listener);
    ASSERT_GE(pair.fd, 0);
    SendAll(pair.fd, Frame("fresh") + Frame("again"));
    EXPECT_TRUE(net.StepUntilEvents(3, 2));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Payloads(net), (std::vector<std::string>{"fresh", "again"}));
}

TEST(NetFraming, AnEventThatDestroysItsSocketEndsTheReadItCameFrom)
{
    NetworkSession net;
    RawPair pair(net);
    // The socket goes away in the middle of its own delivery. The two packets behind the first may
    // already have been read in the same piece, so the splitter has to notice after each event
    // that its socket is gone and stop there.
    net.during = [&](const NetEvent& e)
    {
        if (e.Type() == 3) net.Call("network_destroy", {Real(pair.id)});
    };
    SendAll(pair.fd, Frame("first") + Frame("second") + Frame("third"));
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    // Gives anything left over a chance to arrive, since the wait above ends as soon as one event
    // is there.
    for (int i = 0; i < 5; ++i)
        net.Step();
    EXPECT_EQ(Payloads(net), std::vector<std::string>{"first"});
}

TEST(NetFraming, DatagramsLoseTheirFrameHeaderAndBadHeadersAreDropped)
{
    NetworkSession net;
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    int port = PortOf(id);
    int senderPort = 0;
    int sender = UdpSocket(&senderPort);
    SendUdp(sender, port, Frame("framed"));
    SendUdp(sender, port, "no header here");
    SendUdp(sender, port, U32(0xDEADC0DE) + U32(12) + U32(100) + "short"); // more announced than sent
    SendUdp(sender, port, U32(0xDEADC0DE) + "tiny");                        // too short to hold a header
    // Four datagrams were sent and three events are expected: the one announcing 100 bytes but
    // carrying 5 is dropped. The steps that follow would bring it to light if it were merely late.
    ASSERT_TRUE(net.StepUntilEvents(3, 3));
    for (int i = 0; i < 20; ++i)
        net.Step();
    std::vector<std::string> expected = {"framed", "no header here", U32(0xDEADC0DE) + "tiny"};
    EXPECT_EQ(Payloads(net), expected);
    // The event names the sender's address and port, not those of the receiving socket, so a
    // script can answer with them.
    EXPECT_EQ(net.Of(3)[0].reals["port"], senderPort);
    EXPECT_EQ(net.Of(3)[0].texts["ip"], "127.0.0.1");
    close(sender);
}

TEST(NetFraming, AnEmptyDatagramIsPassedOverAndTheOnesBehindItArriveInOrder)
{
    NetworkSession net;
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    int port = PortOf(id);
    int senderPort = 0;
    int sender = UdpSocket(&senderPort);
    // An empty datagram is read as 0 bytes. On a stream that means the peer has closed, but here
    // it is a message like the others and must neither close the socket nor end the pass.
    SendUdp(sender, port, "");
    SendUdp(sender, port, "one");
    SendUdp(sender, port, "two");
    SendUdp(sender, port, "three");
    ASSERT_TRUE(net.StepUntilEvents(3, 3));
    for (int i = 0; i < 20; ++i)
        net.Step();
    std::vector<std::string> expected = {"one", "two", "three"};
    EXPECT_EQ(Payloads(net), expected);
    close(sender);
}

TEST(NetFraming, OnePassDeliversEveryWaitingDatagramOfEachSocketInTheTablesOrder)
{
    NetworkSession net;
    int32_t first = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    int32_t second = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    // The pass goes through the table by id. The second socket is sent its datagrams first, so
    // that the order of arrival and the order of the table differ and the check below can tell
    // them apart.
    ASSERT_LT(first, second);
    int senderPort = 0;
    int sender = UdpSocket(&senderPort);
    for (const char* text : {"b1", "b2", "b3"})
        SendUdp(sender, PortOf(second), text);
    for (const char* text : {"a1", "", "a2", "a3"})
        SendUdp(sender, PortOf(first), text);
    // Exactly one step, as the claim is about a single pass; waiting for a number of events would
    // hide datagrams left for later passes. The empty datagram between "a1" and "a2" must not cut
    // the first socket's turn short.
    net.Step();
    std::vector<std::string> seen;
    for (const NetEvent& e : net.Of(3))
        seen.push_back(std::to_string(static_cast<int>(e.reals.at("id"))) + ":" + e.payload);
    const std::string a = std::to_string(first) + ":", b = std::to_string(second) + ":";
    EXPECT_EQ(seen, (std::vector<std::string>{a + "a1", a + "a2", a + "a3", b + "b1", b + "b2", b + "b3"}));
    // Nothing is left for the next pass.
    net.Step();
    EXPECT_EQ(net.Of(3).size(), 6u);
    close(sender);
}

TEST(NetFraming, ADatagramAnEventSendsToItsOwnSocketArrivesAfterIt)
{
    NetworkSession net;
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    int port = PortOf(id);
    int32_t pong = net.Buffer("pong");
    net.during = [&](const NetEvent& e)
    {
        // Answers "ping" alone. Without the test on the payload, "pong" would arrive at the same
        // socket, be answered in turn, and so go on without end.
        if (e.Type() == 3 && e.payload == "ping")
        {
            EXPECT_EQ(net.Call("network_send_udp_raw",
                               {Real(id), Str("127.0.0.1"), Real(port), Real(pong), Real(4)}),
                      4);
        }
    };
    int senderPort = 0;
    int sender = UdpSocket(&senderPort);
    SendUdp(sender, port, "ping");
    ASSERT_TRUE(net.StepUntilEvents(3, 2));
    std::vector<NetEvent> events = net.Of(3);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].payload, "ping");
    EXPECT_EQ(events[0].reals["port"], senderPort);
    EXPECT_EQ(events[1].payload, "pong");
    // The socket sent this one to itself, so the sender's port is its own, unlike the port of the
    // first event.
    EXPECT_EQ(events[1].reals["port"], port);
    close(sender);
}

TEST(NetFraming, AResetPeerFailsReadsCleanlyAndWritesRaiseNoSignal)
{
    NetworkSession net;
    RawPair pair(net);
    // Lingering switched on with a time of zero makes close drop the connection with a reset
    // instead of ending it in the ordinary way.
    linger hard{1, 0};
    setsockopt(pair.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(pair.fd);
    pair.fd = ListenTcp(&pair.port); // something for the destructor to close
    auto previous = std::signal(SIGPIPE, SIG_DFL); // a raised SIGPIPE would end the test process
    int32_t buffer = net.Buffer(std::string(1000, 'z'));
    // A send can still be accepted before the reset has been noticed, so up to twenty are tried
    // and the loop ends at the first negative result. The start value of 0 lets the first round
    // run.
    double last = 0;
    for (int i = 0; i < 20 && last >= 0; ++i)
    {
        net.Step();
        last = net.Call("network_send_raw", {Real(pair.id), Real(buffer), Real(1000)});
    }
    // The signal's handling belongs to the whole process, so it is put back for the tests that
    // follow.
    std::signal(SIGPIPE, previous);
    EXPECT_LT(last, 0);
    EXPECT_TRUE(net.Of(3).empty());
}

// An asynchronous connect to a listener of our own, accepted, with the handshake under way and
// waiting for the greeting.
struct WaitingHandshake
{
    int port = 0, listener = -1, fd = -1;
    int32_t id = -1;
    bool running = false;
};

// Leaves connects switched to asynchronous, and leaves both descriptors for the caller to close.
// Whether the handshake began is handed back in running, since ASSERT cannot be used in a function
// that returns a value; callers assert it themselves.
WaitingHandshake StartWaitingHandshake(NetworkSession& net)
{
    WaitingHandshake h;
    h.listener = ListenTcp(&h.port);
    net.Call("network_set_config", {Real(1), Real(1)});
    h.id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    EXPECT_EQ(net.Call("network_connect", {Real(h.id), Str("127.0.0.1"), Real(h.port)}), 0);
    h.fd = AcceptTcp(h.listener);
    // The connect and the start of the handshake are noticed by stepping, so accepting the
    // connection is not enough for the flag to be set.
    h.running = net.StepUntil([&] { return SocketOf(h.id)->handshakeRunning; });
    return h;
}

TEST(NetHandshake, AGreetingThatNeverComesFailsAfterTheTimeOut)
{
    NetworkSession net(1000);
    TestClock clock;
    WaitingHandshake h = StartWaitingHandshake(net);
    ASSERT_TRUE(h.running);
    // The clock has not been advanced, so these steps must not fail the connect, however often
    // they run; 1001 milliseconds against a limit of 1000 then must.
    for (int i = 0; i < 5; ++i)
        net.Step();
    EXPECT_TRUE(net.Of(4).empty());
    clock.Advance(1001 * 1000);
    net.Step();
    ASSERT_EQ(net.Of(4).size(), 1u);
    EXPECT_EQ(net.Of(4)[0].reals["succeeded"], 0);
    EXPECT_TRUE(net.console.Contains("Handshake step 1 timed out"));
    close(h.fd);

    // A raw connect of the same socket then wants no handshake: it succeeds once connected.
    EXPECT_EQ(net.Call("network_connect_raw", {Real(h.id), Str("127.0.0.1"), Real(h.port)}), 0);
    h.fd = AcceptTcp(h.listener);
    // Events pile up over the test: the earlier failure is the first of type 4, so two are waited
    // for and the new result stands at index 1.
    ASSERT_TRUE(net.StepUntilEvents(4, 2));
    EXPECT_EQ(net.Of(4)[1].reals["succeeded"], 1);
    EXPECT_FALSE(SocketOf(h.id)->handshakeRunning);
    close(h.fd);
    close(h.listener);
}

// The clock makes the difference visible. The greeting is answered at 800 ms; 800 ms later the
// connect is 1600 ms old, past the limit of 1000, yet nothing fails because the reply has been
// awaited for 800 only. Another 201 ms make 1001 and fail step 2.
TEST(NetHandshake, TheReplysTimeLimitCountsFromTheAnsweredGreeting)
{
    NetworkSession net(1000);
    TestClock clock;
    WaitingHandshake h = StartWaitingHandshake(net);
    ASSERT_TRUE(h.running);
    clock.Advance(800 * 1000);
    // The length is given so that the zero byte at the end is sent too: 17 characters and the zero
    // make 18. Built from the bare literal, the string would stop before it.
    SendAll(h.fd, std::string("PONDREL-NET-HELLO\0", 18));
    std::string answer;
    // Steps the client and gathers its 16-byte answer, which may come in pieces. The clock may
    // move on only after this, because the second time limit starts with the answer.
    ASSERT_TRUE(net.StepUntil([&] { return (answer += Receive(h.fd, 1)).size() >= 16; }));
    clock.Advance(800 * 1000);
    for (int i = 0; i < 5; ++i)
        net.Step();
    EXPECT_TRUE(net.Of(4).empty());
    clock.Advance(201 * 1000);
    net.Step();
    ASSERT_EQ(net.Of(4).size(), 1u);
    EXPECT_EQ(net.Of(4)[0].reals["succeeded"], 0);
    EXPECT_TRUE(net.console.Contains("Handshake step 2 timed out"));
    close(h.fd);
    close(h.listener);
}

TEST(NetSocket, AConnectMadeWhileAnAsynchronousConnectWaitsReportsNothingOfTheAbandonedOne)
{
    NetworkSession net(1000);
    TestClock clock;
    // A listener whose queue is full: connects to it wait for an answer that never comes.
    int fullPort = 0;
    int full = ListenTcp(&fullPort);
    // Calling listen again on a listening socket changes its queue length, here to 0, so that the
    // connects below can fill it.
    ASSERT_EQ(listen(full, 0), 0);
    std::vector<int> queued;
    for (int i = 0; i < 2; ++i)
    {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(fullPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        queued.push_back(fd);
    }
    usleep(100000);
    int openPort = 0;
    int open = ListenTcp(&openPort);
    net.Call("network_set_config", {Real(1), Real(1)});
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    EXPECT_EQ(net.Call("network_connect", {Real(id), Str("127.0.0.1"), Real(fullPort)}), 0);
    net.Step();
    ASSERT_TRUE(SocketOf(id)->connecting);

    // The script connects elsewhere, synchronously: the handle still connecting refuses the
    // first attempt (and is closed), the second one connects.
    net.Call("network_set_config", {Real(1), Real(0)});
    EXPECT_LT(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(openPort)}), 0);
    EXPECT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.0.0.1"), Real(openPort)}), 0);
    int fd = AcceptTcp(open);
    ASSERT_GE(fd, 0);
    SendAll(fd, Frame("over the new connection"));
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(Payloads(net), std::vector<std::string>{"over the new connection"});
    // Goes past the limit of the first connect. Had its waiting state stayed behind, its time-out
    // would now report a failure or close the handle that meanwhile serves the new connection.
    clock.Advance(1001 * 1000);
    for (int i = 0; i < 3; ++i)
        net.Step();
    EXPECT_TRUE(net.Of(4).empty());
    EXPECT_NE(SocketOf(id)->handle, NET_INVALID_HANDLE);
    close(fd);
    close(open);
    for (int q : queued)
        close(q);
    close(full);
}

TEST(NetSocket, AConnectMadeWhileAnAsynchronousHandshakeWaitsIsReadWithoutOne)
{
    NetworkSession net(1000);
    TestClock clock;
    WaitingHandshake h = StartWaitingHandshake(net);
    ASSERT_TRUE(h.running);
    // The script connects raw elsewhere, synchronously, until a new connection reaches the
    // listener (a connect on the old handle is refused, and closes it, or reports the old
    // connection).
    close(h.fd);
    net.Call("network_set_config", {Real(1), Real(0)});
    int openPort = 0;
    int open = ListenTcp(&openPort);
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt)
    {
        if (net.Call("network_connect_raw", {Real(h.id), Str("127.0.0.1"), Real(openPort)}) != 0) continue;
        // A result of 0 may still speak of the old connection, so the listener is asked for a
        // short while whether someone has come; a plain accept could wait for ever.
        pollfd waiting{open, POLLIN, 0};
        if (poll(&waiting, 1, 200) == 1) fd = AcceptTcp(open);
    }
    ASSERT_GE(fd, 0);
    // This packet would be a wrong greeting to a handshake still in progress. Its arrival as data
    // shows that the raw connect ended the old handshake.
    SendAll(fd, Frame("raw"));
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(Payloads(net), std::vector<std::string>{"raw"});
    clock.Advance(1001 * 1000);
    for (int i = 0; i < 3; ++i)
        net.Step();
    EXPECT_TRUE(net.Of(4).empty());
    EXPECT_NE(SocketOf(h.id)->handle, NET_INVALID_HANDLE);
    close(fd);
    close(open);
    close(h.listener);
}

TEST(NetHandshake, TheServersGreetingAndReplyAreCheckedAndBytesAfterTheReplyArriveAsPackets)
{
    // A plain loopback server plays the handshake's server side to our asynchronous connect.
    const std::string greeting("PONDREL-NET-HELLO\0", 18);
    const std::string reply = U32(0xF00DC0DE) + U32(0x00010002) + U32(12);
    struct Case
    {
        const char* name;
        std::string greeting;
        std::string reply; // sent once our answer has come
        bool succeeded;
        const char* line;
        std::vector<std::string> payloads;
    };
    // Each wrong reply has just one word changed, and that by one, so each of the three words is
    // shown to be checked. In the last case 29 bytes go out in one write: the handshake may use up
    // 12 of them, and the 17 of the framed packet have to be left for the splitter.
    const Case cases[] = {
        {"a wrong greeting", "PONDREL-NET-HELLA" + std::string(1, '\0'), "", false,
         "Handshake step 1 failed (format mismatch)", {}},
        {"a reply with a wrong first word", greeting, U32(0xF00DC0DF) + U32(0x00010002) + U32(12), false,
         "Handshake step 2 failed (format mismatch)", {}},
        {"a reply with a wrong second word", greeting, U32(0xF00DC0DE) + U32(0x00010001) + U32(12), false,
         "Handshake step 2 failed (format mismatch)", {}},
        {"a reply with a wrong size word", greeting, U32(0xF00DC0DE) + U32(0x00010002) + U32(13), false,
         "Handshake step 2 failed (format mismatch)", {}},
        {"a packet in the reply's write", greeting, reply + Frame("first"), true, "Handshake completed",
         {"first"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkSession net(1000);
        const WaitingHandshake h = StartWaitingHandshake(net);
        ASSERT_TRUE(h.running);
        const int fd = h.fd;
        SendAll(fd, c.greeting);
        // A wrong greeting ends the handshake without an answer, so that case has no reply and
        // must not wait for one.
        if (!c.reply.empty())
        {
            std::string answer;
            ASSERT_TRUE(net.StepUntil([&] { return (answer += Receive(fd, 1)).size() >= 16; }));
            // The answer is four words, 16 bytes in all, which its third word states.
            EXPECT_EQ(answer, U32(0xC0DEF00D) + U32(0x00010001) + U32(16) + U32(0));
            SendAll(fd, c.reply);
        }
        ASSERT_TRUE(net.StepUntilEvents(4, 1));
        EXPECT_EQ(net.Of(4)[0].reals["succeeded"], c.succeeded ? 1 : 0);
        EXPECT_TRUE(net.console.Contains(c.line));
        if (!c.payloads.empty())
        {
            ASSERT_TRUE(net.StepUntilEvents(3, c.payloads.size()));
        }
        EXPECT_EQ(Payloads(net), c.payloads);
        close(fd);
        close(h.listener);
    }
}

// Server and client live in one session and are stepped by one thread. A synchronous connect would
// wait for a server that could not run meanwhile, so the connect has to be asynchronous.
TEST(NetHandshake, AnAsynchronousFramedWebSocketConnectAnswersTheGreetingAfterTheUpgrade)
{
    NetworkSession net;
    int32_t server = static_cast<int32_t>(net.Call("network_create_server", {Real(6), Real(0), Real(4)}));
    net.Call("network_set_config", {Real(1), Real(1)});
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(6)}));
    EXPECT_EQ(net.Call("network_connect", {Real(id), Str("127.0.0.1"), Real(PortOf(server))}), 0);
    ASSERT_TRUE(net.StepUntilEvents(4, 1));
    EXPECT_EQ(net.Of(4)[0].reals["succeeded"], 1);
    EXPECT_TRUE(net.StepUntilEvents(1, 1)); // the server saw the answer
}

TEST(NetHandshake, OurClientAndThePythonServerGreetAnswerAndExchangeFramedPackets)
{
    NetworkSession net;
    // The peer runs on its own, so the connect can be synchronous and go through the whole
    // handshake before it returns.
    PythonPeer peer({"framed-server"});
    ASSERT_GT(peer.Port(), 0);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    ASSERT_EQ(net.Call("network_connect", {Real(id), Str("127.0.0.1"), Real(peer.Port())}), 0);
    EXPECT_TRUE(net.console.Contains("synchronous handshake step 2 completed"));
    EXPECT_EQ(peer.Line(), "answer ok");
    int32_t buffer = net.Buffer("abc");
    // The result counts the frame header: 12 + 3 = 15. The peer prints the payload alone, in hex:
    // "abc" is 616263, and it sends the bytes back reversed.
    EXPECT_EQ(net.Call("network_send_packet", {Real(id), Real(buffer), Real(3)}), 15);
    EXPECT_EQ(peer.Line(), "got 616263");
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(net.Of(3)[0].payload, "cba");
}

TEST(NetHandshake, ASynchronousHandshakeThatFailsClosesTheConnection)
{
    struct Case
    {
        const char* wrong; // the message the Python server sends wrong
        const char* line;
        std::vector<std::string> peerLines;
    };
    // What the peer prints shows how far the handshake got. After a wrong greeting it sees just
    // the close; a wrong reply comes after the client's answer, so "answer ok" is printed first.
    const Case cases[] = {
        {"greeting", "synchronous handshake step 1 failed", {"closed"}},
        {"reply", "synchronous handshake step 2 failed", {"answer ok", "closed"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wrong);
        NetworkSession net;
        PythonPeer peer({"framed-server", c.wrong});
        ASSERT_GT(peer.Port(), 0);
        int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
        EXPECT_EQ(net.Call("network_connect", {Real(id), Str("127.0.0.1"), Real(peer.Port())}), -1);
        EXPECT_TRUE(net.console.Contains(c.line));
        EXPECT_EQ(SocketOf(id)->handle, NET_INVALID_HANDLE);
        for (const std::string& line : c.peerLines)
            EXPECT_EQ(peer.Line(), line);
    }
}

TEST(NetFraming, NetworkDebugDumpsWhatIsWrittenAndReceived)
{
    // The command line is shared by the whole process. A destructor puts it back even when an
    // ASSERT leaves the test early, and being declared first it runs after the session has gone.
    struct CommandLineResetAtTheEnd
    {
        ~CommandLineResetAtTheEnd() { CommandLine_Reset(); }
    } reset;
    ParseCommandLine("pondrel -networkdebug");
    NetworkSession net;
    RawPair pair(net);
    int32_t buffer = net.Buffer("ab%");
    net.Call("network_send_packet", {Real(pair.id), Real(buffer), Real(3)});
    pair.Feed(Frame(std::string("0123456789abcdefXY")));
    ASSERT_EQ(net.Of(3).size(), 1u);
    // The dump of what is written begins with the payload, while the one of what is received
    // includes the frame header. The percent sign stands as 25 in hex and as a dot in the text
    // column.
    EXPECT_TRUE(net.console.Contains("WRI : 00000000 ::  61 62 25\t a b .\n"));
    // The frame is 30 bytes, the 12 of the header and a payload of 18, which is the 12 in hex in
    // its third word. A row holds 16 bytes, so the second row starts at 00000010 and has 14.
    EXPECT_TRUE(net.console.Contains("RCV : 00000000 ::  de c0 ad de 0c 00 00 00 12 00 00 00 30 31 32 33\t . . . . . . . . . . . . 0 1 2 3\n"
                                     "00000010 ::  34 35 36 37 38 39 61 62 63 64 65 66 58 59\t 4 5 6 7 8 9 a b c d e f X Y\n"));
    // Large packets one after another are each dumped as they arrive.
    net.console.Clear();
    const std::string large(20000, 'L');
    pair.Feed(Frame(large));
    pair.Feed(Frame(large));
    ASSERT_EQ(net.Of(3).size(), 3u);
    // The label opens a dump and is not repeated on its further rows, so counting labels counts
    // dumps: two for the two large packets.
    size_t dumps = 0;
    for (size_t at = net.console.Text().find("RCV : "); at != std::string::npos;
         at = net.console.Text().find("RCV : ", at + 1))
        ++dumps;
    EXPECT_EQ(dumps, 2u);
}

TEST(NetFraming, SentPacketsOfEverySizeArriveWithTheirHeaderAndTheirWholeCount)
{
    // Small packets leave from one block with their header, larger ones gathered from where
    // they are: the peer reads the same bytes either way, and each send returns their count.
    NetworkSession net;
    RawPair pair(net);
    // With the header's 12 bytes, the sizes 2035, 2036 and 2037 make 2047, 2048 and 2049, so both
    // sides of that total are tried, as are the neighbours of 4, 8 and 16.
    for (int size : {0, 1, 3, 4, 7, 8, 15, 16, 17, 64, 2035, 2036, 2037, 4096, 70000})
    {
        SCOPED_TRACE(size);
        std::string payload(static_cast<size_t>(size), '\0');
        // The letters repeat every 23 bytes, which does not fit any power of two, so a block sent
        // twice, left out or shifted would change the text.
        for (int i = 0; i < size; ++i)
            payload[static_cast<size_t>(i)] = static_cast<char>('a' + i % 23);
        // For size 0 the buffer still holds one byte that must not be sent: the peer has to
        // receive the bare 12-byte header.
        int32_t buffer = net.Buffer(payload.empty() ? std::string("-") : payload);
        EXPECT_EQ(net.Call("network_send_packet", {Real(pair.id), Real(buffer), Real(size)}), size + 12);
        EXPECT_EQ(Receive(pair.fd, 2000, static_cast<size_t>(size) + 12), Frame(payload));
    }
}

// A host that is not written as four dotted numbers is resolved by the system: the short forms
// of the loopback address reach the loopback peer, and a connect to one names its address.
TEST(NetSocket, AHostInAShortFormIsResolvedByTheSystem)
{
    NetworkSession net;
    // In the short forms the last number fills all the remaining bytes, so the 1 in "127.1" stands
    // for 0.0.1.
    for (const char* host : {"127.1", "127.0.1"})
        EXPECT_EQ(net.CallText("network_resolve", {Str(host)}), "127.0.0.1") << host;
    int port = 0;
    int listener = ListenTcp(&port);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    ASSERT_EQ(net.Call("network_connect_raw", {Real(id), Str("127.1"), Real(port)}), 0);
    int fd = AcceptTcp(listener);
    EXPECT_GE(fd, 0);
    // The record holds the address the name led to, not the text the caller gave.
    EXPECT_STREQ(SocketOf(id)->ip, "127.0.0.1");
    close(fd);
    close(listener);
}

// The hard-close option makes a socket's handle drop its connection at once when closed (no
// lingering); a socket without a handle answers with the system's error, an entry that is no
// socket with 0.
TEST(NetSocket, TheHardCloseOptionSetsTheHandleToResetAndASocketWithoutOneGivesTheError)
{
    NetworkSession net;
    RawPair pair(net);
    auto lingerOf = [](NetHandle h)
    {
        // Starting from -1 keeps an option that was never filled in from passing as a time of 0.
        // The switch is compared with 0 because the system may give any other value for "on".
        linger value{-1, -1};
        socklen_t n = sizeof value;
        EXPECT_EQ(getsockopt(h, SOL_SOCKET, SO_LINGER, &value, &n), 0);
        return std::make_pair(value.l_onoff != 0, value.l_linger);
    };
    EXPECT_FALSE(lingerOf(SocketOf(pair.id)->handle).first);
    EXPECT_EQ(net.Call("network_set_config", {Real(4), Real(pair.id)}), 0);
    EXPECT_EQ(lingerOf(SocketOf(pair.id)->handle), std::make_pair(true, 0));

    int closed = ListenTcp(&pair.port);
    close(closed); // nothing listens there now
    int32_t refused = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    EXPECT_EQ(net.Call("network_connect_raw", {Real(refused), Str("127.0.0.1"), Real(pair.port)}), -1);
    ASSERT_EQ(SocketOf(refused)->handle, NET_INVALID_HANDLE);
    net.console.Clear();
    EXPECT_EQ(net.Call("network_set_config", {Real(4), Real(refused)}), EBADF);
    EXPECT_TRUE(net.console.Contains("Could not set socket option"));
    // The last entry of the table is not in use here: with no socket in it there is nothing to
    // set, and the call gives 0, not an error.
    EXPECT_EQ(net.Call("network_set_config", {Real(4), Real(NETWORK_SLOT_COUNT - 1)}), 0);
}

// A broadcast goes to every host of the local network on the port, this one among them: a
// peer bound to every address of the machine receives the bytes as they are. The second
// broadcast goes through the same handle.
TEST(NetSocket, ABroadcastReachesAPeerOnThePortOfThisMachine)
{
    NetworkSession net;
    int peer = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // Bound to every address, because which of the machine's networks the broadcast comes in by is
    // not known beforehand.
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(peer, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    socklen_t n = sizeof any;
    getsockname(peer, reinterpret_cast<sockaddr*>(&any), &n);
    const int port = ntohs(any.sin_port);
    {
        // Without a network to broadcast on, the system refuses every broadcast.
        int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        int on = 1;
        // The system refuses to send to the broadcast address from a socket that has not asked for
        // this option, so without it the probe would fail on a machine that can broadcast.
        setsockopt(probe, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in all{};
        all.sin_family = AF_INET;
        all.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        all.sin_port = htons(static_cast<uint16_t>(port));
        const bool can = sendto(probe, "p", 1, 0, reinterpret_cast<sockaddr*>(&all), sizeof all) == 1;
        close(probe);
        if (!can)
        {
            close(peer);
            GTEST_SKIP() << "this machine has no network to broadcast on";
        }
        // Takes the probe's byte out of the peer's queue. Left there, it would be read in place of
        // the library's first broadcast.
        EXPECT_EQ(Receive(peer, 2000), "p");
    }
    int32_t udp = static_cast<int32_t>(net.Call("network_create_socket", {Real(1)}));
    int32_t buffer = net.Buffer("to everyone");
    EXPECT_EQ(net.Call("network_send_broadcast", {Real(udp), Real(port), Real(buffer), Real(11)}), 11);
    EXPECT_EQ(Receive(peer, 2000), "to everyone");
    // Broadcasts go out through a handle of their own, separate from the socket's main one. It is
    // remembered here to show that the second broadcast makes no new one.
    const NetHandle broadcast = SocketOf(udp)->broadcastHandle;
    EXPECT_NE(broadcast, NET_INVALID_HANDLE);
    EXPECT_NE(broadcast, SocketOf(udp)->handle);
    // The size given decides what is sent, not the buffer's content: 2 of its 11 bytes arrive as
    // "to".
    EXPECT_EQ(net.Call("network_send_broadcast", {Real(udp), Real(port), Real(buffer), Real(2)}), 2);
    EXPECT_EQ(Receive(peer, 2000), "to");
    EXPECT_EQ(SocketOf(udp)->broadcastHandle, broadcast);
    close(peer);
}
