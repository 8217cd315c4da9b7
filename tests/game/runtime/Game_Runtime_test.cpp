// The glue of the game's functions: variables through object targets, built-in variables
// through the bound slots, `with`, the frame chain, and values and arrays over the engine's
// operations, in a file bound to the game library.
#include "game/runtime/Game_Runtime.h"

#include "game/runtime/Game_StartValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestParentWorld.h"
#include "tests/support/TestConsole.h"

namespace
{
// The game list holds no variables yet: the tests use instance variable numbers of their own.
constexpr GameVariable RUNTIME_TEST_VAR = static_cast<GameVariable>(3);

class GameRuntimeWorld : public TestParentWorld
{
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

namespace
{
// Two functions as compiled code writes them: each pushes one frame, named after itself.
const char* runtimeSeenInner = nullptr;
int32_t runtimeSeenInnerLine = -1;
void psl_Script_runtime_inner()
{
    GameFrame frame(4); // room creation code records its lines
    runtimeSeenInner = Game_ScriptStackTop->name;
    EXPECT_EQ(Game_ScriptStackTop->line, 4);
    frame.Line(6);
    runtimeSeenInnerLine = Game_ScriptStackTop->line;
    ASSERT_NE(Game_ScriptStackTop->previous, nullptr);
    EXPECT_STREQ(Game_ScriptStackTop->previous->name, "psl_Script_runtime_outer");
    EXPECT_EQ(Game_ScriptStackTop->previous->line, 0);
}
void psl_Script_runtime_outer()
{
    GameFrame frame;
    psl_Script_runtime_inner();
    EXPECT_STREQ(Game_ScriptStackTop->name, "psl_Script_runtime_outer");
}
} // namespace

TEST_F(GameRuntimeWorld, FramesChainOnTheGamesHeadNamedByTheirFunctions)
{
    // The runner reads the chain through the descriptor's head.
    ASSERT_EQ(ScriptStackHead, &Game_ScriptStackTop);
    ScriptStackFrame* before = Game_ScriptStackTop;
    psl_Script_runtime_outer();
    EXPECT_STREQ(runtimeSeenInner, "psl_Script_runtime_inner");
    EXPECT_EQ(runtimeSeenInnerLine, 6);
    EXPECT_EQ(Game_ScriptStackTop, before);
}

// The defaulting read: an object without instances, or an instance that has not set the
// variable, gives the stated value and no error; otherwise it reads what Game_VarOf reads
// (children of the object included).
TEST_F(GameRuntimeWorld, TheDefaultingReadGivesItsFallbackWithoutAnInstanceOrASetVariable)
{
    const int32_t none = Game_Object(OBJ_tap);
    VariableNotFound = false;
    EXPECT_EQ(Game_FirstVarOr(OBJ_tap, RUNTIME_TEST_VAR, 7).Real(), 7);
    EXPECT_STREQ(Game_FirstVarOr(none, RUNTIME_TEST_VAR, "none").Text(), "none");
    EXPECT_FALSE(VariableNotFound);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // A variable never set on the live instance.
    EXPECT_EQ(Game_FirstVarOr(OBJ_player, RUNTIME_TEST_VAR, -1).Real(), -1);
    EXPECT_EQ(Game_FirstVarOr(player->id, RUNTIME_TEST_VAR, -1).Real(), -1);
    Game_Var(player, RUNTIME_TEST_VAR) = 0; // set, even to 0, it is read
    EXPECT_EQ(Game_FirstVarOr(OBJ_player, RUNTIME_TEST_VAR, -1).Real(), 0);

    // Only the child instance is left: both reads find it through the parent.
    Game_Var(child, RUNTIME_TEST_VAR) = 3;
    first->instFlags |= INSTANCE_FLAG_MARKED;
    second->instFlags |= INSTANCE_FLAG_MARKED;
    EXPECT_EQ(Game_FirstVarOr(parent, RUNTIME_TEST_VAR, -1).Real(), 3);
    EXPECT_EQ(Game_VarOf(parent, RUNTIME_TEST_VAR).Real(), 3);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    // The reporting read of the same missing instance is the engine's runtime error.
    Game_VarOf(none, RUNTIME_TEST_VAR);
    EXPECT_NE(trap.LastReport().find("Unable to find any instance"), std::string::npos) << trap.LastReport();
}

TEST_F(GameRuntimeWorld, ExistsMakeAndSoundGoThroughTheGamesBuiltins)
{
    EXPECT_TRUE(Game_Exists(player, player, OBJ_player));
    EXPECT_TRUE(Game_Exists(player, player, OBJ_QVenemy_0_01)); // its child counts too
    EXPECT_FALSE(Game_Exists(player, player, OBJ_tap));

    // Outside a running room nothing is made: instance_create_depth answers -1, which as a
    // target would be self; the helper names noone instead, so writes through it reach nothing.
    EXPECT_EQ(Game_Call(player, player, FN_instance_create_depth, 50, 60, -5, Game_Object(OBJ_tap)).Real(),
              -1);
    const int32_t made = Game_Make(player, player, 50, 60, -5, OBJ_tap);
    EXPECT_EQ(made, TARGET_NOONE);
    EXPECT_FALSE(Game_Exists(player, player, OBJ_tap));
    Game_SetBuiltinOn(made, BV_x, GameValue(1));
    EXPECT_EQ(player->x, 40.0f);

    // A sound is played once at the game's priority, not looped.
    static std::vector<std::vector<double>> played;
    played.clear();
    Function_Replace("audio_play_sound",
                     [](ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
                     {
                         std::vector<double> call;
                         for (int i = 0; i < argc; ++i)
                             call.push_back(Arg_GetReal(args, i));
                         played.push_back(call);
                     });
    Game_Sound(player, player, 14);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], (std::vector<double>{14, 10, 0}));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

namespace
{
GameValue RuntimeTestDouble(CInstance* self, CInstance*)
{
    return Game_Var(self, RUNTIME_TEST_VAR) * 2;
}
} // namespace

// A start-value table assigns its rows in order: numbers, one-element arrays, and computed
// values that may read the rows before them.
TEST_F(GameRuntimeWorld, AStartValueTableAssignsItsRowsInOrder)
{
    constexpr GameVariable second_var = static_cast<GameVariable>(4);
    constexpr GameVariable third_var = static_cast<GameVariable>(5);
    constexpr GameStartValue rows[] = {
        {RUNTIME_TEST_VAR, 2.5},
        {second_var, 30, GameStartKind::Array},
        {third_var, 0, GameStartKind::Computed, RuntimeTestDouble},
    };
    Game_SetStartValues(player, player, rows);
    EXPECT_EQ(Game_Var(player, RUNTIME_TEST_VAR).Real(), 2.5);
    const GameValue& array = Game_Var(player, second_var);
    ASSERT_EQ(array.Kind(), ValueKind::Array);
    EXPECT_EQ(Game_Call(player, player, FN_array_length_1d, array).Real(), 1);
    EXPECT_EQ(Game_Element(array, 0).Real(), 30);
    EXPECT_EQ(Game_Var(player, third_var).Real(), 5);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// A reference to a variable's cell stays that variable's while other variables are added and
// written and built-ins run.
TEST_F(GameRuntimeWorld, AVariableReferenceOutlivesWritesToOtherVariables)
{
    GameValue& held = Game_Var(player, RUNTIME_TEST_VAR);
    held = 1;
    for (int32_t v = 4; v < 40; ++v)
        Game_Var(player, static_cast<GameVariable>(v)) = v;
    Game_Call(player, player, FN_instance_exists, Game_Object(OBJ_player));
    held += 1;
    EXPECT_EQ(Game_Var(player, RUNTIME_TEST_VAR).Real(), 2);
    EXPECT_EQ(&held, &Game_Var(player, RUNTIME_TEST_VAR));
}

TEST_F(GameRuntimeWorld, ValuesAndArraysUseTheEnginesOperations)
{
    // Numbers within the epsilon are equal; texts join and compare as texts.
    EXPECT_TRUE(GameValue(1.0) == GameValue(1.000001));
    EXPECT_TRUE(GameValue(1.0) < GameValue(1.0001));
    EXPECT_FALSE(GameValue(1.0) < GameValue(1.000001));
    // A text is read as the number it spells; one that spells none is unequal to every number
    // and, ordered against one, compares as greater on either side, all without an error.
    EXPECT_TRUE(GameValue("0") == GameValue(0));
    EXPECT_TRUE(GameValue(6) == GameValue("6"));
    EXPECT_FALSE(GameValue("#") == GameValue(0));
    EXPECT_TRUE(GameValue(0) != GameValue("#"));
    EXPECT_FALSE(GameValue("room") == GameValue(6));
    EXPECT_TRUE(GameValue("2") < GameValue(3));
    EXPECT_FALSE(GameValue("#") < GameValue(0));
    EXPECT_TRUE(GameValue("#") > GameValue(0));
    EXPECT_TRUE(GameValue(0) > GameValue("#"));
    EXPECT_FALSE(GameValue(0) <= GameValue("#"));
    EXPECT_TRUE(GameValue("room") >= GameValue(6));
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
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
    // A missing element, or a value that is no array, is the compiled read's runtime error.
    const struct
    {
        GameValue from;
        int32_t index;
        const char* report;
    } misses[] = {
        {list, 5, "second index out of bounds request 0,5 maximum size is 1"},
        {list, Game_Index(2, 0), "first index out of bounds request 2 maximum size is 1"},
        {list, -1, "second index out of bounds request 0,-1 maximum size is 1"},
        {GameValue(3), 0, "trying to index variable that is not an array"},
    };
    for (const auto& miss : misses)
    {
        trap.Next();
        Game_Element(miss.from, miss.index);
        EXPECT_NE(trap.LastReport().find(miss.report), std::string::npos) << trap.LastReport();
    }
    trap.Next();
}

// Two reals are worked in line: each result is the one the engine's operators give (its kind
// word, flags and bits), NaN and infinities included; other kinds go through the engine.
TEST_F(GameRuntimeWorld, NumbersWorkedInLineGiveTheEnginesResults)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const double reals[] = {0, 1, -1, 0.1, 0.2, 1.000001, 1e300, -0.0, inf, -inf, nan, 3.5};
    std::vector<ScriptValue> values;
    for (double d : reals)
    {
        ScriptValue v;
        ScriptValue_SetReal(&v, d);
        values.push_back(v);
    }
    ScriptValue flagged, small, yes;
    ScriptValue_SetReal(&flagged, 2);
    flagged.flags = 4;
    ScriptValue_SetInt32(&small, 7);
    ScriptValue_SetBool(&yes, true);
    values.push_back(flagged);
    values.push_back(small);
    values.push_back(yes);
    const auto same = [](const ScriptValue& a, const ScriptValue& b)
    { return a.kind == b.kind && a.flags == b.flags && a.i64 == b.i64; };
    for (const ScriptValue& x : values)
        for (const ScriptValue& y : values)
        {
            const GameValue& a = GameValue::Of(&x);
            const GameValue& b = GameValue::Of(&y);
            GameValue expected;
            ScriptValue_Add_ValueValue(&expected.v, &x, &y);
            EXPECT_TRUE(same((a + b).v, expected.v)) << x.real << " + " << y.real;
            ScriptValue_Sub_ValueValue(&expected.v, &x, &y);
            EXPECT_TRUE(same((a - b).v, expected.v)) << x.real << " - " << y.real;
            ScriptValue_Mul_ValueValue(&expected.v, &x, &y);
            EXPECT_TRUE(same((a * b).v, expected.v)) << x.real << " * " << y.real;
            ScriptValue_Div_ValueValue(&expected.v, &x, &y);
            EXPECT_TRUE(same((a / b).v, expected.v)) << x.real << " / " << y.real;
            GameValue sum = a;
            sum += b;
            ScriptValue_Add_ValueValue(&expected.v, &x, &y);
            EXPECT_TRUE(same(sum.v, expected.v)) << x.real << " += " << y.real;
            GameValue difference = a;
            difference -= b;
            ScriptValue_Sub_ValueValue(&expected.v, &x, &y);
            EXPECT_TRUE(same(difference.v, expected.v)) << x.real << " -= " << y.real;
            EXPECT_EQ(Game_Compare(a, b), ScriptValue_Compare(&x, &y, MathEpsilon, 0))
                << x.real << ", " << y.real;
            EXPECT_EQ(Game_Equal(a, b), ScriptValue_Compare(&x, &y, MathEpsilon, 0) == 0)
                << x.real << ", " << y.real;
        }
    for (const ScriptValue& x : values)
    {
        const GameValue& a = GameValue::Of(&x);
        GameValue expected;
        ScriptValue_Mul_ValueReal(&expected.v, &x, -1.0);
        EXPECT_TRUE(same((-a).v, expected.v)) << x.real;
        EXPECT_EQ(a.Bool(), ScriptValue::ToBool(&x)) << x.real;
        const double real = a.Real(), engine = ScriptValue::ToReal(&x);
        EXPECT_TRUE(real == engine || (std::isnan(real) && std::isnan(engine))) << x.real;
        // A copy and an assignment over a number are the value's own bytes.
        GameValue copy = a;
        EXPECT_TRUE(same(copy.v, x));
        GameValue over = 5;
        over = a;
        EXPECT_TRUE(same(over.v, x));
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

// The in-place element read and the instance test of a value answer as the copying read and
// the built-in do.
TEST_F(GameRuntimeWorld, ElementsReadInPlaceAndInstanceTestsOfValuesAnswerAsTheBuiltins)
{
    const GameValue list = Game_Array(player, player, Game_Object(OBJ_player), "two", Game_Object(OBJ_tap));
    ASSERT_NE(Game_ElementIn(list, 0), nullptr);
    EXPECT_EQ(Game_ElementIn(list, 0)->Real(), Game_Object(OBJ_player));
    EXPECT_STREQ(Game_ElementIn(list, 1)->Text(), "two");
    EXPECT_EQ(Game_ElementIn(list, 3), nullptr);
    EXPECT_EQ(Game_ElementIn(list, -1), nullptr);
    EXPECT_EQ(Game_ElementIn(list, Game_Index(1, 0)), nullptr);
    EXPECT_EQ(Game_ElementIn(GameValue(4), 0), nullptr);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    const GameValue targets[] = {Game_Object(OBJ_player),
                                 Game_Object(OBJ_QVenemy_0_01),
                                 Game_Object(OBJ_tap),
                                 player->id,
                                 123456789,
                                 TARGET_NOONE,
                                 TARGET_ALL,
                                 TARGET_SELF,
                                 GameValue(true)};
    for (const GameValue& target : targets)
        EXPECT_EQ(Game_ExistsTarget(player, player, target),
                  Game_Call(player, player, FN_instance_exists, target).Bool())
            << target.Real();
    // A text is handed to the built-in, which reports what it cannot read.
    const bool text = Game_ExistsTarget(player, player, GameValue("two"));
    const std::string report = trap.LastReport();
    trap.Next();
    EXPECT_EQ(text, Game_Call(player, player, FN_instance_exists, GameValue("two")).Bool());
    EXPECT_EQ(report, trap.LastReport());
}
