// The network built-ins: the socket table's limits, the server's client limits, the checks
// of send sizes, the reliable layer (duplicates, resends, CRC), the data event's buffer,
// asynchronous connects and the order of the step's network events.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "Files/Base/Checksum.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Load.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Function/Function_Network.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Steam/Steam_Main.h"
#include "Pondrel.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestSteam.h"

using namespace testvalues;
using namespace testnet;

namespace
{
// A reliable datagram: an unreliable one (type 0) has no sequence number.
std::string Reliable(uint32_t type, uint32_t sequence, const std::string& payload)
{
    std::string body = U32(type) + (type == 0 ? "" : U32(sequence)) + payload;
    return U32(CRC32_Data(body.data(), body.size())) + body;
}

// Reads datagrams from fd for a moment; each one's bytes.
std::vector<std::string> Datagrams(int fd, int timeoutMs = 200)
{
    std::vector<std::string> out;
    for (std::string d; !(d = Receive(fd, timeoutMs)).empty();)
        out.push_back(d);
    return out;
}
} // namespace

TEST(NetBuiltins, TheTableHolds1024EntriesAndServersTakeOneTo1014Clients)
{
    NetworkSession net;
    RuntimeErrorTrap trap;
    for (int i = 0; i < NETWORK_SLOT_COUNT; ++i)
        ASSERT_EQ(net.Call("network_create_socket", {Real(0)}), i);
    EXPECT_EQ(net.Call("network_create_socket", {Real(0)}), -1);
    EXPECT_EQ(trap.LastReport().find("Cannot allocate any more sockets") != std::string::npos, true) << trap.LastReport();
    Network_DestroyAll();

    struct Case
    {
        int clients;
        const char* error; // null: created
    };
    for (Case c : {Case{0, "Maximum number of clients for server cannot be less than 1"}, Case{1014, nullptr},
                   Case{1015, "1014"}})
    {
        trap.Next();
        double id = net.Call("network_create_server", {Real(0), Real(0), Real(c.clients)});
        if (c.error)
        {
            EXPECT_EQ(id, -1) << c.clients;
            EXPECT_NE(trap.LastReport().find(c.error), std::string::npos) << trap.LastReport();
        }
        else
        {
            EXPECT_GE(id, 0);
            EXPECT_FALSE(trap.Reported());
            net.Call("network_destroy", {Real(id)});
        }
    }
    trap.Next();
    EXPECT_EQ(net.Call("network_create_socket", {Real(2)}), -1);
    EXPECT_NE(trap.LastReport().find("Error: Bluetooth not yet implemented"), std::string::npos);
    trap.Next();
    EXPECT_EQ(net.Call("network_set_config", {Real(9), Real(0)}), -1);
    EXPECT_NE(trap.LastReport().find("network_set_config : unknown parameter"), std::string::npos);
}

TEST(NetBuiltins, ASendOfANegativeSizeOrMoreThanTheBufferSendsNothing)
{
    NetworkSession net;
    int port = 0;
    int peer = UdpSocket(&port);
    int32_t udp = static_cast<int32_t>(net.Call("network_create_socket", {Real(1)}));
    int32_t buffer = net.Buffer("12345678");
    for (double size : {-2.0, 9.0, 1e9})
    {
        EXPECT_EQ(net.Call("network_send_udp", {Real(udp), Str("127.0.0.1"), Real(port), Real(buffer), Real(size)}), -1);
        EXPECT_EQ(net.Call("network_send_udp_raw", {Real(udp), Str("127.0.0.1"), Real(port), Real(buffer), Real(size)}), -1);
        EXPECT_EQ(net.Call("network_send_packet", {Real(udp), Real(buffer), Real(size)}), -1);
        EXPECT_EQ(net.Call("network_send_raw", {Real(udp), Real(buffer), Real(size)}), -1);
        EXPECT_EQ(net.Call("network_send_broadcast", {Real(udp), Real(port), Real(buffer), Real(size)}), -1);
    }
    EXPECT_EQ(net.Call("network_send_udp", {Real(udp), Str("127.0.0.1"), Real(port), Real(buffer), Real(8)}), 20);
    EXPECT_EQ(net.Call("network_send_udp_raw", {Real(udp), Str("127.0.0.1"), Real(port), Real(buffer), Real(8)}), 8);
    EXPECT_EQ(Datagrams(peer), (std::vector<std::string>{Frame("12345678"), "12345678"}));
    EXPECT_EQ(net.Call("network_send_udp", {Real(udp), Str("nosuchhost.invalid"), Real(port), Real(buffer), Real(8)}), -1);
    close(peer);
}

