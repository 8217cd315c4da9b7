// Screen shake, pad rumble and one-off sprite requests handed to their owners, called as the
// game's objects call them, in a file bound to the game library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"

namespace
{
class EffectScripts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.Load(GameLibraryLoad::Describe())) << trap.LastReport();
        caller = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_01), 0, 0);
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    CInstance* caller = nullptr;
};
} // namespace

TEST_F(EffectScripts, AShakeRequestOnlyEverRaisesTheShakesMagnitude)
{
    // Without a view controller nothing happens (and nothing is reported).
    Game_Script(psl_Script_window_shake, caller, caller, 3);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    CInstance* scroll = GameLibraryLoad::Spawn(Game_Object(OBJ_scroll), 0, 0);
    struct Case
    {
        double shake, power, expected;
    } cases[] = {
        {-5, 3, -5}, {2, 3, 3}, {0, 1, 1}, {3, 3, 3}, {3, 3.000015, 3}, {3, 3.0001, 3.0001}, {-2, 16, 16},
    };
    for (const Case& c : cases)
    {
        Game_Var(scroll, VAR_vertical_shake) = c.shake;
        Game_Script(psl_Script_window_shake, caller, caller, c.power);
        EXPECT_EQ(Game_Var(scroll, VAR_vertical_shake).Real(), c.expected) << c.shake << " asked " << c.power;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(EffectScripts, ARumbleRequestGoesToTheInputObject)
{
    Game_Script(psl_Script_swc_pad_shake, caller, caller, 30, 1, 640, 1280); // no input object: nothing
    CInstance* input = GameLibraryLoad::Spawn(Game_Object(OBJ_input_task), 0, 0);
    Game_Var(input, VAR_swc_shake) = 0;
    Game_Script(psl_Script_swc_pad_shake, caller, caller, 0, 1, 160, 320);
    const std::pair<GameVariable, double> expected[] = {{VAR_swc_shake, 1},       {VAR_swc_shake_count, 0},
                                                        {VAR_swc_shake_size, 1},  {VAR_swc_shake_min, 160},
                                                        {VAR_swc_shake_max, 320}};
    for (const auto& [var, value] : expected)
        EXPECT_EQ(Game_Var(input, var).Real(), value) << var;
    // A second request while one runs starts the count again.
    Game_Var(input, VAR_swc_shake_count) = -4;
    Game_Script(psl_Script_swc_pad_shake, caller, caller, 30, 1, 640, 320);
    EXPECT_EQ(Game_Var(input, VAR_swc_shake_count).Real(), 30);
    EXPECT_EQ(Game_Var(input, VAR_swc_shake_min).Real(), 640);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(EffectScripts, OneOffSpritesQueueOnAllTenListsAppendedOrInFront)
{
    const GameVariable lists[] = {VAR_draw_lists,  VAR_draw_listi,  VAR_draw_listx,  VAR_draw_listy,
                                  VAR_draw_listc,  VAR_draw_listxs, VAR_draw_listys, VAR_draw_listro,
                                  VAR_draw_listco, VAR_draw_listal};
    // Without an effect drawer nothing happens.
    Game_Script(psl_Script_onetime_sprite, caller, caller, 5, 50, 1, 2, 3, 4, 5, 6, 7, false);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    CInstance* drawer = GameLibraryLoad::Spawn(Game_Object(OBJ_effect_draw), 0, 0);
    for (GameVariable v : lists)
        Game_Var(drawer, v) = Game_Call(drawer, drawer, FN_ds_list_create);
    Game_Script(psl_Script_onetime_sprite, caller, caller, 5, 50, 10, 20, 2, 3, 45, 255, 0.5, false);
    Game_Script(psl_Script_onetime_sprite, caller, caller, 6, 100, 11, 21, 1, 1, 0, 0, 1, true);
    Game_Script(psl_Script_onetime_sprite, caller, caller, 7, 25, 12, 22, 1, 1, 0, 0, 1, true);
    Game_Script(psl_Script_onetime_sprite, caller, caller, 8, 10, 13, 23, 1, 1, 0, 0, 1, false);
    // Entries 7, 6, 5, 8: each front entry before the earlier ones.
    const std::vector<std::vector<double>> expected = {
        {7, 6, 5, 8},         {0.25, 1, 0.5, 0.1}, {12, 11, 10, 13}, {22, 21, 20, 23}, {0, 0, 0, 0},
        {1, 1, 2, 1},         {1, 1, 3, 1},        {0, 0, 45, 0},    {0, 0, 255, 0},   {1, 1, 0.5, 1},
    };
    for (size_t l = 0; l < 10; ++l)
    {
        const GameValue list = Game_Var(drawer, lists[l]);
        ASSERT_EQ(Game_Call(drawer, drawer, FN_ds_list_size, list).Real(), 4) << l;
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(Game_Call(drawer, drawer, FN_ds_list_find_value, list, k).Real(), expected[l][k])
                << "list " << l << " entry " << k;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
