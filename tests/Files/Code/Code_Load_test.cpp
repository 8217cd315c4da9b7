// Compiled-code binding: the code chunk decides compiled code or bytecode; function and
// variable names bind and patch their uses.
#include "Files/Code/Code_Load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Instr.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Pondrel.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"

namespace
{
void Nothing(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*) {}
} // namespace

TEST(CodeLoadBinding, MatchingNamesBindCompiledCodeByIndex)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.scripts = {{true, "first", TestCode::Script(0)}, {true, "second", TestCode::Script(3)}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_TRUE(CompiledCodeFlag);
    EXPECT_EQ(BytecodeEntryCount, 0);
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(Script_Get(1)->compiled, &CompiledCodeTable[TestCode::Script(3)]);
}

TEST(CodeLoadBinding, CodeNamesThatDisagreeWithTheTableAreRefused)
{
    struct Case
    {
        const char* what;
        int32_t dropLast; // entries removed from the end
        int32_t rename;   // entry renamed (-1 none)
    } cases[] = {{"one name differs", 0, 5}, {"one entry fewer", 1, -1}, {"first differs", 0, 0}};
    for (const Case& c : cases)
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        for (int32_t i = 0; i < c.dropLast; ++i)
            d.codes.pop_back();
        if (c.rename >= 0) d.codes[static_cast<size_t>(c.rename)].name = "other_build_function";
        EXPECT_FALSE(game.Load(GameData_Write(d))) << c.what;
        EXPECT_FALSE(game.codeLoaded) << c.what;
        EXPECT_EQ(trap.exits.LastCode(), 1) << c.what;
        EXPECT_NE(trap.LastReport().find("does not match this runner"), std::string::npos) << trap.LastReport();
    }
}

TEST(CodeLoadBinding, BytecodeEntriesRunOnTheInterpreterWithTheCompiledFlagClear)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d;
    d.codes = {{"code_a", {0x11111111, 0x22222222}, 2, 1}, {"code_b", {0x33333333}, 0, 0x2003}};
    d.scripts = {{true, "b", 1}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_FALSE(CompiledCodeFlag);
    EXPECT_EQ(BytecodeEntryCount, 2);
    ASSERT_TRUE(Script_Prepare());
    CCode* body = Script_Get(0)->GetCode();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->bytecode, nullptr);
    EXPECT_STREQ(body->name, "code_b");
    EXPECT_EQ(body->bytecode->size, 4);
    EXPECT_EQ(body->bytecode->words[0], 0x33333333u);
    EXPECT_EQ(body->argumentCount, 3);
    EXPECT_EQ(body->codeFlags, 1);
}

// The runner's release of the game data puts back what the load chose from the file, so that
// the next game (a relaunch) starts as the process did: compiled code, and no camera mode.
TEST(CodeLoadBinding, ReleasingTheDataPutsBackTheCompiledFlagAndCameraMode)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d;
    d.general.major = 2; // the camera-and-layer format
    d.codes = {{"code_a", {0x11111111, 0x22222222}, 2, 1}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_FALSE(CompiledCodeFlag);
    ASSERT_TRUE(g_CameraMode);
    GameData_Release();
    EXPECT_TRUE(CompiledCodeFlag);
    EXPECT_FALSE(g_CameraMode);
}

TEST(CodeLoadBinding, NoCodeBindsNothing)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d;
    d.writeCode = true; // an empty code chunk
    d.scripts = {{true, "s", 0}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_TRUE(CompiledCodeFlag);
    EXPECT_EQ(CompiledCodeCount, 0);
    EXPECT_EQ(CompiledCode_Get(0), nullptr);
}

TEST(CodeLoadFunctions, UnknownFunctionNameEndsTheLoad)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.functions = {{"no_such_function", {}}};
    EXPECT_FALSE(game.Load(GameData_Write(d)));
    EXPECT_EQ(trap.LastReport(), "Error on load\nUnable to find function no_such_function\n");
    EXPECT_EQ(trap.exits.LastCode(), 1);
}

