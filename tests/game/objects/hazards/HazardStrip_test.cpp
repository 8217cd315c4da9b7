// The small hazards on the time-stop stage: the record each one's Create sets, contact that
// hurts while the knives pass, and the hazard strip's stretched mask, drawn tiles, depth and
// its mask during a time stop; a strip of a huge or unreadable length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/game/objects/hazards/HazardStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Creates the small hazards directly, reads the variables they start with, and then checks touch,
// mask and drawing in the running stage. A strip keeps its length in xscale; its own step carries
// that over to image_xscale, which stretches the mask, while its draw places the tiles from xscale
// itself. The two can therefore differ for a while, as they do in a time stop. Tiles are read back
// from the draw calls of the latest frame, so a test has to step before it asks for them.
constexpr double STRIP_TILE_SPRITE = 268;
constexpr double STRIP_WHITE = 16777215;

class HazardStripStage : public HazardStage
{
  protected:
    // A strip made as a stage controller makes one, its length then set.
    int32_t Strip(double x, double y, const GameHarnessValue& xscale)
    {
        const int32_t strip = harness.Create("QVenemy_a_00", x, y, 500);
        EXPECT_NE(strip, NOONE);
        // Written before the first step, so the strip never steps with its default length of 1.
        SetOf(strip, "xscale", xscale);
        return strip;
    }
    // The tiles the strip's draw made in the last frame: their x.
    std::vector<double> TilesDrawn()
    {
        std::vector<double> xs;
        for (const GameHarnessCall& call : DrawsIn("draw_sprite_ext", STRIP_TILE_SPRITE, harness.Frame()))
            xs.push_back(call.args.at(2).real);
        // The third argument of draw_sprite_ext is x; the tiles stay in the order they were drawn.
        return xs;
    }
};

