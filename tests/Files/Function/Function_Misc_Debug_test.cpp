// The debug, game-speed and extension-option built-ins and the miscellaneous registration,
// called by name through the built-in table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"
#include "tools/asm/Asm.h"

using namespace testvalues;

namespace
{
std::vector<std::string> s_writes;
void RecordWrite(const char* text, size_t length)
{
    s_writes.emplace_back(text, length);
}

// Each console write, one entry per printed piece.
struct ConsoleWrites
{
    ConsoleWrites()
    {
        s_writes.clear();
        Console_SetStdoutWriter(RecordWrite);
    }
    ~ConsoleWrites() { Console_SetStdoutWriter(nullptr); }
    bool Mentions(const std::string& piece) const
    {
        for (const std::string& w : s_writes)
            if (w.find(piece) != std::string::npos) return true;
        return false;
    }
};

class MiscDebug : public ::testing::Test
{
  protected:
    void SetUp() override { Function_Misc_Register(); }
    void TearDown() override
    {
        Function_Clear();
        CommandLine_Reset();
        Runner.version2Data = false;
    }

    ScriptValue Call(const char* name, std::vector<ScriptValue> args)
    {
        return testbuiltins::CallBuiltinReleasingArgs(nullptr, name, std::move(args));
    }
};
} // namespace

TEST_F(MiscDebug, LongDebugMessagesPrintInPiecesOf1023Bytes)
{
    struct
    {
        size_t length;
        std::vector<size_t> pieces; // bytes of each write, the last one with its line break
    } const cases[] = {
        {1025, {1023, 3}},
        {1024, {1025}},
        {2046, {1023, 1024}},
        {2047, {1023, 1023, 2}},
        {0, {1}},
    };
    for (const auto& c : cases)
    {
        ConsoleWrites writes;
        std::string text(c.length, 'x');
        Call("show_debug_message", {Str(text.c_str())});
        ASSERT_EQ(s_writes.size(), c.pieces.size()) << c.length;
        std::string joined;
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            EXPECT_EQ(s_writes[i].size(), c.pieces[i]) << c.length << " piece " << i;
            joined += s_writes[i];
        }
        EXPECT_EQ(joined, text + "\n");
        for (size_t i = 0; i + 1 < s_writes.size(); ++i)
            EXPECT_EQ(s_writes[i].find('\n'), std::string::npos);
    }
    ConsoleWrites writes;
    Call("show_debug_message", {Real(3)});
    Call("show_debug_message", {Real(3.5)});
    ASSERT_EQ(s_writes.size(), 2u);
    EXPECT_EQ(s_writes[0], "3\n");
    EXPECT_EQ(s_writes[1], "3.50\n");
}

TEST_F(MiscDebug, DebugCommandsMatchTheirLeadingCharacters)
{
    {
        ConsoleWrites writes;
        Call("debug_event", {Str("DumpMe")});
        EXPECT_TRUE(writes.Mentions("Total memory used = "));
    }
    {
        ConsoleWrites writes;
        Call("debug_event", {Str("dumpmemory")});
        Call("debug_event", {Str("Dump")});
        EXPECT_TRUE(s_writes.empty());
    }
    struct
    {
        const char* command;
        bool* flag;
        bool expected;
    } const cases[] = {
        {"VMTraceOn", &VM_TraceOn, true},
        {"VMTraceOff", &VM_TraceOn, false},
        {"VMBadRefsIgnore", &VM_IgnoreBadRefs, true},
        {"VMBadRefsCrash", &VM_IgnoreBadRefs, false},
        {"MultithreadGCOff and more", &GC_MultithreadOn, false},
        {"MultithreadGCOn", &GC_MultithreadOn, true},
        {"BreakOnError", &ErrorDialogBreakOnError, true},
    };
    for (const auto& c : cases)
    {
        *c.flag = !c.expected;
        Call("debug_event", {Str(c.command)});
        EXPECT_EQ(*c.flag, c.expected) << c.command;
    }
    ErrorDialogBreakOnError = false;
    // "OutputDebugOn" sends the consoles' text to the standard error stream too, until
    // "OutputDebugOff".
    for (const char* command : {"OutputDebugOn", "OutputDebugOff"})
    {
        Call("debug_event", {Str(command)});
        testing::internal::CaptureStderr();
        DebugConsole->Printf("for the debugger\n");
        const bool sent = testing::internal::GetCapturedStderr().find("for the debugger\n") != std::string::npos;
        EXPECT_EQ(sent, std::string(command) == "OutputDebugOn") << command;
    }

    ConsoleWrites writes;
    Call("debug_event", {Str("ResourceCounts")});
    ASSERT_FALSE(s_writes.empty());
    EXPECT_EQ(s_writes[0], "Resource Counts\n");
    EXPECT_TRUE(writes.Mentions("DS Lists: 0\n"));
    EXPECT_TRUE(writes.Mentions("Particle Emitters: 0\n"));
}

