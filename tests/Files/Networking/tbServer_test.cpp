// The server object over loopback: the client limit and its farewell, when each kind of
// server reports a connection, clients that drop early, datagram servers and bad kinds.
#include <gtest/gtest.h>

#include <set>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Function/Function_Network.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestNetwork.h"

using namespace testvalues;
using namespace testnet;

namespace
{
const std::string ANSWER = U32(0xC0DEF00D) + U32(0x00010001) + U32(16) + U32(0);
const std::string UPGRADE =
    "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

int32_t Server(NetworkSession& net, const char* builtin, int kind, int maxClients)
{
    return static_cast<int32_t>(net.Call(builtin, {Real(kind), Real(0), Real(maxClients)}));
}

// Steps a while, for checks that something does not happen.
void Settle(NetworkSession& net)
{
    for (int i = 0; i < 30; ++i)
    {
        net.Step();
        usleep(1000);
    }
}
} // namespace

TEST(NetServer, WithOneClientAllowedTheSecondGetsTheFarewellAndTheFirstKeepsWorking)
{
    NetworkSession net;
    int32_t server = Server(net, "network_create_server_raw", 0, 1);
    int port = PortOf(server);
    int first = ConnectTcp(port);
    ASSERT_TRUE(net.StepUntilEvents(1, 1));
    int second = ConnectTcp(port);
    std::string farewell;
    ASSERT_TRUE(net.StepUntil([&] { return !(farewell = Receive(second, 1, 6)).empty(); }));
    EXPECT_EQ(farewell, "BYEBYE");
    EXPECT_TRUE(net.console.Contains("Client Refused: 127.0.0.1\n"));
    EXPECT_EQ(NetworkSlots[server].server->clientCount, 1);
    SendAll(first, "still here");
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(net.Of(3)[0].payload, "still here");
    EXPECT_EQ(net.Of(1).size(), 1u);
    close(first);
    close(second);
}

