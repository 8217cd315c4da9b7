// The remote debugger's replies as a debugger peer of our own reads them over loopback: the
// peer runs on a thread of its own while the test services the connection.
#include "Files/Debug/Debug_NetworkInterface.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Profiler.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Sequences.h"
#include "Pondrel.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDebugger.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"
#include "tools/asm/Asm.h"

int32_t Debug_PickedInstance(); // kept with the service

namespace
{
constexpr uint32_t PacketsMagic = 0xBE11C0DEu;

std::string PacketsRequest(uint32_t command, const std::string& fields)
{
    return testnet::U32(PacketsMagic) + testnet::U32(44) +
           testnet::U32(static_cast<uint32_t>(16 + fields.size())) + testnet::U32(command) + fields;
}

uint32_t PacketsWord(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Blocking reads of exactly n bytes (fewer when the peer's read time-out ends them).
std::string PacketsReadExactly(int fd, size_t n)
{
    std::string out;
    char block[65536];
    while (out.size() < n)
    {
        const ssize_t got = recv(fd, block, std::min(sizeof block, n - out.size()), 0);
        if (got <= 0) break;
        out.append(block, static_cast<size_t>(got));
    }
    return out;
}

// One reply: its whole bytes as the header's length announces them.
std::string PacketsReadReply(int fd)
{
    std::string reply = PacketsReadExactly(fd, 8);
    if (reply.size() < 8) return reply;
    const uint32_t length = PacketsWord(reply, 4);
    if (length > 8) reply += PacketsReadExactly(fd, length - 8);
    return reply;
}

// The debugger's server on a free loopback port with a peer connected past its handshake.
class PacketsSession
{
  public:
    PacketsSession() : savedVersion2(Runner.version2Data)
    {
        Runner.version2Data = true;
        const int listener = testnet::ListenTcp(&port);
        close(listener);
        if (!Debug_StartServer(port)) return;
        fd = testnet::ConnectTcp(port);
        if (fd < 0) return;
        timeval wait{3, 0}; // a reply that never ends does not hold the peer for ever
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        std::string greeting;
        for (int i = 0; i < 5000 && greeting.size() < HANDSHAKE_GREETING_SIZE; ++i)
        {
            Debug_Service();
            greeting += testnet::Receive(fd, 1, HANDSHAKE_GREETING_SIZE - greeting.size());
        }
        testnet::SendAll(fd, testnet::U32(HANDSHAKE_ANSWER_WORD1) + testnet::U32(HANDSHAKE_ANSWER_WORD2) +
                                 testnet::U32(HANDSHAKE_ANSWER_SIZE) + testnet::U32(0));
        std::string reply;
        for (int i = 0; i < 5000 && reply.size() < HANDSHAKE_REPLY_SIZE; ++i)
        {
            Debug_Service();
            reply += testnet::Receive(fd, 1, HANDSHAKE_REPLY_SIZE - reply.size());
        }
        connected = Debug_IsConnected();
    }
    ~PacketsSession()
    {
        if (fd >= 0) close(fd);
        Debug_Shutdown();
        DebuggerPaused = false;
        TimingWaitEnabled = true;
        Runner.version2Data = savedVersion2;
        Runner.quitReceived = false;
    }
    // The connected peer's reply buffer on the server's side.
    IBuffer* ReplyBuffer() const
    {
        tbServer* server = Debug_Server();
        if (!server || !server->watchSet) return nullptr;
        for (uint32_t i = 0; i < server->watchSet->span; ++i)
        {
            tbSocket* client = server->watchSet->slots[i];
            if (client && client != server->mainSocket) return client->debugBuffer;
        }
        return nullptr;
    }
    PacketsSession(const PacketsSession&) = delete;
    PacketsSession& operator=(const PacketsSession&) = delete;

    // The peer's thread sends the request and reads one reply while the connection is
    // serviced here. A game that holds on without answering for seconds is told to quit, which
    // ends any wait of the debugger's (heldOn tells).
    std::string Ask(const std::string& request)
    {
        std::atomic<bool> done{false};
        std::string reply;
        heldOn = false;
        std::thread peer(
            [&]
            {
                testnet::SendAll(fd, request);
                reply = PacketsReadReply(fd);
                if (reply.empty())
                {
                    heldOn = true;
                    Runner.quitReceived = true;
                    reply = PacketsReadReply(fd);
                }
                done = true;
            });
        while (!done)
        {
            Debug_Service();
            usleep(1000);
        }
        peer.join();
        return reply;
    }

    CapturedConsole console;
    std::atomic<bool> heldOn{false};
    bool savedVersion2;
    int port = 0;
    int fd = -1;
    bool connected = false;
};
} // namespace

namespace
{
// The buffers command asking for the first 1024-byte page of the same buffer `items` times.
std::string PacketsPagesRequest(int32_t buffer, uint32_t items)
{
    std::string fields = testnet::U32(items);
    for (uint32_t i = 0; i < items; ++i)
        fields += testnet::U32(static_cast<uint32_t>(buffer)) + testnet::U32(0);
    return PacketsRequest(16, fields);
}
} // namespace

TEST(DebugPackets, AReplyPastTheReplyBuffersSizeDoublesIt)
{
    // As the byte buffer's typed writes grow it: the size doubles until the reply fits, and a
    // reply of a megabyte is not copied anew at each of its words.
    testbuffers::RegisterOnce();
    const int32_t buffer = Buffer_Create(1024, buffer_fixed, 1);
    ASSERT_GE(buffer, 0);
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        ASSERT_NE(s.ReplyBuffer(), nullptr);
        const int32_t start = s.ReplyBuffer()->size;
        const std::string reply = s.Ask(PacketsPagesRequest(buffer, 1000));
        EXPECT_EQ(reply.size(), 16u + 1000u * (4u + 24u + 1024u));
        const int32_t size = s.ReplyBuffer()->size;
        EXPECT_GE(static_cast<size_t>(size), reply.size());
        int32_t doubled = start;
        while (doubled < size)
            doubled *= 2;
        EXPECT_EQ(size, doubled) << "from " << start;
    }
    Buffer_Delete(buffer);
}

TEST(DebugPackets, AReplyLargerThanTheSocketTakesAtOnceArrivesWholeAndTheNextOneAfterIt)
{
    // About ten megabytes, more than the connection holds at once.
    testbuffers::RegisterOnce();
    const int32_t buffer = Buffer_Create(1024, buffer_fixed, 1);
    ASSERT_GE(buffer, 0);
    constexpr uint32_t items = 10000;
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        const std::string big = s.Ask(PacketsPagesRequest(buffer, items));
        ASSERT_GE(big.size(), 16u);
        EXPECT_EQ(PacketsWord(big, 0), PacketsMagic);
        EXPECT_EQ(big.size(), PacketsWord(big, 4));
        EXPECT_EQ(big.size(), 16u + items * (4u + 24u + 1024u));
        EXPECT_EQ(PacketsWord(big, 12), items);
        // The stream goes on with the next reply.
        const std::string status = s.Ask(PacketsRequest(1, testnet::U32(5) + testnet::U32(0)));
        EXPECT_EQ(PacketsWord(status, 0), PacketsMagic);
        EXPECT_EQ(PacketsWord(status, 8), 1u);
        EXPECT_EQ(PacketsWord(status, 16), 5u);
    }
    Buffer_Delete(buffer);
}

