// The second stage's pouncing cat on the test stage: its shorter record and the walkers' block,
// the pounce with its cry, dash and landing, the first 40 steps of a time stop holding it, its
// death, and its Draw: the pounce's afterimages and the violet outline built on its surface
// and added under the body at a strength that pulses with the room controller's count.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Sprite numbers the cat's record holds in its stand, run and attack variables. CatDraw recognises
// the cat by these, so a changed sprite has to be changed here too.
constexpr double POUNCING_CAT_STAND = 634, POUNCING_CAT_RUN = 633, POUNCING_CAT_ATTACK = 632;
constexpr double POUNCING_CAT_OWN = 1024; // the object's sprite, shown before its first walk
constexpr double POUNCING_CAT_CRY = 100;
// Colours are packed with red in the lowest byte and blue in the third, so the outer one is red
// 111, green 0, blue 175.
constexpr double POUNCING_CAT_OUTER = 111 + 175 * 65536.0, POUNCING_CAT_INNER = 162 + 255 * 65536.0;

class PouncingCatStage : public LeaperStage
{
  protected:
    void SetUp() override
    {
        BootHud({"instance_create_depth", "audio_play_sound", "draw_sprite_ext", "gpu_set_fog",
                 "surface_create", "surface_set_target", "surface_reset_target", "draw_surface",
                 "draw_set_alpha", "gpu_set_blendmode", "draw_rectangle", "draw_set_colour"});
        // CatDraw matches by sprite, not by instance, so another cat left in the room would widen
        // the range CatCallsIn cuts out.
        RemovePlacedEnemies();
        Step();
    }
    // The names of the frame's recorded calls from the cat's first draw to its last (other
    // objects draw around it), but the instances made and the sounds, in order; and the cat's
    // sprite draws among them.
    static bool CatDraw(const GameHarnessCall& call)
    {
        // The name is tested first because the first argument is a sprite number only for this
        // call.
        if (call.name != "draw_sprite_ext") return false;
        const double sprite = call.args[0].real;
        return sprite == POUNCING_CAT_ATTACK || sprite == POUNCING_CAT_RUN || sprite == POUNCING_CAT_STAND ||
               sprite == POUNCING_CAT_OWN;
    }
    std::vector<GameHarnessCall> CatCallsIn(int64_t frame)
    {
        // Creations and sounds are dropped because the Draw test compares an exact sequence of
        // names, which they would interrupt.
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == frame && call.name != "instance_create_depth" &&
                call.name != "audio_play_sound")
                calls.push_back(call);
        const auto first = std::find_if(calls.begin(), calls.end(), CatDraw);
        // base() of the reverse match points one past the last cat draw, so that draw is included.
        // With no cat draw at all, first is end() and last is begin(), and the comparison below
        // gives an empty list.
        const auto last = std::find_if(calls.rbegin(), calls.rend(), CatDraw).base();
        return first < last ? std::vector<GameHarnessCall>(first, last) : std::vector<GameHarnessCall>{};
    }
};

