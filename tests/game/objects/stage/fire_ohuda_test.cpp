// The fire talisman: its blocks and hitbox made on its first processed step, a whole new
// generation of flames on every processed step (two streams of 6 slots a middle cell, plus
// one), the sparks of every eighth step, the cut at a solid gate cell and its regrowth, item
// 95's end of the hitbox, the fire sound's loudness, and what a time stop or the view's
// distance holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class FireTalismanStage : public Stage05GateStage
{
  protected:
    void SetUp() override
    {
        BootGates();
        if (HasFatalFailure()) return;
        vx = HudReal("xx");
        vy = HudReal("yy");
        tx = vx + 100;
        ty = vy + 60;
    }
    int32_t Talisman(double x, double y, const char* scale, double cells,
                     std::vector<std::pair<const char*, GameHarnessValue>> more = {})
    {
        more.insert(more.begin(), {scale, cells});
        return PlaceGimmick("fire_ohuda", x, y, 400, more);
    }
    std::vector<GameHarnessCall> FlamesMadeNow() { return MadeIn("fire_ohuda_par", harness.Frame()); }
    static double Sin(double d) { return std::sin(d * 0.0174532925199433); }
    static double Cos(double d) { return std::cos(d * 0.0174532925199433); }
    double vx = 0, vy = 0, tx = 0, ty = 0;
};