TEST(NetServer, EachKindOfServerReportsTheConnectionWhenItsHandshakeIsDone)
{
    struct Case
    {
        const char* name;
        const char* builtin;
        int kind;
        std::vector<std::string> steps; // sent one by one; the event comes after the last
    };
    const Case cases[] = {
        {"raw TCP at accept", "network_create_server_raw", 0, {}},
        {"framed TCP after the answer", "network_create_server", 0, {ANSWER}},
        {"raw WebSocket after the upgrade", "network_create_server_raw", 6, {UPGRADE}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkSession net;
        int32_t server = Server(net, c.builtin, c.kind, 4);
        int client = ConnectTcp(PortOf(server));
        for (const std::string& bytes : c.steps)
        {
            Settle(net);
            EXPECT_TRUE(net.Of(1).empty());
            SendAll(client, bytes);
        }
        ASSERT_TRUE(net.StepUntilEvents(1, 1));
        NetEvent e = net.Of(1)[0];
        EXPECT_EQ(e.reals["id"], server);
        EXPECT_TRUE(NetworkSlots[static_cast<int>(e.reals["socket"])].clientOfServer);
        EXPECT_EQ(e.reals["port"], 0); // the server's own port as it was asked for
        sockaddr_in local{};
        socklen_t length = sizeof local;
        getsockname(client, reinterpret_cast<sockaddr*>(&local), &length);
        EXPECT_EQ(e.reals["other_port"], ntohs(local.sin_port)); // the peer's port, in host order
        EXPECT_EQ(e.texts["ip"], "127.0.0.1");
        close(client);
        ASSERT_TRUE(net.StepUntilEvents(2, 1));
        EXPECT_EQ(net.Of(2)[0].reals["socket"], e.reals["socket"]);
    }
}

TEST(NetServer, TheGreetingArrivesAndAWrongAnswerIsRefusedWithoutAnEvent)
{
    NetworkSession net;
    int32_t server = Server(net, "network_create_server", 0, 4);
    int client = ConnectTcp(PortOf(server));
    std::string greeting;
    ASSERT_TRUE(net.StepUntil([&] { return (greeting += Receive(client, 1)).size() >= 18; }));
    EXPECT_EQ(greeting, std::string("PONDREL-NET-HELLO\0", 18));
    SendAll(client, std::string(16, '\x01'));
    ASSERT_TRUE(net.StepUntil([&] { return net.console.Contains("ERROR: login failed\n"); }));
    Settle(net);
    EXPECT_TRUE(net.events.empty());
    EXPECT_EQ(NetworkSlots[server].server->clientCount, 0);
    EXPECT_EQ(Receive(client, 2000), ""); // the connection is closed
    close(client);

    // An answer whose second word is wrong is refused too: it gets no reply.
    client = ConnectTcp(PortOf(server));
    greeting.clear();
    ASSERT_TRUE(net.StepUntil([&] { return (greeting += Receive(client, 1)).size() >= 18; }));
    SendAll(client, U32(0xC0DEF00D) + U32(0x00010002) + U32(16) + U32(0));
    Settle(net);
    EXPECT_TRUE(net.events.empty());
    EXPECT_EQ(NetworkSlots[server].server->clientCount, 0);
    EXPECT_EQ(Receive(client, 2000), "");
    close(client);

    // The Python peer answering wrongly is refused the same way.
    PythonPeer peer({"framed-client", std::to_string(PortOf(server)), "bad"});
    EXPECT_EQ(peer.Line([&] { net.Step(); }), "greeting ok");
    EXPECT_EQ(peer.Line([&] { net.Step(); }), "closed");
    EXPECT_TRUE(net.events.empty());
}

TEST(NetServer, ThePythonClientAnswersTheHandshakeAndPacketsPassBothWays)
{
    NetworkSession net;
    int32_t server = Server(net, "network_create_server", 0, 4);
    net.during = [&](const NetEvent& e)
    {
        if (e.Type() != 3) return;
        int32_t buffer = net.Buffer("from-us");
        net.Call("network_send_packet", {Real(e.reals.at("id")), Real(buffer), Real(7)});
    };
    PythonPeer peer({"framed-client", std::to_string(PortOf(server))});
    EXPECT_EQ(peer.Line([&] { net.Step(); }), "greeting ok");
    EXPECT_EQ(peer.Line([&] { net.Step(); }), "reply ok");
    EXPECT_EQ(peer.Line([&] { net.Step(); }), "got 66726f6d2d7573");
    ASSERT_EQ(net.Of(1).size(), 1u);
    ASSERT_EQ(net.Of(3).size(), 1u);
    EXPECT_EQ(net.Of(3)[0].payload, "from-python");
}

TEST(NetServer, ClientsThatDropBeforeTheirHandshakeGiveNoEventUnlessAnUpgradeWasPending)
{
    NetworkSession net;
    int32_t framed = Server(net, "network_create_server", 0, 4);
    int client = ConnectTcp(PortOf(framed));
    ASSERT_TRUE(net.StepUntil([&] { return NetworkSlots[framed].server->clientCount == 1; }));
    close(client);
    ASSERT_TRUE(net.StepUntil([&] { return NetworkSlots[framed].server->clientCount == 0; }));
    Settle(net);
    EXPECT_TRUE(net.events.empty());

    int32_t web = Server(net, "network_create_server_raw", 6, 4);
    client = ConnectTcp(PortOf(web));
    ASSERT_TRUE(net.StepUntil([&] { return NetworkSlots[web].server->clientCount == 1; }));
    close(client);
    ASSERT_TRUE(net.StepUntilEvents(2, 1));
    EXPECT_TRUE(net.Of(1).empty());
}

TEST(NetServer, AClientTheGreetingCannotReachIsDroppedWithItsEntryAndNoEvent)
{
    NetworkSession net;
    int32_t framed = Server(net, "network_create_server", 0, 4);
    // The peer resets its connection before the server takes it: the greeting fails to go.
    int client = ConnectTcp(PortOf(framed));
    linger hard{1, 0};
    ASSERT_EQ(setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
    close(client);
    usleep(50000);
    ASSERT_TRUE(net.StepUntil([&] { return net.console.Contains("send error"); }));
    Settle(net);
    EXPECT_TRUE(net.events.empty());
    EXPECT_EQ(NetworkSlots[framed].server->clientCount, 0);
    // The client's entry is free again: the next socket takes the entry after the server's.
    EXPECT_EQ(net.Call("network_create_socket", {Real(0)}), framed + 1);
}

TEST(NetServer, ADatagramServerReportsEachDatagramWithItsSender)
{
    NetworkSession net;
    int32_t server = Server(net, "network_create_server", 1, 4);
    int portA = 0, portB = 0;
    int a = UdpSocket(&portA);
    int b = UdpSocket(&portB);
    SendUdp(a, PortOf(server), "from a");
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    SendUdp(b, PortOf(server), Frame("from b"));
    ASSERT_TRUE(net.StepUntilEvents(3, 2));
    auto data = net.Of(3);
    EXPECT_EQ(data[0].payload, "from a");
    EXPECT_EQ(data[0].reals["port"], portA);
    EXPECT_EQ(data[1].payload, "from b");
    EXPECT_EQ(data[1].reals["port"], portB);
    for (const NetEvent& e : data)
    {
        EXPECT_EQ(e.reals.at("id"), server);
        EXPECT_EQ(e.texts.at("ip"), "127.0.0.1");
    }
    close(a);
    close(b);
}

TEST(NetServer, ADatagramServerPassesOverAnEmptyDatagramAndReportsTheOnesBehindItInOrder)
{
    NetworkSession net;
    int32_t server = Server(net, "network_create_server", 1, 4);
    int port = 0;
    int sender = UdpSocket(&port);
    for (const char* text : {"", "one", "", "two"})
        SendUdp(sender, PortOf(server), text);
    ASSERT_TRUE(net.StepUntilEvents(3, 2));
    Settle(net);
    std::vector<std::string> seen;
    for (const NetEvent& e : net.Of(3))
        seen.push_back(e.payload);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    close(sender);
}

TEST(NetServer, OnlyStreamAndDatagramKindsThatOpenMakeAServer)
{
    NetworkSession net;
    for (int kind : {3, 4, 5, 7, -1})
    {
        EXPECT_EQ(Server(net, "network_create_server", kind, 4), -1) << kind;
        EXPECT_FALSE(NetworkSlots[0].used);
    }
}

TEST(NetServer, DestroyingAServerLeavesItsClientsReadable)
{
    NetworkSession net;
    int32_t server = Server(net, "network_create_server_raw", 0, 4);
    int client = ConnectTcp(PortOf(server));
    ASSERT_TRUE(net.StepUntilEvents(1, 1));
    int32_t accepted = static_cast<int32_t>(net.Of(1)[0].reals["socket"]);
    net.Call("network_destroy", {Real(server)});
    EXPECT_FALSE(NetworkSlots[server].used);
    EXPECT_FALSE(NetworkSlots[accepted].clientOfServer);
    SendAll(client, "after the server");
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(net.Of(3)[0].reals["id"], accepted);
    EXPECT_EQ(net.Of(3)[0].payload, "after the server");
    close(client);
}

TEST(NetServer, ADebuggerServersClientsHandTheirDebuggerPacketsToTheDebuggersHook)
{
    NetworkSession net;
    static std::vector<std::string> packets;
    static int connected = 0, disconnected = 0;
    packets.clear();
    connected = disconnected = 0;
    NetworkDebugger.packet = [](tbSocket*, const uint8_t* data, int32_t length)
    { packets.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length)); };
    NetworkDebugger.connected = [](tbSocket*) { ++connected; };
    NetworkDebugger.disconnected = [](tbSocket*) { ++disconnected; };
    {
        tbServer server(false);
        ASSERT_EQ(server.Start(0, 0, 1, true), 0);
        sockaddr_in local{};
        socklen_t length = sizeof local;
        getsockname(server.mainSocket->handle, reinterpret_cast<sockaddr*>(&local), &length);
        EXPECT_EQ(ntohl(local.sin_addr.s_addr), INADDR_LOOPBACK); // it answers local connections only
        int client = ConnectTcp(ntohs(local.sin_port));
        std::string greeting;
        for (int i = 0; i < 2000 && greeting.size() < 18; ++i)
        {
            server.Process();
            greeting += Receive(client, 1);
        }
        ASSERT_EQ(greeting.size(), 18u);
        SendAll(client, ANSWER);
        for (int i = 0; i < 2000 && connected == 0; ++i)
            server.Process();
        std::string debugPacket = U32(0xBE11C0DE) + U32(44) + U32(20) + "commands";
        SendAll(client, debugPacket + Frame("not for the debugger"));
        for (int i = 0; i < 2000 && packets.empty(); ++i)
            server.Process();
        EXPECT_EQ(connected, 1);
        EXPECT_EQ(packets, std::vector<std::string>{debugPacket});
        EXPECT_FALSE(NetworkSlots[0].used); // a debugger's clients take no table entry
        close(client);
        for (int i = 0; i < 2000 && disconnected == 0; ++i)
            server.Process();
        EXPECT_EQ(disconnected, 1);
    }
    EXPECT_TRUE(net.Of(1).empty());
    NetworkDebugger = NetworkDebuggerHooks{};
}