TEST(NetBuiltins, AUdpSendTooLargeForItsHeaderFailsAsAnOversizedDatagramDoes)
{
    // A buffer of 2 GB (its pages are never touched): a framed or reliable send of a size
    // within 12 bytes of the int range would pass it once the header is added. Such a send
    // fails with the send error, as a raw send of any datagram too large for the system does.
    NetworkSession net;
    int port = 0;
    int peer = UdpSocket(&port);
    int32_t plain = static_cast<int32_t>(net.Call("network_create_socket", {Real(1)}));
    int32_t reliable = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    net.Call("network_set_config", {Real(2), Real(reliable)});
    const double largest = 2147483647.0;
    int32_t buffer = static_cast<int32_t>(net.Call("buffer_create", {Real(largest), Real(buffer_fixed), Real(1)}));
    ASSERT_GE(buffer, 0);
    struct Case
    {
        const char* builtin;
        int32_t socket;
        double size;
    };
    const Case cases[] = {
        {"network_send_udp", plain, largest},        {"network_send_udp", plain, largest - 11},
        {"network_send_udp", reliable, largest},     {"network_send_udp", reliable, largest - 11},
        {"network_send_udp_raw", plain, largest},    {"network_send_udp_raw", reliable, largest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net.Call(c.builtin, {Real(c.socket), Str("127.0.0.1"), Real(port), Real(buffer), Real(c.size)}), -2)
            << c.builtin << " on socket " << c.socket << " of " << c.size << " bytes";
    net.Call("buffer_delete", {Real(buffer)});
    // Both sockets still send a datagram that fits.
    int32_t small = net.Buffer("12345678");
    EXPECT_EQ(net.Call("network_send_udp", {Real(plain), Str("127.0.0.1"), Real(port), Real(small), Real(8)}), 20);
    EXPECT_EQ(net.Call("network_send_udp", {Real(reliable), Str("127.0.0.1"), Real(port), Real(small), Real(8)}), 8);
    EXPECT_EQ(Datagrams(peer).size(), 2u);
    // A raw send of a reliable socket leaves as it is, without the reliable header.
    EXPECT_EQ(net.Call("network_send_udp_raw",
                       {Real(reliable), Str("127.0.0.1"), Real(port), Real(small), Real(8)}),
              8);
    EXPECT_EQ(Datagrams(peer), (std::vector<std::string>{"12345678"}));
    // A reliable send of no payload sends the header alone, which counts as a failed send.
    int sinkPort = 0;
    int sink = UdpSocket(&sinkPort);
    EXPECT_EQ(net.Call("network_send_udp", {Real(reliable), Str("127.0.0.1"), Real(sinkPort), Real(small), Real(0)}), -4);
    close(sink);
    // Option 3 turns reliable sending off again: the socket sends plain framed datagrams.
    net.Call("network_set_config", {Real(3), Real(reliable)});
    EXPECT_EQ(net.Call("network_send_udp", {Real(reliable), Str("127.0.0.1"), Real(port), Real(small), Real(8)}), 20);
    EXPECT_EQ(Datagrams(peer), (std::vector<std::string>{Frame("12345678")}));
    close(peer);
}

TEST(NetBuiltins, SetTimeoutGivesTheOptionCallsResultAndZeroForAnIdNotInUse)
{
    NetworkSession net;
    struct Case
    {
        const char* name;
        int32_t id;
        double result;
        int madeMs; // both times of the handle as the socket was made (-1: no handle)
    };
    auto id = [&](const char* name, std::vector<ScriptValue> args)
    { return static_cast<int32_t>(net.Call(name, std::move(args))); };
    const Case cases[] = {
        {"a stream socket before its connect has no handle", id("network_create_socket", {Real(0)}), -1, -1},
        {"a datagram socket (a handle without options)", id("network_create_socket", {Real(1)}), 0, 0},
        {"a bound datagram socket", id("network_create_socket_ext", {Real(1), Real(0)}), 0, 120},
        {"a server's main socket", id("network_create_server", {Real(0), Real(0), Real(2)}), 0, 120},
        {"an id not in use", 1000, 0, -1},
    };
    auto optionMs = [](NetHandle handle, int option)
    {
        timeval tv{};
        socklen_t length = sizeof tv;
        EXPECT_EQ(getsockopt(handle, SOL_SOCKET, option, &tv, &length), 0);
        return tv.tv_sec * 1000 + tv.tv_usec / 1000;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tbSocket* socket = SocketOf(c.id);
        if (c.madeMs >= 0)
        {
            EXPECT_EQ(optionMs(socket->handle, SO_RCVTIMEO), c.madeMs);
            EXPECT_EQ(optionMs(socket->handle, SO_SNDTIMEO), c.madeMs);
        }
        // Times with parts of a second reach the socket whole (half a second is no "wait forever").
        EXPECT_EQ(net.Call("network_set_timeout", {Real(c.id), Real(1500), Real(500)}), c.result);
        if (!socket) continue;
        EXPECT_EQ(socket->receiveTimeout, 1500);
        EXPECT_EQ(socket->sendTimeout, 500);
        if (socket->handle == NET_INVALID_HANDLE) continue;
        for (auto [option, ms] : {std::pair{SO_RCVTIMEO, 1500}, std::pair{SO_SNDTIMEO, 500}})
            EXPECT_EQ(optionMs(socket->handle, option), ms);
    }
}

// A later argument that is a script object runs its valueOf or toString while the built-in
// converts it, and that script destroys the socket (or deletes the buffer) the call names: the
// built-in finds it gone and answers as for any entry or buffer not in use, in place of
// sending, timing or connecting through the destroyed one.
TEST(NetBuiltins, ASocketOrBufferGoneWhileALaterArgumentIsConvertedIsNotUsed)
{
    // The object's method: script 0 destroys the socket, script 1 deletes the buffer; each
    // then gives 4.
    const std::string methods = R"(
.code killsocket
.script killsocket
    push.d %S%
    conv.d.v
    call.i network_destroy 1
    popz.v
    push.d 4
    conv.d.v
    ret.v
.code killbuffer
.script killbuffer
    push.d %B%
    conv.d.v
    call.i buffer_delete 1
    popz.v
    push.d 4
    conv.d.v
    ret.v
)";
    struct Case
    {
        const char* what;
        int script; // 0: the socket goes, 1: the buffer goes
        const char* method;
        const char* later; // pushes the arguments after the object
        const char* call;  // pushes the arguments before it and calls the built-in
        double result;
        const char* report; // null: none
    } cases[] = {
        {"network_send_packet's size", 0, "valueOf", "",
         "push.d %B%\n conv.d.v\n push.d %S%\n conv.d.v\n call.i network_send_packet 3\n", -1, nullptr},
        {"network_send_raw's size", 0, "valueOf", "",
         "push.d %B%\n conv.d.v\n push.d %S%\n conv.d.v\n call.i network_send_raw 3\n", -1, nullptr},
        {"network_send_broadcast's size", 0, "valueOf", "",
         "push.d %B%\n conv.d.v\n push.d 9\n conv.d.v\n push.d %S%\n conv.d.v\n call.i "
         "network_send_broadcast 4\n",
         -1, nullptr},
        {"network_send_broadcast's port, deleting the buffer", 1, "valueOf",
         "push.d 4\n conv.d.v\n push.d %B%\n conv.d.v\n",
         "push.d %S%\n conv.d.v\n call.i network_send_broadcast 4\n", -1, "Illegal Buffer ID"},
        {"network_set_timeout's send time", 0, "valueOf", "",
         "push.d 1000\n conv.d.v\n push.d %S%\n conv.d.v\n call.i network_set_timeout 3\n", 0, nullptr},
        {"network_connect's port", 0, "valueOf", "",
         "push.s \"127.0.0.1\"\n conv.s.v\n push.d %S%\n conv.d.v\n call.i network_connect 3\n", -1,
         "Illegal socket index"},
        {"network_connect_raw's host", 0, "toString", "push.d 9\n conv.d.v\n",
         "push.d %S%\n conv.d.v\n call.i network_connect_raw 3\n", -1, "Illegal socket index"},
    };
    // One load holds every case's code (main0, main1, ...): the socket and the buffer each
    // case makes are the first of their tables, entry 0 and buffer 0.
    std::string source = methods;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        std::string object = PushObjectWithMethod(cases[i].method);
        object = ReplaceAll(object, "push.i 100000", "push.i " + std::to_string(100000 + cases[i].script));
        source += ".code main" + std::to_string(i) + "\n    " + cases[i].later + "\n" + object + "    " +
                  cases[i].call + "    ret.v\n";
    }
    source = ReplaceAll(ReplaceAll(source, "%S%", "0"), "%B%", "0");
    int32_t found = -1;
    if (!Function_Find("@@throw@@", &found)) JS_RegisterCompilerBuiltins();
    testbuffers::RegisterOnce();
    if (!Function_Find("network_create_socket", &found)) Function_Network_Register();
    TestBytecode bc(source);
    ASSERT_TRUE(bc.loaded) << bc.error;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        {
            NetworkSession net;
            ASSERT_EQ(net.Call("network_create_socket", {Real(0)}), 0);
            ASSERT_EQ(net.Buffer("data"), 0);
            RuntimeErrorTrap trap;
            ScriptValue r = bc.Run("main" + std::to_string(i));
            EXPECT_TRUE(r.Is(ValueKind::Real) && r.real == c.result) << r.real;
            ScriptValue_Release(&r);
            if (c.report)
                EXPECT_NE(trap.LastReport().find(c.report), std::string::npos) << trap.LastReport();
            else
                EXPECT_FALSE(trap.Reported()) << trap.LastReport();
            if (c.script == 0)
                EXPECT_EQ(SocketOf(0), nullptr);
            else
                EXPECT_EQ(Buffer_Get(0), nullptr);
        }
        TestScriptObjects_FreeAll();
    }
}

