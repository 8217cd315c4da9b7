// The waterfall on the test stage: its first step runs in a time stop and the next ones
// freeze, the reduced rate in slow motion, the edge rows of a fractional height, the push-out
// of the player while time is stopped, where it lands (a pool every 15th step with its
// landing point and push, the ground every 5th, the first ground below a moving fall, or none),
// its own spray every third step while in view, the player in the stream (sound, sprays over
// her head, the edges bent from her row down), the loudness of the waterfall sound, and the
// picture: layers, tiles, the part shown, the masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/objects/water/WaterFlowStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The player stands at (720, 991), her box 712 .. 727 by 944 .. 991; the stage's open air runs
// from x 672 to 1247 and y 384 down to the floor at 992.
constexpr double FALL_PLAYER_X = 720;
constexpr double FALL_PLAYER_Y = 991;

class WallWaterStage : public WaterFlowStage
{
  protected:
    static FlowMade Fall(double x, double y, double yscale,
                         std::vector<std::pair<const char*, GameHarnessValue>> more = {})
    {
        FlowMade m{"wall_water_ob", x, y, 0, {{"yscale", yscale}}};
        for (const auto& setting : more)
            m.settings.push_back(setting);
        return m;
    }
    double Left(int row, int column) { return FlowElement(made[0], VAR_array_left, row, column); }
    double Right(int row, int column) { return FlowElement(made[0], VAR_array_right, row, column); }
};

TEST_F(WallWaterStage, AFallMadeInATimeStopRunsItsFirstStepThenFreezes)
{
    BootFlow({});
    StopPastStartUp();
    const int32_t fall = harness.Create("wall_water_ob", 1000, 500, 0);
    SetOf(fall, "yscale", 3.75);
    EXPECT_EQ(RealOf(fall, "depth"), 340);
    Step();
    EXPECT_EQ(RealOf(fall, "begin_on"), 1);
    EXPECT_EQ(FlowRows(fall, VAR_array_left), 31) << "len 30: rows 0 .. 30";
    EXPECT_EQ(FlowRows(fall, VAR_array_right), 31);
    EXPECT_EQ(FlowLength(fall, VAR_array_left, 30), 3);
    EXPECT_EQ(RealOf(fall, "image_yscale"), 3.75);
    EXPECT_EQ(RealOf(fall, "bbox_bottom") - RealOf(fall, "bbox_top") + 1, 120) << "a 120-pixel column";
    EXPECT_EQ(RealOf(fall, "tex1"), 5);
    EXPECT_EQ(RealOf(fall, "tex2"), 2);
    EXPECT_EQ(MadeIn("taki_mizushibuki", harness.Frame()).size(), 1u) << "its first drop";
    const double phase = RealOf(fall, "left_sin");
    Step(5);
    EXPECT_EQ(RealOf(fall, "tex1"), 5) << "frozen from the second step";
    EXPECT_EQ(RealOf(fall, "left_sin"), phase);
    EXPECT_EQ(RealOf(fall, "notstop_count"), 6) << "counted before the gate";
    EXPECT_EQ(FramesMade("taki_mizushibuki", harness.Frame() - 4).size(), 0u);
    TapStop();
    EXPECT_EQ(RealOf(fall, "tex1"), 10) << "it runs again in the step the stop ends";
}

TEST_F(WallWaterStage, SlowMotionRunsItAtAFifth)
{
    BootFlow({Fall(1100, 500, 4)});
    SlowMotionOn();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    const int32_t fall = made[0];
    const double tex1 = RealOf(fall, "tex1"), tex2 = RealOf(fall, "tex2");
    const int64_t from = harness.Frame() + 1;
    int shifts = 0;
    double row0 = Left(0, 0);
    for (int step = 1; step <= 60; ++step)
    {
        Step();
        EXPECT_NEAR(RealOf(fall, "tex1"), std::fmod(tex1 + step * 1.0, 128), 1e-4) << step;
        EXPECT_NEAR(RealOf(fall, "tex2"), std::fmod(tex2 + step * 0.4, 128), 1e-4) << step;
        if (Left(0, 0) != row0) ++shifts;
        row0 = Left(0, 0);
    }
    EXPECT_EQ(shifts, 12) << "the rows move every fifth step";
    const std::vector<int64_t> drops = FramesMade("taki_mizushibuki", from);
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[1] - drops[0], 20);
    EXPECT_EQ(drops[2] - drops[1], 20);
}

