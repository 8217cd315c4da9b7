// The boot controller's events run through the object's event table in a file bound to the
// game library: the globals of Create, the spare surface freed at Room End, and the
// one-frame room of collision_load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Run/Run_Command.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/OffscreenGLFixture.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"

namespace
{
// The expected glyph list of the text font, 83 characters long. The position of a character is the
// sprite frame it must use: '.' is 0, '0' is 3, 'a' is 16. The apostrophe stands twice, at 1 and
// 2, and both entries count.
const char ON_GAME_TEST_FONT7[] =
    ".''0123456789/= abcdefghijklmnopqrstuvwxyz_|ABCDEFGHIJKLMNOPQRSTUVWXYZ%!#?&[]{}()*~";

// Asks the library's own array_length_1d for the length, with null for both instances because the
// call concerns only the array.
int32_t OnGameLength(const GameValue& array)
{
    return Game_Call(nullptr, nullptr, FN_array_length_1d, array).Int();
}

// A file for the library with the boot objects' events and the font sprites: every font
// sprite has as many 8 x 8 frames as its glyph list, all on one page entry.
GameDataDescription OnGameTestData()
{
    GameDataDescription d = GameLibraryLoad::Describe();
    // Returns a reference into d, so the assignments below replace the event list of the object's
    // own slot in the description.
    auto events = [&](GameObject object) -> std::vector<GDEvent>&
    { return d.objects[static_cast<size_t>(GameLibraryLoad::PlacedIndex(object))].events; };
    // Each entry is event type, subtype and the code to run. The tests reach them again through
    // PerformEvent, so {7, 5} is the one fired with EVENT_OTHER and 5.
    events(OBJ_on_game) = {{0, 0, {CODE_psl_Object_on_game_Create_0}},
                           {7, 5, {CODE_psl_Object_on_game_Other_5}},
                           {14, 0, {CODE_psl_Object_on_game_PreCreate_0}}};
    events(OBJ_collision_load) = {{0, 0, {CODE_psl_Object_collision_load_Create_0}},
                                  {8, 0, {CODE_psl_Object_collision_load_Draw_0}},
                                  {14, 0, {CODE_psl_Object_collision_load_PreCreate_0}}};
    // 16 header bytes and 4 bytes for each of 8 x 8 pixels, 272 in all. The fill of 0xFF leaves
    // every pixel opaque white once the header is written over the front.
    std::vector<uint8_t> page(16 + 4 * 8 * 8, 0xFF);
    const uint32_t words[4] = {0x20574152u /* "RAW " */, 8, 8, 0};
    std::memcpy(page.data(), words, sizeof words);
    d.textures = {{0, 0, page}};
    d.pageEntries = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}};
    // Sprites are found by index, so the list must reach the highest one used, 720. Slots without
    // test frames stay in place but are marked not present.
    d.sprites.resize(721);
    for (GDSprite& s : d.sprites)
        s.present = false;
    // Pairs of sprite index and frame count. Sprite 95 needs 83 frames, one for each character of
    // ON_GAME_TEST_FONT7, so a change to that string needs a change here.
    const std::pair<int, int> frames[] = {{82, 10},  {87, 10},  {96, 10},  {99, 10},  {102, 10},
                                          {88, 11},  {89, 10},  {132, 10}, {720, 10}, {95, 83},
                                          {106, 26}, {135, 10}, {136, 10}};
    for (auto [index, count] : frames)
    {
        GDSprite& s = d.sprites[static_cast<size_t>(index)];
        s.present = true;
        s.name = "spr_font_" + std::to_string(index);
        s.width = s.height = 8;
        // The value stored for every frame is 0, the index of the single page entry above.
        s.frames.assign(static_cast<size_t>(count), 0);
    }
    GDRoom first, second;
    first.name = "room_boot";
    second.name = "room_next";
    d.rooms = {first, second};
    // Two rooms are needed: collision_load asks for the room after the current one, and from room
    // 0 that is room 1.
    d.general.roomOrder = {0, 1};
    return d;
}