// A runner booted earlier in the process leaves its built-in groups in place (the network
// group among them, which starts the socket table afresh): a test's later load registers
// only what it registered itself, as in a process of its own, so the socket it made before
// the load is still there after it.
TEST(NetBuiltins, ALoadAfterARunnerLeftItsBuiltinGroupsKeepsTheSocketsMadeBeforeIt)
{
    struct BootedGroups
    {
        std::vector<std::vector<PSLRegistration>> saved = InitPSLFunctions_Take();
        BootedGroups() { InitPSLFunctions_Add(16, Function_Network_Register); }
        ~BootedGroups() { InitPSLFunctions_Restore(std::move(saved)); }
    } groups;
    NetworkSession net;
    const int32_t socket = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    ASSERT_GE(socket, 0);
    TestBytecode bc(".code main\n    push.d 1\n    conv.d.v\n    ret.v\n");
    ASSERT_TRUE(bc.loaded) << bc.error;
    EXPECT_NE(SocketOf(socket), nullptr);
}

TEST(NetReliable, ARepeatedDatagramIsDroppedAndAcknowledgedAgain)
{
    NetworkSession net;
    TestClock clock;
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    net.Call("network_set_config", {Real(2), Real(id)});
    int port = 0;
    int peer = UdpSocket(&port);
    std::string datagram = Reliable(1, 41, "payload");
    SendUdp(peer, PortOf(id), datagram);
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    SendUdp(peer, PortOf(id), datagram);
    ASSERT_TRUE(net.StepUntil([&] { return net.console.Contains("Already received packet 41 from 127.0.0.1:" + std::to_string(port) + "\n"); }));
    EXPECT_EQ(net.Of(3).size(), 1u);
    EXPECT_EQ(net.Of(3)[0].payload, "payload");
    clock.Advance(1100 * 1000);
    net.Step();
    std::vector<std::string> acks = Datagrams(peer);
    ASSERT_EQ(acks.size(), 1u);
    const std::string& ack = acks[0];
    ASSERT_EQ(ack.size(), 20u); // the header and sequence 41 twice: received, then repeated
    EXPECT_EQ(Net_ReadU32(reinterpret_cast<const uint8_t*>(ack.data()) + 4), 2u);
    EXPECT_EQ(ack.substr(12), U32(41) + U32(41));
    EXPECT_EQ(Net_ReadU32(reinterpret_cast<const uint8_t*>(ack.data())),
              CRC32_Data(ack.data() + 4, ack.size() - 4));
    // The acknowledgement is itself reliable: it and a packet the socket sends after it are
    // resent in the order they were sent, one per step.
    int32_t buffer = net.Buffer("own");
    EXPECT_EQ(net.Call("network_send_udp", {Real(id), Str("127.0.0.1"), Real(port), Real(buffer), Real(3)}),
              3);
    const std::vector<std::string> own = Datagrams(peer);
    ASSERT_EQ(own.size(), 1u);
    clock.Advance(3100 * 1000);
    net.Step();
    EXPECT_EQ(Datagrams(peer, 50), acks);
    net.Step();
    EXPECT_EQ(Datagrams(peer, 50), own);
    // The same number from another port of the host is another peer's packet.
    int otherPort = 0;
    int other = UdpSocket(&otherPort);
    SendUdp(other, PortOf(id), datagram);
    ASSERT_TRUE(net.StepUntilEvents(3, 2));
    EXPECT_EQ(net.Of(3)[1].reals.at("port"), otherPort);
    close(other);
    close(peer);
}