TEST_F(WallWaterStage, ThePlayerIsPushedOutOfAStoppedFallAtMostTenPixelsAStep)
{
    // The fall stands away from her; in the stop it is moved onto her, as its creator may.
    struct
    {
        double offset; // her x minus the fall's
        std::vector<double> steps;
    } const cases[] = {
        {0, {-10, -16, -16}}, // left of the band's push: twenty moves, then the rest
        {10, {16, 16}},       // her box clear of the left half: pushed right to x + 16
        {-20, {-20}},         // already beyond x - 16
        {20, {20}},
    };
    BootFlow({Fall(1100, 800, 6)});
    StopPastStartUp();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset);
        const double x = PlayerX() - c.offset;
        SetOf(made[0], "x", x);
        for (double expected : c.steps)
        {
            Step();
            EXPECT_EQ(PlayerX() - x, expected);
        }
        SetOf(made[0], "x", 1100);
        Step();
    }
}

TEST_F(WallWaterStage, OnGroundAFixedFallSpraysAtItsFootEveryFifthStep)
{
    BootFlow({Fall(1000, 800, 4)});
    const int64_t first = harness.Frame();
    Step(14);
    std::vector<int64_t> frames;
    for (const GameHarnessCall& call : Made("mizushibuki_ob"))
    {
        frames.push_back(call.frame);
        EXPECT_GE(call.args[0].real, 995);
        EXPECT_LE(call.args[0].real, 1005);
        EXPECT_GE(call.args[1].real, 928 - 3);
        EXPECT_LE(call.args[1].real, 928 + 3);
        EXPECT_EQ(call.args[2].real, 150);
    }
    EXPECT_EQ(frames, (std::vector<int64_t>{first + 4, first + 9, first + 14}));
    EXPECT_EQ(RealOf(made[0], "shibuki_count"), 0);
}

TEST_F(WallWaterStage, AFallThatSpraysItselfAddsASprayAtItsFootEveryThirdStepWhileInView)
{
    BootFlow({Fall(1000, 800, 4, {{"self_sibuki", 1}})});
    const int64_t first = harness.Frame();
    Step(14);
    std::map<int64_t, int> sprays;
    for (const GameHarnessCall& call : Made("mizushibuki_ob"))
    {
        ++sprays[call.frame - first];
        EXPECT_GE(call.args[0].real, 995);
        EXPECT_LE(call.args[0].real, 1005);
        EXPECT_GE(call.args[1].real, 928 - 5);
        EXPECT_LE(call.args[1].real, 928 + 5);
        EXPECT_EQ(call.args[2].real, 150);
    }
    // The landing's every fifth step, and its own every third from its first.
    ASSERT_FALSE(sprays.empty());
    const int64_t start = sprays.begin()->first;
    EXPECT_LE(start, 2);
    for (int64_t f = 0; f <= 14; ++f)
    {
        const int expected = (f == 4 || f == 9 || f == 14 ? 1 : 0) + (f >= start && (f - start) % 3 == 0 ? 1 : 0);
        EXPECT_EQ(sprays.count(f) ? sprays[f] : 0, expected) << f;
    }

    // Out of the view it sprays only where it lands.
    SetOf(made[0], "x", 3000);
    harness.ClearCalls();
    Step(15);
    EXPECT_EQ(Made("mizushibuki_ob").size(), 3u);
}

TEST_F(WallWaterStage, OnAPoolItLandsEvery15thStepWithItsLandingPointAndAPush)
{
    // Pools as the stage controllers make them; the first fall lands 96 px into its pool, the
    // second 4 px before the other pool's left edge, the third 4 px past the right edge of its
    // pool (its push on the pool's last point), both within the 10 px it looks; the fourth
    // lands 99 px into its pool, whose point under it is the nearest, 24.75 rounded to 25.
    BootFlow({{"water_ob", 704, 928, 500, {{"xscale", 2}}},
              {"water_ob", 960, 900, 500, {{"xscale", 2}}},
              {"water_ob", 448, 950, 500, {{"xscale", 2}}},
              {"water_ob", 1100, 900, 500, {{"xscale", 2}}},
              Fall(800, 800, 4),
              Fall(956, 772, 4),
              Fall(580, 822, 4),
              Fall(1199, 772, 4)});
    const int32_t first = static_cast<int32_t>(harness.Frame());
    struct
    {
        int32_t pool, fall;
        double landing, point;
    } const falls[] = {{made[0], made[4], 48, 24},
                       {made[1], made[5], -2, 0},
                       {made[2], made[6], 66, 32},
                       {made[3], made[7], 50, 25}};
    std::vector<int64_t> landings[4];
    for (int step = 1; step <= 35; ++step)
    {
        for (int f = 0; f < 4; ++f)
        {
            if (RealOf(falls[f].fall, "shibuki_count") != -10) continue;
            landings[f].push_back(harness.Frame() - first);
            SCOPED_TRACE(f);
            EXPECT_EQ(RealOf(falls[f].pool, "shibuki_on"), falls[f].landing);
            const double push =
                FlowElement(falls[f].pool, VAR_suimen_power, 0, static_cast<int>(falls[f].point));
            EXPECT_GE(push, 1);
            EXPECT_LE(push, 3);
        }
        Step();
    }
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(landings[f], (std::vector<int64_t>{4, 19, 34})) << f;
    EXPECT_TRUE(Made("mizushibuki_ob").empty()) << "no spray on water";
}

