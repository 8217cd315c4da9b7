// The player's Create on the stand-in's test stage: the start value of every variable, the
// knife stock from the extra items, the one-element arrays, the collision tile map and the
// position kept for the first step.
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Adds nothing to TestPlayerStage; TEST_F uses the fixture's name as the suite name, so the empty
// class groups these tests under their own name.
class PlayerCreateStage : public TestPlayerStage
{
};

// One row of the table: a variable's name, looked up on the player as a string, and the number it
// must hold after Create. Starts that depend on the position, the room or a global are not rows
// here; the tests check those separately.
struct PlayerCreateStart
{
    const char* name;
    // A double, so that one table carries whole starts such as 8 and fractions such as 0.37.
    double start;
};

// Every plain start value; the button copies all rest but for the down button, which starts held.
constexpr PlayerCreateStart PLAYER_CREATE_STARTS[] = {
    {"gravity_C", 0},
    {"velocity_A", 0},
    {"player_dir", 1},
    {"jumprelease", 1},
    {"crouchdown", 0},
    {"sliding", 0},
    {"sliding_count", 0},
    {"sliding_friction2", 0},
    {"sliding_box2", 0},
    {"sliding_hit", 0},
    {"sliding_mid", 0},
    {"secondjump", 0},
    {"secondjump_effect", 0},
    {"jumprelease2", 0},
    {"smokecount", 0},
    {"attack", 0},
    {"attack_count_E", 0},
    {"attack_dir", 0},
    {"atk_power", 5},
    {"def_power", 0},
    {"knock_back", 0},
    {"invincible", 0},
    {"invincible_count", 0},
    {"destroy", 0},
    {"up_vision_on", 0},
    {"frame", 0},
    {"velocity_B", 3.3},
    {"velocity_C", 3},
    {"gravity_P", 0.37},
    {"gravity_MAX", 8},
    {"ground_D", 0},
    {"ground_D2", 0},
    {"jump_speed_", 8},
    {"sliding_len", 12},
    {"sliding_friction", 12},
    {"sliding_speed", 6},
    {"sliding_box", 28},
    {"run_start_dir", 0},
    {"personal", 0},
    {"personal_on", 0},
    {"skill_on", 0},
    {"landing_stop", 0},
    {"landing_stop_count", 0},
    {"landing_C", 0},
    {"landing_velocity", 0},
    {"pauseon", 0},
    {"pause", 0},
    {"resume", 0},
    {"pause_ivent_count", 0},
    {"pause_back_ring", 40},
    {"out_world_resume", 0},
    {"knife_00", 0},
    {"knife_01", 0},
    {"knife_02", 0},
    {"skill_ignore", 0},
    {"skill_invincible", 0},
    {"skill00", 0},
    {"skill00_count", 0},
    {"skill00_loop", 0},
    {"skill00_loop2", 0},
    {"skill01", 0},
    {"skill02", 0},
    {"skill02_count", 0},
    {"skill02_loop", 0},
    {"skill02_angle", 0},
    {"skill03", 0},
    {"skill07", 0},
    {"p_button_up", 0},
    {"p_button_down", 1},
    {"p_button_right", 0},
    {"p_button_left", 0},
    {"p_button00", 0},
    {"p_button01", 0},
    {"p_button02", 0},
    {"p_button03", 0},
    {"p_button04", 0},
    {"p_button_up_count", 0},
    {"p_button_down_count", 0},
    {"p_button_right_count", 0},
    {"p_button_left_count", 0},
    {"p_button00_count", 0},
    {"p_button01_count", 0},
    {"p_button02_count", 0},
    {"p_button03_count", 0},
    {"p_button04_count", 0},
    {"time_decrease", 0},
    {"after_span", 5},
    {"in_water", 0},
    {"on_water", 0},
    {"water_resistance", 1},
    {"w_ypos", 0},
    {"water_sin", 0},
    {"mizusibuki", 0},
    {"air_smoke", 0},
    {"sloop", 0},
    {"platform_move", 0},
    {"mpmax", 1},
    {"count", 0},
    {"gameover_on", 0},
    {"gameover_count", 0},
    {"mp_sweep", 1},
    {"slow", 0},
    {"slowon", 0},
    {"slowresume", 0},
    {"slow_count", 0},
    {"slow_interval", 0},
    {"slow_red", 0},
    {"tame", 0},
    {"up_velo_limit", 0},
    {"water_freez_x", 0},
    {"water_freez_y", 0},
    {"water_in", 0},
    {"down_ignore", 0},
    {"throw_anim", 0},
    {"rensya", 0},
    {"rensya_sound", 0},
    {"fighting_pose", 0},
    {"fighting_true", 0},
    {"fighting_count", 0},
    {"time_paralyze_on", 0},
    {"time_paralyze", 0},
    {"time_paralyze_count", 0},
    {"time_paralize_eguri", 0},
    {"sliding_or_through", 0},
    {"stop", 0},
    {"stop_count", 0},
    {"dash_mode", 0},
    {"dash_count1", 0},
    {"dash_count2", 0},
    {"dash_xvelo", 0},
    {"dash_after", 0},
};

