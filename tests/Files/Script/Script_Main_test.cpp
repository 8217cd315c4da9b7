// The script table: lookup by name, binding code, and running a script with arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestRunner.h"

namespace
{
// Builds small script tables and checks how they are searched, prepared and run. The fixture's
// tests fill the table through Make, which binds each slot to a numbered test script, then prepare
// it where the test needs bound code, and read back what the TestCode member recorded. The two
// plain tests load scripts from written game data instead, for bytecode bodies and for a
// preparation that depends on the game's flags. The table and the error state are global, so each
// test has to leave them clean for the next.
class Scripts : public ::testing::Test
{
  protected:
    // The reports read the pending error text: start without one that another test left.
    void SetUp() override { VM_SetPendingErrorText(nullptr); }
    void TearDown() override { Script_Release(); }

    // Scripts at indices 0, 1, ...; a null name leaves the slot empty; code n is test script n.
    static void Make(const std::vector<const char*>& names)
    {
        // A fatal assertion here returns from Make only: the calling test goes on with whatever
        // was filled in.
        ASSERT_TRUE(Script_SetCount(static_cast<int32_t>(names.size())));
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (!names[i]) continue;
            auto* script = new CScript(names[i]);
            // The code follows the slot and not the count of names, so a gap shifts nothing:
            // "jump" at index 3 runs test script 3.
            script->codeIndex = TestCode::Script(static_cast<int32_t>(i));
            ASSERT_TRUE(Script_Set(static_cast<int32_t>(i), script));
        }
    }
    // As a fixture member it is destroyed after TearDown has run, so the scripts are released
    // while it still exists.
    TestCode code;
};
} // namespace

TEST_F(Scripts, LookupPrefersTheHighestIndexAndSkipsEmptySlots)
{
    Make({"walk", nullptr, "walk", "jump"});
    EXPECT_EQ(Script_Count(), 4);
    EXPECT_EQ(Script_Find("walk"), 2);
    EXPECT_EQ(Script_Find("jump"), 3);
    // Names are compared with their case.
    EXPECT_EQ(Script_Find("Walk"), -1);
    EXPECT_EQ(Script_Find(nullptr), -1);
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
    // With four slots, 4 is the first index past the end.
    EXPECT_STREQ(Script_GetName(4), "<undefined>");
    EXPECT_STREQ(Script_GetName(-1), "<undefined>");
    EXPECT_STREQ(Script_GetName(0), "walk");
    EXPECT_EQ(Script_Get(7), nullptr);
}

TEST_F(Scripts, PerformPassesTheArgumentsAndReleasesThem)
{
    Make({"a", "b"});
    ASSERT_TRUE(Script_Prepare());
    ScriptValue args[2];
    ScriptValue_SetReal(&args[0], 9);
    // A string, so that its release shows: the slot must read as undefined after the run.
    ScriptValue_MakeString(&args[1], "released afterwards");
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    EXPECT_TRUE(Script_Perform(1, nullptr, nullptr, 2, &result, args));
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{TestCode::Script(1)}));
    EXPECT_EQ(code.Calls()[0].argc, 2);
    EXPECT_EQ(code.Calls()[0].firstArgument, 9);
    EXPECT_EQ(result.real, 2);
    EXPECT_TRUE(args[1].Is(ValueKind::Undefined));

    EXPECT_FALSE(Script_Perform(5, nullptr, nullptr, 0, &result, nullptr));
}

TEST_F(Scripts, AScriptWithoutCodeStopsThePreparation)
{
    RuntimeErrorTrap trap;
    Make({"fine", "broken"});
    // Make bound a working index, so this has to replace it before the preparation looks the code
    // up.
    Script_Get(1)->codeIndex = 1 << 20;
    EXPECT_FALSE(Script_Prepare());
    EXPECT_EQ(trap.LastReport(), "COMPILATION ERROR in Script: broken\n");
    EXPECT_EQ(trap.dialog.CanIgnore(), (std::vector<bool>{false}));
}