TEST(CodeLoadFunctions, UsesArePatchedWithTheFunctionIndex)
{
    TestCode code;
    TestGameData game;
    ASSERT_TRUE(Function_Add("load_test_fn", Nothing, 0, false));
    int32_t id;
    ASSERT_TRUE(Function_Find("load_test_fn", &id));
    GameDataDescription d;
    d.codes = {{"code_a", {1, 0, 2, 0, 3, 0}, 0, 0}, {"code_b", {4, 0}, 0, 0}};
    d.functions = {{"load_test_fn", {{0, 0}, {0, 4}, {1, 0}}}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(Script_Prepare());
    CCode a(0, 0), b(1, 0);
    EXPECT_EQ(a.bytecode->words[1], static_cast<uint32_t>(id));
    EXPECT_EQ(a.bytecode->words[3], 0u);
    EXPECT_EQ(a.bytecode->words[5], static_cast<uint32_t>(id));
    EXPECT_EQ(b.bytecode->words[1], static_cast<uint32_t>(id));
}

TEST(CodeLoadFunctions, PatchChainLeavingTheImageFails)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    ASSERT_TRUE(Function_Add("chain_fn", Nothing, 0, false));
    GameDataDescription d;
    d.codes = {{"code_a", {1, 0}, 0, 0}};
    d.functions = {{"chain_fn", {{0, 0}}}};
    std::vector<uint8_t> image = GameData_Write(d);
    // Claim many more uses than the chain holds: the distance 0 word is followed forever,
    // then a huge count is refused.
    d.functions[0].places = {{0, 0}, {0, 0}};
    std::vector<uint8_t> twice = GameData_Write(d);
    EXPECT_TRUE(game.Load(twice));
    // A first use far outside the image.
    for (size_t at = 8; at + 12 < image.size(); at += 4)
    {
        if (std::string(reinterpret_cast<const char*>(&image[at]), 4) != "FUNC") continue;
        size_t entry = at + 12; // after the header and the count
        image[entry + 8] = 0xF0;
        image[entry + 9] = 0xFF;
        image[entry + 10] = 0xFF;
        image[entry + 11] = 0x7F;
        break;
    }
    trap.Next();
    EXPECT_FALSE(game.Load(image));
    EXPECT_NE(trap.LastReport().find("lie outside the game data"), std::string::npos) << trap.LastReport();
}

TEST(CodeLoadVariables, VariableUsesKeepTheirTopBitsAndTakeTheSlot)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d;
    // Four "push.l" instructions whose operands are the variable uses; the second variable's
    // chain runs backwards through the code.
    d.codes = {{"code_a",
                {0xC1050000u, 0xA0000000u, 0xC1050000u, 0x50000000u, 0xC1050000u, 0x30000000u, 0xC1050000u,
                 0x60000000u},
                0, 0}};
    d.globalCount = 4;
    d.instanceCount = 4;
    d.variables = {{"speedy", -1, 2, {{0, 0}, {0, 2}}}, {"slowly", -1, 3, {{0, 6}, {0, 4}}}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(Script_Prepare());
    CCode a(0, 0);
    // The names bound from the chunk outlive the walk (the descriptor gives no counts).
    int32_t number = Code_Variable_FindInstanceSlot("speedy");
    ASSERT_EQ(number, 2);
    int32_t slot = VARIABLE_SLOT_GAME_BASE + number;
    EXPECT_EQ(a.bytecode->words[1] & 0xF0000000u, 0xA0000000u);
    EXPECT_EQ(a.bytecode->words[1] & 0x0FFFFFFFu, static_cast<uint32_t>(slot));
    EXPECT_EQ(a.bytecode->words[3] & 0xF0000000u, 0x50000000u);
    EXPECT_EQ(a.bytecode->words[3] & 0x0FFFFFFFu, static_cast<uint32_t>(slot));
    const uint32_t slowly = static_cast<uint32_t>(VARIABLE_SLOT_GAME_BASE + 3);
    EXPECT_EQ(a.bytecode->words[5], 0x30000000u | slowly);
    EXPECT_EQ(a.bytecode->words[7], 0x60000000u | slowly);
}

TEST(CodeLoadVariables, AVariableThatCannotBeBoundIsARuntimeErrorAndEndsTheLoad)
{
    // A look-up-only name that no variable has: the report is a fatal runtime error's, framed
    // and headed, not the plain text that a function name that no function has gives.
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d;
    d.codes = {{"code_a", {0xC1050000u, 0xA0000000u}, 0, 0}};
    d.globalCount = 4;
    d.instanceCount = 4;
    d.variables = {{"no_such_variable", -6, -6, {{0, 0}}}};
    EXPECT_FALSE(game.Load(GameData_Write(d)));
    const std::string report = trap.LastReport();
    EXPECT_EQ(report.rfind(std::string(92, '#'), 0), 0u) << report;
    EXPECT_NE(report.find("FATAL ERROR in\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Error on load\nUnable to find variable no_such_variable\n"), std::string::npos)
        << report;
    EXPECT_EQ(trap.exits.LastCode(), 1);
}