namespace
{
// The watch command with one watch (id 3) of the assembled code, its calls linked by name.
std::string PacketsWatchRequest(const std::string& source)
{
    GameDataDescription d;
    std::string error;
    EXPECT_TRUE(Asm_Assemble(".code w\n" + source, &d, &error)) << error;
    if (d.codes.empty()) return "";
    std::string fields = testnet::U32(1) + testnet::U32(3) + testnet::U32(2) + std::string("w", 2);
    fields += testnet::U32(static_cast<uint32_t>(d.codes[0].words.size() * 4));
    for (uint32_t w : d.codes[0].words)
        fields += testnet::U32(w);
    fields += testnet::U32(0); // no variables
    fields += testnet::U32(static_cast<uint32_t>(d.functions.size()));
    for (const GDFunction& f : d.functions)
    {
        fields += testnet::U32(static_cast<uint32_t>(f.name.size() + 1)) + f.name + '\0';
        fields += testnet::U32(static_cast<uint32_t>(f.places.size()));
        for (const GDPlace& place : f.places)
            fields += testnet::U32(static_cast<uint32_t>(place.word * 4));
    }
    fields += testnet::U32(0) + testnet::U32(0); // no strings, no marks
    return PacketsRequest(10, fields);
}
} // namespace

TEST(DebugPackets, AWatchThatReportsAnErrorIsAnsweredWithoutHoldingTheGame)
{
    // An error reported while a debugger is connected holds the game until the debugger
    // resumes it; one reported by the debugger's own watch cannot be resumed, since the
    // debugger's next request is read only once the watch has been answered.
    Function_Interaction_Register();
    const int32_t savedExitCode = Runner.exitCode;
    {
        RuntimeErrorTrap trap; // the report is forgotten again
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        const std::string reply =
            s.Ask(PacketsWatchRequest("    push.e 0\n    conv.i.v\n    push.e 1\n    conv.i.v\n"
                                      "    call.i show_error 2\n"));
        EXPECT_FALSE(s.heldOn);
        EXPECT_EQ(PacketsWord(reply, 8), 10u);
        EXPECT_EQ(PacketsWord(reply, 12), 1u);
        EXPECT_EQ(PacketsWord(reply, 16), 3u);
        EXPECT_FALSE(DebuggerPaused);
        EXPECT_FALSE(trap.LastReport().empty()); // the error was reported
    }
    Runner.exitCode = savedExitCode;
    Function_Clear();
}