TEST_F(Scripts, AFailedRunKeepsAnErrorThatNamesTheScript)
{
    Make({"a", "thrower"});
    ASSERT_TRUE(Script_Prepare());
    code.SetAction(TestCode::Script(1), [](CInstance*, CInstance*) { VM_RuntimeError("divide by %d", 0); });
    // With capture on, the error is kept as pending text, where the test can read it with the
    // script's name in front.
    ErrorCaptureFlag = true;
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    EXPECT_FALSE(Script_Perform(1, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_STREQ(VM_GetPendingErrorText(), "In script thrower:\ndivide by 0");
    // A run without an error leaves it alone and succeeds.
    EXPECT_TRUE(Script_Perform(0, nullptr, nullptr, 0, &result, nullptr));
    // These are globals that TearDown does not reset. The checks above are all EXPECTs, so a
    // failing one still reaches this clean-up.
    ErrorCaptureFlag = false;
    RuntimeErrorPending = false;
    VM_SetPendingErrorText(nullptr);
}

// Scripts whose bytecode bodies share code: a function declared inside a script's code runs
// that script's words from an offset.
TEST(ScriptsShared, FindSharedGivesTheHighestScriptThatRunsTheSameCodeAsABodyOfItsOwn)
{
    TestGameData game;
    GameDataDescription d;
    d.codes = {{"body_a", {1, 0, 2, 0}, 0, 0}, {"fn_in_a", {}, 0, 0}, {"body_b", {3, 0}, 0, 0}};
    d.codes[1].sharesCodeOf = 0;
    d.codes[1].sharedOffset = 8;
    // The last script runs the inner body too, but shares its code: it is never the answer.
    d.scripts = {{true, "a", 0},       {true, "fn_in_a", 1}, {true, "b", 2},
                 {true, "a_again", 0}, {true, "fn_again", 1}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_FALSE(CompiledCodeFlag);
    ASSERT_TRUE(Script_Prepare());
    ASSERT_NE(Script_Get(1)->GetCode(), nullptr);
    EXPECT_TRUE(Script_Get(1)->GetCode()->sharesCode);
    EXPECT_FALSE(Script_Get(0)->GetCode()->sharesCode);
    // Scripts 0, 1, 3 and 4 all run words of body_a, but 1 and 4 only share them. Of 0 and 3,
    // which have the body as their own, 3 is the higher.
    EXPECT_EQ(Script_FindShared("fn_in_a"), Script_Get(3));
    EXPECT_EQ(Script_FindShared("a"), Script_Get(3));
    EXPECT_EQ(Script_FindShared("b"), Script_Get(2));
    EXPECT_EQ(Script_FindShared("missing"), nullptr);
}

TEST_F(Scripts, FindSharedOfCompiledCodeGivesTheHighestScriptOfTheSameFunction)
{
    Make({"walk", "run"});
    // Rebound before the preparation, so both names lead to one function and index 1 wins for
    // either.
    Script_Get(1)->codeIndex = TestCode::Script(0); // the same compiled function as "walk"
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(Script_FindShared("walk"), Script_Get(1));
    EXPECT_EQ(Script_FindShared("run"), Script_Get(1));
}

TEST(ScriptsPrepare, WithTheCollectorOnEveryScriptRunsOnceWithoutArguments)
{
    // The two values differ only in bit 0x8000, the one that decides below whether the scripts
    // run.
    for (uint32_t flags : {0x8002u, 0x0002u})
    {
        SCOPED_TRACE(flags);
        {
            TestCode code;
            TestGameData game;
            GameDataDescription d = TestGameData::Describe();
            d.general.flags = flags;
            // The middle entry is absent, so three slots give two calls.
            d.scripts = {{true, "first", TestCode::Script(0)}, {false, "", 0}, {true, "second", TestCode::Script(1)}};
            ASSERT_TRUE(game.Load(GameData_Write(d)));
            // Drops whatever loading recorded, so that the calls checked come from the preparation
            // alone.
            code.ClearCalls();
            ASSERT_TRUE(Script_Prepare());
            if (flags & 0x8000u)
            {
                // Fatal, because the lines after it index the first call.
                ASSERT_EQ(code.Functions(), (std::vector<int32_t>{TestCode::Script(0), TestCode::Script(1)}));
                EXPECT_EQ(code.Calls()[0].argc, 0);
                EXPECT_NE(code.Calls()[0].self, nullptr);
            }
            else
            {
                EXPECT_TRUE(code.Calls().empty());
            }
        }
        // Comes after the inner block, once the game and the test code are gone, and in each
        // round, so the second starts without the first one's collector.
        TestRunner_ResetScriptObjects(); // the collector's state, and the standard objects with it
    }
}