TEST(CodeLoadVariables, ShortVariableChunkChangesNothing)
{
    TestCode code;
    CapturedConsole console;
    Console_EnableStartupLog();
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.chunks.push_back(GDChunk{"VARI", std::vector<uint8_t>(31, 0xFF)});
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_TRUE(console.Contains("VARI_Load()\n"));
    EXPECT_FALSE(console.Contains("got "));
    Console_Reset();
}

TEST(CodeLoadVariables, AHeaderWithNoInstanceVariablesCountsTwo)
{
    TestCode code;
    CapturedConsole console;
    Console_EnableStartupLog();
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.globalCount = 4;
    d.instanceCount = 0;
    d.variables = {{"speedy", -1, 1, {}}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_TRUE(console.Contains("got 2 instance variables\n"));
    Console_Reset();
}

TEST(CodeLoadDescriptor, GameVariablesGetTheirSlotsAndSlotsBindAfterTheWalk)
{
    TestCode code;
    ASSERT_TRUE(Function_Add("shadowed", Nothing, 0, false));
    ASSERT_TRUE(Function_Add("plain_builtin", Nothing, 0, false));
    VariableNameEntry alpha{"alpha", 0}, beta{"beta", 1}, gamma{"gamma", 2};
    VariableNameEntry* names[] = {&alpha, &beta, &gamma, nullptr};
    BuiltinCallSlot slotShadowed{"shadowed", -7}, slotPlain{"plain_builtin", -7}, slotNone{"nothing_named", -7};
    BuiltinCallSlot* slots[] = {&slotShadowed, &slotPlain, &slotNone, nullptr};
    TestGameData game(names, slots, 3, 3);
    GameDataDescription d = TestGameData::Describe();
    d.scripts = {{true, "shadowed", 0}, {true, "x", 1}, {true, "shadowed", 2}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_EQ(alpha.id, 100000);
    EXPECT_EQ(beta.id, 100001);
    EXPECT_EQ(gamma.id, 100002);
    EXPECT_EQ(Script_Find("shadowed"), 2);
    EXPECT_EQ(slotShadowed.index, 100002); // the script shadows the built-in
    int32_t plain;
    ASSERT_TRUE(Function_Find("plain_builtin", &plain));
    EXPECT_EQ(slotPlain.index, plain);
    EXPECT_EQ(slotNone.index, -1);
}

// The variable chunk reports its own counts, but the compiled code's counts and names are the
// ones the game runs with: its names take the slots and the global object has its size.
TEST(CodeLoadDescriptor, TheCompiledCodesCountsWinOverTheVariableChunks)
{
    TestCode code;
    CapturedConsole console;
    Console_EnableStartupLog();
    VariableNameEntry alpha{"alpha", 0}, beta{"beta", 1};
    VariableNameEntry* names[] = {&alpha, &beta, nullptr};
    TestGameData game(names, nullptr, 2, 2);
    GameDataDescription d = TestGameData::Describe();
    d.globalCount = 7;
    d.instanceCount = 9;
    d.variables = {{"from_chunk", -1, 5, {}}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    EXPECT_TRUE(console.Contains("got 7 global variables\n"));
    EXPECT_TRUE(console.Contains("got 9 instance variables\n"));
    EXPECT_EQ(Code_Variable_GlobalCount(), 2);
    EXPECT_EQ(Code_Variable_InstanceCount(), 2);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("beta"), 1);
    EXPECT_EQ(Code_Variable_FindGlobal("alpha"), 0);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("from_chunk"), -1);
    ASSERT_NE(GlobalObject, nullptr);
    EXPECT_EQ(GlobalObject->slotCount, 2);
    Console_Reset();
}

namespace
{
// `count` copies of a word, then the tail.
std::vector<uint32_t> LoadTestRun(uint32_t word, size_t count, std::vector<uint32_t> tail)
{
    std::vector<uint32_t> words(count, word);
    words.insert(words.end(), tail.begin(), tail.end());
    return words;
}
std::vector<uint32_t> LoadTestJoin(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(CodeLoadVariables, VariableCountsAboveTenMillionEndTheLoad)
{
    struct Case
    {
        uint32_t globals, instances, locals;
    } cases[] = {{10000001u, 4, 4}, {4, 10000001u, 4}, {4, 4, 10000001u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.globals) + " " + std::to_string(c.instances) + " " + std::to_string(c.locals));
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d = TestGameData::Describe();
        d.globalCount = c.globals;
        d.instanceCount = c.instances;
        d.localCount = c.locals;
        d.variables = {{"speedy", -1, 1, {}}};
        EXPECT_FALSE(game.Load(GameData_Write(d)));
        EXPECT_NE(trap.LastReport().find("Chunk VARI of the game data is damaged: its variable counts are too large"),
                  std::string::npos)
            << trap.LastReport();
        EXPECT_EQ(trap.exits.LastCode(), 1);
    }
}

TEST(CodeLoadBytecode, DamagedBytecodeIsRefusedWithAMessageNamingTheBody)
{
    const uint32_t b = VMOP_B, call = VMOP_CALL;
    const uint32_t pushString = VM_MakeWord(VMOP_PUSH, VMT_STRING);
    const uint32_t pushBuiltin = VM_MakeWord(VMOP_PUSHB, VMT_VARIABLE, 0, 0, 0xfffb);
    const uint32_t callWord = VM_MakeWord(static_cast<uint8_t>(call), VMT_INT);
    const uint32_t plain = VM_MakeWord(VMOP_EXIT); // no operand, no target
    struct Case
    {
        const char* what;
        std::vector<uint32_t> words;
        const char* message; // null: accepted
        uint32_t sharedOffset = 0;
    } cases[] = {
        {"operand past the end", {VM_MakeWord(VMOP_PUSH, VMT_DOUBLE), 0}, "the instruction at 0 runs past the end"},
        {"branch into an operand", {VM_MakeBranch(b, 2), callWord, 0}, "the branch at 0 goes to 8, which is no"},
        {"branch before the start", {VM_MakeBranch(b, -1)}, "the branch at 0 goes to -4"},
        {"branch past the end", {VM_MakeBranch(b, 2)}, "the branch at 0 goes to 8"},
        {"branch to the end", {VM_MakeBranch(b, 1)}, nullptr},
        {"branch to itself", {VM_MakeBranch(b, 0)}, nullptr},
        {"string past the table", {pushString, 500}, "names string 500 of"},
        {"no such built-in variable", {pushBuiltin, VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE | 9999},
         "names variable 9999, which does not exist"},
        {"no such built-in", {callWord, 99999}, "calls function 99999, which does not exist"},
        {"no such script", {callWord, 100050}, "calls function 100050, which does not exist"},
        {"negative id", {callWord, 0xffffffffu}, "calls function -1"},
        {"shared start inside an operand", {callWord, 100000, VM_MakeWord(VMOP_EXIT)}, "it starts at 4", 4},
        {"shared start on an instruction", {callWord, 100000, VM_MakeWord(VMOP_EXIT)}, nullptr, 8},
        // Faults after instructions with nothing to check, and the first of two faults.
        {"a bad call after plain instructions", {plain, plain, callWord, 99999},
         "the instruction at 8 calls function 99999"},
        {"the first of two faults", {plain, VM_MakeBranch(b, 5), callWord, 99999}, "the branch at 4 goes to 24"},
        {"a branch over plain instructions", {VM_MakeBranch(b, 3), plain, plain, plain}, nullptr},
        {"a branch back into an operand", {plain, callWord, 100000, VM_MakeBranch(b, -1)},
         "the branch at 12 goes to 8, which is no"},
        // Long runs of plain instructions, with the faults and targets on either side of
        // their groups of sixteen words.
        {"a bad call after a long run", LoadTestRun(plain, 40, {callWord, 99999}),
         "the instruction at 160 calls function 99999"},
        {"an operand past the end after a run", LoadTestRun(plain, 16, {VM_MakeWord(VMOP_PUSH, VMT_DOUBLE), 0}),
         "the instruction at 64 runs past the end"},
        {"a branch back into a run", LoadTestRun(plain, 16, {VM_MakeBranch(b, -13)}), nullptr},
        {"a branch forward over a run", LoadTestJoin({VM_MakeBranch(b, 33)}, LoadTestRun(plain, 32, {plain})),
         nullptr},
        {"a branch into an operand amid runs",
         LoadTestJoin(LoadTestRun(plain, 20, {callWord, 100000}),
                      LoadTestRun(plain, 20, {VM_MakeBranch(b, -21)})),
         "the branch at 168 goes to 84, which is no"},
        {"a branch into a later run",
         LoadTestJoin(LoadTestRun(plain, 15, {VM_MakeBranch(b, 5)}), LoadTestRun(plain, 31, {})), nullptr},
        {"each kind of target in a run",
         LoadTestRun(plain, 17, {VM_MakeBranch(VMOP_BT, 2), plain, VM_MakeBranch(VMOP_BF, 40)}),
         "the branch at 76 goes to 236"},
    };
    for (const Case& c : cases)
    {
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d;
        d.codes = {{"body", c.words, 0, 0}};
        if (c.sharedOffset)
        {
            d.codes.push_back(GDCode{"inner", {}, 0, 0});
            d.codes[1].sharesCodeOf = 0;
            d.codes[1].sharedOffset = c.sharedOffset;
        }
        d.scripts = {{true, "s", 0}};
        bool loaded = game.Load(GameData_Write(d));
        if (!c.message)
        {
            EXPECT_TRUE(loaded) << c.what << ": " << trap.LastReport();
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(trap.exits.LastCode(), 1) << c.what;
        EXPECT_NE(trap.LastReport().find(c.sharedOffset ? "The code of inner is damaged" : "The code of body is damaged"),
                  std::string::npos)
            << c.what << ": " << trap.LastReport();
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << c.what << ": " << trap.LastReport();
    }
    // A push may name the table's last string, not the one after it.
    struct Outcome
    {
        bool loaded;
        uint32_t strings;
        std::string report;
    };
    auto loadPushing = [&](uint32_t index)
    {
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d;
        d.codes = {{"body", {pushString, index}, 0, 0}};
        d.scripts = {{true, "s", 0}};
        const bool loaded = game.Load(GameData_Write(d));
        return Outcome{loaded, StringChunkCount, trap.LastReport()};
    };
    const Outcome first = loadPushing(0);
    ASSERT_TRUE(first.loaded) << first.report;
    ASSERT_GT(first.strings, 0u);
    const Outcome last = loadPushing(first.strings - 1);
    EXPECT_TRUE(last.loaded) << last.report;
    const Outcome past = loadPushing(first.strings);
    EXPECT_FALSE(past.loaded);
    const std::string count = std::to_string(first.strings);
    const std::string names = "names string " + count + " of " + count;
    EXPECT_NE(past.report.find(names), std::string::npos) << past.report;
    // A built-in variable read may name the table's last variable, not the one after it.
    const bool ownsBuiltins = BuiltinVariableCount == 0;
    if (ownsBuiltins) Variable_BuiltIn_Init(); // as the runner registers them
    auto loadReading = [&](uint32_t slot)
    {
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d;
        d.codes = {{"body", {pushBuiltin, VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE | slot}, 0, 0}};
        d.scripts = {{true, "s", 0}};
        const bool loaded = game.Load(GameData_Write(d));
        return Outcome{loaded, 0, trap.LastReport()};
    };
    const uint32_t variables = static_cast<uint32_t>(BuiltinVariableCount);
    EXPECT_GT(variables, 0u);
    const Outcome lastVariable = loadReading(variables - 1);
    EXPECT_TRUE(lastVariable.loaded) << lastVariable.report;
    const Outcome pastVariables = loadReading(variables);
    EXPECT_FALSE(pastVariables.loaded);
    EXPECT_NE(pastVariables.report.find("names variable " + std::to_string(variables) + ", which does not exist"),
              std::string::npos)
        << pastVariables.report;
    if (ownsBuiltins) Variable_FreeBuiltInTable();
}

// The code table takes a body for each bytecode body of the file and a null entry past them.
TEST(CodeLoadBytecode, CodeEntriesPastTheBodiesAreNull)
{
    TestGameData game;
    GameDataDescription d;
    d.codes = {{"body", {VM_MakeWord(VMOP_EXIT)}, 0, 0}};
    d.scripts = {{true, "s", 0}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_FALSE(CompiledCodeFlag);
    EXPECT_NE(Code_GetEntry(Code_AddEntry(0, 0)), nullptr);
    EXPECT_EQ(Code_GetEntry(Code_AddEntry(1, 0)), nullptr);
    Code_ClearEntries();
}

// The bodies of a file are checked one after the other: where one body has an instruction,
// the next may have an operand word, and the other way round; each is judged on its own words.
TEST(CodeLoadBytecode, EachBodyIsJudgedOnItsOwnInstructions)
{
    const uint32_t b = VMOP_B;
    const uint32_t callWord = VM_MakeWord(VMOP_CALL, VMT_INT);
    const uint32_t plain = VM_MakeWord(VMOP_EXIT);
    struct Case
    {
        const char* what;
        std::vector<uint32_t> first, second;
        const char* message; // about the second body; null: accepted
    } cases[] = {
        {"into an operand after a body of instructions", LoadTestRun(plain, 40, {}),
         {plain, callWord, 100000, VM_MakeBranch(b, -1)}, "the branch at 12 goes to 8, which is no"},
        {"into an operand after a shorter body", {plain, plain},
         {plain, callWord, 100000, VM_MakeBranch(b, -1)}, "the branch at 12 goes to 8, which is no"},
        {"onto an instruction after a body of operands",
         {callWord, 100000, callWord, 100000, callWord, 100000, plain},
         {plain, plain, plain, VM_MakeBranch(b, -2)}, nullptr},
        {"to the end after a longer body", LoadTestRun(plain, 40, {}), {VM_MakeBranch(b, 2), plain}, nullptr},
        {"past the end after a longer body", LoadTestRun(plain, 40, {}), {VM_MakeBranch(b, 3), plain},
         "the branch at 0 goes to 12"},
    };
    for (const Case& c : cases)
    {
        RuntimeErrorTrap trap;
        TestGameData game;
        GameDataDescription d;
        d.codes = {{"first", c.first, 0, 0}, {"second", c.second, 0, 0}};
        d.scripts = {{true, "s", 0}};
        const bool loaded = game.Load(GameData_Write(d));
        if (!c.message)
        {
            EXPECT_TRUE(loaded) << c.what << ": " << trap.LastReport();
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(trap.LastReport().find("The code of second is damaged"), std::string::npos)
            << c.what << ": " << trap.LastReport();
        EXPECT_NE(trap.LastReport().find(c.message), std::string::npos) << c.what << ": " << trap.LastReport();
    }
}

TEST(CodeLoadBytecode, EveryOpcodeIsCheckedInsideARunOfPlainInstructions)
{
    // The last word of a run of 32 plain instructions, for every opcode: with type 1 of 15
    // and a far target in the low bits, the branch kinds are refused; with type 1 of 0 and
    // the operand bit, the operand runs past the end. Any other word is accepted.
    const uint32_t plain = VM_MakeWord(VMOP_EXIT);
    for (uint32_t opcode = 0; opcode < 256; ++opcode)
        for (const bool farTarget : {true, false})
        {
            const uint32_t w = opcode << 24 | (farTarget ? 0x3FFFFFu : 0u);
            const int handler = VM_HandlerIndexOf(w);
            const bool target = handler == VMH_BRANCH || handler == VMH_BRANCHTRUE ||
                                handler == VMH_BRANCHFALSE || handler == VMH_PUSHENV || handler == VMH_POPENV;
            const bool refused = farTarget ? target : VM_HasOperand(w);
            RuntimeErrorTrap trap;
            TestGameData game;
            GameDataDescription d;
            d.codes = {{"body", LoadTestRun(plain, 31, {w}), 0, 0}};
            d.scripts = {{true, "s", 0}};
            const bool loaded = game.Load(GameData_Write(d));
            ASSERT_EQ(loaded, !refused) << std::hex << w << ": " << trap.LastReport();
            if (refused)
            {
                EXPECT_NE(trap.LastReport().find(farTarget ? "the branch at 124 goes to"
                                                           : "the instruction at 124 runs past"),
                          std::string::npos)
                    << std::hex << w << ": " << trap.LastReport();
            }
        }
}

TEST(CodeLoadBytecode, BytecodeBelowFormat15IsRefused)
{
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d;
    d.general.version = 14;
    d.codes = {{"old_body", {VM_MakeWord(VMOP_EXIT)}, 0, 0}};
    EXPECT_FALSE(game.Load(GameData_Write(d)));
    EXPECT_FALSE(game.codeLoaded);
    EXPECT_EQ(trap.exits.LastCode(), 1);
    EXPECT_NE(trap.LastReport().find("bytecode is of format version 14; this runner runs bytecode of format version 15 "
                                     "and later only"),
              std::string::npos)
        << trap.LastReport();
}

TEST(CodeLoadVariables, ArgumentsTakesItsOwnSlotWithTheCollectorOn)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d;
    d.general.flags |= GAMEINFO_FLAG_GENERATIONAL_GC;
    // A "push.l" whose operand is the use of "arguments"; the chunk's own id (3) gives way.
    d.codes = {{"code_a", {0xC1050000u, 0xA0000000u}, 0, 0}};
    d.globalCount = 4;
    d.instanceCount = 4;
    d.variables = {{"arguments", -1, 3, {{0, 0}}}};
    ASSERT_TRUE(game.Load(GameData_Write(d))) << trap.LastReport();
    ASSERT_TRUE(Script_Prepare());
    CCode a(0, 0);
    const uint32_t slot = VARIABLE_SLOT_GAME_BASE + 10000000;
    EXPECT_EQ(a.bytecode->words[1] & 0xF0000000u, 0xA0000000u);
    EXPECT_EQ(a.bytecode->words[1] & 0x0FFFFFFFu, slot);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("arguments"), 10000000);
    EXPECT_LT(Code_Variable_InstanceCount(), 10000000); // no names list reaching that far
}

namespace
{
// The offset of a chunk's data in a written image (0 when the image has no such chunk).
size_t LoadTestChunkData(const std::vector<uint8_t>& image, const char* tag)
{
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(image[at]) | static_cast<uint32_t>(image[at + 1]) << 8 |
               static_cast<uint32_t>(image[at + 2]) << 16 | static_cast<uint32_t>(image[at + 3]) << 24;
    };
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + word(at + 4))
        if (std::memcmp(&image[at], tag, 4) == 0) return at + 8;
    return 0;
}

void LoadTestSetWord(std::vector<uint8_t>& image, size_t at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        image[at + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
}

// The code words of the loaded game data's first code entry (entries of the older format:
// {name, length, words}), read from the loaded image.
std::vector<uint32_t> LoadTestFirstCodeWords()
{
    std::vector<uint32_t> out;
    const std::vector<uint8_t> loaded(GameDataView.base, GameDataView.base + GameDataView.size);
    const size_t data = LoadTestChunkData(loaded, "CODE");
    if (data == 0) return out;
    uint32_t entry = 0, length = 0;
    if (!GameDataView.U32(data + 4, &entry) || !GameDataView.U32(entry + 4ull, &length)) return out;
    for (uint32_t w = 0; w < length / 4; ++w)
    {
        uint32_t value = 0;
        GameDataView.U32(entry + 8ull + 4ull * w, &value);
        out.push_back(value);
    }
    return out;
}
} // namespace

// Data of the format before 15 lists its variables by name alone: each name takes the next
// place of one flat list, and each use takes its slot under the use's kept top bits.
TEST(CodeLoadVariables, OlderDataNamesItsVariablesInOneFlatList)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    ASSERT_FALSE(d.codes.empty());
    d.general.version = 14;
    d.codes[0].words = {0xC1050000u, 0xA0000000u, 0xC1050000u, 0x50000000u, 0xC1050000u, 0x30000000u,
                        0xC1050000u, 0x60000000u};
    d.variables = {{"speedy", -1, 0, {{0, 0}, {0, 4}}}, {"middle", -1, 0, {{0, 2}}}, {"slowly", -1, 0, {{0, 6}}}};
    ASSERT_TRUE(game.Load(GameData_Write(d))) << trap.LastReport();
    EXPECT_TRUE(Code_Variable_FlatListModel);
    const uint32_t speedy = VARIABLE_SLOT_GAME_BASE + 0, middle = VARIABLE_SLOT_GAME_BASE + 1,
                   slowly = VARIABLE_SLOT_GAME_BASE + 2;
    const std::vector<uint32_t> words = LoadTestFirstCodeWords();
    ASSERT_EQ(words.size(), 8u);
    EXPECT_EQ(words[1], 0xA0000000u | speedy);
    EXPECT_EQ(words[3], 0x50000000u | middle);
    EXPECT_EQ(words[5], 0x30000000u | speedy);
    EXPECT_EQ(words[7], 0x60000000u | slowly);
    EXPECT_STREQ(Code_Variable_GetName("", VARIABLE_SCOPE_GLOBAL, static_cast<int32_t>(speedy)), "speedy");
    EXPECT_STREQ(Code_Variable_GetName("", VARIABLE_SCOPE_INSTANCE, static_cast<int32_t>(slowly)), "slowly");
    // The same name met again later takes its first place.
    EXPECT_EQ(Code_Variable_FindOrAddName("middle"), static_cast<int32_t>(middle));
}

// Damaged name and function tables end the load with a message naming what lies outside.
TEST(CodeLoadVariables, DamagedVariableAndFunctionEntriesEndTheLoadWithTheirMessages)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        const char* chunk;
        size_t word;    // the damaged word's offset in the chunk's data
        uint32_t value; // written there
        const char* message;
    };
    // Older variables: {name, uses, first}; newer: three counts, then {name, scope, id, uses,
    // first}. Newer functions: a count, {name, uses, first}, then the local-name table.
    const Case cases[] = {
        {"older name", 14, "VARI", 12, 0xFFFFFF00u,
         "Error on load\nChunk VARI of the game data is damaged: variable 1 lies outside the game data\n"},
        {"older uses", 14, "VARI", 4, 0x7FFFFFFFu, "Error on load\nThe uses of variable speedy lie outside the game data\n"},
        {"newer name", 15, "VARI", 12 + 20, 0xFFFFFF00u,
         "Error on load\nChunk VARI of the game data is damaged: variable 1 lies outside the game data\n"},
        {"newer uses", 15, "VARI", 12 + 20 + 12, 0x7FFFFFFFu,
         "Error on load\nThe uses of variable slowly lie outside the game data\n"},
        {"function name", 15, "FUNC", 4, 0xFFFFFF00u,
         "Error on load\nChunk FUNC of the game data is damaged: function 0 lies outside the game data\n"},
        {"local names", 15, "FUNC", 4 + 12, 0x7FFFFFFFu,
         "Error on load\nChunk FUNC of the game data is damaged: its local-name table lies outside the game data\n"},
    };
    for (const Case& c : cases)
    {
        TestCode code;
        RuntimeErrorTrap trap;
        TestGameData game;
        ASSERT_TRUE(Function_Add("damaged_table_fn", Nothing, 0, false));
        GameDataDescription d = TestGameData::Describe();
        d.general.version = c.version;
        d.globalCount = 4;
        d.instanceCount = 4;
        // Three: a shorter older chunk is taken as empty.
        d.variables = {{"speedy", -1, 1, {}}, {"slowly", -1, 2, {}}, {"steady", -1, 3, {}}};
        d.functions = {{"damaged_table_fn", {}}};
        std::vector<uint8_t> image = GameData_Write(d);
        ASSERT_TRUE(game.Load(image)) << c.what << ": " << trap.LastReport();
        const size_t data = LoadTestChunkData(image, c.chunk);
        ASSERT_NE(data, 0u) << c.what;
        LoadTestSetWord(image, data + c.word, c.value);
        trap.Next();
        EXPECT_FALSE(game.Load(image)) << c.what;
        EXPECT_EQ(trap.LastReport(), c.message) << c.what;
        EXPECT_EQ(trap.exits.LastCode(), 1) << c.what;
    }
}

