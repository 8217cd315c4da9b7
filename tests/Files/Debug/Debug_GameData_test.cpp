// What the debugger is told about running code: the call stack of interpreted and compiled
// frames, the debug-buffer writers, the data-structure setters and the breakpoint table.
#include "Files/Debug/Debug_GameData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Data_Structures_Grid.h"
#include "Files/Support/Support_Data_Structures_Sequences.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/TestPhysics.h"
#include "tools/asm/Asm.h"

namespace
{
// Loads the description's debug side file as the runner does with one beside the game.
void LoadSideFile(const GameDataDescription& d)
{
    TestGameData::LoadDebugSideFile(GameData_WriteDebugInfo(d.debugCodes));
}

std::vector<std::string> Texts(const ScriptValue& array, double* last)
{
    std::vector<std::string> texts;
    if (!array.Is(ValueKind::Array) || array.arr->rowCount < 1) return texts;
    const auto& row = array.arr->rows[0];
    for (int32_t i = 0; i + 1 < row.length; ++i)
    {
        const char* t = ScriptValue_GetStringText(&row.values[i]);
        texts.push_back(t ? t : "<not a string>");
    }
    if (row.length > 0 && last) *last = row.values[row.length - 1].Is(ValueKind::Real) ? row.values[row.length - 1].real : -1;
    return texts;
}

// Bytes of a buffer from its start to its position.
std::vector<uint8_t> Written(const IBuffer& b)
{
    return std::vector<uint8_t>(b.data, b.data + b.position);
}
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

// Assembles source into game data, loads it and readies its scripts.
::testing::AssertionResult LoadAssembled(TestGameData& game, const std::string& source)
{
    GameDataDescription d;
    std::string error;
    if (!Asm_Assemble(source, &d, &error)) return ::testing::AssertionFailure() << error;
    if (!game.Load(GameData_Write(d))) return ::testing::AssertionFailure() << "the game data did not load";
    if (!Script_Prepare()) return ::testing::AssertionFailure() << "the scripts were not readied";
    return ::testing::AssertionSuccess();
}

// Runs code body 0 with no instances and no arguments.
void RunFirstBody()
{
    CCode body(0, 0);
    VM_ExecCode(&body, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
}
} // namespace

TEST(DebugWriters, GridsPriorityQueuesQueuesAndStacksByIndexAndTheirSetters)
{
    auto real = [](double d)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, d);
        return v;
    };
    auto readReal = [](const IBuffer& b, int32_t at)
    {
        double d;
        std::memcpy(&d, b.data + at, 8);
        return d;
    };
    // A 2 x 3 grid: the start column's cells, or every column for -1.
    const int32_t grid = DsGrid_Create(2, 3);
    CDS_Grid* g = DsGrid_Get(grid);
    for (int32_t x = 0; x < 2; ++x)
        for (int32_t y = 0; y < 3; ++y)
        {
            ScriptValue v = real(x * 10 + y);
            g->SetCell(x, y, &v);
        }
    IBuffer column(16, buffer_grow, 1);
    Debug_WriteDSGrid(&column, grid, 1);
    ASSERT_EQ(column.position, 12 + 3 * 12);
    EXPECT_EQ(std::vector<uint8_t>(column.data, column.data + 12), Bytes({2, 3, 1}));
    EXPECT_EQ(readReal(column, 16), 10.0);
    EXPECT_EQ(readReal(column, 40), 12.0);
    IBuffer first(16, buffer_grow, 1);
    Debug_WriteDSGrid(&first, grid, 0);
    ASSERT_EQ(first.position, 12 + 3 * 12);
    EXPECT_EQ(std::vector<uint8_t>(first.data, first.data + 12), Bytes({2, 3, 1}));
    EXPECT_EQ(readReal(first, 40), 2.0);
    IBuffer past(16, buffer_grow, 1);
    Debug_WriteDSGrid(&past, grid, 2);
    EXPECT_EQ(Written(past), Bytes({2, 3, 0}));
    struct Size
    {
        int32_t w, h, columns;
    };
    for (const Size& c : {Size{20, 20, 20}, Size{21, 20, 0}})
    {
        const int32_t id = DsGrid_Create(c.w, c.h);
        IBuffer all(16, buffer_grow, 1);
        Debug_WriteDSGrid(&all, id, -1);
        EXPECT_EQ(all.position, 12 + c.columns * c.h * 12) << c.w << " x " << c.h;
    }
    ScriptValue text;
    ScriptValue_MakeString(&text, "set");
    EXPECT_TRUE(Debug_SetDSGridValue(grid, 1, 2, &text));
    EXPECT_STREQ(ScriptValue_GetStringText(g->Cell(1, 2)), "set");
    EXPECT_FALSE(Debug_SetDSGridValue(grid, 2, 0, &text));
    EXPECT_FALSE(Debug_SetDSGridValue(grid + 9, 0, 0, &text));

    // A queue from its head, a stack from its top, a priority queue's values with their priorities.
    const int32_t q = DsTable_NewIndex(DsTable_ForKind(DS_TYPE_QUEUE));
    auto* queue = new CDS_Queue();
    DsTable_ForKind(DS_TYPE_QUEUE)->slots[q] = queue;
    const int32_t s = DsStack_Create();
    CDS_Stack* stack = DsStack_Get(s);
    const int32_t p = DsTable_NewIndex(DsTable_ForKind(DS_TYPE_PRIORITY));
    auto* priority = new CDS_Priority();
    DsTable_ForKind(DS_TYPE_PRIORITY)->slots[p] = priority;
    for (int n = 0; n < 4; ++n)
    {
        ScriptValue v = real(n), w = real(n * 2);
        queue->Enqueue(&v);
        stack->Push(&v);
        priority->Add(&v, &w);
    }
    queue->Dequeue();
    IBuffer qb(16, buffer_grow, 1), sb(16, buffer_grow, 1), pb(16, buffer_grow, 1);
    Debug_WriteDSQueue(&qb, q, 1);
    Debug_WriteDSStack(&sb, s, 1);
    Debug_WriteDSPriority(&pb, p, -1);
    ASSERT_EQ(qb.position, 8 + 2 * 12);
    EXPECT_EQ(readReal(qb, 12), 2.0);
    EXPECT_EQ(readReal(qb, 24), 3.0);
    ASSERT_EQ(sb.position, 8 + 3 * 12);
    EXPECT_EQ(readReal(sb, 12), 2.0);
    EXPECT_EQ(readReal(sb, 36), 0.0);
    ASSERT_EQ(pb.position, 8 + 4 * 20);
    EXPECT_EQ(readReal(pb, 8 + 20 + 4), 1.0);
    EXPECT_EQ(readReal(pb, 8 + 20 + 12), 2.0);
    EXPECT_TRUE(Debug_SetDSQueueValue(q, 0, &text));
    EXPECT_STREQ(ScriptValue_GetStringText(queue->Head()), "set");
    EXPECT_TRUE(Debug_SetDSStackValue(s, 0, &text));
    EXPECT_STREQ(ScriptValue_GetStringText(stack->Top()), "set");
    EXPECT_TRUE(Debug_SetDSPriorityValue(p, 3, &text));
    EXPECT_STREQ(ScriptValue_GetStringText(priority->ValueAt(3)), "set");
    EXPECT_FALSE(Debug_SetDSQueueValue(q, 3, &text));
    EXPECT_FALSE(Debug_SetDSStackValue(s, 4, &text));
    EXPECT_FALSE(Debug_SetDSPriorityValue(p, -1, &text));
    IBuffer missing(16, buffer_grow, 1);
    Debug_WriteDSQueue(&missing, q + 3, 0);
    Debug_WriteDSStack(&missing, s + 3, 0);
    Debug_WriteDSPriority(&missing, p + 3, 0);
    EXPECT_EQ(Written(missing), Bytes({0xffffffffu, 0xffffffffu, 0xffffffffu}));
    ScriptValue_Release(&text);
    DS_FreeAll();
}