TEST(NetReliable, AFullRingIsAcknowledgedAtOnceSoNoneOfItsPacketsGoesUnacknowledged)
{
    // 300 packets within one acknowledgement interval: the 254th received fills the ring of
    // pending numbers, which is acknowledged there and then; the rest wait for the interval.
    NetworkSession net;
    TestClock clock;
    clock.SetStep(0);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    net.Call("network_set_config", {Real(2), Real(id)});
    int port = 0;
    int peer = UdpSocket(&port);
    constexpr uint32_t first = 1000, total = 300;
    for (uint32_t sent = 0; sent < total; sent += 50)
    {
        // In batches, so that no datagram is dropped by a full receive buffer.
        for (uint32_t i = sent; i < sent + 50; ++i)
            SendUdp(peer, PortOf(id), Reliable(1, first + i, "p"));
        ASSERT_TRUE(net.StepUntilEvents(3, sent + 50));
    }
    auto acknowledged = [](const std::vector<std::string>& acks)
    {
        std::vector<uint32_t> numbers;
        for (const std::string& ack : acks)
        {
            EXPECT_EQ(Net_ReadU32(reinterpret_cast<const uint8_t*>(ack.data()) + 4), 2u);
            for (size_t at = 12; at + 4 <= ack.size(); at += 4)
                numbers.push_back(Net_ReadU32(reinterpret_cast<const uint8_t*>(ack.data()) + at));
        }
        return numbers;
    };
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 254; ++i)
        expected.push_back(first + i);
    const std::vector<std::string> atOnce = Datagrams(peer);
    EXPECT_EQ(atOnce.size(), 1u);
    EXPECT_EQ(acknowledged(atOnce), expected);
    clock.Advance(1100 * 1000);
    net.Step();
    expected.clear();
    for (uint32_t i = 254; i < total; ++i)
        expected.push_back(first + i);
    EXPECT_EQ(acknowledged(Datagrams(peer)), expected);
    // All 255 numbers of the ring are remembered, its last entry too: that packet again is a repeat.
    SendUdp(peer, PortOf(id), Reliable(1, first + 254, "p"));
    ASSERT_TRUE(net.StepUntil([&] { return net.console.Contains("Already received packet 1254 from"); }));
    EXPECT_EQ(net.Of(3).size(), total);
    // Its acknowledgement waits for the interval after the last one.
    EXPECT_TRUE(Datagrams(peer, 50).empty());
    clock.Advance(1100 * 1000);
    net.Step();
    EXPECT_EQ(acknowledged(Datagrams(peer)), std::vector<uint32_t>{first + 254});
    close(peer);
}

