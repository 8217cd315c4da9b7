// The degree-trigonometry scripts, called by their script ids through the call by index as
// the runner calls them, in a file bound to the game library.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Script/Script_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestConsole.h"

namespace
{
class TrigonometryScripts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = GameLibraryLoad::Describe();
        d.scripts = {{true, "sin360", CODE_psl_Script_sin360},
                     {true, "cos360", CODE_psl_Script_cos360},
                     {true, "dir360", CODE_psl_Script_dir360},
                     {true, "homing360", CODE_psl_Script_homing360},
                     {true, "enemy_direction", CODE_psl_Script_enemy_direction}};
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        ASSERT_TRUE(Script_Prepare());
    }

    // The script's result as a real (NaN when it is not a number).
    double Call(const char* script, std::vector<double> arguments, CInstance* self = nullptr)
    {
        std::vector<ScriptValue> values(arguments.size());
        std::vector<ScriptValue*> pointers;
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            ScriptValue_SetReal(&values[i], arguments[i]);
            pointers.push_back(&values[i]);
        }
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        const int32_t id = Script_Find(script);
        EXPECT_GE(id, 0) << script;
        VM_CallBuiltin(self, self, &result, static_cast<int>(arguments.size()), FUNCTION_ID_SCRIPT_BASE + id,
                       pointers.data());
        EXPECT_FALSE(trap.Reported()) << script << ": " << trap.LastReport();
        const double r = result.Is(ValueKind::Real) || result.Is(ValueKind::Bool) ? result.real : std::nan("");
        ScriptValue_Release(&result);
        return r;
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
};

constexpr double TRIGONOMETRY_DEGREES = 0.017453292519943295;
} // namespace

TEST_F(TrigonometryScripts, SineAndCosineOfDegreesWithTheirPrecisionAndZeroes)
{
    struct Case
    {
        double degrees, sine, cosine;
    } cases[] = {
        {0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {-90, -1, 0},
    };
    for (const Case& c : cases)
    {
        // Exactly: the values below 1e-5 come back as 0, not as a tiny remainder.
        EXPECT_EQ(Call("sin360", {c.degrees}), c.sine) << c.degrees;
        EXPECT_EQ(Call("cos360", {c.degrees}), c.cosine) << c.degrees;
    }
    // The sine goes through the single-precision built-in, the cosine stays double.
    const double sine = Call("sin360", {40});
    EXPECT_EQ(sine, static_cast<double>(static_cast<float>(sine)));
    EXPECT_NEAR(sine, std::sin(40 * TRIGONOMETRY_DEGREES), 1e-6);
    EXPECT_EQ(Call("cos360", {40}), std::cos(40 * TRIGONOMETRY_DEGREES));
}

TEST_F(TrigonometryScripts, AnglesAreBroughtIntoZeroTo360)
{
    struct Case
    {
        double angle, expected;
    } cases[] = {
        {45, 45},   {360, 360}, {0, 0},       {-0.000001, -0.000001}, {720, 360},
        {-360, 0},  {1000, 280}, {-30, 330}, {361, 1},              {-1000, 80},
        // Far-off angles lose whole turns first: the same results, and a few passes only.
        {1e12, 280}, {-1e12, 80}, {360.0 * 5000, 360}, {-360.0 * 5000, 0}, {360.0 * 5000 + 0.25, 0.25},
        // Beyond the doubles' whole-number range the turns still come off exactly.
        {3e18, 120}, {-3e18, 240}, {1e19, 280}, {-1e25, 296},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Call("dir360", {c.angle}), c.expected) << c.angle;
}

TEST_F(TrigonometryScripts, HomingTurnsTheShorterWayByTheRate)
{
    struct Case
    {
        double angle, target, rate, expected;
    } cases[] = {
        {350, 10, 3, 353},     // up through 360
        {10, 350, 3, 7},       // down through 0
        {0, 0.3, 5, 0},        // one step past, one back, then within half a degree
        {180, 0, 3, 183},      // exactly opposite turns upwards
        {100, 200, 0.5, 100.5}, // a rate below 1 is the step, one pass
        {0.5, 359, 1, -0.5},   // not wrapped after the last step
        {90, 90, 4, 90},       // on target: no step
        {400, 50, 2, 42},      // both angles wrapped first
        {10, 350, 1e12, 350},  // a huge rate stops at the target as before
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Call("homing360", {c.angle, c.target, c.rate}), c.expected)
            << c.angle << " -> " << c.target << " by " << c.rate;
}

TEST_F(TrigonometryScripts, AnglesThatAreNotFiniteEndAtOnce)
{
    EXPECT_TRUE(std::isnan(Call("dir360", {std::nan("")})));
    EXPECT_TRUE(std::isinf(Call("dir360", {INFINITY})));
    EXPECT_TRUE(std::isnan(Call("homing360", {std::nan(""), 0, 1e12})));
}

TEST_F(TrigonometryScripts, EnemyFacesThePlayer)
{
    const int32_t enemy = Game_Object(OBJ_QVenemy_0_01);
    struct Case
    {
        float selfX;
        bool player;
        float playerX;
        float expected;
    } cases[] = {
        {100, true, 50, 1}, {50, true, 100, -1}, {70, true, 70, -1}, {70, false, 0, 3},
    };
    for (const Case& c : cases)
    {
        CInstance* self = GameLibraryLoad::Spawn(enemy, c.selfX, 0);
        self->image_xscale = 3;
        CInstance* player = c.player ? GameLibraryLoad::Spawn(Game_Object(OBJ_player), c.playerX, 0) : nullptr;
        EXPECT_TRUE(std::isnan(Call("enemy_direction", {}, self))); // gives nothing
        EXPECT_EQ(self->image_xscale, c.expected) << c.selfX << " against " << c.playerX;
        delete self;
        delete player;
    }
}

TEST_F(TrigonometryScripts, AnErrorInsideAScriptReportsItsFrameOnTheRunnersChain)
{
    ScriptValue text, result;
    ScriptValue_MakeString(&text, "north");
    ScriptValue_SetUndefined(&result);
    ScriptValue* args[] = {&text};
    VM_CallBuiltin(nullptr, nullptr, &result, 1, FUNCTION_ID_SCRIPT_BASE + Script_Find("sin360"), args);
    EXPECT_NE(trap.LastReport().find("called from - psl_Script_sin360 (line 0)"), std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(Game_ScriptStackTop, nullptr); // popped again
    ScriptValue_Release(&result);
    ScriptValue_Release(&text);
}