TEST(DebugCallStack, AScriptCalledFromAStepEventListsBothWithTheirLines)
{
    TestCode code;
    TestGameData game;
    Function_Misc_Register();
    const std::string source = ".code obj_player_Step_0\n"
                               "    call.i 100000 0          ; the script\n"
                               ".code scr_inner\n"
                               ".script scr_inner\n"
                               "    call.i debug_get_callstack 0\n"
                               "    ret.v\n";
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(source, &d, &error)) << error;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    LoadSideFile(d);
    ASSERT_TRUE(Script_Prepare());
    CCode step(0, 0);
    ScriptValue result;
    ScriptValue_SetReal(&result, 0);
    {
        // Compiled code that started the event sits outside the interpreted frames.
        ScriptStackScope compiled("psl_Object_runner_Step_0", 6);
        VM_ExecCode(&step, nullptr, nullptr, &result, nullptr, 0, nullptr);
    }
    double last = -1;
    std::vector<std::string> texts = Texts(result, &last);
    // The frame the interpreter opens for the built-in's own call is not listed.
    std::vector<std::string> expected = {"scr_inner:5", "obj_player_Step_0:2", "psl_Object_runner_Step_0:7"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(last, 0.0);
    ScriptValue_Release(&result);
    // The step event run alone: the script, the event, then the real 0.
    ScriptValue_SetReal(&result, 0);
    VM_ExecCode(&step, nullptr, nullptr, &result, nullptr, 0, nullptr);
    last = -1;
    EXPECT_EQ(Texts(result, &last), (std::vector<std::string>{"scr_inner:5", "obj_player_Step_0:2"}));
    EXPECT_EQ(last, 0.0);
    ASSERT_TRUE(result.Is(ValueKind::Array));
    EXPECT_EQ(result.arr->rows[0].length, 3);
    ScriptValue_Release(&result);
    VM_Reset();
}

