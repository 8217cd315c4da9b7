// The networking events' async_load map from one event to the next: each event leaves the map
// holding its own entries and nothing else, in the order a freshly made map gives them, whatever
// the event before left there or a script changed in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Network.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestNetwork.h"

using namespace testvalues;
using namespace testnet;

namespace
{
// The map's entries in its own order, each as "key=value" (texts quoted; other kinds by
// their kind number).
std::vector<std::string> EventMapWalk(const CDS_Map* map)
{
    std::vector<std::string> out;
    if (!map) return out;
    for (CDS_MapEntry* e = map->FindFirst(); e; e = map->FindNext(&e->key))
    {
        std::string item = ScriptValue_TextOrEmpty(&e->key);
        item += "=";
        if (e->value.kind == static_cast<uint32_t>(ValueKind::Real))
            item += std::to_string(static_cast<long long>(e->value.real));
        else if (e->value.kind == static_cast<uint32_t>(ValueKind::String))
            item += "\"" + std::string(ScriptValue_TextOrEmpty(&e->value)) + "\"";
        else
            item += "<kind " + std::to_string(e->value.kind) + ">";
        out.push_back(item);
    }
    return out;
}

// What a freshly made map holding a data event's entries walks as.
std::vector<std::string> EventMapFreshData(int32_t socket, int32_t buffer, int32_t size, int32_t port)
{
    CDS_Map fresh;
    auto number = [&](const char* key, double value)
    {
        ScriptValue k = Str(key), v = Real(value);
        fresh.Add(&k, &v);
        ScriptValue_Release(&k);
    };
    number("type", 3);
    number("id", socket);
    number("buffer", buffer);
    number("size", size);
    ScriptValue k = Str("ip"), v = Str("127.0.0.1");
    fresh.Add(&k, &v);
    ScriptValue_Release(&k);
    ScriptValue_Release(&v);
    number("port", port);
    return EventMapWalk(&fresh);
}

// The keys of the map's entries, in its order.
std::vector<std::string> EventMapKeys(const CDS_Map* map)
{
    std::vector<std::string> keys;
    for (const std::string& item : EventMapWalk(map))
        keys.push_back(item.substr(0, item.find('=')));
    return keys;
}

// A UDP socket of the table and two plain peers that send to it.
struct EventMapPeers
{
    NetworkSession net;
    int32_t socket = static_cast<int32_t>(net.Call("network_create_socket_ext", {Real(1), Real(0)}));
    int portA = 0, portB = 0;
    int a = UdpSocket(&portA);
    int b = UdpSocket(&portB);
    std::vector<int32_t> buffers; // each data event's buffer

    EventMapPeers()
    {
        net.during = [this](const NetEvent& e)
        {
            if (e.Type() == 3) buffers.push_back(static_cast<int32_t>(e.reals.at("buffer")));
        };
    }
    ~EventMapPeers()
    {
        close(a);
        close(b);
    }
    EventMapPeers(const EventMapPeers&) = delete;
    EventMapPeers& operator=(const EventMapPeers&) = delete;

    // Sends the bytes from one peer and steps until their data event has fired.
    bool Deliver(int from, const std::string& bytes)
    {
        size_t before = net.Of(3).size();
        SendUdp(from, PortOf(socket), bytes);
        return net.StepUntilEvents(3, before + 1);
    }
};
} // namespace

TEST(NetEventMap, EachDataEventLeavesItsOwnEntriesInTheOrderOfAFreshMap)
{
    EventMapPeers peers;
    ASSERT_TRUE(peers.Deliver(peers.a, "one"));
    EXPECT_EQ(EventMapWalk(DsMap_Get(NetworkEventMapId)),
              EventMapFreshData(peers.socket, peers.buffers[0], 3, peers.portA));
    // The next event of the same keys writes every value anew.
    ASSERT_TRUE(peers.Deliver(peers.b, "three"));
    EXPECT_EQ(EventMapWalk(DsMap_Get(NetworkEventMapId)),
              EventMapFreshData(peers.socket, peers.buffers[1], 5, peers.portB));
    EXPECT_EQ(peers.net.Of(3)[1].payload, "three");
    EXPECT_EQ(peers.net.Of(3)[1].reals.at("port"), peers.portB);
}

TEST(NetEventMap, AnEventAfterOneOfOtherKeysHoldsOnlyItsOwn)
{
    EventMapPeers peers;
    int32_t server =
        static_cast<int32_t>(peers.net.Call("network_create_server_raw", {Real(0), Real(0), Real(4)}));
    int client = ConnectTcp(PortOf(server));
    ASSERT_GE(client, 0);
    ASSERT_TRUE(peers.net.StepUntilEvents(1, 1));
    std::vector<std::string> connect = EventMapKeys(DsMap_Get(NetworkEventMapId));
    std::sort(connect.begin(), connect.end());
    ASSERT_EQ(connect, (std::vector<std::string>{"id", "ip", "other_port", "port", "socket", "type"}));
    ASSERT_TRUE(peers.Deliver(peers.a, "after"));
    EXPECT_EQ(EventMapWalk(DsMap_Get(NetworkEventMapId)),
              EventMapFreshData(peers.socket, peers.buffers[0], 5, peers.portA));
    close(client);
}