TEST(NetReliable, AnUnacknowledgedPacketIsSentAgainAfterThreeSecondsAndNeverAfterItsAcknowledgement)
{
    NetworkSession net;
    TestClock clock;
    clock.SetStep(0);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    net.Call("network_set_config", {Real(2), Real(id)});
    int port = 0;
    int peer = UdpSocket(&port);
    int32_t buffer = net.Buffer("reliable!");
    EXPECT_EQ(net.Call("network_send_udp", {Real(id), Str("127.0.0.1"), Real(port), Real(buffer), Real(9)}), 9);
    std::vector<std::string> first = Datagrams(peer);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].substr(12), "reliable!");
    clock.Advance(2900 * 1000);
    net.Step();
    EXPECT_TRUE(Datagrams(peer, 50).empty());
    clock.Advance(200 * 1000);
    net.Step();
    EXPECT_EQ(Datagrams(peer), first);
    net.Step(); // resent: it waits the interval again
    EXPECT_TRUE(Datagrams(peer, 50).empty());

    uint32_t sequence = Net_ReadU32(reinterpret_cast<const uint8_t*>(first[0].data()) + 8);
    SendUdp(peer, PortOf(id), Reliable(2, 5000, U32(sequence)));
    ASSERT_TRUE(net.StepUntil([&] { return Datagrams(peer, 1).empty(); }));
    for (int i = 0; i < 3; ++i)
    {
        clock.Advance(4000 * 1000);
        net.Step();
    }
    // Only acknowledgements of the peer's own acknowledgement come now, never the data.
    for (const std::string& d : Datagrams(peer))
        EXPECT_EQ(Net_ReadU32(reinterpret_cast<const uint8_t*>(d.data()) + 4), 2u);
    close(peer);
}