TEST(DebugPackets, AScriptObjectIsAnsweredWithItsPropertiesByName)
{
    // The script-objects command answers each live object with its properties, each its name
    // (a NUL-terminated text) and its value.
    TBObjectBase* object = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    ASSERT_NE(object, nullptr);
    object->AddReal("packets_hp", 5.0, 1);
    // Its prototype, kept in an internal slot of its map, is no property.
    TBObjectBase* prototype = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    ASSERT_NE(prototype, nullptr);
    JS_SetInternalSlotObject(object, JS_SLOT_PROTOTYPE, prototype, 0);
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        const uint64_t handle = reinterpret_cast<uintptr_t>(object);
        const std::string reply =
            s.Ask(PacketsRequest(8, testnet::U32(1) + testnet::U32(static_cast<uint32_t>(handle)) +
                                        testnet::U32(static_cast<uint32_t>(handle >> 32))));
        std::string expected = testnet::U32(1) + testnet::U32(static_cast<uint32_t>(handle)) +
                               testnet::U32(static_cast<uint32_t>(handle >> 32)) + testnet::U32(1) +
                               testnet::U32(1) + std::string("packets_hp", 11) + testnet::U32(0);
        const double hp = 5.0;
        expected.append(reinterpret_cast<const char*>(&hp), 8);
        ASSERT_GE(reply.size(), 12u);
        EXPECT_EQ(PacketsWord(reply, 8), 8u);
        EXPECT_EQ(reply.substr(12), expected);
    }
    TestScriptObjects_FreeAll(); // the object and the name it bound
}

TEST(DebugPackets, AGlobalNamedInTheGameStructureIsNotNamedAgainWithItsValue)
{
    // The game-structure message names every global; the interpreter state that asks for the
    // globals' names then sends none for them (u32 0 in the name's place), where without the
    // structure it names each once.
    TestWorld world(4, 4);
    Code_Variable_Bind("score", VARIABLE_SCOPE_GLOBAL, 1);
    ASSERT_NE(Variable_Global_CreateObject(), nullptr);
    ScopedValue value(9.0);
    Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + 1, VM_NO_ARRAY_INDEX, &value.v);
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        DebugSendGlobalNames = true;
        const std::string structure = s.Ask(PacketsRequest(2, ""));
        EXPECT_NE(structure.find(std::string("score", 6)), std::string::npos);
        const std::string state = s.Ask(PacketsRequest(11, testnet::U32(8)));
        DebugSendGlobalNames = false;
        const double nine = 9.0;
        std::string expected = testnet::U32(0) + testnet::U32(1) + testnet::U32(1) + testnet::U32(0) +
                               testnet::U32(static_cast<uint32_t>(ValueKind::Real));
        expected.append(reinterpret_cast<const char*>(&nine), 8);
        ASSERT_GE(state.size(), 12 + expected.size());
        EXPECT_EQ(PacketsWord(state, 8), 11u);
        EXPECT_EQ(state.substr(12, expected.size()), expected);
        EXPECT_FALSE(s.console.Contains("Sending global name:")) << s.console.Text();
    }
}

namespace
{
// An array value of `rows` rows of one real each.
ScriptValue PacketsArrayOfRows(int32_t rows)
{
    ScriptValue a;
    a.kind = static_cast<uint32_t>(ValueKind::Array);
    a.flags = 0;
    a.arr = ValueArray_Create(&a);
    for (int32_t row = 0; row < rows; ++row)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, row);
        ValueArray_SetRowElement(&a, &v, row, 0);
    }
    return a;
}

std::string PacketsU64(uint64_t v)
{
    return testnet::U32(static_cast<uint32_t>(v)) + testnet::U32(static_cast<uint32_t>(v >> 32));
}

std::string PacketsF64(double d)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    return PacketsU64(bits);
}
} // namespace

TEST(DebugPackets, ReadCommandsAnswerTheFieldsTheirRequestsAskFor)
{
    // Each request's reply words from the given place on, and what the request changed.
    Function_Data_Structures_Register();
    const int32_t list = static_cast<int32_t>(testbuiltins::CallReal("ds_list_create", {}));
    testbuiltins::CallReal("ds_list_add", {testvalues::Real(list), testvalues::Real(1)});
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        // Arrays made while the debugger's server tracks them.
        ScriptValue ten = PacketsArrayOfRows(10), twelve = PacketsArrayOfRows(12);
        auto arrays = [](const ScriptValue& array, int32_t first)
        {
            return PacketsRequest(12, testnet::U32(1) + PacketsU64(reinterpret_cast<uintptr_t>(array.arr)) +
                                          testnet::U32(static_cast<uint32_t>(first)));
        };
        ScriptValue dead;
        dead.arr = reinterpret_cast<ValueArray*>(static_cast<uintptr_t>(64));
        auto status = [](int32_t flags)
        { return PacketsRequest(1, testnet::U32(7) + testnet::U32(static_cast<uint32_t>(flags))); };
        auto setListEntry = [list](uint32_t type, const std::string& value)
        {
            return PacketsRequest(17, testnet::U32(0) + testnet::U32(static_cast<uint32_t>(list)) + testnet::U32(0) +
                                          testnet::U32(0) + testnet::U32(type) + value);
        };
        const struct
        {
            const char* what;
            std::string request;
            size_t at;
            std::vector<uint32_t> words;
            std::function<void()> after;
        } cases[] = {
            {"an array of 10 rows from below 0: all of them", arrays(ten, -1), 24, {10, 0, 10}, {}},
            {"an array of 12 rows from 0: the first 10", arrays(twelve, 0), 24, {12, 0, 10}, {}},
            {"no live array from below 0: first row 0", arrays(dead, -5), 24, {0, 0, 0}, {}},
            {"status flag bit 1: the frame-rate wait off", status(2), 16, {7},
             [] {
                 EXPECT_FALSE(TimingWaitEnabled);
                 EXPECT_FALSE(Profiler::Enabled());
             }},
            {"status flag bit 0: the profiler on", status(1), 16, {7},
             [] {
                 EXPECT_TRUE(TimingWaitEnabled);
                 EXPECT_TRUE(Profiler::Enabled());
                 Profiler::Enable(false);
             }},
            {"a value of type 2 is a real", setListEntry(2, PacketsF64(7.5)), 12, {1},
             [list] {
                 EXPECT_EQ(testbuiltins::CallReal("ds_list_find_value", {testvalues::Real(list), testvalues::Real(0)}),
                           7.5);
             }},
            {"the request's own buffer is not shown", PacketsPagesRequest(0, 1), 12, {1, 0, 0xffffffffu}, {}},
            {"no debug information: a zero word", PacketsRequest(21, ""), 4, {12, 0}, {}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            const std::string reply = s.Ask(c.request);
            std::vector<uint32_t> words;
            for (size_t i = 0; i < c.words.size(); ++i)
                words.push_back(PacketsWord(reply, c.at + 4 * i));
            EXPECT_EQ(words, c.words);
            if (c.after) c.after();
        }
        ScriptValue_Release(&ten);
        ScriptValue_Release(&twelve);
    }
    DS_FreeAll();
    Function_Clear();
}