TEST_F(PouncingCatStage, ItsRecordIsTheShortOneWithTheWalkersBlockItsLooksAndItsSurface)
{
    // Cleared before the creation so that the single surface_create counted below is the cat's
    // own.
    harness.ClearCalls();
    const int32_t cat = harness.Create("QVenemy_0_2b", 780, LEAPER_ON_LOWER, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 120},
        {"enemy_atk", 25},
        {"experience", 6},
        {"invincible", 0},
        {"damage_flash", 0},
        {"flash_count", 0},
        {"dmage_shockwave", 0},
        {"shockwave_count", 0},
        {"image_blend", 16777215},
        {"xsize", 16},
        {"ysize", 48},
        {"hotspot", 8},
        {"count", 0},
        {"frame_on", 0},
        {"move_speed", 2},
        {"system_count", 0},
        {"player_distance", 64},
        {"dir", 1},
        {"gravity_C", 0},
        {"gravity_MAX", 8},
        {"gravity_P", 0.37},
        {"stand", POUNCING_CAT_STAND},
        {"run", POUNCING_CAT_RUN},
        {"attack", POUNCING_CAT_ATTACK},
        {"attack_on", 0},
        {"left_dash", 0},
        {"right_dash", 0},
        {"watar_in", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(cat, c.variable), c.value) << c.variable;
    EXPECT_GE(RealOf(cat, "enemy_mp"), 5.7);
    EXPECT_LE(RealOf(cat, "enemy_mp"), 6.2);
    // The delay is random, so only its form is checked: a whole number, no greater than 15.
    const double delay = RealOf(cat, "system_random");
    EXPECT_EQ(delay, std::nearbyint(delay));
    EXPECT_LE(delay, 15);
    // A default GameHarnessValue is what reading a variable that was never set gives.
    EXPECT_EQ(Of(cat, "enemy_id"), GameHarnessValue()) << "the short record has no id";
    EXPECT_EQ(Of(cat, "enemy_name"), GameHarnessValue());
    EXPECT_EQ(Trail(cat, VAR_afterarray_index), std::vector<double>{0});
    const std::vector<GameHarnessCall> surfaces = harness.Calls("surface_create");
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(surfaces[0].args[0].real, 128);
    EXPECT_EQ(surfaces[0].args[1].real, 128);
    EXPECT_EQ(harness.Call("surface_exists", {Of(cat, "bold_out_surf")}).real, 1);
}

TEST_F(PouncingCatStage, ItPouncesWithACryDashingEightPixelsAndLandsStanding)
{
    const int32_t cat = Leaper("QVenemy_0_2b", 780);
    Step(3);
    EndCycleNextStep(cat);
    harness.ClearCalls();
    // Fourteen steps of wind-up on frame 0 without moving; the fifteenth, below, is the leap.
    Step(14);
    EXPECT_EQ(RealOf(cat, "sprite_index"), POUNCING_CAT_ATTACK);
    EXPECT_EQ(RealOf(cat, "image_index"), 0);
    EXPECT_EQ(RealOf(cat, "x"), 780);
    Step();
    // Comparing the whole list proves both that the cry comes on the leap step and that none came
    // during the wind-up.
    EXPECT_EQ(SoundFrames(POUNCING_CAT_CRY), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(RealOf(cat, "x"), 772);
    EXPECT_EQ(RealOf(cat, "y"), LEAPER_ON_LOWER - 4); // -4 + 0.37 rises 3.63, rounded
    EXPECT_EQ(RealOf(cat, "image_index"), 1);
    // The bound of 60 keeps a cat that never lands from hanging the test; the check after the loop
    // then fails instead.
    for (int s = 0; s < 60 && RealOf(cat, "attack_on") == 1; ++s)
        Step();
    EXPECT_EQ(RealOf(cat, "attack_on"), 0);
    EXPECT_EQ(RealOf(cat, "sprite_index"), POUNCING_CAT_STAND);
    EXPECT_EQ(RealOf(cat, "y"), LEAPER_ON_LOWER);
    EXPECT_EQ(SoundFrames(LEAPER_LANDING_SOUND).size(), 1u);
}

TEST_F(PouncingCatStage, ATimeStopHoldsItOnlyForItsFirstFortySteps)
{
    // The player's own step counts the stop one step further before the cat's step reads it.
    struct
    {
        // Value set before the step. 38 is read by the cat as 39 and still holds it; 39 is read as
        // 40 and lets it go.
        double stopSteps;
        bool held;
    } const cases[] = {{0, true}, {38, true}, {39, false}, {200, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stopSteps);
        const int32_t cat = Leaper("QVenemy_0_2b", 780);
        Step(3);
        // Walking right at move_speed 2 makes the difference visible: 780 becomes 782 when free
        // and stays 780 when held.
        SetOf(cat, "right_move", 1);
        // One step multiplies the shake by -0.8, so 6 becomes -4.8 whether the cat is held or not.
        SetOf(cat, "dmage_shockwave", 6);
        SetOf(cat, "image_speed", 1);
        SetPlayer("pause", 1);
        SetPlayer("pause_ivent_count", c.stopSteps);
        Step();
        EXPECT_EQ(RealOf(cat, "x"), c.held ? 780 : 782);
        EXPECT_EQ(RealOf(cat, "image_speed"), c.held ? 0 : 1);
        EXPECT_DOUBLE_EQ(RealOf(cat, "dmage_shockwave"), -4.8) << "its shake runs on";
        // The stop is lifted and the cat removed so that the next case starts with a fresh one.
        SetPlayer("pause", 0);
        harness.Destroy(cat);
    }
}

TEST_F(PouncingCatStage, ItDiesWithTheExplosionItsExperienceThreeGradeGemsAndThePopup)
{
    const int32_t cat = Leaper("QVenemy_0_2b", 780);
    Step();
    const double experience = GlobalReal("experience");
    // Not quite zero: GameMaker compares reals with a tolerance of 0.00001, so this remainder
    // already counts as 0 and must kill.
    SetOf(cat, "enemy_hp", 0.000005);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(cat));
    const std::vector<GameHarnessCall> explosions = Made("bomb_maker");
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].args[2].real, 0);
    EXPECT_EQ(Made("mini_status").size(), 1u);
    EXPECT_FALSE(Made("juel").empty());
    EXPECT_EQ(GlobalReal("experience"), experience + 6);
    const int32_t bomb = harness.FirstInstance("bomb_maker");
    ASSERT_NE(bomb, NOONE);
    EXPECT_EQ(RealOf(bomb, "is_big"), 0);
}