TEST(NetReliable, PacketsSentAfterAcknowledgementsAreEachResentWithTheirOwnBytesUntilAcknowledged)
{
    NetworkSession net;
    TestClock clock;
    clock.SetStep(0);
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    net.Call("network_set_config", {Real(2), Real(id)});
    int port = 0;
    int peer = UdpSocket(&port);
    auto send = [&](const std::string& text)
    {
        int32_t buffer = net.Buffer(text);
        EXPECT_EQ(net.Call("network_send_udp",
                           {Real(id), Str("127.0.0.1"), Real(port), Real(buffer), Real(text.size())}),
                  static_cast<double>(text.size()));
        // The socket's acknowledgements of the peer's ones may come along.
        std::vector<std::string> sent;
        for (const std::string& d : Datagrams(peer))
            if (Net_ReadU32(reinterpret_cast<const uint8_t*>(d.data()) + 4) == 1u) sent.push_back(d);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? std::string() : sent[0];
    };
    auto sequenceOf = [](const std::string& d)
    { return Net_ReadU32(reinterpret_cast<const uint8_t*>(d.data()) + 8); };
    uint32_t ackSequence = 9000;
    auto acknowledge = [&](std::initializer_list<uint32_t> sequences)
    {
        std::string list;
        for (uint32_t s : sequences)
            list += U32(s);
        SendUdp(peer, PortOf(id), Reliable(2, ackSequence++, list));
        net.Step();
    };
    // The data packets resent over steps 3.1 seconds apart (one packet is resent per step,
    // the socket's own acknowledgements among them).
    auto resentOver = [&](int steps)
    {
        std::set<std::string> data;
        for (int i = 0; i < steps; ++i)
        {
            clock.Advance(3100 * 1000);
            net.Step();
            for (const std::string& d : Datagrams(peer, 50))
                if (Net_ReadU32(reinterpret_cast<const uint8_t*>(d.data()) + 4) == 1u) data.insert(d);
        }
        return data;
    };

    std::string first = send("first"), second = send("second!");
    acknowledge({sequenceOf(first), sequenceOf(second)});
    std::string third = send("third"), fourth = send("fourth!!");
    EXPECT_EQ(third.substr(12), "third");
    EXPECT_EQ(Net_ReadU32(reinterpret_cast<const uint8_t*>(third.data())),
              CRC32_Data(third.data() + 4, third.size() - 4));
    acknowledge({sequenceOf(fourth)});
    EXPECT_EQ(resentOver(8), std::set<std::string>{third});

    // A sequence number sent again while its first packet waits (the counter gone all the way
    // round) names the newer packet: its acknowledgement leaves the older one to be resent.
    std::string extra1 = send("extra1"), extra2 = send("extra2");
    acknowledge({sequenceOf(third), sequenceOf(extra1), sequenceOf(extra2)});
    std::string fifth = send("fifth");
    NetworkConfig.sequence = sequenceOf(fifth);
    std::string sixth = send("sixth");
    EXPECT_EQ(sequenceOf(sixth), sequenceOf(fifth));
    acknowledge({sequenceOf(sixth)});
    EXPECT_EQ(resentOver(8), std::set<std::string>{fifth});
    close(peer);
}

TEST(NetReliable, ASocketMadeUnderADestroyedSocketsIdSendsNoneOfItsAcknowledgementsOrResends)
{
    NetworkSession net;
    TestClock clock;
    clock.SetStep(0);
    int port = 0;
    int peer = UdpSocket(&port);
    int32_t gone = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    net.Call("network_set_config", {Real(2), Real(gone)});
    // A packet of the peer's that waits for its acknowledgement, and one of ours that waits
    // for the peer's.
    SendUdp(peer, PortOf(gone), Reliable(1, 77, "to the old socket"));
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    int32_t buffer = net.Buffer("from the old socket");
    EXPECT_EQ(
        net.Call("network_send_udp", {Real(gone), Str("127.0.0.1"), Real(port), Real(buffer), Real(19)}), 19);
    ASSERT_EQ(Datagrams(peer).size(), 1u);
    net.Call("network_destroy", {Real(gone)});

    for (bool reliable : {false, true})
    {
        SCOPED_TRACE(reliable ? "a reliable socket" : "a plain socket");
        int32_t next = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
        ASSERT_EQ(next, gone);
        if (reliable) net.Call("network_set_config", {Real(2), Real(next)});
        for (int i = 0; i < 3; ++i)
        {
            clock.Advance(3100 * 1000);
            net.Step();
        }
        EXPECT_EQ(Datagrams(peer, 50), std::vector<std::string>{});
        net.Call("network_destroy", {Real(next)});
    }
    close(peer);
}