namespace
{
// The record the instances command sends for an instance, as the writer gives it.
std::string PacketsInstanceRecord(CInstance* instance)
{
    IBuffer record(16, buffer_grow, 1);
    Debug_WriteInstance(&record, instance);
    return std::string(reinterpret_cast<const char*>(record.data), static_cast<size_t>(record.position));
}
} // namespace

TEST(DebugPackets, TheInstancesCommandAnswersEachIdWithItsRecordOrAZero)
{
    TestWorld world;
    world.AddObject(2, "obj_packets_probe");
    world.Link();
    CInstance* probe = world.Spawn(2, 12.0f, 34.0f);
    ASSERT_NE(probe, nullptr);
    const uint32_t id = static_cast<uint32_t>(probe->id);
    const uint32_t missing = id + 5000;
    PacketsSession s;
    ASSERT_TRUE(s.connected);
    const std::string expected = testnet::U32(2) + testnet::U32(id) + testnet::U32(1) +
                                 PacketsInstanceRecord(probe) + testnet::U32(missing) + testnet::U32(0);
    const std::string alone = s.Ask(PacketsRequest(7, testnet::U32(2) + testnet::U32(id) + testnet::U32(missing)));
    ASSERT_GE(alone.size(), 12u);
    EXPECT_EQ(PacketsWord(alone, 8), 7u);
    EXPECT_EQ(alone.substr(12), expected);
    // The same in a batch, followed by the instance the debugger picked (15).
    const std::string batch = s.Ask(PacketsRequest(
        19, testnet::U32(2) + testnet::U32(7) + testnet::U32(2) + testnet::U32(id) + testnet::U32(missing) +
                testnet::U32(15)));
    const std::string picked = testnet::U32(static_cast<uint32_t>(Debug_PickedInstance()));
    EXPECT_EQ(batch.substr(8), testnet::U32(19) + testnet::U32(2) + testnet::U32(7) + expected + testnet::U32(15) +
                                   picked);
    // A count past the ids the request holds answers the ids it has.
    const std::string shortList = s.Ask(PacketsRequest(7, testnet::U32(3) + testnet::U32(id)));
    EXPECT_EQ(shortList.substr(12), testnet::U32(1) + testnet::U32(id) + testnet::U32(1) + PacketsInstanceRecord(probe));
    // The pick alone has a reply of its own.
    const std::string pick = s.Ask(PacketsRequest(15, ""));
    EXPECT_EQ(pick.substr(4), testnet::U32(16) + testnet::U32(15) + picked);
}

