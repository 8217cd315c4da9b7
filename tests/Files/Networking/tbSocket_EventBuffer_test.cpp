// The data event's buffer of small payloads: a fixed buffer holding the payload and a cleared
// byte past it whatever the events before it did to theirs, and a buffer of its own for an
// event that fires while another event's buffer of the same socket is still in use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Network.h"
#include "tests/support/TestNetwork.h"

using namespace testvalues;
using namespace testnet;

namespace
{
// What an event saw of its buffer while it ran.
struct EventBufferSeen
{
    std::string bytes; // the buffer's size worth of bytes
    int32_t kind = -1;
    int32_t alignment = -1;
    int past = -1; // the byte past the end
};

EventBufferSeen EventBufferLook(int32_t index)
{
    EventBufferSeen seen;
    IBuffer* b = Buffer_Get(index);
    if (!b) return seen;
    seen.bytes.assign(reinterpret_cast<const char*>(b->data), static_cast<size_t>(b->size));
    seen.kind = b->kind;
    seen.alignment = b->alignment;
    seen.past = b->data[b->size];
    return seen;
}
} // namespace

TEST(NetEventBuffer, EachPayloadArrivesWholeWhateverTheEventsBeforeItDidToTheirBuffers)
{
    NetworkSession net;
    int32_t id = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    const std::string big(5000, 'B'); // past the small payloads: a block of its own
    struct Case
    {
        std::string payload;
        const char* action; // what the event does to its buffer afterwards
    };
    const std::vector<Case> cases = {
        {"a much longer first payload", "scribble"},
        {"short", "resize"},
        {"x", "delete"},
        {big, "scribble"},
        {std::string(32, 't'), "none"},
        {std::string(2048, 'm'), "scribble"},
        {std::string(2049, 'n'), "none"},
        {"after-all", "none"},
        {"", "none"},
    };
    std::vector<EventBufferSeen> seen;
    net.during = [&](const NetEvent& e)
    {
        if (e.Type() != 3) return;
        int32_t index = static_cast<int32_t>(e.reals.at("buffer"));
        seen.push_back(EventBufferLook(index));
        const std::string action = cases[seen.size() - 1].action;
        IBuffer* b = Buffer_Get(index);
        ASSERT_NE(b, nullptr);
        if (action == "scribble")
            std::memset(b->data, '#', static_cast<size_t>(b->size) + 1);
        else if (action == "resize")
        {
            b->Resize(4000);
            std::memset(b->data, '%', 4000);
        }
        else if (action == "delete")
            Buffer_Delete(index);
    };
    int senderPort = 0;
    int sender = UdpSocket(&senderPort);
    for (const Case& c : cases)
    {
        // An empty datagram carries no event: its case is sent framed (a header and nothing).
        SendUdp(sender, PortOf(id), c.payload.empty() ? Frame("") : c.payload);
        ASSERT_TRUE(net.StepUntil([&] { return seen.size() == static_cast<size_t>(&c - cases.data()) + 1; }))
            << c.payload.substr(0, 20);
    }
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(seen[i].bytes, cases[i].payload) << i;
        EXPECT_EQ(seen[i].kind, buffer_fixed) << i;
        EXPECT_EQ(seen[i].alignment, 1) << i;
        EXPECT_EQ(seen[i].past, 0) << i;
    }
    // No buffer outlives its event, the deleted one included.
    for (const NetEvent& e : net.Of(3))
        EXPECT_EQ(Buffer_Get(static_cast<int32_t>(e.reals.at("buffer"))), nullptr);
    close(sender);
}

TEST(NetEventBuffer, AnEventOfTheSameSocketInAPassNestedInAnEventHasItsOwnBuffer)
{
    // A synchronous connect in a datagram server's event serves the servers while it waits:
    // the datagram server's next datagram fires its event inside the first one's.
    NetworkSession net;
    int32_t datagrams = static_cast<int32_t>(net.Call("network_create_server", {Real(1), Real(0), Real(4)}));
    int32_t framed = static_cast<int32_t>(net.Call("network_create_server", {Real(0), Real(0), Real(4)}));
    int32_t client = static_cast<int32_t>(net.Call("network_create_socket", {Real(0)}));
    ASSERT_GE(datagrams, 0);
    ASSERT_GE(framed, 0);
    int depth = 0;
    std::vector<std::string> outerBefore, outerAfter, inner;
    double connected = -2;
    net.during = [&](const NetEvent& e)
    {
        if (e.Type() != 3 || static_cast<int32_t>(e.reals.at("id")) != datagrams) return;
        // The event's record is not used past the nested events, which add records of their own.
        const int32_t index = static_cast<int32_t>(e.reals.at("buffer"));
        if (depth > 0)
        {
            inner.push_back(EventBufferLook(index).bytes);
            return;
        }
        ++depth;
        outerBefore.push_back(EventBufferLook(index).bytes);
        connected = net.Call("network_connect", {Real(client), Str("127.0.0.1"), Real(PortOf(framed))});
        outerAfter.push_back(EventBufferLook(index).bytes);
        --depth;
    };
    int senderPort = 0;
    int sender = UdpSocket(&senderPort);
    SendUdp(sender, PortOf(datagrams), "outer payload");
    SendUdp(sender, PortOf(datagrams), "inner");
    ASSERT_TRUE(net.StepUntil([&] { return outerAfter.size() == 1; }));
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(outerBefore, std::vector<std::string>{"outer payload"});
    EXPECT_EQ(inner, std::vector<std::string>{"inner"});
    // The outer event's buffer still holds its own payload after the inner event.
    EXPECT_EQ(outerAfter, std::vector<std::string>{"outer payload"});
    close(sender);
}