// Loads the test library afresh for each test, on top of the offscreen GL device. Tests create the
// boot objects themselves, so nothing has run its events when a test body starts.
class OnGameBoot : public OffscreenGLFixture
{
  protected:
    void SetUp() override
    {
        OffscreenGLFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the load goes on without a device.
        if (IsSkipped() || HasFatalFailure()) return;
        Function_Clear(); // the load registers every family again
        ASSERT_TRUE(game.Load(OnGameTestData())) << trap.LastReport();
    }
    void BeforeDeviceEnd() override
    {
        // These are globals that outlive the fixture. Without the reset, a room request or room
        // index left by one test would be seen by the next.
        RoomSwitchCode = ROOM_SWITCH_NONE;
        CurrentRoomIndex = -1;
    }

    // A new instance of the object with its pre-create and create events run.
    CInstance* Create(GameObject object)
    {
        const int32_t index = Game_Object(object);
        CInstance* instance = GameLibraryLoad::Spawn(index, 0, 0);
        // Pre-create has to come before create. The instance is passed as both self and other.
        PerformEvent(instance, instance, index, EVENT_PRECREATE, 0);
        PerformEvent(instance, instance, index, EVENT_CREATE, 0);
        return instance;
    }
    static GameValue& Global(GameVariable var) { return Game_Global(var); }
    // Copies a script array into doubles so that it can be compared whole. Every element is read
    // as a number, so it suits numeric arrays only.
    static std::vector<double> Numbers(const GameValue& array)
    {
        std::vector<double> out;
        const int32_t n = OnGameLength(array);
        for (int32_t i = 0; i < n; ++i)
            out.push_back(Game_Element(array, i).Real());
        return out;
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(OnGameBoot, CreateGivesTheGlobalsTheirFirstValues)
{
    CInstance* boot = Create(OBJ_on_game);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();

    EXPECT_EQ(Global(VAR_OS).Real(), 0); // os_type 0 on this build
    const GameValue& progress = Global(VAR_save_temp);
    // Indices run from 0 to 1000: the number 1000 comes first, and the text "#" sits in the last
    // slot.
    EXPECT_EQ(OnGameLength(progress), 1001);
    EXPECT_EQ(Game_Element(progress, 0).Real(), 1000);
    EXPECT_EQ(Game_Element(progress, 500).Real(), 0);
    EXPECT_STREQ(Game_Element(progress, 1000).Text(), "#");

    const std::vector<double> levels = Numbers(Global(VAR_exp_list));
    // An assert, since levels[100] below would read past the end of a shorter list.
    ASSERT_EQ(levels.size(), 101u);
    EXPECT_EQ(levels[1], 7);
    EXPECT_EQ(levels[100], 109060);
    // is_sorted accepts equal neighbours, so this demands only that the values never fall.
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));

    const GameValue& queue = Global(VAR_steam_ach);
    ASSERT_EQ(OnGameLength(queue), 1);
    EXPECT_STREQ(Game_Element(queue, 0).Text(), "");
    EXPECT_EQ(Global(VAR_steam_api).Real(), 0); // no store in the test

    // The solid objects as the data's object indices, in the game's order.
    const GameObject solids[] = {OBJ_collision_viewout,
                                 OBJ_player_bullet_chainsaw,
                                 OBJ_player_bullet_stanknife,
                                 OBJ_knife_collision,
                                 OBJ_sloop_test_ob,
                                 OBJ_move_platform,
                                 OBJ_water_collision,
                                 OBJ_door00,
                                 OBJ_collision_static,
                                 OBJ_switch_door,
                                 OBJ_karakuri_door,
                                 OBJ_QVenemy_b_00,
                                 OBJ_QVenemy_0_11,
                                 OBJ_boss_brock_ob,
                                 OBJ_QVenemy_0_24,
                                 OBJ_gear_ob,
                                 OBJ_conveyer_ob,
                                 OBJ_break_bridge_ob,
                                 OBJ_w_or_b_col};
    std::vector<double> expected;
    for (GameObject o : solids)
        expected.push_back(Game_Object(o));
    // Vector equality checks length, order and values together, so a missing, extra or swapped
    // object fails.
    EXPECT_EQ(Numbers(Global(VAR_collision_array)), expected);

