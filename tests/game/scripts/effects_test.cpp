// Screen shake, pad rumble and one-off sprite requests handed to their owners, and boxes
// drawn from nine cells of a sprite (checked in a recording device's batch), called as the
// game's objects call them, in a file bound to the game library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameLibrary.h"

namespace
{
// Loads the library's description as it comes and gives the scripts a caller. The tests spawn the
// owner object themselves, so they can first check that a request without one does nothing.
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
        // Magnitudes are compared: -5 holds against 3, while -2 gives way to 16 and takes its
        // sign. A request within the comparison's tolerance changes nothing: 3.000015 leaves 3 as
        // it is, 3.0001 replaces it.
        double shake, power, expected;
    } cases[] = {
        {-5, 3, -5}, {2, 3, 3}, {0, 1, 1}, {3, 3, 3}, {3, 3.000015, 3}, {3, 3.0001, 3.0001}, {-2, 16, 16},
    };
    for (const Case& c : cases)
    {
        // Set again for each case, since the script writes its result to the same variable.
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
    // Starts at 0 so that the 1 expected below has to come from the request.
    Game_Var(input, VAR_swc_shake) = 0;
    // A count of 0 still switches the shake on. The four arguments are stored unchanged, in the
    // order of the table below: count, size, min, max.
    Game_Script(psl_Script_swc_pad_shake, caller, caller, 0, 1, 160, 320);
    const std::pair<GameVariable, double> expected[] = {{VAR_swc_shake, 1},
                                                        {VAR_swc_shake_count, 0},
                                                        {VAR_swc_shake_size, 1},
                                                        {VAR_swc_shake_min, 160},
                                                        {VAR_swc_shake_max, 320}};
    for (const auto& [var, value] : expected)
        EXPECT_EQ(Game_Var(input, var).Real(), value) << var;
    // A second request while one runs starts the count again.
    Game_Var(input, VAR_swc_shake_count) = -4;
    // The old count is -4, so a script that added to it would leave 26; the request must store 30.
    Game_Script(psl_Script_swc_pad_shake, caller, caller, 30, 1, 640, 320);
    EXPECT_EQ(Game_Var(input, VAR_swc_shake_count).Real(), 30);
    EXPECT_EQ(Game_Var(input, VAR_swc_shake_min).Real(), 640);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(EffectScripts, OneOffSpritesQueueOnAllTenListsAppendedOrInFront)
{
    // The rows of expected follow this order. It is the order of the script's arguments too,
    // except that the fifth list, VAR_draw_listc, takes no argument and gets 0 for a new entry.
    const GameVariable lists[] = {VAR_draw_lists,  VAR_draw_listi,  VAR_draw_listx,  VAR_draw_listy,
                                  VAR_draw_listc,  VAR_draw_listxs, VAR_draw_listys, VAR_draw_listro,
                                  VAR_draw_listco, VAR_draw_listal};
    // Without an effect drawer nothing happens.
    Game_Script(psl_Script_onetime_sprite, caller, caller, 5, 50, 1, 2, 3, 4, 5, 6, 7, false);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    CInstance* drawer = GameLibraryLoad::Spawn(Game_Object(OBJ_effect_draw), 0, 0);
    for (GameVariable v : lists)
        Game_Var(drawer, v) = Game_Call(drawer, drawer, FN_ds_list_create);
    // The second argument is a percentage: 50 is queued as 0.5 and 25 as 0.25. The last one picks
    // the place, true for the front and false for the end.
    Game_Script(psl_Script_onetime_sprite, caller, caller, 5, 50, 10, 20, 2, 3, 45, 255, 0.5, false);
    Game_Script(psl_Script_onetime_sprite, caller, caller, 6, 100, 11, 21, 1, 1, 0, 0, 1, true);
    Game_Script(psl_Script_onetime_sprite, caller, caller, 7, 25, 12, 22, 1, 1, 0, 0, 1, true);
    Game_Script(psl_Script_onetime_sprite, caller, caller, 8, 10, 13, 23, 1, 1, 0, 0, 1, false);
    // Entries 7, 6, 5, 8: each front entry before the earlier ones.
    const std::vector<std::vector<double>> expected = {
        {7, 6, 5, 8}, {0.25, 1, 0.5, 0.1}, {12, 11, 10, 13}, {22, 21, 20, 23}, {0, 0, 0, 0},
        {1, 1, 2, 1}, {1, 1, 3, 1},        {0, 0, 45, 0},    {0, 0, 255, 0},   {1, 1, 0.5, 1},
    };
    for (size_t l = 0; l < 10; ++l)
    {
        const GameValue list = Game_Var(drawer, lists[l]);
        // ASSERT, so that a list of the wrong length ends the test before its entries are read. A
        // request has to add to all ten, or the entries at one index would no longer belong
        // together.
        ASSERT_EQ(Game_Call(drawer, drawer, FN_ds_list_size, list).Real(), 4) << l;
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(Game_Call(drawer, drawer, FN_ds_list_find_value, list, k).Real(), expected[l][k])
                << "list " << l << " entry " << k;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

namespace
{
// A recording device under the renderer, and a file whose sprite 0 is 48 x 48 on its page.
class EffectNineSlice : public RendererTest
{
  protected:
    void SetUp() override
    {
        // The base class sets up the device first, then the hooks go in, and after that the file
        // with its texture page is loaded.
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        GameDataDescription d = GameLibraryLoad::Describe();
        // The page is plain white, so a cell cannot be told by its pixels; Quads reads the source
        // column from u. As the sprite fills the page, a cell is 16 pixels, a third of the range
        // of u.
        d.textures = {{0, 0, TestGameData::WhiteRawPage(48, 48)}};
        d.pageEntries = {{0, 0, 48, 48, 0, 0, 48, 48, 48, 48, 0}};
        GDSprite box;
        box.name = "nineslice_box";
        box.width = box.height = 48;
        box.frames = {0};
        d.sprites = {box};
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        GR_SetViewArea(0, 0, 400, 400, 0);
        GR_InvalidateCullRect();
        // Drops whatever setting up drew, so the first call of Quads sees the script's draws
        // alone.
        device.draws.clear();
    }
    void TearDown() override
    {
        // The state on top of the renderer is released before RendererTest takes its own part
        // down.
        Sprite_Release();
        Cameras_Reset();
        GR_Transform_Reset();
        GR_Quad_Reset();
        RendererTest::TearDown();
        TestDisplay_Reset();
    }

    // Each quad drawn since the last call: its left, top, width, height and left u.
    std::vector<std::vector<float>> Quads()
    {
        const std::vector<GR_VertexTextured> v = DrawnVertices();
        std::vector<std::vector<float>> quads;
        // Six vertices, two triangles, make a quad. The bounds are taken over all six, so it does
        // not matter at which corner the drawing starts. The loop condition leaves out an
        // incomplete rest.
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
        {
            float left = v[q].x, right = v[q].x, top = v[q].y, bottom = v[q].y, u = v[q].u;
            for (size_t i = q; i < q + 6; ++i)
            {
                left = std::min(left, v[i].x), right = std::max(right, v[i].x);
                top = std::min(top, v[i].y), bottom = std::max(bottom, v[i].y);
                u = std::min(u, v[i].u);
            }
            // The left u is 0, 1/3 or 2/3, and times 3 gives the source column 0, 1 or 2.
            quads.push_back({left, top, right - left, bottom - top, u * 3});
        }
        return quads;
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(EffectNineSlice, CornersKeepTheirSizeEdgesAndMiddleStretch)
{
    struct Case
    {
        double x1, y1, x2, y2;
        // Nine quads, row by row from the top left. The corners stay 16 x 16 and the middle takes
        // what is left: a box 96 wide has 96 - 32 = 64 there, and one 32 wide has 0. Quads of zero
        // width are still drawn and counted.
        std::vector<std::vector<float>> quads; // left, top, width, height, source column
    } cases[] = {
        // A 48 x 48 box from a 48 x 48 sprite: every cell 16 x 16, scale 1 throughout.
        {100,
         100,
         148,
         148,
         {{100, 100, 16, 16, 0},
          {116, 100, 16, 16, 1},
          {132, 100, 16, 16, 2},
          {100, 116, 16, 16, 0},
          {116, 116, 16, 16, 1},
          {132, 116, 16, 16, 2},
          {100, 132, 16, 16, 0},
          {116, 132, 16, 16, 1},
          {132, 132, 16, 16, 2}}},
        // 96 x 64: the top, middle and bottom stretched by 4 across, the sides and middle by 2 down.
        {100,
         100,
         196,
         164,
         {{100, 100, 16, 16, 0},
          {116, 100, 64, 16, 1},
          {180, 100, 16, 16, 2},
          {100, 116, 16, 32, 0},
          {116, 116, 64, 32, 1},
          {180, 116, 16, 32, 2},
          {100, 148, 16, 16, 0},
          {116, 148, 64, 16, 1},
          {180, 148, 16, 16, 2}}},
        // Exactly two cells wide: the middle column has scale 0 and the sides meet.
        {100,
         100,
         132,
         148,
         {{100, 100, 16, 16, 0},
          {116, 100, 0, 16, 1},
          {116, 100, 16, 16, 2},
          {100, 116, 16, 16, 0},
          {116, 116, 0, 16, 1},
          {116, 116, 16, 16, 2},
          {100, 132, 16, 16, 0},
          {116, 132, 0, 16, 1},
          {116, 132, 16, 16, 2}}},
    };
    CInstance* caller = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_01), 0, 0);
    for (const Case& c : cases)
    {
        Game_Script(psl_Script_draw_nineslice, caller, caller, 0, c.x1, c.y1, c.x2, c.y2);
        const std::vector<std::vector<float>> quads = Quads();
        // Checked first because the loop below indexes the expected quads by the number that were
        // drawn.
        ASSERT_EQ(quads.size(), c.quads.size()) << c.x2;
        for (size_t q = 0; q < quads.size(); ++q)
            for (size_t k = 0; k < 5; ++k)
                EXPECT_NEAR(quads[q][k], c.quads[q][k], 1e-4)
                    << "box to " << c.x2 << ", cell " << q << ", value " << k;
    }
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