// With data that lets a debugger in, the message and the command text go to it as well.
TEST_F(MiscDebug, MessagesAndCommandsAreQueuedForTheDebugger)
{
    const uint8_t savedNoDebugger = GameInfo.noDebugger;
    Debug_Shutdown();
    for (bool version2 : {false, true})
    {
        Runner.version2Data = version2;
        GameInfo.noDebugger = 0;
        Call("show_debug_message", {Str("to the debugger")});
        EXPECT_EQ(Debug_MessageCount(), version2 ? 1 : 0) << version2;
        Call("debug_event", {Str("no such command")});
        EXPECT_EQ(Debug_MessageCount(), version2 ? 2 : 0) << version2;
        Debug_Shutdown();
    }
    GameInfo.noDebugger = savedNoDebugger;
}

TEST_F(MiscDebug, ResourceCountsTakeTheAudioEmittersFromTheSoundSystem)
{
    SoundGame game;
    ASSERT_TRUE(game.Load(TestSound_Describe()));
    ASSERT_GE(Audio_CreateEmitter(), 0);
    ASSERT_GE(Audio_CreateEmitter(), 0);
    Call("debug_event", {Str("ResourceCounts")});
    EXPECT_TRUE(game.console.Contains("Audio Emitters: 2\n")) << game.console.Text();
}

TEST_F(MiscDebug, ResourceCountsCountTheInstancesOfTheRoomsActiveList)
{
    TestWorld world;
    world.AddObject(0, "thing");
    world.Link();
    CRoom room;
    CurrentRoom = &room;
    world.Spawn(0);
    world.Spawn(0);
    CInstance* away = world.Spawn(0);
    std::vector<ScriptValue> id = {Real(away->id)};
    ScriptValue none = Undefined();
    F_instance_deactivate_object(&none, nullptr, nullptr, 1, id.data());
    UpdateActiveLists();
    ASSERT_EQ(RoomDeactivatedList.count, 1);
    ConsoleWrites writes;
    Call("debug_event", {Str("ResourceCounts")});
    EXPECT_TRUE(writes.Mentions("Instances: 2\n"));
    CurrentRoom = nullptr;
}

TEST_F(MiscDebug, DebugOverlaySwitchesOnlyItsBarsBit)
{
    CommandLine.debugOverlayFlags = 0x11;
    Call("show_debug_overlay", {Bool(true)});
    EXPECT_EQ(CommandLine.debugOverlayFlags, 0x13);
    Call("show_debug_overlay", {Real(0)});
    EXPECT_EQ(CommandLine.debugOverlayFlags, 0x11);
}

TEST_F(MiscDebug, GameSpeedInFramesOrMicroseconds)
{
    RuntimeErrorTrap trap;
    Call("game_set_speed", {Real(60), Real(0)});
    EXPECT_EQ(GameSpeed.framesPerSecond, 60);
    Call("game_set_speed", {Real(-1), Real(0)});
    EXPECT_EQ(trap.LastReport(), "game_set_speed() - game time can't run backwards");
    EXPECT_EQ(GameSpeed.framesPerSecond, 60);
    Call("game_set_speed", {Real(16666), Real(1)});
    EXPECT_DOUBLE_EQ(GameSpeed.framesPerSecond, 1000000.0 / 16666.0);
    Call("game_set_speed", {Real(50), Real(7)}); // an unknown type changes nothing
    EXPECT_DOUBLE_EQ(GameSpeed.framesPerSecond, 1000000.0 / 16666.0);

    Call("game_set_speed", {Real(50), Real(0)});
    EXPECT_EQ(Call("game_get_speed", {Real(0)}).real, 50);
    EXPECT_EQ(Call("game_get_speed", {Real(1)}).real, 20000);
    Call("game_set_speed", {Real(0), Real(1)});
    EXPECT_EQ(GameSpeed.framesPerSecond, 0);
    EXPECT_EQ(Call("game_get_speed", {Real(0)}).real, 0);
    EXPECT_EQ(Call("game_get_speed", {Real(1)}).real, 0); // no speed: no time per frame either
}

