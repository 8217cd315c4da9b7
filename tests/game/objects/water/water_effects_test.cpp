// The splash droplets, the pieces of a frozen surface and the plain water volume on the test
// stage, and the pool in slow motion.
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/objects/water/Water.h"
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/WaterSurface.h"
#include "tests/game/objects/water/WaterStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Drives splash droplets, frozen surface pieces, water volumes and slowed pools one step at a time
// and compares their state and recorded draw calls with worked numbers. Each test boots the stage
// with the pools or volumes it needs, changes instance variables directly, steps, then reads the
// result back. The names passed to BootWater after the objects are the drawing calls the test
// reads later. Recorded calls pile up until ClearCalls, so a count is tied either to one frame or
// to a freshly cleared record.
constexpr double EFFECTS_POOL_X = 1000, EFFECTS_POOL_Y = 900;
constexpr double EFFECTS_GREY = 8421504, EFFECTS_AQUA = 16776960;

// Adds lookups that tie recorded draws to one instance or one frame. Other things on the stage
// draw too, so a bare count of calls would not show whose draws they were.
class WaterEffectsStage : public WaterStage
{
  protected:
    // The droplet's draws in the last frame: its little square at its own place.
    size_t DropletDraws(int32_t drop)
    {
        // The match is by position and a width of 1, read from the droplet as it stands now, so
        // this works only straight after the step that drew it and while the droplet is alive.
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
            if (call.frame == harness.Frame() && call.args[0].real == RealOf(drop, "x") &&
                call.args[1].real == RealOf(drop, "y") && call.args[2].real == RealOf(drop, "x") + 1)
                ++n;
        return n;
    }
    void SetPoint(int32_t pool, GameVariable var, int k, double value)
    {
        // ASSERT_NE leaves only this helper when the instance is gone; the calling test runs on
        // with its point unset.
        CInstance* instance = Instance_FindByID(pool);
        ASSERT_NE(instance, nullptr);
        Game_SetElement(Game_Var(instance, var), k, value);
    }
    // The frozen row's pieces by their x.
    std::map<double, int32_t> Pieces()
    {
        // Keyed by x, two pieces laid at the same place would count as one, so the size is the
        // number of distinct places in the row.
        std::map<double, int32_t> pieces;
        for (int32_t id : Instances("water_collision"))
            pieces[RealOf(id, "x")] = id;
        return pieces;
    }
    bool ColourSetIn(int64_t frame, double colour)
    {
        // Tells that the colour was set during the frame by anything on the stage, not which
        // object set it, so a false result covers the whole frame.
        for (const GameHarnessCall& call : harness.Calls("draw_set_colour"))
            if (call.frame == frame && call.args[0].real == colour) return true;
        return false;
    }
};

TEST_F(WaterEffectsStage, ADropletRisesSlowsAndEndsAtTheTopOfItsFlight)
{
    BootWater({});
    struct
    {
        // The figures fit a speed that loses 0.1 a step before the droplet moves: from -2 it
        // climbs 1.9 + 1.8 + ... + 0.1 = 19 px in 20 steps and is gone in the 21st.
        double speed;
        int steps;
        double rise;
    } const cases[] = {{-2, 21, 19}, {-3, 31, 43.5}, {-4, 41, 78}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speed);
        const int32_t drop = harness.Create("water_sibuki", 800, 850, -10);
        // The starting values are checked as ranges because they differ from droplet to droplet;
        // the speed is then overwritten so that the flight can be compared with exact numbers.
        const double drift = RealOf(drop, "gravity_X");
        EXPECT_LE(std::fabs(drift), 0.5);
        const double start = RealOf(drop, "gravity_C");
        EXPECT_LE(start, -2);
        EXPECT_GE(start, -4);
        SetOf(drop, "gravity_C", c.speed);
        double top = 850;
        int steps = 0;
        // The height is read before the step, since the droplet cannot be read once it is gone.
        // The limit of 60 lies above the longest flight of 41 and ends the loop if a droplet stays
        // alive.
        while (Alive(drop) && steps < 60)
        {
            top = std::min(top, RealOf(drop, "y"));
            Step();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_NEAR(850 - top, c.rise, 0.01);
    }
}