TEST(NetServer, AClientWhoseBytesANestedPassAlreadyReadStaysConnected)
{
    // A synchronous connect in a client's data event serves the servers while it waits: the
    // nested pass reads the next client's bytes before the outer pass comes to that client.
    NetworkSession net;
    int32_t server = Server(net, "network_create_server_raw", 0, 4);
    int32_t framed = Server(net, "network_create_server", 0, 4);
    int32_t connecting = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    int first = ConnectTcp(PortOf(server));
    ASSERT_TRUE(net.StepUntilEvents(1, 1));
    int second = ConnectTcp(PortOf(server));
    ASSERT_TRUE(net.StepUntilEvents(1, 2));
    const double firstId = net.Of(1)[0].reals["socket"];
    double connected = -2;
    net.during = [&](const NetEvent& e)
    {
        if (e.Type() == 3 && e.reals.at("id") == firstId && connected == -2)
            connected =
                net.Call("network_connect", {Real(connecting), Str("127.0.0.1"), Real(PortOf(framed))});
    };
    SendAll(first, "first");
    SendAll(second, "second");
    usleep(20000); // both clients' bytes wait before the pass
    ASSERT_TRUE(net.StepUntil([&] { return net.Of(3).size() >= 2; }));
    EXPECT_EQ(connected, 0);
    Settle(net);
    EXPECT_TRUE(net.Of(2).empty());
    EXPECT_EQ(NetworkSlots[server].server->clientCount, 2);
    // The second client is still served: its end never saw a close and its next bytes arrive.
    char byte = 0;
    EXPECT_LT(recv(second, &byte, 1, MSG_DONTWAIT), 0);
    SendAll(second, "again");
    ASSERT_TRUE(net.StepUntil([&] { return net.Of(3).size() >= 3; }));
    EXPECT_EQ(net.Of(3).back().payload, "again");
    close(first);
    close(second);
}