TEST_F(MiscDebug, CallstackListsTheScriptFramesInnermostFirst)
{
    // A step event's body calls a script, whose body asks for the stack; compiled code
    // started the event.
    TestCode code;
    TestGameData game;
    const std::string source = ".code obj_player_Step_0\n"
                               "    call.i 100000 0\n"
                               ".code scr_move\n"
                               ".script scr_move\n"
                               "    call.i debug_get_callstack 0\n"
                               "    ret.v\n";
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(source, &d, &error)) << error;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(Script_Prepare());
    CCode step(0, 0);
    ScriptValue stack;
    ScriptValue_SetReal(&stack, 0);
    {
        ScriptStackScope compiled("psl_Object_player_Step_0", 4);
        VM_ExecCode(&step, nullptr, nullptr, &stack, nullptr, 0, nullptr);
    }
    ASSERT_TRUE(stack.Is(ValueKind::Array));
    ASSERT_EQ(stack.arr->rowCount, 1);
    std::vector<std::string> texts;
    const auto& row = stack.arr->rows[0];
    ASSERT_GE(row.length, 1);
    for (int32_t i = 0; i + 1 < row.length; ++i)
    {
        const char* t = ScriptValue_GetStringText(&row.values[i]);
        texts.push_back(t ? t : "<not a string>");
    }
    EXPECT_TRUE(row.values[row.length - 1].Is(ValueKind::Real));
    EXPECT_EQ(row.values[row.length - 1].real, 0);
    // The innermost frame is the script's: the built-in being run is not part of the running code.
    EXPECT_EQ(texts, (std::vector<std::string>{"scr_move", "obj_player_Step_0", "psl_Object_player_Step_0:5"}));
    ScriptValue_Release(&stack);
    VM_Reset();
}

TEST_F(MiscDebug, ExtensionOptionsComeFromTheOptionsFile)
{
    RuntimeErrorTrap trap;
    RunnerOptionsIni = new IniFile();
    ASSERT_TRUE(RunnerOptionsIni->OpenFromString("[Shop]\r\nkey=abc123\r\n"));
    RunnerOptionsIni->ParseAll();
    ScriptValue found = Call("extension_get_string", {Str("Shop"), Str("key")});
    EXPECT_STREQ(ScriptValue_GetStringText(&found), "abc123");
    ScriptValue_Release(&found);
    struct
    {
        std::vector<const char*> args;
        const char* message;
    } const cases[] = {
        {{"Shop"}, "extension_get_string() - should be passed two parameters"},
        {{"Shop", "key", "more"}, "extension_get_string() - should be passed two parameters"},
        {{"Bank", "key"}, "extension_get_string() - Extension not found, extension name not listed with options"},
        {{"Shop", "code"}, "extension_get_string() - Option name not found, option name not listed with options"},
    };
    for (const auto& c : cases)
    {
        trap.Next();
        std::vector<ScriptValue> args;
        for (const char* a : c.args)
            args.push_back(Str(a));
        ScriptValue r = Call("extension_get_string", std::move(args));
        // The built-in's recoverable report: the full report, its header, then the message.
        const std::string report = trap.LastReport();
        EXPECT_NE(report.find("ERROR in\naction number 1\n"), std::string::npos) << report;
        EXPECT_NE(report.find(std::string(":\n\n\n") + c.message), std::string::npos) << report;
        EXPECT_EQ(report.find("FATAL"), std::string::npos) << report;
        EXPECT_TRUE(r.Is(ValueKind::String));
        EXPECT_EQ(ScriptValue_GetStringText(&r), nullptr);
    }
    delete RunnerOptionsIni;
    RunnerOptionsIni = nullptr;
}