TEST_F(WaterEffectsStage, DropletsHangDrawnWhilePausedOrStopped)
{
    BootWater({}, {"draw_rectangle", "draw_set_alpha"});
    // The pause comes first because a second tap lifts it again at the end of its round; the stop
    // is left running, so it has to be the last case.
    for (bool stop : {false, true})
    {
        SCOPED_TRACE(stop ? "time stopped" : "paused");
        if (stop)
            StopPastStartUp();
        else
            TapPause();
        const int32_t drop = harness.Create("water_sibuki", 800, 850, -10);
        // A known speed makes the check sharp: if the droplet ran, both its height and its speed
        // would have changed after five steps.
        SetOf(drop, "gravity_C", -3);
        Step(5);
        EXPECT_EQ(RealOf(drop, "y"), 850);
        EXPECT_EQ(RealOf(drop, "gravity_C"), -3);
        EXPECT_EQ(DropletDraws(drop), 1u);
        EXPECT_TRUE(Alive(drop));
        harness.Destroy(drop);
        if (!stop) TapPause();
    }
}

TEST_F(WaterEffectsStage, TheFrozenRowIsSolidAndGoesInTheFirstRunningStep)
{
    BootWater({{"water_ob", EFFECTS_POOL_X, EFFECTS_POOL_Y, 2, 1}});
    StopPastStartUp();
    // Two units are 32 points. Piece i covers points 2i to 2i + 3, so the last one is i = 14, on
    // points 28 to 31, which makes 15.
    ASSERT_EQ(Pieces().size(), 15u);
    Place(EFFECTS_POOL_X + 50, EFFECTS_POOL_Y - 60);
    // Forty steps give her time to fall the 60 px and come to rest, so that the height and the
    // zero fall speed are those of standing and not of passing by.
    Step(40);
    EXPECT_NEAR(PlayerY(), EFFECTS_POOL_Y, 1) << "she stands on the stopped water";
    EXPECT_EQ(PlayerReal("gravity_C"), 0);

    Press(KEY_STOP);
    // The end of the stop is read from the player's own pause value; the pieces are then given
    // exactly one more step to disappear.
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("pause") == 0; }, 80, "the stop's end"));
    const int64_t running = harness.Frame() + 1;
    Step();
    EXPECT_TRUE(Pieces().empty()) << "gone in frame " << running;
    // A depth of 32 px is well past the 1 px allowed for standing, so reaching it shows that
    // nothing holds her any more.
    EXPECT_TRUE(harness.RunUntil([this] { return PlayerY() > EFFECTS_POOL_Y + 32; }, 60, "she sinks through the water again"));
}

