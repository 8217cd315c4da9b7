// Extension packages written into game data, read by the loader, prepared with the game, called
// by name through the function table, and their initialisation and finalisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Extension/Extension_Class.h"
#include "Files/Extension/Extension_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Win32/Support_DLLM.h"
#include "Pondrel.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"
#include "tools/asm/Asm.h"

using namespace testvalues;

namespace
{
// Most of the tests here follow one path: a description with a package is built and sometimes
// altered, written as game data and loaded, then the resources are prepared, and only then are
// functions looked up by name. Calls go through the ids that lookup gives and reach a real shared
// library, so expected values are what its functions return. The library keeps a call counter
// between calls, which tells whether initialisation ran. That counter, the game's file path and
// the current room outlive a single test, so the fixture resets them.
const std::string LIBRARY = PONDREL_TEST_EXTLIB;

GDExtensionFunction Function(const char* name, int32_t id, const char* external, std::vector<int32_t> types = {})
{
    GDExtensionFunction f;
    f.name = name;
    f.id = id;
    f.externalName = external;
    f.argumentTypes = std::move(types);
    return f;
}

class Extensions : public ::testing::Test
{
  protected:
    // The path has to be set before a test loads anything, because package files are looked for in
    // the game's folder. A library at /a/b/ext.so gives /a/b/data.win; data.win only supplies the
    // folder here.
    void SetUp() override
    {
        // The game sits beside the test library, which is then the package's file.
        Runner.gameFilePath = LIBRARY.substr(0, LIBRARY.find_last_of('/')) + "/data.win";
    }
    void TearDown() override
    {
        // The library's counter must not carry over: tests below expect exact values such as 0 and
        // 2 from it.
        DLL_Reset();
        Runner.gameFilePath.clear();
        // A started game's room is current until a next game starts.
        Room_ResetGlobals();
    }

    // A package "Shop" in the library file, the maker's own package, and anything added.
    GameDataDescription Describe(const std::string& initialise = "", const std::string& finalise = "")
    {
        // Builds three package entries: "Shop" at index 0, an absent one at index 1 and the
        // maker's at index 2. Tests rely on these positions, both to add to extensions[0] and to
        // ask for package 2.
        GameDataDescription d = TestGameData::Describe();
        GDExtension shop;
        shop.name = "Shop";
        GDExtensionFile file;
        file.fileName = LIBRARY.substr(LIBRARY.find_last_of('/') + 1);
        file.initialiseName = initialise;
        file.finaliseName = finalise;
        // The ids are out of order and have gaps, so a lookup that took a function's position for
        // its id would fail. The largest is 7.
        file.functions = {Function("shop_sub", 3, "ext_sub", {2, 2}), Function("shop_calls", 1, "ext_calls_so_far"),
                          Function("shop_init", 2, "ext_init"), Function("shop_count", 7, "ext_count_calls")};
        shop.files.push_back(file);
        GDExtension maker;
        maker.name = EXTENSION_MAKER_PACKAGE;
        // The copy keeps the file name and the initialise and finalise names; just the functions
        // differ. Its id 9 exceeds all of Shop's, so it would show up in the largest id if this
        // package counted.
        GDExtensionFile makerFile = file;
        makerFile.functions = {Function("maker_count", 9, "ext_count_calls")};
        maker.files.push_back(makerFile);
        d.extensions = {shop, GDExtension{false, "", "", "", {}}, maker};
        return d;
    }

    // Takes the id as Function_Find gives it, with the extension base included. The arguments are
    // released here after the call, while the result passes to the caller, who must release it
    // when it is a string.
    ScriptValue CallId(int32_t id, std::vector<ScriptValue> args)
    {
        // The pointers refer to the elements of args, which must not grow or shrink until the call
        // is over.
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args)
            pointers.push_back(&a);
        ScriptValue result = Undefined();
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
        for (ScriptValue& a : args)
            ScriptValue_Release(&a);
        return result;
    }
    // Reading the counter does not advance it: a later test reads 100, runs one counted call and
    // then reads 101.
    double Calls()
    {
        int32_t id;
        EXPECT_TRUE(Function_Find("shop_calls", &id));
        return CallId(id, {}).real;
    }

    TestCode code;
    TestGameData game;
};
} // namespace