TEST_F(PouncingCatStage, ItsDrawLaysThePounceAfterimagesAndThePulsingOutlineUnderItsBody)
{
    const int32_t cat = Leaper("QVenemy_0_2b", 780);
    EndCycleNextStep(cat);
    // The leap comes on the fifteenth step, so after sixteen the cat is in the air and its
    // afterimages are drawn.
    Step(16);
    ASSERT_EQ(RealOf(cat, "attack_on"), 1);
    SetOf(cat, "dmage_shockwave", 2); // the outline and the body shake, the afterimages do not
    // The negative count keeps the shake at exactly 2 through the measured step, which the offsets
    // of 2 below depend on.
    SetOf(cat, "shockwave_count", -5);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    std::vector<std::string> expected = {"draw_sprite_ext",    "draw_sprite_ext", "draw_sprite_ext",
                                         "surface_set_target", "draw_set_colour", "draw_rectangle",
                                         "draw_set_colour"};
    // Four passes, each setting its fog colour once and then drawing the sprite nine times, 36
    // draws in all. The fifth gpu_set_fog, after the loop, ends the tinting.
    for (int ring = 0; ring < 4; ++ring)
    {
        expected.push_back("gpu_set_fog");
        expected.insert(expected.end(), 9, "draw_sprite_ext");
    }
    for (const char* call : {"gpu_set_fog", "surface_reset_target", "gpu_set_blendmode", "draw_set_alpha",
                             "draw_surface", "draw_set_alpha", "gpu_set_blendmode", "draw_sprite_ext"})
        expected.push_back(call);
    const std::vector<GameHarnessCall> calls = CatCallsIn(frame);
    std::vector<std::string> names;
    std::vector<GameHarnessCall> sprites;
    std::vector<double> fogs;
    for (const GameHarnessCall& call : calls)
    {
        names.push_back(call.name);
        if (call.name == "draw_sprite_ext") sprites.push_back(call);
        if (call.name == "gpu_set_fog") fogs.push_back(call.args[1].real);
    }
    EXPECT_EQ(names, expected);
    // Indexes used below: 0 to 2 are the afterimages, 3 to 38 the outline and 39 the body.
    ASSERT_EQ(sprites.size(), 3u + 36u + 1u);
    const double alphas[] = {0.25, 0.5, 0.75};
    // Positions in the cat's trail, matched to the alphas above: entry 15 is the faintest and is
    // laid first, entry 5 the strongest and laid last.
    const int entries[] = {15, 10, 5};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(sprites[k].args[8].real, alphas[k]);
        EXPECT_EQ(sprites[k].args[2].real, Trail(cat, VAR_afterarray_x)[entries[k]]);
    }
    // The outer ring at 3 pixels (45 degrees apart), the body's own outline last.
    const double x = RealOf(cat, "x"), y = RealOf(cat, "y");
    EXPECT_EQ(sprites[3].args[0].real, POUNCING_CAT_ATTACK);
    // 64 is the middle of the 128-pixel surface and 2 is the shake. Draw 3 lies 3 pixels below
    // that point; draw 5, two turns of 45 degrees on, lies 3 pixels to its right.
    EXPECT_NEAR(sprites[3].args[2].real, 64 + 2, 1e-9);
    EXPECT_NEAR(sprites[3].args[3].real, 64 + 3, 1e-9);
    EXPECT_NEAR(sprites[5].args[2].real, 64 + 2 + 3, 1e-9);
    EXPECT_NEAR(sprites[5].args[3].real, 64, 1e-9);
    EXPECT_NEAR(sprites[38].args[2].real, 66, 1e-9);
    EXPECT_NEAR(sprites[38].args[3].real, 64, 1e-9);
    EXPECT_EQ(sprites[39].args[2].real, x + 2);
    EXPECT_EQ(sprites[39].args[3].real, y);
    EXPECT_EQ(fogs,
              (std::vector<double>{POUNCING_CAT_OUTER, POUNCING_CAT_INNER, POUNCING_CAT_INNER, POUNCING_CAT_INNER, 16777215}));
    const std::vector<GameHarnessCall> surface = harness.Calls("draw_surface");
    ASSERT_EQ(surface.size(), 1u);
    // Offset by half the surface so its middle falls on the cat. The shake is already inside the
    // surface and is not added a second time.
    EXPECT_EQ(surface[0].args[1].real, x - 64);
    EXPECT_EQ(surface[0].args[2].real, y - 64);
    // Fifth from the end is the draw_set_alpha just before draw_surface; after it come the
    // surface, the alpha and blend mode resets and the body.
    EXPECT_EQ(calls[calls.size() - 5].args[0].real, 0.75) << "no room controller";
    EXPECT_NE(Of(cat, "mp_sq"), GameHarnessValue()) << "the graze ran";
}