TEST_F(WaterEffectsStage, APieceTakesItsFrameFromItsNeighbours)
{
    BootWater({{"water_ob", EFFECTS_POOL_X, EFFECTS_POOL_Y, 2, 1}},
              {"draw_sprite", "gpu_set_blendmode", "draw_set_alpha"});
    // For piece 1 the points 2 to 5 are -1, 1.5, 1.5 and -1, with a mean of 0.25, which goes down
    // to 8. For piece 0 the points 0 to 3 have a mean of -0.375, which goes up to 0 under the same
    // rounding.
    const int32_t pool = made[0];
    // Piece i lays at the mean of points 2i .. 2i + 3, lowered to the next multiple of 8:
    // pieces 1, 4 and 9 lie 8 lower, the others level.
    const double heights[] = {-1, -1, -1, 1.5, 1.5, -1, -1, -1, -1, 1.5, 1.5, -1, -1,
                              -1, -1, -1, -1, -1, -1, 1.5, 1.5, -1, -1, -1, -1, -1};
    for (int k = 0; k < static_cast<int>(std::size(heights)); ++k)
        SetPoint(pool, VAR_suimen_array, k, heights[k]);
    TapStop();
    std::map<double, int32_t> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 15u);
    std::vector<double> ys;
    for (int i = 0; i < 11; ++i)
        ys.push_back(RealOf(pieces[EFFECTS_POOL_X + 8 * i], "y") - EFFECTS_POOL_Y);
    // The heights are settled before any frame is looked at, because each frame follows from the
    // heights on both sides; a wrong row would make the frames below meaningless.
    ASSERT_EQ(ys, (std::vector<double>{0, 8, 0, 0, 8, 0, 0, 0, 0, 8, 0}));
    Step(2);
    std::vector<double> frames;
    for (int i = 0; i < 11; ++i)
        frames.push_back(RealOf(pieces[EFFECTS_POOL_X + 8 * i], "image_index"));
    // 0: right lower (3); 1: both higher, alone (0); 2 and 3: left lower (2) and right lower (3)
    // with a piece at x - 12, joined as 4 and 6; 5: left lower (2); 8: right lower (3), whose
    // level left neighbour (0) is no right-hand slope, so nothing joins; 10: left lower (2).
    EXPECT_EQ(frames, (std::vector<double>{3, 0, 4, 6, 0, 2, 0, 0, 3, 0, 2}));

    harness.ClearCalls();
    Step();
    size_t level = 0;
    for (const GameHarnessCall& call : CallsWith("draw_sprite", 873))
    {
        // The third argument is the x the piece was drawn at, which leads back to its instance;
        // at() throws if something was drawn where no piece lies.
        const int32_t id = pieces.at(call.args[2].real);
        const double shape = RealOf(id, "image_index");
        const double variant = RealOf(id, "random_anim");
        if (shape == 0) ++level;
        // A level piece may show a variant instead of frame 0: a random_anim of 2 is drawn as
        // frame 8. Sloping and joined pieces are drawn with their image_index unchanged.
        EXPECT_EQ(call.args[1].real, shape == 0 && variant > 0 ? 6 + variant : shape);
    }
    EXPECT_EQ(CallsWith("draw_sprite", 873).size(), 15u);
    EXPECT_GT(level, 0u);
    // These are lower bounds because other objects, the pool among them, change the blend mode and
    // alpha in the same frame.
    EXPECT_GE(CallsWith("gpu_set_blendmode", 1).size(), 15u) << "additive";
    EXPECT_GE(CallsWith("gpu_set_blendmode", 0).size(), CallsWith("gpu_set_blendmode", 1).size()) << "and back";
    EXPECT_GE(CallsWith("draw_set_alpha", 0.5).size(), 15u);
}

TEST_F(WaterEffectsStage, AVolumeMarksThePlayerOnlyDeepAndWhileTimeRuns)
{
    BootWater({{"water_dummy", 704, 928, 4, 1}}, {"draw_rectangle", "draw_line", "draw_set_colour"});
    const int32_t volume = made[0];
    EXPECT_EQ(RealOf(volume, "depth"), 301);
    EXPECT_EQ(PlayerReal("in_water"), 1) << "63 px under its top";
    // The top is put exactly 32 px above her, the largest depth that still leaves her unmarked, so
    // this fixes the comparison as strictly more than 32.
    SetOf(volume, "y", PlayerY() - 32);
    Step(2);
    EXPECT_EQ(PlayerReal("in_water"), 0) << "32 px under it";
    SetOf(volume, "y", 928);
    Step();
    ASSERT_EQ(PlayerReal("in_water"), 1);
    EXPECT_TRUE(ColourSetIn(harness.Frame(), EFFECTS_AQUA));
    const int64_t stop = TapStop();
    Step();
    EXPECT_EQ(PlayerReal("in_water"), 0) << "not marked while time is stopped";
    // The grey is looked for in the frame after the one TapStop returns, the first full step under
    // the stop.
    EXPECT_TRUE(ColourSetIn(stop + 1, EFFECTS_GREY));
    EXPECT_FALSE(ColourSetIn(stop + 1, EFFECTS_AQUA));

    // Half a unit wide: a 32-pixel block and line.
    const int32_t half = harness.Create("water_dummy", 900, 800, 400);
    SetOf(half, "xscale", 0.5);
    SetOf(half, "suimen_on", 1);
    harness.ClearCalls();
    Step();
    bool block = false, line = false;
    // A unit is 64 px, so half of one spans 900 to 931 with both ends counted, and the full height
    // runs from 800 to 863.
    for (const GameHarnessCall& call : harness.Calls("draw_rectangle"))
        block = block || (call.args[0].real == 900 && call.args[1].real == 800 && call.args[2].real == 931 &&
                          call.args[3].real == 863);
    for (const GameHarnessCall& call : harness.Calls("draw_line"))
        line = line || (call.args[0].real == 900 && call.args[2].real == 931 && call.args[3].real == 800);
    EXPECT_TRUE(block);
    EXPECT_TRUE(line);
}