TEST_F(WallWaterStage, AMovingFallSpraysOnTheFirstGroundBelowItOrNowhere)
{
    // Ground 192 px below the first: the probe at y + 192 is the floor, 4 px above it is air.
    // 400 px up, no probe reaches the floor; inside the solid wall, no probe finds air.
    BootFlow({Fall(910, 800, 2, {{"move_mode", 1}}), Fall(1100, 400, 2, {{"move_mode", 1}}),
              Fall(300, 500, 2, {{"move_mode", 1}})});
    const int64_t first = harness.Frame();
    Step(9);
    const std::vector<GameHarnessCall> sprays = Made("mizushibuki_ob");
    ASSERT_EQ(sprays.size(), 2u) << "only the first fall finds ground";
    for (size_t i = 0; i < sprays.size(); ++i)
    {
        EXPECT_EQ(sprays[i].frame, first + 4 + 5 * static_cast<int64_t>(i));
        EXPECT_GE(sprays[i].args[0].real, 905);
        EXPECT_LE(sprays[i].args[0].real, 915);
        EXPECT_GE(sprays[i].args[1].real, 988 + 8 - 3);
        EXPECT_LE(sprays[i].args[1].real, 988 + 8 + 3);
        const int32_t spray = static_cast<int32_t>(sprays[i].result.real);
        if (i == 1) // made this step: its fall speed is the one the fall gave it
        {
            EXPECT_GE(RealOf(spray, "gravity_C"), -3);
            EXPECT_LE(RealOf(spray, "gravity_C"), -1.5);
        }
    }
    for (int32_t fall : made)
        EXPECT_EQ(RealOf(fall, "shibuki_count"), 0) << "reset with or without a spray";
}

TEST_F(WallWaterStage, TheWaterfallSoundIsAsLoudAsTheFallIsNearTheViewCentre)
{
    // The view's centre is (960, 900); the fall's middle is 64 px below its top.
    BootFlow({Fall(1210, 836, 4)});
    Step(); // the view as the HUD keeps it from its first drawing on
    ASSERT_EQ(ViewLeft() + 320, 960);
    ASSERT_EQ(ViewTop() + 180, 900);
    for (int step = 0; step < 3; ++step)
    {
        EXPECT_EQ(harness.Get("audio_task", "volume_1018").real, 75) << "200 - 250 / 2";
        Step();
    }
    SetOf(made[0], "x", 960);
    Step();
    EXPECT_EQ(harness.Get("audio_task", "volume_1018").real, 100) << "at most 100";
    SetOf(made[0], "x", 960 + 500);
    Step();
    EXPECT_EQ(harness.Get("audio_task", "volume_1018").real, 99) << "0 raises nothing: the manager lowers it";
    Step();
    EXPECT_EQ(harness.Get("audio_task", "volume_1018").real, 98);
}

// One fall's draw calls: from its top sprite to the next fall's.
struct WallWaterDrawn
{
    double x = 0;
    std::vector<GameHarnessCall> calls;
    int Count(const char* builtin, double first = -1) const
    {
        int n = 0;
        for (const GameHarnessCall& call : calls)
            if (call.name == builtin && (first < 0 || call.args.at(0).real == first)) ++n;
        return n;
    }
    const GameHarnessCall* First(const char* builtin) const
    {
        for (const GameHarnessCall& call : calls)
            if (call.name == builtin) return &call;
        return nullptr;
    }
};