TEST_F(Extensions, FunctionsAreCalledByNameFromTheirIdsOn)
{
    GameDataDescription d = Describe();
    // Type 1 marks a text argument and type 2 a number, matching the values passed below.
    GDExtensionFunction join = Function("shop_join", 6, "ext_join", {1, 2, 1, 2});
    join.callConvention = EXTENSION_CALL_CDECL;
    join.resultType = EXTENSION_TYPE_TEXT;
    d.extensions[0].files[0].functions.push_back(join);
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(PrepareResources());
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("shop_sub", &id));
    EXPECT_EQ(id, FUNCTION_ID_EXTENSION_BASE + 3);
    EXPECT_EQ(CallId(id, {Real(10), Real(4)}).real, 6);
    // A function of a text result, texts and numbers among its arguments.
    ASSERT_TRUE(Function_Find("shop_join", &id));
    ScriptValue joined = CallId(id, {Str("a"), Real(2), Str("c"), Real(4.5)});
    ASSERT_TRUE(joined.Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&joined), "a|2|c|4.5");
    ScriptValue_Release(&joined);

    // The maker's package takes no part: its names are not found and its id is not the largest.
    EXPECT_FALSE(Function_Find("maker_count", &id));
    EXPECT_EQ(Extension_Package(2), nullptr);
    EXPECT_EQ(ExtensionFunctionMaxId, 7);

    ScriptValue result;
    ScriptValue_SetReal(&result, 5);
    // Extension_Call takes the package's own id, without the base that CallId needs.
    EXPECT_TRUE(Extension_Call(7, 0, nullptr, &result));
    EXPECT_EQ(result.real, 2); // the second counted call
    // Three ways to miss: above the largest id 7, below zero, and a gap inside the range.
    EXPECT_FALSE(Extension_Call(8, 0, nullptr, &result));
    EXPECT_FALSE(Extension_Call(-1, 0, nullptr, &result));
    EXPECT_FALSE(Extension_Call(5, 0, nullptr, &result)); // no function has id 5
}

// Bytecode calls an extension function by name: its arguments are the values on the stack, the
// first on top, and its result takes their place.
TEST_F(Extensions, BytecodeCallsAFunctionWithTheValuesOnTheStack)
{
    GameDataDescription d = Describe();
    std::string error;
    // Arguments are pushed last to first, so 10 ends on top and becomes the first one. The call
    // leaves 6, and adding 1 gives 7. Assembling must come before the description is written,
    // since it adds the code to it.
    ASSERT_TRUE(Asm_Assemble(R"(
.code sub_from_code
    push.d 4
    conv.d.v
    push.d 10
    conv.d.v
    call.i shop_sub 2
    push.d 1
    conv.d.v
    add.v.v
    ret.v
)",
                             &d, &error))
        << error;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(PrepareResources());
    RuntimeErrorTrap trap;
    CCode body(Asm_CodeIndex(d, "sub_from_code"), 0);
    ScriptValue result = Undefined();
    VM_ExecCode(&body, nullptr, nullptr, &result, nullptr, 0, nullptr);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    ASSERT_TRUE(result.Is(ValueKind::Real)) << result.kind;
    EXPECT_EQ(result.real, 7); // 10 - 4, then the add after the call
    ScriptValue_Release(&result);
    VM_Reset(); // the run's pooled stack block
}

TEST_F(Extensions, ArgumentTypesBeyondSixteenAreDroppedAndFilesStayInTheGameFolder)
{
    GameDataDescription d = Describe();
    // The four types after the sixteenth differ from the rest, so one kept by mistake would show
    // as a 1 in the check below.
    std::vector<int32_t> twenty(16, 2);
    twenty.insert(twenty.end(), 4, 1);
    d.extensions[0].files[0].functions.push_back(Function("shop_wide", 4, "ext_sub", twenty));
    GDExtensionFile outside;
    outside.fileName = "../" + LIBRARY.substr(LIBRARY.find_last_of('/') + 1);
    outside.functions = {Function("outside_sub", 5, "ext_sub", {2, 2})};
    d.extensions[0].files.push_back(outside);
    CapturedConsole console;
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(PrepareResources());

    const CExtensionFunction* wide = Extension_Package(0)->FindFunction("shop_wide");
    ASSERT_NE(wide, nullptr);
    // The count stays at 20 even though just the first sixteen types are kept.
    EXPECT_EQ(wide->argumentCount, 20);
    for (int32_t type : wide->argumentTypes)
        EXPECT_EQ(type, 2);
    // The refused file still has its entry in the package, and its function can still be found by
    // name.
    EXPECT_EQ(Extension_Package(0)->files.size(), 2u);

    EXPECT_TRUE(console.Contains("lies outside the game folder"));
    int32_t id;
    ASSERT_TRUE(Function_Find("outside_sub", &id));
    ScriptValue r = CallId(id, {Real(10), Real(4)});
    // Had the library been loaded, 10 and 4 would have given 6.
    EXPECT_EQ(r.real, 0); // never loaded: the call gives 0
}

