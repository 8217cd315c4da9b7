// The glue's direct answers: a variable of an object's first instance read in place, and the
// instance-variable test, each against the engine's own read and built-in, in a file bound to
// the game library.
#include "game/runtime/Game_Direct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Room/Room_Main.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestParentWorld.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr GameVariable DIRECT_TEST_VAR = static_cast<GameVariable>(3);

class GameDirectWorld : public TestParentWorld
{
  protected:
    void TearDown() override
    {
        PendingActivationArrays.deactivations.Clear();
        PendingActivationArrays.activations.Clear();
    }

    // The engine's checked read of a game or built-in variable slot through the target.
    static GameValue EngineRead(int32_t target, int32_t slot)
    {
        GameValue out;
        Variable_GetChecked(target, slot, ARRAY_INDEX_NONE, &out.v);
        return out;
    }
    static int32_t BuiltinSlotOf(GameBuiltinVariable var)
    {
        return Game_VariableNameEntries[static_cast<int32_t>(GAME_VARIABLE_COUNT) + static_cast<int32_t>(var)]
            .id;
    }
};
} // namespace

// The in-place read is the cell the copying read copies, found only for an object index
// whose list holds a live instance; elsewhere it is null and the copying and defaulting reads
// answer as the engine does.
TEST_F(GameDirectWorld, TheInPlaceReadIsTheCellTheEnginesReadCopies)
{
    Game_Var(first, DIRECT_TEST_VAR) = 1;
    Game_Var(second, DIRECT_TEST_VAR) = 2;
    Game_Var(child, DIRECT_TEST_VAR) = 3;
    Game_Var(player, DIRECT_TEST_VAR) = Game_Array(player, player, 4, "four");
    const int32_t slot = VARIABLE_SLOT_GAME_BASE + DIRECT_TEST_VAR;
    struct Case
    {
        const char* what;
        int32_t target;
        std::vector<CInstance*> holders; // the instances whose cell it may be; none: null
    } cases[] = {
        {"parent", parent, {first, second, child}},
        {"child object", Game_Object(OBJ_QVenemy_0_02), {child}},
        {"player object", Game_Object(OBJ_player), {player}},
        {"no instance", Game_Object(OBJ_tap), {}},
        {"instance id", player->id, {}},
        {"all", TARGET_ALL, {}},
        {"noone", TARGET_NOONE, {}},
    };
    for (const Case& c : cases)
    {
        const GameValue* cell = Game_FirstVarIn(c.target, DIRECT_TEST_VAR);
        if (c.holders.empty())
        {
            EXPECT_EQ(cell, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(cell, nullptr) << c.what;
        bool held = false;
        for (CInstance* i : c.holders)
            held = held || cell == &Game_Var(i, DIRECT_TEST_VAR);
        EXPECT_TRUE(held) << c.what;
        const GameValue engine = EngineRead(c.target, slot);
        EXPECT_EQ(cell->Kind(), engine.Kind()) << c.what;
        if (engine.Kind() == ValueKind::Array)
            EXPECT_EQ(cell->v.arr, engine.v.arr) << c.what;
        else
            EXPECT_EQ(cell->Real(), engine.Real()) << c.what;
        EXPECT_EQ(Game_VarOf(c.target, DIRECT_TEST_VAR).Kind(), engine.Kind()) << c.what;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // An array read in place records the cell as its owner as the copying read does.
    const GameValue* list = Game_FirstVarIn(Game_Object(OBJ_player), DIRECT_TEST_VAR);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(Game_ElementIn(*list, 1)->Text(), "four");

    // A variable the instance never set: the cell is made and reads unset; the defaulting
    // read gives its fallback, the copying read what the engine's read gives.
    constexpr GameVariable unsetVar = static_cast<GameVariable>(4);
    const GameValue* unset = Game_FirstVarIn(Game_Object(OBJ_player), unsetVar);
    ASSERT_NE(unset, nullptr);
    EXPECT_EQ(unset->Kind(), ValueKind::Unset);
    EXPECT_EQ(Game_FirstVarOr(OBJ_player, unsetVar, 9).Real(), 9);
    EXPECT_EQ(Game_VarOf(Game_Object(OBJ_player), unsetVar).Kind(),
              EngineRead(Game_Object(OBJ_player), VARIABLE_SLOT_GAME_BASE + unsetVar).Kind());
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// While an instance waits to be deactivated the in-place read gives way to the engine's,
// which also visits the waiting instances: both reads still answer as the engine's.
TEST_F(GameDirectWorld, AWaitingDeactivationLeavesTheReadsToTheEngine)
{
    Game_Var(first, DIRECT_TEST_VAR) = 1;
    Game_Var(second, DIRECT_TEST_VAR) = 1;
    Game_Var(child, DIRECT_TEST_VAR) = 1;
    Game_Var(player, DIRECT_TEST_VAR) = 7;
    PendingActivationArrays.deactivations.Add(child);
    EXPECT_EQ(Game_FirstVarIn(parent, DIRECT_TEST_VAR), nullptr);
    EXPECT_EQ(Game_FirstVarIn(Game_Object(OBJ_player), DIRECT_TEST_VAR), nullptr);
    EXPECT_EQ(Game_VarOf(Game_Object(OBJ_player), DIRECT_TEST_VAR).Real(), 7);
    EXPECT_EQ(Game_FirstVarOr(OBJ_player, DIRECT_TEST_VAR, 0).Real(), 7);
    EXPECT_EQ(Player_X().Real(), 40);
    EXPECT_EQ(Game_VarOf(parent, DIRECT_TEST_VAR).Real(), 1);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// Built-in variables of an object's first instance answer as the engine's checked read, and
// a read that finds no instance reports as it does.
TEST_F(GameDirectWorld, BuiltinReadsOfAnObjectsFirstInstanceAnswerAsTheEngine)
{
    const int32_t targets[] = {parent, Game_Object(OBJ_QVenemy_0_02), Game_Object(OBJ_player), player->id};
    for (const int32_t target : targets)
        for (const GameBuiltinVariable var : {BV_x, BV_y, BV_id, BV_depth})
            EXPECT_EQ(Game_BuiltinOf(target, var).Real(), EngineRead(target, BuiltinSlotOf(var)).Real())
                << target << " " << var;
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    EngineRead(Game_Object(OBJ_tap), BuiltinSlotOf(BV_x));
    const std::string engine = trap.LastReport();
    trap.Next();
    Game_BuiltinOf(Game_Object(OBJ_tap), BV_x);
    EXPECT_EQ(trap.LastReport(), engine);
    EXPECT_NE(engine.find("Unable to find any instance"), std::string::npos) << engine;
}

// The own-variable test answers as variable_instance_exists with the instance's id and the
// variable's name: set variables (0 and texts included), never-set ones, a marked instance;
// with the row replaced the call itself runs.
TEST_F(GameDirectWorld, TheOwnVariableTestAnswersAsTheBuiltin)
{
    Game_Var(player, VAR_enemy_mp) = 0;
    Game_Var(player, VAR_mp_sq) = "";
    Game_Var(first, VAR_graze_on) = 1;
    second->instFlags |= INSTANCE_FLAG_MARKED;
    Game_Var(second, VAR_enemy_mp) = 3;
    for (CInstance* instance : {player, first, second, child})
        for (const GameVariable var : {VAR_enemy_mp, VAR_mp_sq, VAR_graze_on})
        {
            const char* name = Game_VariableNameEntries[var].name;
            const bool builtin =
                Game_Call(instance, instance, FN_variable_instance_exists, instance->id, name).Bool();
            EXPECT_EQ(Game_OwnVarExists(instance, instance, var), builtin) << instance->x << " " << name;
        }
    EXPECT_TRUE(Game_OwnVarExists(player, player, VAR_enemy_mp));
    EXPECT_FALSE(Game_OwnVarExists(player, player, VAR_graze_on));
    EXPECT_FALSE(Game_OwnVarExists(second, second, VAR_enemy_mp));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // The name's slot is kept between calls: a name that moves to another variable number
    // is followed (there the player has set nothing).
    Game_Var(player, VAR_graze_on) = 1;
    const auto same = [&](const char* what)
    {
        EXPECT_EQ(Game_OwnVarExists(player, player, VAR_graze_on),
                  Game_Call(player, player, FN_variable_instance_exists, player->id, "graze_on").Bool())
            << what;
    };
    same("set");
    EXPECT_TRUE(Game_OwnVarExists(player, player, VAR_graze_on));
    const int32_t elsewhere = Code_Variable_SlotForTarget(player, "direct_test_elsewhere");
    ASSERT_GE(elsewhere, 0);
    same("another name added");
    Code_Variable_Bind("graze_on", VARIABLE_SCOPE_INSTANCE, elsewhere);
    Code_Variable_Bind("direct_test_other", VARIABLE_SCOPE_INSTANCE, VAR_graze_on);
    ASSERT_EQ(Code_Variable_FindSlot(player, "graze_on"), elsewhere);
    same("moved");
    EXPECT_FALSE(Game_OwnVarExists(player, player, VAR_graze_on));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // A name the registry no longer holds is not found; added again while the game runs (as
    // variable_instance_set adds a name), it is found at its new number.
    Code_Variable_Bind("direct_test_in_place", VARIABLE_SCOPE_INSTANCE, VAR_mp_sq);
    ASSERT_EQ(Code_Variable_FindSlot(player, "mp_sq"), -1);
    EXPECT_FALSE(Game_OwnVarExists(player, player, VAR_mp_sq));
    const int32_t added = Code_Variable_SlotForTarget(player, "mp_sq");
    ASSERT_GE(added, 0);
    GameValue five(5);
    EXPECT_TRUE(Variable_SetValue(player, VARIABLE_SLOT_GAME_BASE + added, ARRAY_INDEX_NONE, &five.v));
    EXPECT_TRUE(Game_OwnVarExists(player, player, VAR_mp_sq));

    static std::vector<std::string> asked;
    asked.clear();
    Function_Replace("variable_instance_exists",
                     [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
                     {
                         asked.push_back(Arg_GetString(args, 1));
                         ScriptValue_SetReal(result, 1);
                     });
    EXPECT_TRUE(Game_OwnVarExists(player, player, VAR_graze_on));
    EXPECT_EQ(asked, std::vector<std::string>{"graze_on"});
}

// The scan for the first listed object with a live instance answers as the instance test of
// each value, also when the same list is asked again after an instance is made, destroyed or
// waits to be deactivated, and after an element is rewritten in place.
TEST_F(GameDirectWorld, TheFirstPresentObjectIsTheFirstTheInstanceTestFinds)
{
    const auto expected = [&](const GameValue& list)
    {
        const int32_t count = list.v.arr->rows[0].length;
        int32_t first = 0;
        while (first < count && !Game_ExistsTarget(player, player, *Game_ElementIn(list, first)))
            ++first;
        return first;
    };
    const auto scan = [&](const GameValue& list)
    { return Game_FirstPresent(player, player, list.v.arr->rows[0].values, list.v.arr->rows[0].length); };
    const int32_t tap = Game_Object(OBJ_tap), leaf = Game_Object(OBJ_QVenemy_0_02);
    const GameValue lists[] = {
        Game_Array(player, player, tap, Game_Object(OBJ_QVenemy_0_03)),
        Game_Array(player, player, tap, parent, Game_Object(OBJ_player)),
        Game_Array(player, player, tap, player->id),
        Game_Array(player, player, tap, TARGET_ALL),
        Game_Array(player, player, tap, 99999),
        Game_Array(player, player, tap, TARGET_SELF),
        Game_Array(player, player, tap, GameValue(true)),
    };
    for (const GameValue& list : lists)
        for (int round = 0; round < 2; ++round) // asked twice: the second may be the kept answer
            EXPECT_EQ(scan(list), expected(list)) << round;
    EXPECT_EQ(Game_FirstPresent(player, player, nullptr, 0), 0);

    GameValue list = Game_Array(player, player, tap, Game_Object(OBJ_QVenemy_0_03), tap);
    EXPECT_EQ(scan(list), 3);
    EXPECT_EQ(scan(list), 3);
    // An instance made of a listed object.
    CInstance* made = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_03), 0, 0);
    EXPECT_EQ(scan(list), 1);
    delete made;
    EXPECT_EQ(scan(list), 3);
    // An element rewritten in place, to an object with instances and back.
    list.v.arr->rows[0].values[2].real = parent;
    EXPECT_EQ(scan(list), 2);
    list.v.arr->rows[0].values[2].real = tap;
    EXPECT_EQ(scan(list), 3);
    // The child's instance is the only one of its parent's list left; it waits to be
    // deactivated: the engine's test answers.
    first->instFlags |= INSTANCE_FLAG_MARKED;
    second->instFlags |= INSTANCE_FLAG_MARKED;
    const GameValue withParent = Game_Array(player, player, tap, leaf);
    EXPECT_EQ(scan(withParent), expected(withParent));
    PendingActivationArrays.deactivations.Add(child);
    EXPECT_EQ(scan(list), expected(list));
    EXPECT_EQ(scan(withParent), expected(withParent));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