TEST_F(HazardStripStage, EachHazardsCreateSetsItsRecordOfSixOrWithTheFlashAndItsOwnValues)
{
    struct Own
    {
        const char* variable;
        double value;
    };
    struct
    {
        const char* object;
        double attack;
        // Whether the hazard carries the four hit-flash variables and a blend colour. Only the
        // strip and QVenemy_a_01 do.
        bool flash;
        std::vector<Own> own;
    } const cases[] = {
        {"QVenemy_a_00", 32, true, {{"xscale", 1}}},
        {"QVenemy_a_01",
         30,
         true,
         {{"rot_speed", 1},
          {"rot_angle", 0},
          {"nonstop", 0},
          {"green", 0},
          {"reverse", 0},
          {"image", 0},
          {"count", 0},
          {"backobject", 0},
          {"backobject_temp", -1},
          {"backcreate", 0}}},
        {"QVenemy_a_02", 25, false, {{"yscale", 4}, {"set_dir", 1}, {"set_pos_y", 830}}},
        {"QVenemy_a_03",
         25,
         false,
         {{"image_speed", 0},
          {"image_index", 1},
          {"rot_speed", 2},
          {"rot", 0},
          {"nonstop", 0},
          {"green", 0},
          {"reverse", 0},
          {"image", 0},
          {"backobject", 0},
          {"backobject_temp", -1},
          {"backcreate", 0}}},
        {"QVenemy_a_05", 50, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        // No step is run, so the values are those of Create alone. The y of 830 comes back in the
        // drum hitbox's set_pos_y.
        const int32_t id = harness.Create(c.object, 900, 830, 0);
        ASSERT_NE(id, NOONE);
        EXPECT_EQ(RealOf(id, "enemy_hp"), 2);
        EXPECT_EQ(RealOf(id, "enemy_id"), 3);
        EXPECT_EQ(RealOf(id, "enemy_atk"), c.attack);
        EXPECT_EQ(RealOf(id, "experience"), 2);
        EXPECT_EQ(TestInstanceArray(id, VAR_damage_category), std::vector<double>(6, 0.0));
        EXPECT_EQ(RealOf(id, "invincible"), 3);
        // These two must not exist at all; a value of 0 would not do.
        for (const char* none : {"enemy_name", "enemy_mp"})
            EXPECT_EQ(harness.Call("variable_instance_exists", {id, none}).real, 0) << none;
        for (const char* hit : {"damage_flash", "flash_count", "dmage_shockwave", "shockwave_count"})
        {
            // Checked in both directions: hazards without the flash must lack the variables. The
            // spelling dmage_shockwave is the name they are stored under.
            EXPECT_EQ(harness.Call("variable_instance_exists", {id, hit}).real, c.flash ? 1 : 0) << hit;
            // Their values are read only where they are known to exist.
            if (c.flash)
            {
                EXPECT_EQ(RealOf(id, hit), 0) << hit;
            }
        }
        if (c.flash)
        {
            EXPECT_EQ(RealOf(id, "image_blend"), STRIP_WHITE);
        }
        for (const Own& own : c.own)
            EXPECT_EQ(RealOf(id, own.variable), own.value) << own.variable;
        harness.Destroy(id);
    }
}

TEST_F(HazardStripStage, TouchingAnyOfThemHurtsByItsAttackAndTheKnivesPassThrough)
{
    // Lets the player come to rest before her place is taken as the reference for all cases.
    Step(5);
    const double x = PlayerX(), y = PlayerY();
    struct
    {
        const char* object;
        double dx, dy;
        double attack;
    } const cases[] = {
        {"QVenemy_a_00", -16, -16, 32}, {"QVenemy_a_01", 0, -60, 30}, {"QVenemy_a_02", 0, -16, 25},
        {"QVenemy_a_03", 0, -16, 25},   {"QVenemy_a_05", 0, -16, 50},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        // The touch of the case before has left her knocked back and lowered her health; both are
        // put back so that this touch counts.
        Unharmed(x, y, 100);
        const int32_t id = harness.Create(c.object, x + c.dx, y + c.dy, 0);
        ASSERT_NE(id, NOONE);
        if (std::string(c.object) == "QVenemy_a_02") SetOf(id, "yscale", 6);
        harness.ClearCalls();
        Step();
        // Defence is taken off the attack: the strip costs 32 less def_power.
        EXPECT_NEAR(GlobalReal("hp"), 100 - (c.attack - PlayerReal("def_power")), 1e-9);
        EXPECT_EQ(PlayerReal("knock_back"), 1);

        // Away from the player, a knife thrown through it leaves it whole and shows no hit.
        Unharmed(x, y, 100);
        SetOf(id, "x", x + 250);
        SetOf(id, "y", y - 120);
        harness.ClearCalls();
        // The knife starts 24 pixels left of the moved hazard and 4 below its origin, close enough
        // to reach it within the three steps.
        const int32_t knife = harness.Create("player_bullet", x + 226, y - 116);
        SetOf(knife, "dir", 0);
        Step(3);
        EXPECT_EQ(RealOf(id, "enemy_hp"), 2);
        EXPECT_TRUE(Made("counter_object").empty());
        EXPECT_TRUE(Made("impact_effect").empty());
        harness.Destroy(id);
        // The knife may already have ended by itself, so it is removed only if it is still there.
        if (Alive(knife)) harness.Destroy(knife);
    }
    // The same throw does hit a strip that the weapons may hit: the knife reaches it.
    const int32_t open = harness.Create("QVenemy_a_00", x + 234, y - 120, 0);
    SetOf(open, "invincible", 0);
    SetOf(open, "enemy_hp", 100);
    harness.Create("player_bullet", x + 226, y - 116);
    Step(3);
    EXPECT_LT(RealOf(open, "enemy_hp"), 100);
}

TEST_F(HazardStripStage, AStripStretchesItsMaskAlongItsLengthDrawsItsTilesAndStandsBeforeThePlayer)
{
    const double x = ViewX() + 200, y = ViewY() + 100;
    const int32_t strip = Strip(x, y, 2.5);
    // The flip and the alpha of 0 are written to see them arrive in the tile draws; neither may
    // change the mask's length.
    SetOf(strip, "image_yscale", -1);
    SetOf(strip, "image_alpha", 0);
    Step();
    EXPECT_EQ(RealOf(strip, "image_xscale"), 2.5);
    // The strip grows to the right only: its left edge stays at the origin.
    EXPECT_EQ(RealOf(strip, "bbox_left"), x);
    EXPECT_NEAR(RealOf(strip, "bbox_right") - RealOf(strip, "bbox_left"), 80, 1) << "2.5 tiles of 32";
    // Taken from the player's depth in the step, whatever depth it was created with; the lower
    // value is drawn in front of her.
    EXPECT_EQ(RealOf(strip, "depth"), PlayerReal("depth") - 10);
    EXPECT_EQ(RealOf(strip, "image_speed"), 0);
    const std::vector<GameHarnessCall> tiles = DrawsIn("draw_sprite_ext", STRIP_TILE_SPRITE, harness.Frame());
    // A part of a tile is drawn whole: 2.5 gives tiles at 0, 32 and 64, so the picture is 96 wide
    // over a mask of 80.
    ASSERT_EQ(tiles.size(), 3u);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const std::vector<GameHarnessValue>& a = tiles[i].args;
        ASSERT_EQ(a.size(), 9u);
        EXPECT_EQ(a[1].real, 0);
        EXPECT_EQ(a[2].real, x + 32.0 * i);
        EXPECT_EQ(a[3].real, y);
        EXPECT_EQ(a[4].real, 1);
        EXPECT_EQ(a[5].real, -1) << "hanging tiles";
        EXPECT_EQ(a[6].real, 0);
        EXPECT_EQ(a[7].real, STRIP_WHITE);
        EXPECT_EQ(a[8].real, 0) << "unseen, and still there";
    }
}