TEST(NetServer, PacketsAClientSendsWhileItsEarlierPacketsAreDeliveredArriveAfterThemInOrder)
{
    // The first packet's event makes the client send more and then connects synchronously,
    // which serves the servers while it waits; the second packet of the first read is still to
    // be delivered at that time.
    NetworkSession net;
    int32_t server = Server(net, "network_create_server", 0, 4);
    int32_t other = Server(net, "network_create_server", 0, 4);
    int32_t connecting = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    int client = ConnectTcp(PortOf(server));
    const int on = 1; // what the event sends leaves at once
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string greeting;
    ASSERT_TRUE(net.StepUntil([&] { return (greeting += Receive(client, 1)).size() >= 18; }));
    SendAll(client, ANSWER);
    ASSERT_TRUE(net.StepUntilEvents(1, 1));
    const double clientId = net.Of(1)[0].reals["socket"];
    const std::string large(9000, 'L'); // past the client's first receive buffer
    struct Case
    {
        const char* name;
        std::string sentDuring;
    };
    const Case cases[] = {{"a small packet", "three"}, {"a large packet", large}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        net.events.clear();
        bool sent = false;
        net.during = [&](const NetEvent& e)
        {
            if (e.Type() != 3 || e.reals.at("id") != clientId || sent) return;
            sent = true;
            SendAll(client, Frame(c.sentDuring));
            usleep(20000);
            net.Call("network_destroy", {Real(connecting)});
            connecting = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
            EXPECT_EQ(net.Call("network_connect", {Real(connecting), Str("127.0.0.1"), Real(PortOf(other))}),
                      0);
        };
        SendAll(client, Frame("one") + Frame("two"));
        ASSERT_TRUE(net.StepUntil([&] { return net.Of(3).size() >= 3; }));
        Settle(net);
        std::vector<std::string> payloads;
        for (const NetEvent& e : net.Of(3))
            if (e.reals.at("id") == clientId) payloads.push_back(e.payload);
        EXPECT_EQ(payloads, (std::vector<std::string>{"one", "two", c.sentDuring}));
    }
    close(client);
}