TEST(DebugPackets, SetValueStoresIntoEachKindOfDataStructureAndRefusesAShortRequest)
{
    using testbuiltins::CallReal;
    using testvalues::Real;
    Function_Data_Structures_Register();
    const double list = CallReal("ds_list_create", {});
    CallReal("ds_list_add", {Real(list), Real(1)});
    const double map = CallReal("ds_map_create", {});
    CallReal("ds_map_add", {Real(map), Real(3), Real(1)});
    const double stack = CallReal("ds_stack_create", {});
    CallReal("ds_stack_push", {Real(stack), Real(1)});
    CallReal("ds_stack_push", {Real(stack), Real(2)});
    const double queue = CallReal("ds_queue_create", {});
    CallReal("ds_queue_enqueue", {Real(queue), Real(1)});
    CallReal("ds_queue_enqueue", {Real(queue), Real(2)});
    const double priority = CallReal("ds_priority_create", {});
    CallReal("ds_priority_add", {Real(priority), Real(1), Real(10)});
    const double grid = CallReal("ds_grid_create", {Real(2), Real(2)});
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        auto set = [](uint32_t kind, double index, int32_t position, int32_t row, const std::string& value)
        {
            return PacketsRequest(17, testnet::U32(kind) + testnet::U32(static_cast<uint32_t>(index)) +
                                          testnet::U32(static_cast<uint32_t>(position)) +
                                          testnet::U32(static_cast<uint32_t>(row)) + value);
        };
        const std::string real = testnet::U32(2) + PacketsF64(7.5);
        // Only reals: the reads run more than once with the same arguments.
        auto realOf = [](const char* name, std::vector<ScriptValue> args)
        { return [name, args] { return testbuiltins::CallReal(name, args); }; };
        const struct
        {
            const char* what;
            std::string request;
            uint32_t stored;
            std::function<double()> read; // the value at the place set, read back
            double expected;
        } cases[] = {
            {"a map's first entry", set(1, map, 0, 0, real), 1,
             realOf("ds_map_find_value", {Real(map), Real(3)}), 7.5},
            {"a stack's top", set(2, stack, 0, 0, real), 1, realOf("ds_stack_top", {Real(stack)}), 7.5},
            {"a queue's head", set(3, queue, 0, 0, real), 1, realOf("ds_queue_head", {Real(queue)}), 7.5},
            {"a queue's second entry", set(3, queue, 1, 0, testnet::U32(2) + PacketsF64(8.5)), 1,
             realOf("ds_queue_tail", {Real(queue)}), 8.5},
            {"a priority queue's pair", set(4, priority, 0, 0, real), 1,
             realOf("ds_priority_find_max", {Real(priority)}), 7.5},
            {"a grid's cell by column and row", set(5, grid, 1, 0, real), 1,
             realOf("ds_grid_get", {Real(grid), Real(1), Real(0)}), 7.5},
            {"a grid cell outside it", set(5, grid, 2, 0, real), 0,
             realOf("ds_grid_get", {Real(grid), Real(0), Real(0)}), 0},
            {"an unknown kind", set(6, list, 0, 0, real), 0,
             realOf("ds_list_find_value", {Real(list), Real(0)}), 1},
            {"a real cut short by the request's end", set(0, list, 0, 0, testnet::U32(2) + testnet::U32(0)), 0,
             realOf("ds_list_find_value", {Real(list), Real(0)}), 1},
            {"a text longer than the request", set(0, list, 0, 0, testnet::U32(1) + testnet::U32(50) + "abc"), 0,
             realOf("ds_list_find_value", {Real(list), Real(0)}), 1},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            const std::string reply = s.Ask(c.request);
            EXPECT_EQ(PacketsWord(reply, 8), 17u);
            EXPECT_EQ(PacketsWord(reply, 12), c.stored);
            EXPECT_EQ(reply.size(), 16u);
            EXPECT_EQ(c.read(), c.expected);
        }
        // A text value is stored as a string, up to its first NUL.
        const std::string text = testnet::U32(1) + testnet::U32(8) + std::string("hi\0there", 8);
        EXPECT_EQ(PacketsWord(s.Ask(set(0, list, 0, 0, text)), 12), 1u);
        EXPECT_EQ(testbuiltins::CallText("ds_list_find_value", {Real(list), Real(0)}), "hi");
    }
    DS_FreeAll();
    Function_Clear();
}

TEST(DebugPackets, AHandleOrKindTheGameDoesNotKnowIsAnsweredAsMissing)
{
    Function_Data_Structures_Register();
    const double list = testbuiltins::CallReal("ds_list_create", {});
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        // A script object no longer (or never) live: its handle and a zero flag.
        const std::string object = s.Ask(PacketsRequest(8, testnet::U32(1) + PacketsU64(0x1000)));
        EXPECT_EQ(object.substr(8), testnet::U32(8) + testnet::U32(1) + PacketsU64(0x1000) + testnet::U32(0));
        const std::string none = s.Ask(PacketsRequest(8, testnet::U32(1) + PacketsU64(0)));
        EXPECT_EQ(none.substr(8), testnet::U32(8) + testnet::U32(1) + PacketsU64(0) + testnet::U32(0));
        // A data-structure kind past the six: its words and -1.
        const std::string kind = s.Ask(PacketsRequest(
            13, testnet::U32(1) + testnet::U32(6) + testnet::U32(static_cast<uint32_t>(list)) + testnet::U32(0)));
        EXPECT_EQ(kind.substr(8), testnet::U32(13) + testnet::U32(1) + testnet::U32(6) +
                                      testnet::U32(static_cast<uint32_t>(list)) + testnet::U32(0) +
                                      testnet::U32(0xffffffffu));
        // An unknown command inside a batch: its id alone, and a line on the console.
        const std::string batch = s.Ask(PacketsRequest(19, testnet::U32(2) + testnet::U32(99) + testnet::U32(15)));
        EXPECT_EQ(batch.substr(8), testnet::U32(19) + testnet::U32(2) + testnet::U32(99) + testnet::U32(15) +
                                       testnet::U32(static_cast<uint32_t>(Debug_PickedInstance())));
        EXPECT_TRUE(s.console.Contains("Debug_ReadCommand: unknown command 99\n")) << s.console.Text();
    }
    DS_FreeAll();
    Function_Clear();
}