class WallWaterDrawStage : public WallWaterStage
{
  protected:
    static constexpr const char* DRAWN[] = {"draw_sprite", "draw_sprite_ext",   "draw_rectangle",
                                            "draw_line",   "draw_surface_part", "draw_set_alpha"};
    void RecordDrawing()
    {
        for (const char* builtin : DRAWN)
            harness.Record(builtin);
    }
    // The falls drawn in the last frame, in drawing order: each from its top sprite to the
    // alpha it puts back after its edge lines.
    std::vector<WallWaterDrawn> Drawn()
    {
        std::vector<WallWaterDrawn> falls;
        bool open = false, lines = false;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame()) continue;
            if (call.name == "draw_sprite_ext" && call.args.at(0).real == 871)
            {
                falls.push_back({call.args.at(2).real, {}});
                open = true;
                lines = false;
                continue;
            }
            if (!open) continue;
            if (call.name == "draw_set_alpha")
            {
                if (lines && call.args.at(0).real == 1) open = false;
                lines = call.args.at(0).real == 0.3;
                continue;
            }
            falls.back().calls.push_back(call);
        }
        return falls;
    }
};

TEST_F(WallWaterDrawStage, EachLayerDrawsTheTilesItsHeightNeedsAndOnlyTheColumnIsShown)
{
    struct
    {
        double yscale;
        int tiles;
    } const cases[] = {{4, 2}, {5, 3}, {7, 3}, {8, 3}, {9, 4}, {3.75, 2}};
    std::vector<FlowMade> falls;
    for (size_t i = 0; i < std::size(cases); ++i)
        falls.push_back(Fall(700 + 80.0 * i, 400, cases[i].yscale));
    BootFlow(falls);
    RecordDrawing();
    Step();
    std::vector<WallWaterDrawn> drawn = Drawn();
    ASSERT_EQ(drawn.size(), std::size(cases));
    std::sort(drawn.begin(), drawn.end(),
              [](const WallWaterDrawn& a, const WallWaterDrawn& b) { return a.x < b.x; });
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].yscale);
        const WallWaterDrawn& fall = drawn[i];
        ASSERT_EQ(fall.x, 700 + 80.0 * i);
        EXPECT_EQ(fall.Count("draw_sprite", 865), cases[i].tiles);
        EXPECT_EQ(fall.Count("draw_sprite", 866), cases[i].tiles);
        EXPECT_EQ(fall.Count("draw_sprite", 867), 0);
        const double len = cases[i].yscale * 8;
        EXPECT_EQ(fall.Count("draw_rectangle"), 1 + 2 * len) << "the clear, then two masks a row";
        EXPECT_EQ(fall.Count("draw_line"), 2 * len);
        const GameHarnessCall* part = fall.First("draw_surface_part");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->args.at(4).real, cases[i].yscale * 32) << "only the column's rows";
        EXPECT_EQ(part->args.at(5).real, fall.x - 64);
        EXPECT_EQ(part->args.at(6).real, 400);
        if (i != 0) continue;
        // The clear covers the top 128 rows; a row's left mask ends at the nearer of its
        // left edge's two ends, the right mask starts a pixel past the nearer of the right's.
        std::vector<const GameHarnessCall*> rects;
        for (const GameHarnessCall& call : fall.calls)
            if (call.name == "draw_rectangle") rects.push_back(&call);
        ASSERT_EQ(rects.size(), 1 + 2 * len);
        EXPECT_EQ(rects[0]->args.at(2).real, 128);
        EXPECT_EQ(rects[0]->args.at(3).real, 128);
        for (int r = 0; r < len; ++r)
        {
            const double a = std::min(56 + Left(r, 0), 56 + Left(r + 1, 0)) + Left(r, 2);
            const double b = std::max(72 + Right(r, 0), 72 + Right(r + 1, 0)) + 1 + Right(r, 2);
            EXPECT_NEAR(rects[1 + 2 * r]->args.at(2).real, a, 1e-9) << r;
            EXPECT_NEAR(rects[2 + 2 * r]->args.at(0).real, b, 1e-9) << r;
        }
    }
}

