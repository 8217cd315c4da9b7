// The script table: lookup by name, binding code, and running a script with arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"

namespace
{
class Scripts : public ::testing::Test
{
  protected:
    void TearDown() override { Script_Release(); }

    // Scripts at indices 0, 1, ...; a null name leaves the slot empty; code n is test script n.
    static void Make(const std::vector<const char*>& names)
    {
        ASSERT_TRUE(Script_SetCount(static_cast<int32_t>(names.size())));
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (!names[i]) continue;
            auto* script = new CScript(names[i]);
            script->codeIndex = TestCode::Script(static_cast<int32_t>(i));
            ASSERT_TRUE(Script_Set(static_cast<int32_t>(i), script));
        }
    }
    TestCode code;
};
} // namespace

TEST_F(Scripts, LookupPrefersTheHighestIndexAndSkipsEmptySlots)
{
    Make({"walk", nullptr, "walk", "jump"});
    EXPECT_EQ(Script_Count(), 4);
    EXPECT_EQ(Script_Find("walk"), 2);
    EXPECT_EQ(Script_Find("jump"), 3);
    EXPECT_EQ(Script_Find("Walk"), -1);
    EXPECT_EQ(Script_Find(nullptr), -1);
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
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
    Script_Get(1)->codeIndex = 1 << 20;
    EXPECT_FALSE(Script_Prepare());
    EXPECT_EQ(trap.LastReport(), "COMPILATION ERROR in Script: broken\n");
    EXPECT_EQ(trap.dialog.CanIgnore(), (std::vector<bool>{false}));
}