namespace
{
// Reads a reply field by field; reads past the end give 0 and mark the cursor as overrun.
struct PacketsCursor
{
    const std::string& bytes;
    size_t at = 0;
    bool overrun = false;

    uint32_t U32()
    {
        if (at + 4 > bytes.size())
        {
            overrun = true;
            at = bytes.size();
            return 0;
        }
        const uint32_t v = PacketsWord(bytes, at);
        at += 4;
        return v;
    }
    uint64_t U64()
    {
        const uint64_t low = U32();
        return low | static_cast<uint64_t>(U32()) << 32;
    }
    // u32 length with the NUL, then the text and its NUL.
    std::string Text()
    {
        const uint32_t n = U32();
        if (n == 0 || at + n > bytes.size())
        {
            overrun = true;
            return "";
        }
        std::string text = bytes.substr(at, n - 1);
        at += n;
        return text;
    }
    std::string Bytes(uint32_t n)
    {
        if (at + n > bytes.size())
        {
            overrun = true;
            return "";
        }
        std::string out = bytes.substr(at, n);
        at += n;
        return out;
    }
};

uint32_t PacketsTag(const char* four)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(four[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(four[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(four[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(four[3]));
}

uint64_t PacketsCodeAddress(const CCode* code)
{
    return code && code->bytecode ? reinterpret_cast<uintptr_t>(code->bytecode->words) : 0;
}

// The first body the load made for the code entry.
const CCode* PacketsBodyOf(int32_t index)
{
    for (const CCode* c = CodeListHead; c; c = c->next)
        if (c->index == index) return c;
    return nullptr;
}
} // namespace

TEST(DebugPackets, TheGameStructureDescribesTheLoadedCodeScriptsRoomsAndTimelines)
{
    // A script with a local, a room with creation code and a placed instance with its own,
    // and a timeline with one moment, each its own body of bytecode.
    TestCode code;
    TestGameData game;
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(".code scr_tally_code\n"
                             ".script scr_tally\n"
                             "    push.i 1\n"
                             "    pop.v.i $tally$ local\n"
                             ".code rm_structure_cc\n"
                             "    push.e 1\n"
                             "    popz.i\n"
                             ".code inst_structure_cc\n"
                             "    push.e 2\n"
                             "    popz.i\n"
                             ".code tl_structure_moment\n"
                             "    push.e 3\n"
                             "    popz.i\n",
                             &d, &error))
        << error;
    d.objects = {TestGameData_Object("obj_structure")};
    TestGameData_PlaceRoom(d, "rm_structure", {0}, 100001);
    d.rooms[0].creationCode = Asm_CodeIndex(d, "rm_structure_cc");
    d.rooms[0].instances[0].creationCode = Asm_CodeIndex(d, "inst_structure_cc");
    GDTimeline timeline;
    timeline.name = "tl_structure";
    timeline.moments = {GDMoment{5, {Asm_CodeIndex(d, "tl_structure_moment")}}};
    d.timelines = {timeline};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(Script_Prepare());
    Function_Data_Structures_Register();
    const CCode* script = Script_Get(Script_Find("scr_tally"))->GetCode();
    const CCode* roomCode = Room_Get(0) ? Room_Get(0)->creationCode : nullptr;
    const CCode* placedCode = PacketsBodyOf(Asm_CodeIndex(d, "inst_structure_cc"));
    const CCode* momentCode = PacketsBodyOf(Asm_CodeIndex(d, "tl_structure_moment"));
    ASSERT_TRUE(script && script->bytecode && roomCode && placedCode && momentCode);
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        const std::string reply = s.Ask(PacketsRequest(2, ""));
        PacketsCursor r{reply};
        EXPECT_EQ(r.U32(), PacketsMagic);
        EXPECT_EQ(r.U32(), reply.size());
        EXPECT_EQ(r.U32(), 2u);
        EXPECT_EQ(r.U32(), PacketsTag("VER_"));
        EXPECT_EQ(r.U32(), 9u);
        r.U32(); // the platform

        // Every body with its words, padded to whole words.
        EXPECT_EQ(r.U32(), PacketsTag("CODE"));
        uint32_t bodies = 0;
        for (const CCode* c = CodeListHead; c; c = c->next)
            ++bodies;
        ASSERT_EQ(r.U32(), bodies);
        bool sawScript = false;
        for (uint32_t i = 0; i < bodies && !r.overrun; ++i)
        {
            const uint32_t index = r.U32();
            const std::string name = r.Text();
            const uint32_t size = r.U32();
            const std::string words = r.Bytes((size + 3) / 4 * 4);
            if (static_cast<int32_t>(index) == script->index && name == script->name)
            {
                sawScript = true;
                ASSERT_EQ(size, static_cast<uint32_t>(script->bytecode->size));
                EXPECT_EQ(words, std::string(reinterpret_cast<const char*>(script->bytecode->words), size));
            }
        }
        EXPECT_TRUE(sawScript);

        EXPECT_EQ(r.U32(), PacketsTag("OBJ_"));
        ASSERT_EQ(r.U32(), 1u);
        for (int w = 0; w < 6; ++w)
            r.U32();
        EXPECT_EQ(r.Text(), "obj_structure");
        for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type)
            EXPECT_EQ(r.U32(), 0u) << type;

        // The script: its body's index, where its words start and end, its name.
        EXPECT_EQ(r.U32(), PacketsTag("SCRT"));
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(script->index));
        EXPECT_EQ(r.U64(), PacketsCodeAddress(script));
        EXPECT_EQ(r.U64(), PacketsCodeAddress(script) + static_cast<uint64_t>(script->bytecode->size));
        EXPECT_EQ(r.Text(), "scr_tally");

        // The built-ins by name, then the variables, then each body's named locals.
        EXPECT_EQ(r.U32(), PacketsTag("FUNC"));
        const uint32_t functions = r.U32();
        ASSERT_EQ(functions, static_cast<uint32_t>(BuiltinFunctionCount));
        std::vector<std::string> names;
        for (uint32_t i = 0; i < functions && !r.overrun; ++i)
            names.push_back(r.Text());
        EXPECT_NE(std::find(names.begin(), names.end(), "ds_list_create"), names.end());
        for (int scope = 0; scope < 2; ++scope)
        {
            const uint32_t n = r.U32();
            for (uint32_t i = 0; i < n && !r.overrun; ++i)
            {
                r.U32();
                r.Text();
            }
        }
        ASSERT_EQ(r.U32(), 1u); // the one body with locals
        EXPECT_EQ(r.Text(), script->name);
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 200000u);
        EXPECT_EQ(r.Text(), "tally");