TEST_F(Extensions, InitialisationRunsTheFunctionOrAScriptOfThatName)
{
    ASSERT_TRUE(game.Load(GameData_Write(Describe("shop_init", "shop_count"))));
    ASSERT_TRUE(PrepareResources());
    // Going through the hooks also checks that they lead to the extension code. The initialise
    // function sets the counter to 100 and the finalise function adds one.
    EXPECT_TRUE(GameHooks.extensionsInitialise());
    EXPECT_EQ(Calls(), 100);
    EXPECT_TRUE(GameHooks.extensionsFinalise());
    EXPECT_EQ(Calls(), 101);
}

TEST_F(Extensions, AScriptOfTheSameNameRunsInstead)
{
    GameDataDescription d = Describe("shop_init");
    d.scripts.push_back(GDScript{true, "shop_init", TestCode::Script(0)});
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(PrepareResources());
    EXPECT_TRUE(Extension_Initialise());
    EXPECT_EQ(code.Functions(), std::vector<int32_t>{TestCode::Script(0)});
    // A counter still at 0 shows that the library's own shop_init did not run beside the script.
    EXPECT_EQ(Calls(), 0);
}

TEST_F(Extensions, AMissingFunctionIsReportedAndStopsThePhase)
{
    RuntimeErrorTrap trap;
    ASSERT_TRUE(game.Load(GameData_Write(Describe("no_such_init", "no_such_final"))));
    ASSERT_TRUE(PrepareResources());
    EXPECT_FALSE(Extension_Initialise());
    EXPECT_EQ(trap.LastReport(), "Could not locate initialization function no_such_init");
    trap.Next();
    // Finalisation is tried even though initialisation failed, and reports its own missing name.
    EXPECT_FALSE(Extension_Finalise());
    EXPECT_EQ(trap.LastReport(), "Could not locate finalization function no_such_final");
}

TEST_F(Extensions, DamagedChunksAreRefusedByName)
{
    // The first chunk ends right after its count, so no package it claims is there. The second
    // gives its one package a place that the data does not reach.
    struct
    {
        const char* what;
        std::vector<uint8_t> data;
    } const cases[] = {
        {"count beyond the chunk", {5, 0, 0, 0}},
        {"package outside the data", {1, 0, 0, 0, 0, 0, 0, 0x7f}},
    };
    for (const auto& c : cases)
    {
        CapturedConsole console;
        GameDataDescription d = TestGameData::Describe();
        d.chunks.push_back(GDChunk{"EXTN", c.data});
        EXPECT_FALSE(game.Load(GameData_Write(d))) << c.what;
        EXPECT_TRUE(console.Contains("Chunk EXTN of the game data is damaged")) << c.what;
        // A refused load must leave no packages behind.
        EXPECT_EQ(Extension_PackageCount(), 0) << c.what;
    }
}

// Game start runs the initialisation before the first room; a game whose extensions cannot
// start gets no room.
TEST_F(Extensions, GameStartRunsTheInitialisationBeforeTheFirstRoom)
{
    for (const char* initialise : {"shop_init", "no_such_init"})
    {
        // A new trap for each round keeps a report from one round out of the other.
        RuntimeErrorTrap trap;
        GameDataDescription d = Describe(initialise);
        d.general.roomOrder = {0};
        GDRoom room;
        room.name = "r0";
        d.rooms = {room};
        ASSERT_TRUE(game.Load(GameData_Write(d)));
        ASSERT_TRUE(PrepareResources());
        StartGame();
        const bool started = std::string(initialise) == "shop_init";
        // The room exists exactly when the initialise function does.
        EXPECT_EQ(CurrentRoom != nullptr, started) << initialise;
        if (started)
            EXPECT_EQ(Calls(), 100);
        else
            EXPECT_EQ(trap.LastReport(), "Could not locate initialization function no_such_init");
        EndGame();
        // TearDown runs once, after both rounds, so the library is reset here between them.
        DLL_Reset();
    }
}