TEST(DebugCallStack, InterpretedFramesWithoutDebugDataGiveTheirNames)
{
    TestCode code;
    TestGameData game;
    Function_Misc_Register();
    ASSERT_TRUE(LoadAssembled(game, ".code body\n call.i debug_get_callstack 0\n"));
    CCode body(0, 0);
    ScriptValue result;
    ScriptValue_SetReal(&result, 0);
    VM_ExecCode(&body, nullptr, nullptr, &result, nullptr, 0, nullptr);
    EXPECT_EQ(Texts(result, nullptr), (std::vector<std::string>{"body"}));
    ScriptValue_Release(&result);
    VM_Reset();
}

namespace
{
// A built-in standing for compiled code: it runs with a script-stack frame of its own (its
// stored line 3) and asks for the call stack there.
void CallStackFromCompiledCode(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptStackScope compiled("psl_compiled_helper", 3);
    *result = testbuiltins::CallBuiltin("debug_get_callstack", {});
}
} // namespace

// Compiled code that interpreted code called comes first, with its stored line + 1, then the
// built-in's own frame and the interpreted body.
TEST(DebugCallStack, CompiledCodeCalledFromInterpretedCodeComesFirstWithItsLine)
{
    TestCode code;
    TestGameData game;
    Function_Misc_Register();
    ASSERT_TRUE(Function_Add("test_compiled_callstack", CallStackFromCompiledCode, 0, false));
    ASSERT_TRUE(LoadAssembled(game, ".code body\n call.i test_compiled_callstack 0\n"));
    CCode body(0, 0);
    ScriptValue result;
    ScriptValue_SetReal(&result, 0);
    VM_ExecCode(&body, nullptr, nullptr, &result, nullptr, 0, nullptr);
    EXPECT_EQ(Texts(result, nullptr),
              (std::vector<std::string>{"psl_compiled_helper:4", "test_compiled_callstack", "body"}));
    ScriptValue_Release(&result);
    VM_Reset();
}

TEST(DebugWriters, ValuesWriteTheirKindWordAndPayload)
{
    IBuffer b(64, buffer_grow, 1);
    ScriptValue s;
    ScriptValue_MakeString(&s, "hi");
    Debug_WriteValue(&s, &b);
    ScriptValue_Release(&s);
    ScriptValue i;
    i.i64 = 0;
    i.flags = 0;
    i.kind = static_cast<uint32_t>(ValueKind::Int32);
    i.i32 = -2;
    Debug_WriteValue(&i, &b);
    ScriptValue u;
    ScriptValue_SetUndefined(&u);
    Debug_WriteValue(&u, &b);
    ScriptValue r;
    ScriptValue_SetReal(&r, 1.0);
    Debug_WriteValue(&r, &b);
    std::vector<uint8_t> expected = Bytes({1});
    for (char c : std::string("hi"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    for (uint8_t x : Bytes({7, 0xfffffffeu, 5, 0, 0, 0x3ff00000u}))
        expected.push_back(x);
    EXPECT_EQ(Written(b), expected);
}

TEST(DebugWriters, RangesHoldAtMostFiftyEntries)
{
    struct Case
    {
        int32_t total, start, count;
    } const cases[] = {{120, 100, 20}, {120, 10, 50}, {50, -1, 50}, {51, -1, 0}, {10, 20, 0}};
    for (const Case& c : cases)
    {
        IBuffer b(16, buffer_grow, 1);
        EXPECT_EQ(Debug_WriteRange(&b, c.total, c.start), c.count) << c.total << " from " << c.start;
        EXPECT_EQ(Written(b), Bytes({static_cast<uint32_t>(c.total), static_cast<uint32_t>(c.count)}));
    }
}

TEST(DebugWriters, ListsAndMapsByIndexAndTheirSetters)
{
    int32_t id = DsList_NewIndex();
    DsTable_ForKind(DS_TYPE_LIST)->slots[id] = new CDS_List();
    CDS_List* list = DsList_Get(id);
    ASSERT_NE(list, nullptr);
    for (int n = 0; n < 120; ++n)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, n);
        list->Add(&v);
    }
    IBuffer b(16, buffer_grow, 1);
    Debug_WriteDSList(&b, id, 100);
    ASSERT_EQ(b.position, 8 + 20 * 12); // range, then 20 reals
    double first;
    std::memcpy(&first, b.data + 12, 8);
    EXPECT_EQ(first, 100.0);

    IBuffer missing(16, buffer_grow, 1);
    Debug_WriteDSList(&missing, id + 7, 0);
    Debug_WriteDSMap(&missing, 12345, 0);
    Debug_WriteDSGrid(&missing, 0, -1);
    EXPECT_EQ(Written(missing), Bytes({0xffffffffu, 0xffffffffu, 0xffffffffu}));

    ScriptValue text;
    ScriptValue_MakeString(&text, "set");
    EXPECT_TRUE(Debug_SetDSListValue(id, 3, &text));
    EXPECT_STREQ(ScriptValue_GetStringText(list->GetItem(3)), "set");
    EXPECT_FALSE(Debug_SetDSListValue(id, 120, &text));
    EXPECT_FALSE(Debug_SetDSListValue(id + 7, 0, &text));

    int32_t mapId = DsMap_NewIndex();
    DsTable_ForKind(DS_TYPE_MAP)->slots[mapId] = new CDS_Map();
    CDS_Map* map = DsMap_Get(mapId);
    ASSERT_NE(map, nullptr);
    ScriptValue key, value;
    ScriptValue_MakeString(&key, "k");
    ScriptValue_SetReal(&value, 2);
    map->Add(&key, &value);
    IBuffer m(16, buffer_grow, 1);
    Debug_WriteDSMap(&m, mapId, -1);
    EXPECT_EQ(m.position, 8 + (4 + 2) + (4 + 8));
    EXPECT_TRUE(Debug_SetDSMapValue(mapId, 0, &text));
    EXPECT_STREQ(ScriptValue_GetStringText(&map->Find(&key)->value), "set");
    EXPECT_FALSE(Debug_SetDSMapValue(mapId, 1, &text));
    ScriptValue_Release(&key);
    ScriptValue_Release(&text);
    DS_FreeAll();
}