// A port that a socket of the system already holds is refused for a server of either kind:
// the built-in gives -1, says so, and leaves its table entry free.
TEST(NetServer, AServerOnAPortAlreadyHeldIsNotMade)
{
    NetworkSession net;
    struct Case
    {
        int kind;
        int type;
    };
    for (Case c : {Case{0, SOCK_STREAM}, Case{1, SOCK_DGRAM}, Case{6, SOCK_STREAM}})
    {
        SCOPED_TRACE(c.kind);
        net.console.Clear();
        int holder = socket(AF_INET, c.type | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (c.type == SOCK_STREAM)
        {
            ASSERT_EQ(listen(holder, 1), 0);
        }
        socklen_t n = sizeof address;
        getsockname(holder, reinterpret_cast<sockaddr*>(&address), &n);
        const int port = ntohs(address.sin_port);
        EXPECT_EQ(net.Call("network_create_server", {Real(c.kind), Real(port), Real(4)}), -1);
        EXPECT_TRUE(net.console.Contains("cannot bind port"));
        EXPECT_FALSE(NetworkSlots[0].used);
        close(holder);
    }
}

// With every entry of the table taken, a client that connects has none to take: it is refused
// with the farewell, counted nowhere and reported to no one; once an entry is free, the next
// client takes it.
TEST(NetServer, AClientThatFindsTheTableFullIsRefusedAndTheNextTakesAFreedEntry)
{
    NetworkSession net;
    RuntimeErrorTrap trap; // the socket past the last entry reports that none is left
    int32_t server = Server(net, "network_create_server_raw", 0, 4);
    ASSERT_EQ(server, 0);
    int32_t last = -1;
    for (int32_t id; (id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}))) >= 0;)
        last = id;
    EXPECT_TRUE(trap.Reported());
    trap.Next();
    ASSERT_EQ(last, NETWORK_SLOT_COUNT - 1);
    int refused = ConnectTcp(PortOf(server));
    std::string farewell;
    ASSERT_TRUE(net.StepUntil([&] { return !(farewell = Receive(refused, 1, 6)).empty(); }));
    EXPECT_EQ(farewell, "BYEBYE");
    EXPECT_TRUE(net.console.Contains("Client Refused: 127.0.0.1\n"));
    Settle(net);
    EXPECT_EQ(NetworkSlots[server].server->clientCount, 0);
    EXPECT_TRUE(net.events.empty());

    net.Call("network_destroy", {Real(last)});
    int taken = ConnectTcp(PortOf(server));
    ASSERT_TRUE(net.StepUntilEvents(1, 1));
    EXPECT_EQ(net.Of(1)[0].reals["socket"], last);
    EXPECT_EQ(NetworkSlots[server].server->clientCount, 1);
    SendAll(taken, "in");
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(net.Of(3)[0].payload, "in");
    close(refused);
    close(taken);
}

// A server with more clients than the few handles read from the stack hears each of them.
TEST(NetServer, EveryOneOfManyClientsIsHeard)
{
    NetworkSession net;
    int32_t server = Server(net, "network_create_server_raw", 0, 40);
    std::vector<int> clients;
    for (int i = 0; i < 40; ++i)
    {
        clients.push_back(ConnectTcp(PortOf(server)));
        ASSERT_TRUE(net.StepUntilEvents(1, clients.size()));
    }
    for (size_t i = 0; i < clients.size(); ++i)
        SendAll(clients[i], "client " + std::to_string(i));
    ASSERT_TRUE(net.StepUntilEvents(3, clients.size()));
    std::set<std::string> heard;
    for (const NetEvent& e : net.Of(3))
        heard.insert(e.payload);
    EXPECT_EQ(heard.size(), clients.size());
    EXPECT_EQ(heard.count("client 0") + heard.count("client 39"), 2u);
    for (int fd : clients)
        close(fd);
}