TEST_F(PouncingCatStage, ALostSurfaceIsMadeAgainAndTheOutlinePulsesWithTheControllersCount)
{
    const int32_t cat = Leaper("QVenemy_0_2b", 780);
    const int32_t controller = harness.Create("stage_task", 0, 0);
    Step();
    // Surfaces can vanish at run time, so the cat has to notice the loss and create exactly one
    // replacement before drawing on it.
    harness.Call("surface_free", {Of(cat, "bold_out_surf")});
    harness.ClearCalls();
    Step();
    EXPECT_EQ(harness.Calls("surface_create").size(), 1u);
    EXPECT_EQ(harness.Call("surface_exists", {Of(cat, "bold_out_surf")}).real, 1);
    const double count = RealOf(controller, "count");
    const std::vector<GameHarnessCall> calls = CatCallsIn(harness.Frame());
    // Guards the index below, since size() is unsigned and subtracting 5 from less would wrap
    // round.
    ASSERT_GE(calls.size(), 5u);
    // The strength swings between 0.5 and 1 and repeats every 72 counts: count 18 gives sin 90 and
    // so 1, count 54 gives sin 270 and so 0.5.
    EXPECT_NEAR(calls[calls.size() - 5].args[0].real, 0.75 + std::sin(5 * count * 0.0174532925199433) * 0.25,
                1e-9);
}

TEST_F(PouncingCatStage, FarBeyondTheViewNothingIsDrawnAndNothingGrazed)
{
    const int32_t cat = Leaper("QVenemy_0_2b", 780 + 640 + 200);
    harness.ClearCalls();
    Step();
    EXPECT_TRUE(CatCallsIn(harness.Frame()).empty());
    // Checked separately because CatCallsIn returns nothing once no cat sprite is drawn, and would
    // hide a surface drawn alone.
    EXPECT_TRUE(harness.Calls("draw_surface").empty());
    EXPECT_EQ(Of(cat, "mp_sq"), GameHarnessValue()) << "no graze";
}
} // namespace
#endif
