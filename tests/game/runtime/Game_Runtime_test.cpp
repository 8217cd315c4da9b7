// The glue of the game's functions: variables through object targets, built-in variables
// through the bound slots, `with`, the frame chain, and values and arrays over the engine's
// operations, in a file bound to the game library.
#include "game/runtime/Game_Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestConsole.h"

namespace
{
// The game list holds no variables yet: the tests use instance variable numbers of their own.
constexpr GameVariable RUNTIME_TEST_VAR = static_cast<GameVariable>(3);

class GameRuntimeWorld : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = GameLibraryLoad::Describe();
        // QVenemy_0_02 is a child of QVenemy_0_01.
        d.objects[static_cast<size_t>(GameLibraryLoad::PlacedIndex(OBJ_QVenemy_0_02))].parent =
            GameLibraryLoad::PlacedIndex(OBJ_QVenemy_0_01);
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        parent = Game_Object(OBJ_QVenemy_0_01);
        first = GameLibraryLoad::Spawn(parent, 10, 0);
        second = GameLibraryLoad::Spawn(parent, 20, 0);
        child = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_02), 30, 0);
        player = GameLibraryLoad::Spawn(Game_Object(OBJ_player), 40, 0);
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    int32_t parent = -1;
    CInstance *first = nullptr, *second = nullptr, *child = nullptr, *player = nullptr;
};
} // namespace

TEST_F(GameRuntimeWorld, ObjectTargetsReadTheFirstLiveInstanceAndWriteAllOfThem)
{
    Game_SetVarOn(parent, RUNTIME_TEST_VAR, GameValue(5));
    for (CInstance* i : {first, second, child})
        EXPECT_EQ(Game_Var(i, RUNTIME_TEST_VAR).Real(), 5) << i->x;
    EXPECT_FALSE(Game_Var(player, RUNTIME_TEST_VAR).Kind() == ValueKind::Real);

    // Reads see the first live instance: once it is being destroyed, the next one.
    Game_Var(first, RUNTIME_TEST_VAR) = 1;
    Game_Var(second, RUNTIME_TEST_VAR) = 2;
    const double seen = Game_VarOf(parent, RUNTIME_TEST_VAR).Real();
    ASSERT_TRUE(seen == 1 || seen == 2);
    (seen == 1 ? first : second)->instFlags |= INSTANCE_FLAG_MARKED;
    EXPECT_EQ(Game_VarOf(parent, RUNTIME_TEST_VAR).Real(), seen == 1 ? 2 : 1);

    // An instance id reaches that instance alone.
    Game_SetVarOn(player->id, RUNTIME_TEST_VAR, GameValue("here"));
    EXPECT_STREQ(Game_VarOf(player->id, RUNTIME_TEST_VAR).Text(), "here");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // Writing to an object without instances does nothing; reading from one is an error.
    Game_SetVarOn(Game_Object(OBJ_tap), RUNTIME_TEST_VAR, GameValue(1));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    Game_VarOf(Game_Object(OBJ_tap), RUNTIME_TEST_VAR);
    EXPECT_NE(trap.LastReport().find("Unable to find any instance"), std::string::npos) << trap.LastReport();
}