TEST_F(PlayerCreateStage, ThePlacedPlayerStartsWithEveryValueOfItsTable)
{
    BootStage();
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each
    // wrong start, and the streamed name tells which row failed.
    for (const PlayerCreateStart& start : PLAYER_CREATE_STARTS)
        EXPECT_EQ(Player(start.name), GameHarnessValue(start.start)) << start.name;
    // The placed player stands at (720, 991) and keeps that as its last-step position.
    EXPECT_EQ(Player("x_temp"), GameHarnessValue(720));
    EXPECT_EQ(Player("y_temp"), GameHarnessValue(991));
}

// Makes further players at a chosen position, so that what Create works out from its surroundings
// can be told apart from fixed starts.
TEST_F(PlayerCreateStage, TheComputedStartsFollowTheExtraItemsThePositionAndTheRoom)
{
    BootStage();
    // The lookup needs the room's layers, so it comes after the boot. Its result is what each new
    // player must have stored in collision_Tiles.
    const GameHarnessValue tilemap = harness.Call("layer_tilemap_get_id", {"collision_map"});
    ASSERT_TRUE(tilemap.IsReal());
    // -1 is the runtime's answer for a layer without a tile map. Without this check, a failed
    // lookup here and the same failure in Create would compare as equal below.
    ASSERT_NE(tilemap.real, -1);

    struct
    {
        int exitem;
        // Both rows fit 18 knives plus 3 for each unit of exitem_A: 18 + 0 * 3 = 18 and 18 + 2 * 3
        // = 24.
        double knives;
    } const cases[] = {{0, 18}, {2, 24}};
    for (const auto& c : cases)
    {
        // Set before the instance is made, because Create works out the knife stock while it runs.
        harness.SetGlobal("exitem_A", c.exitem);
        // The position differs from the placed player's (720, 991), and x differs from y, so a
        // fixed or swapped start would show. Both fractions are exact in binary, which allows the
        // plain equality checks below.
        const int32_t id = harness.Create("player", 100.5, 500.25);
        ASSERT_NE(id, -4);
        // The stage's own player and the one from the previous round are not removed, so the
        // checks go through this id instead of the object's name.
        CInstance* made = Instance_FindByID(id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Game_Var(made, VAR_knife_total).Real(), c.knives) << "exitem_A " << c.exitem;
        EXPECT_EQ(Game_Var(made, VAR_x_temp).Real(), 100.5);
        EXPECT_EQ(Game_Var(made, VAR_y_temp).Real(), 500.25);
        EXPECT_EQ(Game_Var(made, VAR_collision_Tiles).Real(), tilemap.real);
        // Comparing whole vectors checks the length as well as the content: exactly one element,
        // holding 30.
        EXPECT_EQ(TestInstanceArray(id, VAR_knife_array), std::vector<double>{30});
        for (GameVariable array : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x,
                                   VAR_afterarray_y, VAR_afterarray_xscale})
            EXPECT_EQ(TestInstanceArray(id, array), std::vector<double>{0}) << "array variable " << array;
    }
}

// Guards against Create giving several variables the same array, which the start values alone
// could not reveal, since the afterimage arrays all begin as a single 0.
TEST_F(PlayerCreateStage, EachAfterimageArrayIsItsOwn)
{
    BootStage();
    const int32_t id = harness.FirstInstance("player");
    CInstance* player = Instance_FindByID(id);
    ASSERT_NE(player, nullptr);
    // Writing one array leaves the others (and the knife list) as they were.
    Game_SetElement(Game_Var(player, VAR_afterarray_x), 0, 5);
    // The write went to index 0, the one existing element, so the array must still have length 1
    // and now hold 5.
    EXPECT_EQ(TestInstanceArray(id, VAR_afterarray_x), std::vector<double>{5});
    // An array sharing storage with afterarray_x would read 5 here instead of 0.
    for (GameVariable array :
         {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_y, VAR_afterarray_xscale})
        EXPECT_EQ(TestInstanceArray(id, array), std::vector<double>{0});
    EXPECT_EQ(TestInstanceArray(id, VAR_knife_array), std::vector<double>{30});
}
} // namespace
#endif