TEST(DebugBreakpoints, SlotsSaveAndRestoreTheWordsTheyCover)
{
    uint32_t code[3] = {0x11111111u, 0x22222222u, 0x33333333u};
    Debug_ClearAllBreakpoints();
    Debug_SetBreakpoint(&code[1], 0, nullptr);
    Debug_SetBreakpoint(&code[1], 0, nullptr); // the same address takes no second slot
    ASSERT_NE(Debug_FindBreakpoint(&code[1]), nullptr);
    EXPECT_EQ(Debug_FindBreakpoint(&code[1])->savedWord, 0x22222222u);
    EXPECT_EQ(Debug_FindBreakpoint(&code[0]), nullptr);
    int used = 0;
    for (const BreakpointSlot& s : DebugBreakpoints)
        used += s.address != nullptr;
    EXPECT_EQ(used, 1);
    // Planted only while a debugger is connected; restoring puts the saved words back.
    Debug_ApplyBreakpoints();
    EXPECT_EQ(code[1], 0x22222222u);
    code[1] = DEBUG_BREAK_WORD;
    Debug_RestoreBreakpointWords();
    EXPECT_EQ(code[1], 0x22222222u);
    Debug_ClearBreakpoint(&code[1]);
    EXPECT_EQ(Debug_FindBreakpoint(&code[1]), nullptr);
    // A full table ignores further breakpoints.
    std::vector<uint32_t> many(DEBUG_BREAKPOINT_SLOTS + 1, 0);
    for (uint32_t& w : many)
        Debug_SetBreakpoint(&w, 0, nullptr);
    EXPECT_NE(Debug_FindBreakpoint(&many[DEBUG_BREAKPOINT_SLOTS - 1]), nullptr);
    EXPECT_EQ(Debug_FindBreakpoint(&many[DEBUG_BREAKPOINT_SLOTS]), nullptr);
    Debug_ClearAllBreakpoints();
}

TEST(DebugBreakpoints, TheInterpretersStartFreesEverySlot)
{
    uint32_t word = 0x12345678u;
    Debug_SetBreakpoint(&word, 0, nullptr);
    ASSERT_NE(Debug_FindBreakpoint(&word), nullptr);
    VM_Init();
    EXPECT_EQ(Debug_FindBreakpoint(&word), nullptr);
    VM_Reset();
}

// With a debugger connected the interpreter services it every 20,000 instructions (once half
// a second has passed since the last service). The count starts again at the interpreter's
// start: two runs of 12,000 instructions, each after a start, reach no service, wherever an
// earlier run left the count.
TEST(DebugBreakpoints, TheInterpretersStartCountsTheInstructionsToTheNextServiceFromZero)
{
    std::string source = ".code body\n";
    for (int i = 0; i < 6000; ++i)
        source += "    push.e 1\n    popz.i\n";
    TestGameData game;
    ASSERT_TRUE(LoadAssembled(game, source));
    CapturedConsole console;
    TestClock clock;
    clock.Set(10000000); // long past the last service
    int port = 0;
    close(testnet::ListenTcp(&port));
    ASSERT_TRUE(Debug_StartServer(port));
    Debug_SetConnected(true);
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        VM_Init();
        DebuggerState.lastService = 0;
        RunFirstBody();
        EXPECT_EQ(DebuggerState.lastService, 0u);
    }
    Debug_Shutdown();
    VM_Reset();
}