TEST(NetEventMap, WhatAScriptChangedInTheMapIsGoneAtTheNextEvent)
{
    struct Case
    {
        const char* change;
        std::function<void(CDS_Map*)> apply;
    };
    auto key = [](const char* text)
    {
        ScriptValue k = Str(text);
        return k;
    };
    const std::vector<Case> cases = {
        {"an entry added",
         [&](CDS_Map* m)
         {
             ScriptValue k = key("extra"), v = Real(1);
             m->Add(&k, &v);
             ScriptValue_Release(&k);
         }},
        {"an entry taken out",
         [&](CDS_Map* m)
         {
             ScriptValue k = key("size");
             m->Delete(&k);
             ScriptValue_Release(&k);
         }},
        {"an entry swapped for another",
         [&](CDS_Map* m)
         {
             ScriptValue gone = key("size"), k = key("extra"), v = Real(2);
             m->Delete(&gone);
             m->Add(&k, &v);
             ScriptValue_Release(&gone);
             ScriptValue_Release(&k);
         }},
        {"an entry taken out and put back under the map's own key",
         [&](CDS_Map* m)
         {
             ScriptValue k = key("id");
             ScriptValue own;
             ScriptValue::CopyConstruct(&own, &m->Find(&k)->key);
             ScriptValue v = Real(77);
             m->Delete(&own);
             m->Add(&own, &v);
             ScriptValue_Release(&own);
             ScriptValue_Release(&k);
         }},
        {"an entry put back under a key of the script's own",
         [&](CDS_Map* m)
         {
             ScriptValue k = key("ip"), v = Str("elsewhere");
             m->Delete(&k);
             m->Add(&k, &v);
             ScriptValue_Release(&k);
             ScriptValue_Release(&v);
         }},
        {"a number made text",
         [&](CDS_Map* m)
         {
             ScriptValue k = key("port"), v = Str("a port");
             m->Replace(&k, &v);
             ScriptValue_Release(&k);
             ScriptValue_Release(&v);
         }},
        {"every entry cleared", [&](CDS_Map* m) { m->Clear(); }},
    };
    EventMapPeers peers;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        bool changed = false;
        peers.net.during = [&](const NetEvent& e)
        {
            peers.buffers.push_back(static_cast<int32_t>(e.reals.at("buffer")));
            if (changed) return;
            changed = true;
            c.apply(DsMap_Get(NetworkEventMapId));
        };
        ASSERT_TRUE(peers.Deliver(peers.a, "first"));
        ASSERT_TRUE(changed);
        ASSERT_TRUE(peers.Deliver(peers.b, "second!"));
        EXPECT_EQ(EventMapWalk(DsMap_Get(NetworkEventMapId)),
                  EventMapFreshData(peers.socket, peers.buffers.back(), 7, peers.portB));
    }
}

TEST(NetEventMap, ANestedListLeftInTheMapIsDestroyedByTheNextEvent)
{
    EventMapPeers peers;
    int32_t list = DsList_Create();
    bool changed = false;
    peers.net.during = [&](const NetEvent& e)
    {
        peers.buffers.push_back(static_cast<int32_t>(e.reals.at("buffer")));
        if (changed) return;
        changed = true;
        ScriptValue k = Str("buffer");
        ScriptValue nested;
        ScriptValue_SetReal(&nested, list);
        nested.kind = DS_MARK_LIST;
        DsMap_Get(NetworkEventMapId)->Replace(&k, &nested);
        ScriptValue_Release(&k);
    };
    ASSERT_TRUE(peers.Deliver(peers.a, "first"));
    EXPECT_NE(DsList_Get(list), nullptr);
    ASSERT_TRUE(peers.Deliver(peers.b, "second"));
    EXPECT_EQ(DsList_Get(list), nullptr);
    EXPECT_EQ(EventMapWalk(DsMap_Get(NetworkEventMapId)),
              EventMapFreshData(peers.socket, peers.buffers.back(), 6, peers.portB));
}

TEST(NetEventMap, AnEventAfterTheMapWasDestroyedMakesANewOne)
{
    EventMapPeers peers;
    ASSERT_TRUE(peers.Deliver(peers.a, "first"));
    DsMap_DestroyIndex(NetworkEventMapId);
    ASSERT_TRUE(peers.Deliver(peers.b, "second"));
    ASSERT_NE(DsMap_Get(NetworkEventMapId), nullptr);
    EXPECT_EQ(EventMapWalk(DsMap_Get(NetworkEventMapId)),
              EventMapFreshData(peers.socket, peers.buffers.back(), 6, peers.portB));
}

// A game destroys async_load in its event and makes a map, which takes the same index: that map
// is the game's, so the next event leaves it alone and fills a map of its own.
TEST(NetEventMap, AMapTheGameMadeAtTheDestroyedMapsIndexIsLeftAlone)
{
    int32_t id = -1;
    if (!Function_Find("ds_map_create", &id)) Function_Data_Structures_Register();
    EventMapPeers peers;
    int32_t made = -1, handed = -1;
    peers.net.during = [&](const NetEvent& e)
    {
        peers.buffers.push_back(static_cast<int32_t>(e.reals.at("buffer")));
        if (made >= 0) return;
        handed = AsyncEventMaps.asyncLoad;
        peers.net.Call("ds_map_destroy", {Real(handed)});
        made = static_cast<int32_t>(peers.net.Call("ds_map_create", {}));
        peers.net.Call("ds_map_add", {Real(made), Str("kept"), Real(5)});
    };
    ASSERT_TRUE(peers.Deliver(peers.a, "first"));
    ASSERT_EQ(made, handed);
    ASSERT_TRUE(peers.Deliver(peers.b, "second"));
    EXPECT_EQ(EventMapWalk(DsMap_Get(made)), (std::vector<std::string>{"kept=5"}));
    EXPECT_NE(NetworkEventMapId, made);
    EXPECT_EQ(peers.net.Of(3)[1].reals.at("port"), peers.portB);
    EXPECT_EQ(EventMapWalk(DsMap_Get(NetworkEventMapId)),
              EventMapFreshData(peers.socket, peers.buffers.back(), 6, peers.portB));
    DsMap_DestroySlot(made);
}