TEST_F(HazardStripStage, AStripMadeDuringATimeStopKeepsItsUnstretchedMaskUntilTheStopEnds)
{
    StopPastStartUp();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const int32_t strip = Strip(ViewX() + 200, ViewY() + 100, 4);
    Step(10);
    // The strip's step is held in the stop, so after ten steps the mask still covers one tile
    // while the picture covers four.
    EXPECT_EQ(RealOf(strip, "image_xscale"), 1);
    EXPECT_EQ(TilesDrawn().size(), 4u) << "its draw shows the whole strip";
    TapStop();
    harness.RunUntil([&] { return PlayerReal("pause") == 0; }, 60, "the end of the stop");
    // One more step after the stop for the strip to take over its length.
    Step();
    EXPECT_EQ(RealOf(strip, "image_xscale"), 4);
}

TEST_F(HazardStripStage, AStripOfAHugeOrUnreadableLengthDrawsOnlyTilesThatCanBeInView)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* name;
        double start; // tiles left of the view's edge
        double xscale;
        // The view is 640 wide, 20 tiles of 32; up to 26 leaves room for some tiles past its
        // edges.
        size_t fewest, most;
        // How far the HUD's record of the view's left edge stands from the view drawn in
        // (the HUD records it in its own drawing, after the strip's, so it lags a jump of the
        // camera by a frame).
        double hudLag = 0;
    } const cases[] = {
        {"a billion tiles from inside the view", -2, 1e9, 20, 26},
        {"a long strip reaching in from far left", 5000, 6000, 20, 26},
        {"a long strip ending left of the view", 5000, 4000, 0, 0},
        {"not a number", -2, nan, 0, 0},
        {"a short strip in the view while the HUD's record lags far left", -6, 4, 4, 4, -2000},
        {"a short strip in the view while the HUD's record lags far right", -6, 4, 4, 4, 2000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Kept before the step, as StepAtView moves the record that ViewX reads.
        const double left = ViewX();
        // A negative start lies inside the view: -2 begins 64 pixels right of its left edge, and
        // 5000 begins 160000 pixels left of it. With a length of 6000 that strip crosses the view,
        // with 4000 it ends 1000 tiles short.
        const int32_t strip = Strip(left - 32 * c.start, ViewY() + 100, c.xscale);
        StepAtView(left + c.hudLag, ViewY());
        const std::vector<double> xs = TilesDrawn();
        // In the two lagging cases all 4 tiles must appear, although the record stands 2000 pixels
        // away from the view really drawn.
        EXPECT_GE(xs.size(), c.fewest);
        EXPECT_LE(xs.size(), c.most);
        for (double tx : xs)
        {
            // At most three tiles before the left edge and two past the right one, measured from
            // the real view.
            EXPECT_GE(tx, left - 96);
            EXPECT_LE(tx, left + 640 + 64);
        }
        harness.Destroy(strip);
    }
}
} // namespace
#endif