TEST(DebugWriters, InstancesWriteTheirFixedRecordAndTheRoomList)
{
    TestWorld world;
    world.AddObject(3, "obj_crate");
    world.Link();
    CInstance* a = world.Spawn(3, 10.0f, 20.0f);
    CInstance* b = world.Spawn(3, 30.0f, 40.0f);
    a->alarm[2] = 7;
    a->alarm[11] = 9;
    a->depth = -5.0f;
    IBuffer record(16, buffer_grow, 1);
    Debug_WriteInstance(&record, a);
    // 2 ids, 11 motion floats, 9 image words, 12 alarms, 7 path words, 2 starts, 5 flags and
    // depth, 4 box sides, 4 sprite sizes, 18 physics words, 5 timeline words and the layer.
    EXPECT_EQ(record.position, 4 * (2 + 11 + 9 + 12 + 7 + 2 + 5 + 4 + 4 + 18 + 5 + 1));
    uint32_t id, object;
    float x, y;
    std::memcpy(&id, record.data, 4);
    std::memcpy(&object, record.data + 4, 4);
    std::memcpy(&x, record.data + 8, 4);
    std::memcpy(&y, record.data + 12, 4);
    EXPECT_EQ(id, static_cast<uint32_t>(a->id));
    EXPECT_EQ(object, 3u);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 20.0f);
    int32_t alarm2;
    std::memcpy(&alarm2, record.data + 4 * (2 + 11 + 9 + 2), 4);
    EXPECT_EQ(alarm2, 7);
    int32_t alarm11;
    std::memcpy(&alarm11, record.data + 4 * (2 + 11 + 9 + 11), 4);
    EXPECT_EQ(alarm11, 9);

    IBuffer list(16, buffer_grow, 1);
    Debug_WriteInstanceList(&list, true);
    ASSERT_EQ(list.position, 4 + 2 * 8);
    uint32_t count;
    std::memcpy(&count, list.data, 4);
    EXPECT_EQ(count, 2u);
    IBuffer none(16, buffer_grow, 1);
    Debug_WriteInstanceList(&none, false);
    EXPECT_EQ(Written(none), Bytes({0}));
    (void)b;
}

TEST(DebugWriters, TheInstanceRecordCarriesThePhysicsBodyAsItsVariablesReadIt)
{
    const bool registered = Variable_BuiltIn_Find("phy_active") >= 0;
    if (!registered) Variable_BuiltIn_Init();
    {
        TestPhysicsRoom physics(0.1f, 60);
        physics.world.AddObject(0, "obj_crate");
        physics.world.Link();
        CInstance* crate = physics.world.Spawn(0, 50.0f, 20.0f);
        CInstance* plain = physics.world.Spawn(0, 5.0f, 5.0f);
        physics.BindBox(crate, 4, 4, 1.0f);
        ASSERT_NE(crate->physicsBody, nullptr);
        crate->physicsBody->body->SetLinearVelocity(b2Vec2(0.5f, -1.0f));
        crate->physicsBody->body->SetBullet(true);
        // The physics words follow 56 words of the record.
        constexpr int32_t AT = 4 * 56;
        auto word = [](const IBuffer& b, int n) {
            uint32_t w;
            std::memcpy(&w, b.data + AT + 4 * n, 4);
            return w;
        };
        auto real = [&](const IBuffer& b, int n) {
            uint32_t w = word(b, n);
            float f;
            std::memcpy(&f, &w, 4);
            return f;
        };
        IBuffer record(16, buffer_grow, 1);
        Debug_WriteInstance(&record, crate);
        EXPECT_EQ(word(record, 0), 1u);                // active
        EXPECT_EQ(word(record, 1), 0u);                // fixed rotation
        EXPECT_FLOAT_EQ(real(record, 3), 5.0f);        // phy_linear_velocity_x
        EXPECT_FLOAT_EQ(real(record, 4), -10.0f);      // phy_linear_velocity_y
        EXPECT_FLOAT_EQ(real(record, 5), 5.0f / 60);   // phy_speed_x
        EXPECT_FLOAT_EQ(real(record, 7), 50.0f);       // phy_position_x
        EXPECT_FLOAT_EQ(real(record, 8), 20.0f);       // phy_position_y
        EXPECT_EQ(word(record, 10), 1u);               // bullet
        EXPECT_EQ(word(record, 13), 1u);               // dynamic
        EXPECT_EQ(word(record, 14), 0u);               // kinematic
        EXPECT_GT(real(record, 16), 0.0f);             // mass
        EXPECT_EQ(word(record, 17), 1u);               // awake
        IBuffer none(16, buffer_grow, 1);
        Debug_WriteInstance(&none, plain);
        for (int n = 0; n < 18; ++n)
            EXPECT_EQ(word(none, n), 0u) << n;
    }
    if (!registered) Variable_FreeBuiltInTable();
}

TEST(DebugWriters, TheStatesTableSectionNamesTheLiveInstancesWhenAskedFor)
{
    TestWorld world;
    world.AddObject(3, "obj_crate");
    world.Link();
    CInstance* a = world.Spawn(3, 10.0f, 20.0f);
    CInstance* b = world.Spawn(3, 30.0f, 40.0f);
    // An instance being destroyed is counted but not named.
    world.Spawn(3, 50.0f, 60.0f)->instFlags |= INSTANCE_FLAG_MARKED;
    // With no frame, no globals, output, instances or render state: the table section comes
    // after the frame word, the globals count, the empty output and the six ds counts.
    constexpr int32_t TABLE_AT = 8 + 4 + 1 + 24 + 4 + 4;
    struct Case
    {
        uint32_t flags;
        std::vector<uint8_t> table;
    };
    const Case cases[] = {
        {0, Bytes({0})},
        {4, Bytes({3, static_cast<uint32_t>(LastInstanceId), 2, static_cast<uint32_t>(a->id),
                   static_cast<uint32_t>(b->id)})},
    };
    for (const Case& c : cases)
    {
        IBuffer state(16, buffer_grow, 1);
        Debug_WriteVMState(&state, c.flags);
        const std::vector<uint8_t> written = Written(state);
        ASSERT_EQ(written.size(), TABLE_AT + c.table.size() + 1) << c.flags;
        EXPECT_EQ(std::vector<uint8_t>(written.begin() + TABLE_AT, written.end() - 1), c.table) << c.flags;
    }
}