TEST(NetReliable, WrongChecksumsAndShortDatagramsAreDroppedOnlyByReliableSockets)
{
    NetworkSession net;
    TestClock clock;
    int32_t reliable = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    int32_t plain = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    net.Call("network_set_config", {Real(2), Real(reliable)});
    int port = 0;
    int peer = UdpSocket(&port);
    std::string bad = Reliable(1, 3, "data");
    bad[0] = static_cast<char>(bad[0] ^ 1);
    for (const std::string& d : {bad, std::string("abc"), std::string("abcdefg"), Reliable(1, 4, "").substr(0, 8)})
    {
        SendUdp(peer, PortOf(reliable), d);
        SendUdp(peer, PortOf(plain), d);
    }
    // A data packet whose checksum is right but which ends before its sequence number.
    const std::string shortData = U32(1) + "ab";
    SendUdp(peer, PortOf(reliable), U32(CRC32_Data(shortData.data(), shortData.size())) + shortData);
    SendUdp(peer, PortOf(reliable), Reliable(0, 0, "unreliable"));
    SendUdp(peer, PortOf(reliable), Reliable(7, 0, "odd type"));
    ASSERT_TRUE(net.StepUntil([&] { return net.console.Contains("(unknown type)"); }));
    for (int i = 0; i < 20; ++i)
        net.Step();
    std::vector<std::string> atReliable, atPlain;
    for (const NetEvent& e : net.Of(3))
        (e.reals.at("id") == reliable ? atReliable : atPlain).push_back(e.payload);
    EXPECT_EQ(atReliable, std::vector<std::string>{"unreliable"});
    ASSERT_EQ(atPlain.size(), 4u);
    EXPECT_EQ(atPlain[0], bad);
    EXPECT_TRUE(net.console.Contains("RELY: crc on incoming packet from 127.0.0.1:" + std::to_string(port) +
                                     " does not match, discarding!\n"));
    // None of them was taken as received: no acknowledgement follows.
    clock.Advance(1100 * 1000);
    net.Step();
    EXPECT_TRUE(Datagrams(peer, 50).empty());
    close(peer);
}

TEST(NetReliable, ThePythonPeerAndOurSocketAcknowledgeEachOther)
{
    NetworkSession net;
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    net.Call("network_set_config", {Real(2), Real(id)});
    PythonPeer peer({"reliable", std::to_string(PortOf(id))});
    ASSERT_GT(peer.Port(), 0);
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(net.Of(3)[0].payload, "rely-python");
    int32_t buffer = net.Buffer("rely-ours");
    EXPECT_EQ(net.Call("network_send_udp", {Real(id), Str("127.0.0.1"), Real(peer.Port()), Real(buffer), Real(9)}), 9);
    std::vector<std::string> lines;
    for (int i = 0; i < 2; ++i)
        lines.push_back(peer.Line([&] { net.Step(); }));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"acked 7", "data 72656c792d6f757273"}));
}

TEST(NetEvents, TheDataBufferLivesOnlyDuringItsEvent)
{
    NetworkSession net;
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    int32_t seen = -1;
    bool existed = false;
    net.during = [&](const NetEvent& e)
    {
        seen = static_cast<int32_t>(e.reals.at("buffer"));
        existed = Buffer_Get(seen) != nullptr;
    };
    int port = 0;
    int peer = UdpSocket(&port);
    SendUdp(peer, PortOf(id), "short-lived");
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_TRUE(existed);
    EXPECT_EQ(Buffer_Get(seen), nullptr);
    // A buffer that an event makes after deleting the event's own is the game's, even when it
    // takes the same index: for a payload in the socket's event block, and for one too large
    // for it, whose buffer is an ordinary one that the new buffer may take the memory of.
    int32_t made = -1;
    net.during = [&](const NetEvent& e)
    {
        net.Call("buffer_delete", {Real(e.reals.at("buffer"))});
        made = static_cast<int32_t>(net.Call("buffer_create", {Real(4), Real(buffer_fixed), Real(1)}));
    };
    size_t events = 1;
    for (const std::string& payload : {std::string("replaced"), std::string(3000, 'x')})
    {
        SendUdp(peer, PortOf(id), payload);
        ASSERT_TRUE(net.StepUntilEvents(3, ++events)) << payload.size();
        EXPECT_EQ(net.Of(3).back().payload.size(), payload.size());
        EXPECT_EQ(made, seen) << payload.size();
        EXPECT_NE(Buffer_Get(made), nullptr) << payload.size();
        net.Call("buffer_delete", {Real(made)});
    }
    close(peer);
}

TEST(NetEvents, AnAsynchronousConnectReturnsAtOnceAndReportsItsResultLater)
{
    NetworkSession net;
    int32_t server = static_cast<int32_t>(net.Call("network_create_server", {Real(0), Real(0), Real(4)}));
    net.Call("network_set_config", {Real(1), Real(1)});
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    EXPECT_EQ(net.Call("network_connect", {Real(id), Str("127.0.0.1"), Real(PortOf(server))}), 0);
    EXPECT_TRUE(net.events.empty());
    ASSERT_TRUE(net.StepUntilEvents(4, 1));
    NetEvent result = net.Of(4)[0];
    EXPECT_EQ(result.reals["succeeded"], 1);
    EXPECT_EQ(result.reals["id"], id);
    EXPECT_EQ(result.reals["port"], PortOf(server));
    ASSERT_EQ(net.Of(1).size(), 1u); // the server saw the answer
    int32_t buffer = net.Buffer("after the handshake");
    net.Call("network_send_packet", {Real(id), Real(buffer), Real(19)});
    ASSERT_TRUE(net.StepUntilEvents(3, 1));
    EXPECT_EQ(net.Of(3)[0].payload, "after the handshake");
    EXPECT_EQ(net.Of(3)[0].reals["id"], net.Of(1)[0].reals["socket"]);
}