        // The room: its creation code, then each placed instance's with its id.
        EXPECT_EQ(r.U32(), PacketsTag("CCOD"));
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.Text(), "rm_structure");
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(roomCode->index));
        EXPECT_EQ(r.U64(), PacketsCodeAddress(roomCode));
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(placedCode->index));
        EXPECT_EQ(r.U64(), PacketsCodeAddress(placedCode));
        EXPECT_EQ(r.Text(), placedCode->name);
        EXPECT_EQ(r.U32(), 100001u);

        // The timeline: each moment's time and body.
        EXPECT_EQ(r.U32(), PacketsTag("TMLN"));
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.Text(), "tl_structure");
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 5u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(momentCode->index));
        EXPECT_EQ(r.U64(), PacketsCodeAddress(momentCode));
        EXPECT_FALSE(r.overrun);
        EXPECT_EQ(r.at, reply.size());
    }
    Function_Clear();
}

namespace
{
// The breakpoints command with one entry: the address, set or clear, and its condition's bytes
// (a size past the request's end when `claimed` is larger).
std::string PacketsBreakpoint(uint64_t address, bool set, const std::string& condition, uint32_t claimed = 0)
{
    return PacketsRequest(9, testnet::U32(1) + PacketsU64(address) + testnet::U32(set ? 1 : 0) +
                                 testnet::U32(claimed ? claimed : static_cast<uint32_t>(condition.size())) +
                                 condition);
}

std::string PacketsStatus()
{
    return PacketsRequest(1, testnet::U32(0) + testnet::U32(0));
}
} // namespace

TEST(DebugPackets, ABreakpointKeepsItsConditionAndClearingItGivesTheCodeItsWordBack)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(".code bp_main\n    push.e 1\n    popz.i\n    push.e 2\n    popz.i\n", &d, &error))
        << error;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    CCode body(Asm_CodeIndex(d, "bp_main"), 0);
    ASSERT_TRUE(body.bytecode && body.bytecode->size >= 8);
    uint32_t* word = body.bytecode->words + 1;
    const uint32_t original = *word;
    const uint64_t address = reinterpret_cast<uintptr_t>(word);
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        // A condition whose size runs past the request sets nothing.
        s.Ask(PacketsBreakpoint(address, true, "ab", 1000) + PacketsStatus());
        EXPECT_EQ(Debug_FindBreakpoint(word), nullptr);
        // Set with a condition of four bytes: the slot holds them, the word is replaced.
        s.Ask(PacketsBreakpoint(address, true, "cond") + PacketsStatus());
        const BreakpointSlot* slot = Debug_FindBreakpoint(word);
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(slot->conditionSize, 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot->condition), 4), "cond");
        EXPECT_EQ(slot->savedWord, original);
        Debug_Service();
        EXPECT_EQ(*word, DEBUG_BREAK_WORD);
        // Cleared while the game is held (as at an error) with the break word in place: the
        // code's own word comes back at once, and is not replaced again.
        std::string status;
        std::thread peer(
            [&]
            {
                testnet::SendAll(s.fd, PacketsBreakpoint(address, false, "") + PacketsStatus());
                status = PacketsReadReply(s.fd);
                if (status.empty()) Runner.quitReceived = true; // no answer: the hold ends
                testnet::SendAll(s.fd, PacketsRequest(4, ""));
            });
        EXPECT_EQ(Debug_WaitWhilePaused(), 0);
        peer.join();
        EXPECT_EQ(PacketsWord(status, 12), 1u); // paused while the clear was read
        EXPECT_EQ(Debug_FindBreakpoint(word), nullptr);
        EXPECT_EQ(*word, original);
        Debug_Service();
        EXPECT_EQ(*word, original);
    }
    Debug_ClearAllBreakpoints();
}