TEST(DebugWriters, GlobalsSendEachNameOnceWhenAsked)
{
    TestWorld world(4, 4);
    Code_Variable_Bind("score", VARIABLE_SCOPE_GLOBAL, 1);
    ASSERT_NE(Variable_Global_CreateObject(), nullptr);
    ScopedValue value(9.0);
    Variable_Global_Set(VARIABLE_SLOT_GAME_BASE + 1, VM_NO_ARRAY_INDEX, &value.v);
    DebugSendGlobalNames = true;
    Debug_ForgetSentNames();
    IBuffer first(16, buffer_grow, 1), second(16, buffer_grow, 1);
    CapturedConsole console;
    Debug_WriteGlobals(&first, true);
    Debug_WriteGlobals(&second, true);
    DebugSendGlobalNames = false;
    EXPECT_TRUE(console.Contains("Sending global name: varind:1 name:score\n")) << console.Text();
    std::vector<uint8_t> expected = Bytes({1, 1});
    for (char c : std::string("score"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    for (uint8_t x : Bytes({0, 0, 0x40220000u}))
        expected.push_back(x);
    EXPECT_EQ(Written(first), expected);
    EXPECT_EQ(Written(second), Bytes({1, 1, 0, 0, 0, 0x40220000u}));
    IBuffer off(16, buffer_grow, 1);
    Debug_WriteGlobals(&off, false);
    EXPECT_EQ(Written(off), Bytes({0}));
}

TEST(DebugWriters, TheCallStackWritesTheCallersOfARunningScript)
{
    TestCode code;
    TestGameData game;
    IBuffer out(16, buffer_grow, 1);
    static IBuffer* s_out;
    s_out = &out;
    ASSERT_TRUE(Function_Add("write_stack", [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {
        Debug_WriteCallStack(s_out, true);
    }, 0, false));
    ASSERT_TRUE(LoadAssembled(
        game, ".code outer\n call.i 100000 0\n.code inner\n.script inner\n call.i write_stack 0\n"));
    RunFirstBody();
    // No current arguments; one caller: the outer body, at the position after its call, with
    // no instances, no arguments and no locals.
    std::vector<uint8_t> w = Written(out);
    ASSERT_EQ(w.size(), 4u + 4u + (8 + 4 + 4 + 4 + 4 + 4));
    uint32_t args, count, position;
    std::memcpy(&args, w.data(), 4);
    std::memcpy(&count, w.data() + 4, 4);
    std::memcpy(&position, w.data() + 16, 4);
    EXPECT_EQ(args, 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(position, 8u);
    IBuffer off(16, buffer_grow, 1);
    Debug_WriteCallStack(&off, false);
    EXPECT_EQ(Written(off), Bytes({0xffffffffu}));
    VM_Reset();
}

TEST(DebugWriters, AScriptObjectAsSelfHasNoInstanceRecordOrId)
{
    // with (struct) inner(): the struct is self of the body and of the script it calls, and
    // the paused state is written from inside the script.
    TestCode code;
    TestGameData game;
    IBuffer out(16, buffer_grow, 1);
    static IBuffer* s_out;
    static TBObjectBase* s_struct;
    s_out = &out;
    s_struct = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    ASSERT_TRUE(Function_Add(
        "make_struct",
        [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
        {
            result->obj = s_struct;
            result->flags = 0;
            result->kind = static_cast<uint32_t>(ValueKind::Object);
        },
        0, false));
    ASSERT_TRUE(Function_Add(
        "write_state",
        [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
        {
            Debug_WriteVMState(s_out, 32 | 64); // self's record and the call stack
        },
        0, false));
    ASSERT_TRUE(LoadAssembled(
        game, ".code outer\n call.i make_struct 0\n pushenv done object\nbody: call.i 100000 0\n"
              " popz.v\ndone: popenv body\n.code inner\n.script inner\n call.i write_state 0\n"));
    RunFirstBody();
    // Code identity and position, self and other ids (0: the struct has none), no locals,
    // no instance record; then no current arguments and one caller, with self id 0.
    std::vector<uint8_t> w = Written(out);
    ASSERT_GE(w.size(), 52u);
    auto word = [&](size_t at)
    {
        uint32_t v;
        std::memcpy(&v, w.data() + at, 4);
        return v;
    };
    EXPECT_EQ(word(12), 0u); // self
    EXPECT_EQ(word(16), 0u); // other
    EXPECT_EQ(word(20), 0u); // locals
    EXPECT_EQ(word(24), 0u); // no instance record follows
    EXPECT_EQ(word(28), 0u); // current arguments
    EXPECT_EQ(word(32), 1u); // callers
    EXPECT_EQ(word(48), 0u); // the caller's self
    VM_Reset();
    TBObjectBase_Free(s_struct, false);
}

TEST(DebugWriters, TheStateWithoutARunningFrameAndTheRenderState)
{
    IBuffer state(16, buffer_grow, 1);
    Debug_WriteVMState(&state, 0);
    // No frame (all 64 bits set), no globals, an empty output text, six ds counts, no
    // instances, no render state, an empty table section and an empty message.
    std::vector<uint8_t> expected = Bytes({0xffffffffu, 0xffffffffu, 0});
    expected.push_back(0);
    for (uint8_t x : Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}))
        expected.push_back(x);
    expected.push_back(0);
    EXPECT_EQ(Written(state), expected);

    IBuffer short_(16, buffer_grow, 1);
    Debug_WriteVMStateNoFrame(&short_, 0);
    EXPECT_EQ(Written(short_), Bytes({0, 0, 0, 0, 0, 0, 0, 0}));

    IBuffer render(16, buffer_grow, 1);
    Debug_WriteRenderState(&render, true);
    ASSERT_EQ(render.position, 4 * (1 + 35 + 3));
    uint32_t words;
    std::memcpy(&words, render.data, 4);
    EXPECT_EQ(words, 38u);
}

namespace
{
IBuffer* s_pausedStateOut = nullptr;
const uint8_t* s_pausedOuterCode = nullptr; // the outer frame's code when the state was written

// Reads the written state field by field.
struct PausedStateCursor
{
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    uint32_t U32()
    {
        uint32_t v = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    }
    uint64_t U64()
    {
        const uint64_t low = U32();
        return low | static_cast<uint64_t>(U32()) << 32;
    }
    double F64()
    {
        const uint64_t bits = U64();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    std::vector<uint8_t> Bytes(size_t n)
    {
        std::vector<uint8_t> out;
        if (at + n <= bytes.size()) out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return out;
    }
    // A value as the writer sends it, given as a number (a real or a 32-bit integer).
    double Number()
    {
        const uint32_t kind = U32();
        if (kind == static_cast<uint32_t>(ValueKind::Int32)) return static_cast<int32_t>(U32());
        if (kind == static_cast<uint32_t>(ValueKind::Real)) return F64();
        ADD_FAILURE() << "value of kind " << kind;
        return -1;
    }
};
} // namespace

// Paused inside a script called with two arguments from a body that an outer frame's built-in
// runs: the state carries the script's locals, self's record, the current arguments, the
// script's caller and the outer frame with its own locals. With the collector on, self and
// other are sent as object values.
TEST(DebugWriters, ThePausedStateCarriesTheLocalsSelfsRecordTheArgumentsAndEveryCaller)
{
    for (const bool collector : {false, true})
    {
        SCOPED_TRACE(collector ? "collector" : "no collector");
        GameDataDescription description;
        if (collector) description.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC;
        ASSERT_TRUE(Function_Add(
            "write_paused_state",
            [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
            {
                if (!s_pausedStateOut) return; // the scripts' first run as the game is readied
                s_pausedOuterCode = VM_CurrentFrame && VM_CurrentFrame->outer ? VM_CurrentFrame->outer->code : nullptr;
                Debug_WriteVMState(s_pausedStateOut, 16 | 32 | 64);
            },
            0, false));
        TestBytecode bc(".code scr_paused_code\n"
                        ".script scr_paused\n"
                        "    push.i 4\n"
                        "    pop.v.i $depth$ local\n"
                        "    call.i write_paused_state 0\n"
                        "    popz.v\n"
                        ".code paused_inner\n"
                        "    push.e 6\n"
                        "    conv.i.v\n"
                        "    push.e 5\n"
                        "    conv.i.v\n"
                        "    call.i scr_paused 2\n"
                        "    popz.v\n"
                        ".code paused_outer\n"
                        "    push.i 9\n"
                        "    pop.v.i $mark$ local\n"
                        "    call.i t_run 0\n"
                        "    popz.v\n",
                        description);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ASSERT_EQ(GC_Enabled, collector);
        GC_MultithreadOn = false;
        TestWorld world;
        world.AddObject(1, "obj_paused");
        world.Link();
        CInstance* self = world.Spawn(1, 3.0f, 4.0f);
        CInstance* other = world.Spawn(1, 5.0f, 6.0f);
        IBuffer out(16, buffer_grow, 1);
        s_pausedStateOut = &out;
        TestBytecode::NestedBody = bc.CodeIndex("paused_inner");
        ScriptValue result = bc.Run("paused_outer", self, other);
        ScriptValue_Release(&result);
        s_pausedStateOut = nullptr;
        IBuffer selfRecord(16, buffer_grow, 1);
        Debug_WriteInstance(&selfRecord, self);

        const std::vector<uint8_t> w = Written(out);
        PausedStateCursor r{w};
        r.U64(); // the running code
        r.U32(); // its position
        for (CInstance* instance : {self, other})
        {
            if (collector)
            {
                EXPECT_EQ(r.U32(), static_cast<uint32_t>(ValueKind::Object));
                EXPECT_EQ(r.U64(), reinterpret_cast<uintptr_t>(instance));
            }
            else
                EXPECT_EQ(r.U32(), static_cast<uint32_t>(instance->id));
        }
        // The script's one local, by its slot from 200000.
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 200000u);
        EXPECT_EQ(r.Number(), 4);
        // Self's whole record.
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.Bytes(static_cast<size_t>(selfRecord.position)), Written(selfRecord));
        // The current arguments, then the callers: the script's caller in this frame, then the
        // outer frame with its local.
        ASSERT_EQ(r.U32(), 2u);
        EXPECT_EQ(r.Number(), 5);
        EXPECT_EQ(r.Number(), 6);
        ASSERT_EQ(r.U32(), 2u);
        r.U64();
        r.U32();
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(self->id));
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(other->id));
        EXPECT_EQ(r.U32(), 0u); // no arguments of its own
        EXPECT_EQ(r.U32(), 0u); // no locals
        ASSERT_NE(s_pausedOuterCode, nullptr);
        EXPECT_EQ(r.U64(), reinterpret_cast<uintptr_t>(s_pausedOuterCode));
        r.U32(); // its position
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(self->id));
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(other->id));
        EXPECT_EQ(r.U32(), 0u);
        ASSERT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 200000u);
        EXPECT_EQ(r.Number(), 9);
        EXPECT_LT(r.at, w.size()); // the common tail follows
        Function_Clear();
        VM_Reset();
        TestBytecode::NestedBody = -1;
    }
}