    struct Value
    {
        GameVariable var;
        double value;
    } values[] = {{VAR_hp, 300},       {VAR_mp, 300},        {VAR_music_volume, 100}, {VAR_bgm_v, -1},
                  {VAR_slow_speed, 1}, {VAR_font5x, 4},      {VAR_plus_alpha, 1},     {VAR_vibrate, 1},
                  {VAR_txtsystem, 1},  {VAR_steam_china, 0}, {VAR_language, 0},       {VAR_juel06, 0}};
    // The variable's name is added to the message, as the failing line is the same for every
    // entry.
    for (const Value& v : values)
        EXPECT_EQ(Global(v.var).Real(), v.value) << Game_VariableNameEntries[v.var].name;
    EXPECT_STREQ(Global(VAR_music_play).Text(), "");
    EXPECT_STREQ(Game_Element(Global(VAR_lang), 5).Text(), "GERMAN");
    EXPECT_EQ(OnGameLength(Global(VAR_txt)), 0);
    EXPECT_EQ(Game_Var(boot, VAR_window_change).Real(), 1);
    EXPECT_EQ(Game_Var(boot, VAR_switch_pad_y).Real(), 40);
    EXPECT_STREQ(Game_Var(boot, VAR_debugging_code).Text(), "");
}

TEST_F(OnGameBoot, TheTextFontSpellsItsGlyphsFromItsSpriteFrames)
{
    Create(OBJ_on_game);
    const CFontPN* font = Font_Get(Global(VAR_font7).Int());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->sprite, 95);
    // Glyph j of the list is frame j of the sprite (in a sprite font w holds the frame).
    std::vector<std::pair<int, int>> expected, actual;
    for (int j = 0; ON_GAME_TEST_FONT7[j]; ++j)
        expected.push_back({static_cast<unsigned char>(ON_GAME_TEST_FONT7[j]), j});
    for (int32_t i = 0; i < font->glyphCount; ++i)
        actual.push_back({font->glyphs[i]->code, font->glyphs[i]->w});
    // The font may keep its glyphs in another order than the list. Sorting both by code, then
    // frame, removes that difference while still pairing each code with its frame; the two
    // apostrophes stay as (39, 1) and (39, 2).
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);

    const CFontPN* decimals = Font_Get(Global(VAR_font3).Int());
    ASSERT_NE(decimals, nullptr);
    EXPECT_EQ(decimals->sprite, 88);
    EXPECT_NE(Global(VAR_font1).Int(), Global(VAR_font10b).Int());
}

TEST_F(OnGameBoot, RoomEndFreesTheSpareSurface)
{
    CInstance* boot = Create(OBJ_on_game);
    // The handle is copied before the event runs, so the checks below ask about the same surface
    // whatever the event does to the variable.
    const int32_t surface = Game_Var(boot, VAR_dummy_surf).Int();
    ASSERT_TRUE(Surface_Exists(surface));
    PerformEvent(boot, boot, Game_Object(OBJ_on_game), EVENT_OTHER, 5);
    EXPECT_FALSE(Surface_Exists(surface));
    PerformEvent(boot, boot, Game_Object(OBJ_on_game), EVENT_OTHER, 5); // freed once only
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(OnGameBoot, CollisionLoadLeavesItsRoomWhenFirstDrawn)
{
    // Puts the run in the first room of the order, so that a next room exists.
    CurrentRoomIndex = 0;
    CInstance* loader = Create(OBJ_collision_load);
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_NONE); // created, not yet drawn
    PerformEvent(loader, loader, Game_Object(OBJ_collision_load), EVENT_DRAW, 0);
    EXPECT_EQ(RoomSwitchCode, 1); // asks for the next room in the order
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