TEST(MiscRegister, TheWholeListInOrderAndItsConditionalRows)
{
    struct
    {
        bool version2;
        bool noExternal;
        int32_t rows;
    } const cases[] = {{true, false, 102}, {false, false, 98}, {true, true, 81}};
    // The table an earlier test of this process filled goes: the counts are of this list alone.
    Function_Clear();
    for (const auto& c : cases)
    {
        Runner.version2Data = c.version2;
        CommandLine.noExternalCalls = c.noExternal;
        Function_Misc_Register();
        EXPECT_EQ(BuiltinFunctionCount, c.rows);
        int32_t id;
        EXPECT_EQ(Function_Find("external_call", &id), !c.noExternal);
        EXPECT_EQ(Function_Find("gif_open", &id), c.version2);
        Function_Clear();
    }
    Runner.version2Data = true;
    CommandLine.noExternalCalls = false;
    Function_Misc_Register();
    struct
    {
        int32_t index;
        const char* name;
        int32_t count;
    } const rows[] = {
        {0, "event_inherited", 0},      {4, "external_define", -1},     {24, "external_call8", 9},
        {25, "window_handle", 0},       {27, "show_debug_message", 1},  {30, "debug_get_callstack", 0},
        {33, "gif_add_surface", 3},     {36, "gif_open", -1},           {37, "alarm_set", 2},
        {39, "variable_global_exists", 1}, {47, "clipboard_has_text", 0}, {50, "date_current_datetime", 0},
        {98, "date_get_timezone", 0},   {99, "game_set_speed", 2},      {101, "extension_get_string", 2},
    };
    for (const auto& r : rows)
    {
        ASSERT_LT(r.index, BuiltinFunctionCount);
        EXPECT_STREQ(BuiltinFunctions[r.index].name, r.name) << r.index;
        EXPECT_EQ(BuiltinFunctions[r.index].argumentCount, r.count) << r.name;
    }
    // The GIF rows are the recording built-ins: gif_open without its dimensions says so.
    RuntimeErrorTrap trap;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    BuiltinFunctions[36].function(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.real, -1);
    EXPECT_NE(trap.LastReport().find("gif_open: must specify dimensions for gif"), std::string::npos);
    Function_Clear();
    Runner.version2Data = false;
}

TEST(FileFindNames, DotsAndRepeatsAreNotAdded)
{
    FileFindList list;
    for (const char* name : {"a.txt", ".", "..", "b.txt", "a.txt", "A.txt"})
        FileFind_AddName(&list, name);
    ASSERT_EQ(list.count, 3);
    EXPECT_STREQ(list.names[0], "a.txt");
    EXPECT_STREQ(list.names[1], "b.txt");
    EXPECT_STREQ(list.names[2], "A.txt");
    FileFind_Clear(&list);
    // A cleared list starts again from nothing.
    EXPECT_EQ(list.count, 0);
    FileFind_AddName(&list, "c.txt");
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(list.names[0], "c.txt");
    FileFind_Clear(&list);
}

namespace
{
// The debug message, game speed and external library built-ins handed one value fewer than they read, in a
// block of exactly that many (as a function value's call hands them over): the call reports the count and
// leaves the result undefined. Before, they read past the block for the last value.
TEST_F(MiscDebug, CallsWithTooFewArgumentsReportTheCountAndDoNothing)
{
    RuntimeErrorTrap trap;
    EXPECT_TRUE(testbuiltins::ShortCallsAreReported(
        trap, nullptr,
        "debug_event external_call0 external_call1 external_call2 external_call3 external_call4 external_call5 "
        "external_call6 external_call7 external_call8 external_define0 external_define1 external_define2 external_define3 "
        "external_define4 external_define5 external_define6 external_define7 external_define8 external_free "
        "game_get_speed game_set_speed show_debug_message show_debug_overlay",
        testvalues::Real(0)));
}
} // namespace