// A code entry of the newer format whose name and length lie inside the file but whose counts
// and code offset run past its end ends the load naming the entry.
TEST(CodeLoadBytecode, ACodeEntryCutAtTheEndOfTheFileIsRefused)
{
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    ASSERT_GE(d.codes.size(), 2u);
    // A last chunk added to the file ends with the cut entry: {name offset, length 0}.
    std::vector<uint8_t> image = GameData_Write(d);
    for (uint8_t b : std::vector<uint8_t>{'Z', 'Z', 'Z', 'Z', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        image.push_back(b);
    LoadTestSetWord(image, 4, static_cast<uint32_t>(image.size() - 8));
    const size_t last = image.size() - 8;
    const std::string name = d.codes[1].name;
    auto text = std::search(image.begin(), image.end(), name.c_str(), name.c_str() + name.size() + 1);
    ASSERT_NE(text, image.end());
    LoadTestSetWord(image, last, static_cast<uint32_t>(text - image.begin()));
    const size_t codeChunk = LoadTestChunkData(image, "CODE");
    ASSERT_NE(codeChunk, 0u);
    LoadTestSetWord(image, codeChunk + 4 + 4, static_cast<uint32_t>(last)); // entry 1
    EXPECT_FALSE(game.Load(image));
    EXPECT_EQ(trap.LastReport(),
              "Error on load\nChunk CODE of the game data is damaged: code 1 lies outside the game data\n");
    EXPECT_EQ(trap.exits.LastCode(), 1);
}

// In a game started by another game a load failure ends the game, not the process.
TEST(CodeLoadFunctions, InAChildGameALoadFailureEndsTheGameNotTheProcess)
{
    struct ChildGame
    {
        ChildGame() { Runner.childGameFlag = true; }
        ~ChildGame()
        {
            Runner.childGameFlag = false;
            RoomSwitchCode = ROOM_SWITCH_NONE;
            Run_Command_Reset();
        }
    } child;
    TestCode code;
    RuntimeErrorTrap trap;
    TestGameData game;
    RoomSwitchCode = ROOM_SWITCH_NONE;
    GameDataDescription d = TestGameData::Describe();
    d.functions = {{"no_such_function", {}}};
    EXPECT_FALSE(game.Load(GameData_Write(d)));
    EXPECT_EQ(trap.LastReport(), "Error on load\nUnable to find function no_such_function\n");
    EXPECT_FALSE(trap.exits.Exited());
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_END_GAME);
}