TEST_F(FireTalismanStage, ItsFirstProcessedStepMakesItsBlocksHitboxAndAWholeGenerationOfFlames)
{
    struct
    {
        const char* scale;
        double cells;
        double endBlockX, endBlockY; // from the head block
        double hitboxX, hitboxY;     // from (x, y)
        const char* hitboxScale;
    } const cases[] = {
        {"xscale", 9, 256, 0, 16, -16, "image_xscale"},
        {"yscale", 5, 0, 128, -16, 16, "image_yscale"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        harness.ClearCalls();
        const int32_t talisman = Talisman(tx, ty, c.scale, c.cells);
        Step();
        std::vector<std::pair<double, double>> blocks;
        for (const GameHarnessCall& call : Made("w_or_b_col"))
            blocks.emplace_back(call.args.at(0).real, call.args.at(1).real);
        EXPECT_EQ(blocks, (std::vector<std::pair<double, double>>{
                              {tx - 16, ty - 16}, {tx - 16 + c.endBlockX, ty - 16 + c.endBlockY}}));
        const std::vector<GameHarnessCall> hitboxes = Made("QVenemy_a_05");
        ASSERT_EQ(hitboxes.size(), 1u);
        EXPECT_EQ(hitboxes[0].args.at(0).real, tx + c.hitboxX);
        EXPECT_EQ(hitboxes[0].args.at(1).real, ty + c.hitboxY);
        const int32_t hitbox = static_cast<int32_t>(RealOf(talisman, "atk_ob"));
        EXPECT_EQ(RealOf(hitbox, c.hitboxScale), c.cells - 2);

        // 6 slots a middle cell, plus one, in each stream; near flames at 151, far ones at 152.
        const int slots = 6 * (static_cast<int>(c.cells) - 2);
        const std::vector<GameHarnessCall> flames = FlamesMadeNow();
        ASSERT_EQ(flames.size(), static_cast<size_t>(2 * (slots + 1)));
        const bool across = c.scale[0] == 'x';
        const double nearX = across ? tx + 16 : tx, nearY = across ? ty : ty + 16;
        const double farAlong = 32 * (c.cells - 1) - 16;
        EXPECT_EQ(flames[0].args.at(0).real, nearX);
        EXPECT_EQ(flames[0].args.at(1).real, nearY);
        EXPECT_EQ(flames[0].args.at(2).real, 151);
        EXPECT_EQ(flames[1].args.at(0).real, across ? tx + farAlong : tx);
        EXPECT_EQ(flames[1].args.at(1).real, across ? ty : ty + farAlong);
        EXPECT_EQ(flames[1].args.at(2).real, 152);

        // Slot 10 of the near stream, at anim 0: its end point, size and frame.
        const std::vector<int32_t> live = Instances("fire_ohuda_par");
        ASSERT_EQ(live.size(), flames.size());
        const int32_t nearTen = live[20], farTen = live[21];
        const double it = 10 * 180.0 / slots, an = std::fmax(std::fmin(16 * (c.cells / 10), 16), 8);
        const double swing = Sin(it);
        const double acrossOffset = Sin(it) * (an * swing) + Cos(2 * it) * (an * swing);
        // Positions and frames are kept in single precision.
        EXPECT_NEAR(RealOf(nearTen, across ? "x" : "y"), (across ? tx : ty) + 16 + 5.3 * 10, 1e-4);
        EXPECT_NEAR(RealOf(nearTen, across ? "y" : "x"), (across ? ty : tx) + acrossOffset, 1e-4);
        EXPECT_NEAR(RealOf(nearTen, "xscale"), 0.5 + 0.5 * swing + 0.3 + 0.3 * Cos(5 * it), 1e-6);
        EXPECT_NEAR(RealOf(nearTen, "image_index"), 6 + 6 * Cos(7 * it), 1e-5);
        EXPECT_EQ(RealOf(farTen, "image_blend"), 255 + 227 * 256 + 96 * 65536);
        EXPECT_EQ(RealOf(live[0], "image_angle"), 0) << "the first flame faces its own start";

        // The next processed step: the old generation has gone, a new one stands.
        Step();
        EXPECT_EQ(Instances("fire_ohuda_par").size(), flames.size());
        EXPECT_FALSE(Alive(live[0]));
        EXPECT_EQ(RealOf(talisman, "anim"), 2);
        harness.Destroy(talisman);
        for (int32_t id : Instances("w_or_b_col"))
            harness.Destroy(id);
        for (int32_t id : Instances("QVenemy_a_05"))
            harness.Destroy(id);
        Step(2);
    }
}

TEST_F(FireTalismanStage, EveryEighthStepEachStreamCarriesOneLargeAndTheOtherOneSmallSpark)
{
    Talisman(tx, ty, "xscale", 5);
    const int64_t first = harness.Frame() + 1;
    Step(4);
    std::vector<double> sprites;
    for (int32_t spark : Instances("koveth_after_mist"))
        sprites.push_back(RealOf(spark, "sprite_index"));
    std::sort(sprites.begin(), sprites.end());
    EXPECT_EQ(sprites, (std::vector<double>{556, 815}));
    Step(10);
    std::vector<int64_t> frames;
    for (const GameHarnessCall& call : Made("koveth_after_mist"))
        frames.push_back(call.frame - first + 1);
    // Given off in the 4th processed step and the one after (each carrier's two steps), then 8 on.
    EXPECT_EQ(frames, (std::vector<int64_t>{4, 4, 5, 5, 12, 12, 13, 13}));
}

TEST_F(FireTalismanStage, ASolidGateCellCutsTheStreamsAndTheHitboxAndTheyGrowBackTwoSlotsAStep)
{
    const int32_t gateBlock = PlaceGimmick("w_or_b_col", tx + 32 - 16, ty - 16, 0);
    const int32_t talisman = Talisman(tx, ty, "xscale", 9, {{"shutter", 1}});
    Step();
    EXPECT_EQ(RealOf(talisman, "sht"), 39);
    EXPECT_EQ(FlamesMadeNow().size(), 2u * 4) << "K = 6 x 1 - 3";
    const int32_t hitbox = static_cast<int32_t>(RealOf(talisman, "atk_ob"));
    EXPECT_EQ(RealOf(hitbox, "invincible"), 2);
    Step();
    EXPECT_EQ(RealOf(talisman, "sht"), 39) << "held while the cell is solid";
    harness.Destroy(gateBlock);
    Step();
    EXPECT_EQ(RealOf(talisman, "sht"), 37);
    EXPECT_EQ(FlamesMadeNow().size(), 2u * 6);
    EXPECT_EQ(RealOf(hitbox, "invincible"), 3);
    Step(19);
    EXPECT_EQ(RealOf(talisman, "sht"), 0);
    EXPECT_EQ(FlamesMadeNow().size(), 2u * 43);
}

TEST_F(FireTalismanStage, Item95TakenBeforeTheFirstStepEndsTheHitboxAtOnceAndTheFlamesBendAroundThePlayer)
{
    Game_SetElement(Game_Global(VAR_save_temp), 95, "95");
    const int32_t talisman = Talisman(tx, ty, "xscale", 7);
    Step();
    EXPECT_EQ(Made("QVenemy_a_05").size(), 1u);
    EXPECT_TRUE(Instances("QVenemy_a_05").empty());
    EXPECT_EQ(RealOf(talisman, "atk_ob"), -1);
    EXPECT_EQ(RealOf(talisman, "repel"), 1);
    for (int32_t flame : Instances("fire_ohuda_par"))
        ASSERT_EQ(RealOf(flame, "player_repel"), 1);
}

TEST_F(FireTalismanStage, TheFireSoundIsFullNearTheViewsCentreAndFallsWithHalfTheDistance)
{
    struct
    {
        double distance, volume;
    } const cases[] = {{0, 100}, {200, 100}, {300, 50}, {400, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        harness.Set("audio_task", "volume_1035", 0);
        // The middle of a 5-cell line lies 64 pixels right of its head.
        const int32_t talisman = Talisman(vx + 320 - 64 + c.distance, vy + 180, "xscale", 5);
        Step();
        EXPECT_EQ(harness.Get("audio_task", "volume_1035").real, std::fmax(c.volume - 1, 0))
            << "the sound manager has lowered it by 1 since";
        harness.Destroy(talisman);
    }
}

TEST_F(FireTalismanStage, ATimeStopHoldsTheLastGenerationAndAFarTalismanMakesNothing)
{
    const int32_t talisman = Talisman(tx, ty, "xscale", 5);
    const int32_t far = Talisman(tx + 1000, ty, "xscale", 5);
    Step(2);
    EXPECT_EQ(RealOf(far, "first_on"), 0);
    TimeStopOn();
    if (HasFatalFailure()) return;
    const std::vector<int32_t> held = Instances("fire_ohuda_par");
    const double anim = RealOf(talisman, "anim");
    Step(3);
    EXPECT_EQ(Instances("fire_ohuda_par"), held);
    EXPECT_TRUE(FlamesMadeNow().empty());
    EXPECT_EQ(RealOf(talisman, "anim"), anim);
    // Drawn through shader 1: the end piece, then the talisman itself between its glows.
    const std::vector<GameHarnessCall> draws = DrawsNow({"draw_sprite", "draw_self"});
    bool endPiece = false;
    for (const GameHarnessCall& call : draws)
        endPiece |=
            call.name == "draw_sprite" && call.args.at(0).real == 814 && call.args.at(2).real == tx + 128;
    EXPECT_TRUE(endPiece);
    EXPECT_GT(CountNow("shader_set", 1), 0);
    EXPECT_EQ(RealOf(far, "first_on"), 0);
    EXPECT_TRUE(Made("QVenemy_a_05").size() == 1u);
}

} // namespace
#endif