// A global that variable_global_set adds under a name the game data never declared is kept in
// the global object's map: the debugger's globals carry it with its id, whether or not the
// object has a slot array for the declared ones.
TEST(DebugWriters, GlobalsAddedByNameAtRunTimeAreSentWithTheirIds)
{
    for (const int32_t declared : {0, 2})
    {
        SCOPED_TRACE(declared);
        TestWorld world(declared, declared);
        ASSERT_NE(Variable_Global_CreateObject(), nullptr);
        Function_Misc_RegisterVariables();
        testbuiltins::CallReal("variable_global_set", {testvalues::Str("late_global"), testvalues::Real(3)});
        IBuffer out(16, buffer_grow, 1);
        Debug_WriteGlobals(&out, true);
        const std::vector<uint8_t> w = Written(out);
        PausedStateCursor r{w};
        ASSERT_EQ(r.U32(), 1u);
        const int32_t id = static_cast<int32_t>(r.U32());
        const char* name = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, VARIABLE_SLOT_GAME_BASE + id);
        EXPECT_STREQ(name ? name : "", "late_global") << id;
        EXPECT_EQ(r.Number(), 3);
        EXPECT_EQ(r.at, w.size());
        Function_Clear();
    }
}

// A script function called as a function with code flag 1 and no local slots keeps its
// arguments object in its locals' map: the paused state's locals carry it by its id past the
// locals' base, as an object value.
TEST(DebugWriters, ThePausedLocalsOfAFunctionCallCarryItsArgumentsObject)
{
    int32_t id = -1;
    if (!Function_Find("@@throw@@", &id)) JS_RegisterCompilerBuiltins();
    IBuffer out(16, buffer_grow, 1);
    s_pausedStateOut = nullptr;
    ASSERT_TRUE(Function_Add(
        "write_paused_locals",
        [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
        {
            if (s_pausedStateOut) Debug_WriteVMState(s_pausedStateOut, 16);
        },
        0, false));
    {
        TestBytecode bc(".code fn_paused_code\n"
                        ".script fn_paused\n"
                        ".codeflags 1\n"
                        "    call.i write_paused_locals 0\n"
                        "    popz.v\n"
                        "    exit.i\n");
        ASSERT_TRUE(bc.loaded) << bc.error;
        ScriptValue function = testbuiltins::CallBuiltin("@@script_ref@@", {testvalues::Real(100000 + Script_Find("fn_paused"))});
        CScriptRef* ref = JS_FunctionOf(&function);
        ASSERT_NE(ref, nullptr);
        s_pausedStateOut = &out;
        ScriptValue argument = testvalues::Real(5), result;
        ScriptValue_SetUndefined(&result);
        EXPECT_EQ(JS_Call(nullptr, &result, ref, 1, &argument), 0);
        s_pausedStateOut = nullptr;
        ScriptValue_Release(&result);
        ScriptValue_Release(&function);
    }
    const std::vector<uint8_t> w = Written(out);
    PausedStateCursor r{w};
    r.U64(); // the running code
    r.U32(); // its position
    EXPECT_EQ(r.U32(), 0u); // no self
    EXPECT_EQ(r.U32(), 0u); // no other
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(200000 + JS_ARGUMENTS_VARIABLE));
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(ValueKind::Object));
    EXPECT_NE(r.U64(), 0u);
    Function_Clear();
    VM_Reset();
}