TEST_F(WaterEffectsStage, InSlowMotionThePoolSteppedAQuarterAndSpreadsEveryFourthStep)
{
    constexpr int32_t KEY_ATTACK = 90; // Z
    BootWater({{"water_ob", EFFECTS_POOL_X, EFFECTS_POOL_Y, 2, 1, 32}});
    harness.SetGlobal("mp", 100);
    Press(KEY_ATTACK, 45);
    Step(46);
    ASSERT_EQ(PlayerReal("slow"), 1);
    // The speed is checked after this wait, not before, because the pool's counting is compared
    // from here on.
    Step(20); // its start-up holds the input
    ASSERT_NE(GlobalReal("slow_speed"), 1);
    const int32_t pool = made[0];
    std::vector<double> intervals;
    for (int i = 0; i < 4; ++i)
    {
        Step();
        intervals.push_back(RealOf(pool, "interval"));
    }
    std::vector<double> expected;
    // The count may stand anywhere in its cycle when slow motion begins, so the expected values
    // follow from the first reading: a 3 would have to go on with 0, 1 and 2.
    for (int i = 1; i <= 4; ++i)
        expected.push_back(std::fmod(intervals[0] + i - 1, 4));
    EXPECT_EQ(intervals, expected) << "1, 2, 3, 0";
    // A forcing fades by 0.5 % a step and is added times the slow speed.
    while (RealOf(pool, "interval") != 0)
        Step();
    // Stirring right after the interval came back to 0 leaves three steps that only fade before
    // the fourth spreads.
    Game_WaterStir(pool, 10, 2);
    const double slow = GlobalReal("slow_speed");
    Step();
    std::vector<double> p = Points(pool, VAR_suimen_power);
    // 2 * 0.995 = 1.99 is left of the forcing. The point was at rest, so its height after one step
    // is that forcing times the slow speed, 0.995 at a speed of 0.5.
    EXPECT_NEAR(p[10], 2 * (1 - 0.02 * 0.25), 1e-12);
    EXPECT_EQ(p[9], 0) << "no spreading in this step";
    EXPECT_NEAR(Points(pool, VAR_suimen_array)[10], p[10] * slow, 1e-12);
    Step(3);
    EXPECT_NE(Points(pool, VAR_suimen_power)[9], 0) << "spread in the fourth";
    (void)EFFECTS_GREY;
}