TEST_F(WallWaterDrawStage, SlowMotionAndTheStopDrawTheFirstLayerInTheSlowedLook)
{
    BootFlow({Fall(1000, 500, 4)});
    RecordDrawing();
    Step();
    EXPECT_EQ(Drawn().at(0).Count("draw_sprite", 865), 2);
    StopPastStartUp();
    const double tex = RealOf(made[0], "tex1");
    Step();
    const WallWaterDrawn stopped = Drawn().at(0);
    EXPECT_EQ(stopped.Count("draw_sprite", 867), 2);
    EXPECT_EQ(stopped.Count("draw_sprite", 865), 0);
    EXPECT_EQ(stopped.Count("draw_line"), 64) << "the frozen picture is drawn every frame";
    EXPECT_EQ(RealOf(made[0], "tex1"), tex);
    TapStop();
    SlowMotionOn();
    Step();
    EXPECT_EQ(Drawn().at(0).Count("draw_sprite", 867), 2);
}

TEST_F(WallWaterDrawStage, BeforeItsFirstStepAFallDrawsNoMasksOrLines)
{
    BootFlow({});
    RecordDrawing();
    TapPause();
    const int32_t fall = harness.Create("wall_water_ob", 1000, 500, 0);
    SetOf(fall, "yscale", 4);
    Step(2);
    const std::vector<WallWaterDrawn> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].Count("draw_rectangle"), 1) << "only the clear";
    EXPECT_EQ(drawn[0].Count("draw_line"), 0);
    EXPECT_EQ(drawn[0].Count("draw_sprite", 865), 2) << "the unmasked texture shows";
    TapPause();
    Step();
    EXPECT_EQ(Drawn().at(0).Count("draw_line"), 64);
}

struct WallWaterStreamCase
{
    const char* what;
    double fallX;
    double left, right; // the bend at the bottom row (0: that edge untouched)
};
void PrintTo(const WallWaterStreamCase& c, std::ostream* out)
{
    *out << c.what;
}

class WallWaterStream : public WallWaterStage, public ::testing::WithParamInterface<WallWaterStreamCase>
{
};

TEST_P(WallWaterStream, APlayerInTheStreamIsSprayedAndBendsTheEdgeOnHerSide)
{
    // Her row: round((991 - 64 - 791) / 4) = 34 of 48.
    const WallWaterStreamCase& c = GetParam();
    BootFlow({Fall(c.fallX, 791, 6)});
    if (HasFatalFailure()) return;
    const int64_t first = harness.Frame();
    for (int row = 0; row < 34; ++row)
    {
        EXPECT_EQ(Left(row, 2), 0) << row;
        EXPECT_EQ(Right(row, 2), 0) << row;
    }
    EXPECT_EQ(Left(34, 2), 0) << "the bend starts at 0 on her row";
    EXPECT_NEAR(Left(41, 2), c.left * std::sin(M_PI / 4), 1e-6);
    EXPECT_NEAR(Left(48, 2), c.left, 1e-9);
    EXPECT_NEAR(Right(41, 2), c.right * std::sin(M_PI / 4), 1e-6);
    EXPECT_NEAR(Right(48, 2), c.right, 1e-9);
    Step(6);
    std::vector<int64_t> frames;
    for (const GameHarnessCall& call : Made("mizushibuki_ob"))
    {
        if (call.args[1].real > 960) continue; // the landing sprays at the foot, 983
        frames.push_back(call.frame);
        EXPECT_GE(call.args[0].real, FALL_PLAYER_X - 5);
        EXPECT_LE(call.args[0].real, FALL_PLAYER_X + 5);
        EXPECT_GE(call.args[1].real, FALL_PLAYER_Y - 60);
        EXPECT_LE(call.args[1].real, FALL_PLAYER_Y - 50);
        EXPECT_EQ(call.args[2].real, 150);
    }
    EXPECT_EQ(frames, (std::vector<int64_t>{first, first + 3, first + 6}));
    // The sound manager answers the request in its next step.
    const std::vector<double> sounds = SoundsIn(first + 1);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 36), sounds.end()) << "the splash sound";
    EXPECT_EQ(RealOf(made[0], "shibuki_count2"), -2);
}

INSTANTIATE_TEST_SUITE_P(Sides, WallWaterStream,
                         ::testing::Values(WallWaterStreamCase{"centre", 720, (720 - 724) * 0.8,
                                                               (720 - 716) * 0.8},
                                           WallWaterStreamCase{"left", 730, (720 - 734) * 0.8, 0},
                                           WallWaterStreamCase{"right", 710, 0, (720 - 706) * 0.8}),
                         [](const ::testing::TestParamInfo<WallWaterStreamCase>& info)
                         { return std::string(info.param.what); });

} // namespace
#endif