TEST_F(GameRuntimeWorld, AnInstanceHeldAsAValueNamesItsId)
{
    // instance_create_depth answers so when the game data asks for script objects.
    GameValue made;
    ScriptValue_SetKind(&made.v, ValueKind::Object);
    made.v.obj = player;
    EXPECT_EQ(Game_Target(made), player->id);
    Game_SetVarOn(Game_Target(made), RUNTIME_TEST_VAR, GameValue(9));
    EXPECT_EQ(Game_Var(player, RUNTIME_TEST_VAR).Real(), 9);
    made.v.obj = nullptr; // nothing was made
    EXPECT_EQ(Game_Target(made), TARGET_NOONE);
    ScriptValue_SetUndefined(&made.v);
    EXPECT_EQ(Game_Target(GameValue(first->id)), first->id);
    EXPECT_EQ(Game_Target(GameValue(parent)), parent);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(GameRuntimeWorld, BuiltinVariablesGoThroughTheirBoundSlots)
{
    Game_SetBuiltin(first, BV_image_xscale, GameValue(-1));
    EXPECT_EQ(first->image_xscale, -1.0f);
    EXPECT_EQ(Game_Builtin(child, BV_x).Real(), 30);
    EXPECT_EQ(Game_BuiltinOf(player->id, BV_x).Real(), 40);
    Game_SetBuiltinOn(parent, BV_x, GameValue(7));
    for (CInstance* i : {first, second, child})
        EXPECT_EQ(i->x, 7.0f);
    EXPECT_EQ(player->x, 40.0f);
    Game_SetBuiltinOn(Game_Object(OBJ_tap), BV_x, GameValue(1)); // no instance: nothing
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(GameRuntimeWorld, WithVisitsEveryInstanceOfTheObjectAsSelfAndRestores)
{
    CInstance* self = player;
    CInstance* other = nullptr;
    std::vector<CInstance*> visited;
    Game_With(self, other, parent, [&] {
        visited.push_back(self);
        EXPECT_EQ(other, player);
        Game_Var(self, RUNTIME_TEST_VAR) = Game_Builtin(self, BV_x) * 2;
    });
    std::sort(visited.begin(), visited.end());
    std::vector<CInstance*> expected = {first, second, child};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(self, player);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(Game_Var(child, RUNTIME_TEST_VAR).Real(), 60);

    visited.clear();
    Game_With(self, other, TARGET_NOONE, [&] { visited.push_back(self); });
    EXPECT_TRUE(visited.empty());
    EXPECT_EQ(self, player);
}

TEST_F(GameRuntimeWorld, FramesChainOnTheGamesHeadWithTheirLines)
{
    // The runner reads the chain through the descriptor's head.
    ASSERT_EQ(ScriptStackHead, &Game_ScriptStackTop);
    ScriptStackFrame* before = Game_ScriptStackTop;
    {
        GameFrame outer("psl_Script_outer");
        {
            GameFrame inner("psl_Script_inner", 4);
            ASSERT_NE(Game_ScriptStackTop, nullptr);
            EXPECT_STREQ(Game_ScriptStackTop->name, "psl_Script_inner");
            EXPECT_EQ(Game_ScriptStackTop->line, 4);
            inner.Line(6);
            EXPECT_EQ(Game_ScriptStackTop->line, 6);
            EXPECT_STREQ(Game_ScriptStackTop->previous->name, "psl_Script_outer");
            EXPECT_EQ(Game_ScriptStackTop->previous->line, 0);
        }
        EXPECT_STREQ(Game_ScriptStackTop->name, "psl_Script_outer");
    }
    EXPECT_EQ(Game_ScriptStackTop, before);
}

TEST_F(GameRuntimeWorld, ValuesAndArraysUseTheEnginesOperations)
{
    // Numbers within the epsilon are equal; texts join and compare as texts.
    EXPECT_TRUE(GameValue(1.0) == GameValue(1.000001));
    EXPECT_TRUE(GameValue(1.0) < GameValue(1.0001));
    EXPECT_FALSE(GameValue(1.0) < GameValue(1.000001));
    EXPECT_STREQ((GameValue("ab") + GameValue("cd")).Text(), "abcd");
    EXPECT_EQ((-GameValue(3) * 2 - 1).Real(), -7);

    // An array literal, its elements, and a write through a copy that leaves the first alone.
    GameValue list = Game_Array(player, player, 1, "two", 3.5);
    ASSERT_EQ(list.Kind(), ValueKind::Array);
    EXPECT_EQ(Game_Element(list, 0).Real(), 1);
    EXPECT_STREQ(Game_Element(list, 1).Text(), "two");
    EXPECT_EQ(Game_Element(list, 2).Real(), 3.5);
    GameValue& held = Game_Var(player, RUNTIME_TEST_VAR);
    held = list;
    Game_SetElement(held, Game_Index(0, 1), GameValue(9));
    EXPECT_EQ(Game_Element(held, 1).Real(), 9);
    EXPECT_STREQ(Game_Element(list, 1).Text(), "two");
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    Game_Element(list, 5);
    EXPECT_NE(trap.LastReport().find("out of range"), std::string::npos) << trap.LastReport();
}