TEST(DebugPackets, ARestartRequestResumesThePausedGameAndSwitchesToARestart)
{
    const int32_t savedSwitch = RoomSwitchCode;
    const bool savedRestart = DebuggerRestartInProgress;
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        TakeDebuggerMessages();
        const std::string paused = s.Ask(PacketsRequest(3, "") + PacketsStatus());
        EXPECT_EQ(PacketsWord(paused, 12), 1u);
        const std::string status = s.Ask(PacketsRequest(14, "") + PacketsStatus());
        EXPECT_EQ(PacketsWord(status, 12), 0u); // no longer paused
        EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_RESTART);
        EXPECT_TRUE(DebuggerRestartInProgress);
        EXPECT_NE(status.find("Game restarted"), std::string::npos);
    }
    RoomSwitchCode = savedSwitch;
    DebuggerRestartInProgress = savedRestart;
}

TEST(DebugPackets, DataStructureEntriesCarryEachValueKindAndEachPriorityAsAReal)
{
    using testbuiltins::CallReal;
    using testvalues::Real;
    Function_Data_Structures_Register();
    TBObjectBase* object = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    ASSERT_NE(object, nullptr);
    ScriptValue objectValue;
    objectValue.obj = object;
    objectValue.flags = 0;
    objectValue.kind = static_cast<uint32_t>(ValueKind::Object);
    const double list = CallReal("ds_list_create", {});
    const double priority = CallReal("ds_priority_create", {});
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        ScriptValue array = PacketsArrayOfRows(1);
        CallReal("ds_list_add", {Real(list), testvalues::Int64(int64_t{1} << 40)});
        CallReal("ds_list_add", {Real(list), array});
        CallReal("ds_list_add", {Real(list), objectValue});
        CallReal("ds_priority_add", {Real(priority), Real(1), testvalues::Int32(3)});
        CallReal("ds_priority_add", {Real(priority), Real(2), testvalues::Int64(4)});
        CallReal("ds_priority_add", {Real(priority), Real(3), testvalues::Undefined()});
        CDS_List* held = DsList_Get(static_cast<int32_t>(list));
        ASSERT_NE(held, nullptr);
        ASSERT_EQ(held->Size(), 3);
        auto ask = [&](uint32_t kind, double index)
        {
            const std::string reply = s.Ask(PacketsRequest(
                13, testnet::U32(1) + testnet::U32(kind) + testnet::U32(static_cast<uint32_t>(index)) + testnet::U32(0)));
            return reply.size() > 28 ? reply.substr(28) : std::string(); // past the kind, index and start
        };
        const auto kindWord = [](ValueKind k) { return testnet::U32(static_cast<uint32_t>(k)); };
        EXPECT_EQ(ask(0, list),
                  testnet::U32(3) + testnet::U32(3) + kindWord(ValueKind::Int64) + PacketsU64(uint64_t{1} << 40) +
                      kindWord(ValueKind::Array) + PacketsU64(reinterpret_cast<uintptr_t>(held->GetItem(1)->ptr)) +
                      kindWord(ValueKind::Object) + PacketsU64(reinterpret_cast<uintptr_t>(object)));
        CDS_Priority* queue = DsPriority_Get(static_cast<int32_t>(priority));
        ASSERT_NE(queue, nullptr);
        std::string pairs;
        for (int32_t i = 0; i < queue->Size(); ++i)
        {
            const double value = queue->ValueAt(i)->real;
            pairs += kindWord(ValueKind::Real) + PacketsF64(value) + PacketsF64(value == 1 ? 3 : value == 2 ? 4 : 0);
        }
        EXPECT_EQ(ask(4, priority), testnet::U32(3) + testnet::U32(3) + pairs);
        ScriptValue_Release(&array);
    }
    DS_FreeAll();
    Function_Clear();
    TestScriptObjects_FreeAll();
}

TEST(DebugPackets, TheDebugInformationRequestSendsTheSideFileAsItWasRead)
{
    // The side file's bytes as the runner keeps them after reading one beside the game.
    uint8_t* const savedImage = DebugInfoImage;
    const size_t savedSize = DebugInfoSize;
    std::vector<uint8_t> side = {'T', 'B', 'D', 'G', 1, 2, 3, 0, 0xff, 9};
    DebugInfoImage = side.data();
    DebugInfoSize = side.size();
    {
        PacketsSession s;
        ASSERT_TRUE(s.connected);
        const std::string reply = s.Ask(PacketsRequest(21, ""));
        EXPECT_EQ(reply, testnet::U32(PacketsMagic) + testnet::U32(static_cast<uint32_t>(8 + side.size())) +
                             std::string(side.begin(), side.end()));
        EXPECT_TRUE(s.console.Contains("Debug_SendTBDebug: packet size 18\n")) << s.console.Text();
    }
    DebugInfoImage = savedImage;
    DebugInfoSize = savedSize;
}