TEST(NetEvents, TheStepsNetworkEventsFireBeforeTheStoresCallbacks)
{
    SteamSession store(480);
    Function_Network_Register();
    int32_t id = static_cast<int32_t>(testbuiltins::CallReal("network_create_socket_ext", {Real(1), Real(0)}));
    int port = 0;
    int peer = UdpSocket(&port);
    SendUdp(peer, PortOf(id), "before the store");
    usleep(20000);
    int32_t before = store.Fake().runCallbacksCalls;
    int32_t during = -1;
    store.events.during = [&](int32_t subtype)
    {
        if (subtype == NETWORK_EVENT_SUBTYPE) during = store.Fake().runCallbacksCalls;
    };
    Runner_NetworkEvents();
    EXPECT_EQ(during, before);
    EXPECT_EQ(store.Fake().runCallbacksCalls, before + 1);
    close(peer);
    Network_Reset();
    DsMap_DestroyIndex(NetworkEventMapId);
    NetworkEventMapId = -1;
    Buffer_FreeAll();
}

namespace
{
// The network built-ins handed one value fewer than they read, in a block of exactly that many (as a
// function value's call hands them over): the call reports the count and leaves the result
// undefined. Before, they read past the block for the last value.
TEST(NetBuiltinCounts, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    Function_Network_Register();
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "network_create_server network_create_server_raw network_create_socket network_create_socket_ext "
        "network_connect_raw network_destroy network_resolve network_send_packet network_send_raw "
        "network_send_udp network_send_udp_raw network_set_config",
        testvalues::Real(0)));
    Function_Clear();
}
} // namespace

namespace
{
// network_send_broadcast and network_set_timeout handed, for a socket in use, one value fewer than
// they read: the call reports the count and leaves the result undefined. Before, they read past the
// block once the socket was found.
TEST(NetBuiltinCounts, CallsForASocketInUseWithTooFewArgumentsReportTheCount)
{
    NetworkSession net;
    RuntimeErrorTrap trap;
    const double socket = net.Call("network_create_socket", {Real(SOCKET_UDP)});
    ASSERT_GE(socket, 0);
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr, "network_send_broadcast network_set_timeout", Real(socket)));
}
} // namespace

namespace
{
// network_connect takes exactly its three values and reports any other count; network_connect_raw
// reads its three and leaves further ones alone, so a call with one more value connects.
TEST(NetBuiltinCounts, ConnectRawWithAnExtraValueConnectsWhereConnectReportsTheCount)
{
    NetworkSession net;
    RuntimeErrorTrap trap;
    int port = 0;
    const int listener = ListenTcp(&port);
    const double raw = net.Call("network_create_socket", {Real(SOCKET_TCP)});
    EXPECT_EQ(net.Call("network_connect_raw", {Real(raw), Str("127.0.0.1"), Real(port), Real(7)}), 0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    const int accepted = AcceptTcp(listener);
    EXPECT_GE(accepted, 0);
    const double framed = net.Call("network_create_socket", {Real(SOCKET_TCP)});
    trap.Next();
    EXPECT_EQ(net.Call("network_connect", {Real(framed), Str("127.0.0.1"), Real(port), Real(7)}), -1);
    EXPECT_NE(trap.LastReport().find("Illegal argument count"), std::string::npos) << trap.LastReport();
    if (accepted >= 0) close(accepted);
    close(listener);
}
} // namespace

namespace
{
// The built-ins that read several numbers read them first to last: of the unreadable arguments
// from one on, the first is the one the error names.
TEST(NetBuiltinCounts, TheFirstUnreadableArgumentIsTheOneReported)
{
    NetworkSession net;
    const double socket = net.Call("network_create_socket", {Real(SOCKET_UDP)});
    ASSERT_GE(socket, 0);
    // Readable values (a socket, a host, numbers), those from the first checked on replaced.
    const std::vector<testbuiltins::ConvertibleValue> udp = {
        {nullptr, socket}, {"127.0.0.1", 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
    const testbuiltins::ArgumentOrderCase cases[] = {
        {"network_create_socket_ext", testbuiltins::Numbers({0, 0}), 0},
        {"network_send_udp", udp, 2},
        {"network_send_udp_raw", udp, 2},
    };
    RuntimeErrorTrap trap;
    for (const auto& c : cases)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, c.first);
}
} // namespace