TEST_F(WaterEffectsStage, AVolumeMarksThePlayerOnlyInViewWithTheViewsEdgesInside)
{
    BootWater({});
    const double camera = harness.Get("scroll", "view_camera").real;
    // Asked afresh at each use, since the view moves between the calls while the camera itself
    // stays the same.
    const auto viewLeft = [this, camera] { return harness.Call("camera_get_view_x", {camera}).real; };
    struct
    {
        // At 64 px a unit, a scale of 10 reaches from 640 to 1280, the view's left edge, and 1/64
        // less ends at 1279.
        double xscale;
        double marked;
    } const cases[] = {{10, 1}, {10 - 1.0 / 64, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xscale);
        // The view follows her into the room to the right, and holds there for a few steps
        // when she is back in the room before it.
        Place(1300, 991);
        Step(8);
        ASSERT_EQ(viewLeft(), 1280);
        Place(700, 991);
        // A volume reaching from x 640 to the view's left edge (inside), or a pixel short of
        // it (outside); either way the player is in its box, more than 32 px down.
        const int32_t volume = harness.Create("water_dummy", 640, 900, 400);
        SetOf(volume, "xscale", c.xscale);
        SetOf(volume, "yscale", 2);
        Step();
        // Checked again after the step: had the view already followed her back, both volumes would
        // lie in it and the two cases would no longer differ.
        ASSERT_EQ(viewLeft(), 1280);
        // With these two checks she is inside even the narrower volume and deep enough, which
        // leaves the view as the one reason for the second case to stay unmarked.
        EXPECT_LT(PlayerReal("bbox_right"), 1279);
        EXPECT_GT(PlayerY(), 900 + 32);
        EXPECT_EQ(PlayerReal("in_water"), c.marked);
        harness.Destroy(volume);
    }
}

TEST_F(WaterEffectsStage, APausedVolumeLeavesThePlayerUnmarked)
{
    BootWater({{"water_dummy", 704, 928, 4, 1}});
    ASSERT_EQ(PlayerReal("in_water"), 1);
    TapPause();
    // The mark is cleared by hand once the pause holds; otherwise a 1 left over from before could
    // not be told from a new one.
    SetPlayer("in_water", 0);
    Step(3);
    EXPECT_EQ(PlayerReal("in_water"), 0) << "not marked while the pause holds";
    TapPause();
    Step();
    EXPECT_EQ(PlayerReal("in_water"), 1) << "marked again once it runs";
}

TEST_F(WaterEffectsStage, InSlowMotionAWaterfallPoolsDropletsAgeAQuarterAndRestartAfter160Steps)
{
    constexpr int32_t KEY_SLOW = 90; // Z
    BootWater({{"water_ob", EFFECTS_POOL_X, EFFECTS_POOL_Y, 2, 1, 32}});
    const int32_t pool = made[0];
    const auto age = [pool]
    {
        // With the pool gone the age is NaN, which compares false with everything, so the search
        // below runs out and returns step 0 instead of reporting a restart.
        CInstance* instance = Instance_FindByID(pool);
        return instance ? Game_Element(Game_Var(instance, VAR_shibuki_array), Game_Index(0, WATER_DROPLET_AGE)).Real()
                        : std::nan("");
    };
    // The first droplet put halfway through its cycle of 40: the step in which it starts
    // again (its age falls) and its age then.
    const auto restart = [this, pool, &age]
    {
        CInstance* instance = Instance_FindByID(pool);
        Game_SetElement(Game_Var(instance, VAR_shibuki_array), Game_Index(0, WATER_DROPLET_AGE), 20);
        double last = age();
        for (int step = 1; step <= 100; ++step)
        {
            Step();
            // From 20 at one a step the age reaches 40 after 20 steps and falls to 1 in the 21st;
            // at a quarter a step it takes 80 steps and falls to 0.25 in the 81st. Both lie within
            // the limit of 100.
            if (age() < last) return std::make_pair(step, age());
            last = age();
        }
        return std::make_pair(0, last);
    };
    // The age can be set only once the array exists, so this step must come before the first
    // restart.
    Step(); // the droplets are built
    EXPECT_EQ(restart(), std::make_pair(21, 1.0)) << "at normal speed: 40 steps a cycle";

    harness.SetGlobal("mp", 100);
    Press(KEY_SLOW, 45);
    ASSERT_TRUE(harness.RunUntil([this] { return PlayerReal("slow") == 1; }, 60, "slow motion"));
    Step(20); // the water holds through slow motion's start-up
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    EXPECT_EQ(restart(), std::make_pair(81, 0.25)) << "a quarter a step: 160 steps a cycle";
    // Had slow motion run out during the 81 steps, the count would have mixed two speeds.
    EXPECT_EQ(PlayerReal("slow"), 1) << "still slowed";
}
} // namespace
#endif
