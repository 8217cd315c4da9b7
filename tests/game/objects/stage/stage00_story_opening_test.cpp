// Stage 00's opening on a new game: the mist, the locked input and the hidden player on the
// first step, the black overlay's fade, the landing, the first message and its entry, the
// dialogue's fading line, and at its end the stage music, the input back and the area title.
// Extra mode's start, and a game in which the opening was seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TestAchievements.h"
#include "tests/support/TestStage00Story.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage00StoryOpening : public TestStage00Story
{
  protected:
    // Runs until the controller has counted `count` steps.
    void StepTo(double count)
    {
        ASSERT_LE(Task("room_count").real, count);
        while (Task("room_count").real < count)
            Step();
    }
    double Black() { return Task("blackcount").real; }
    double VisionAlpha() { return harness.Get("player_vision", "image_alpha").real; }
    std::string NewestAchievement() { return TestNewestAchievement(); }
    // The landing's sounds in a frame, in order (the sound manager's own left out).
    std::vector<double> LandingSounds(int64_t frame)
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.frame == frame && call.args.size() == 3)
            {
                const double sound = call.args[0].real;
                if (sound != 22 && sound != 23 && sound != 8) continue;
                EXPECT_EQ(call.args[1].real, 10);
                EXPECT_EQ(call.args[2].real, 0);
                sounds.push_back(sound);
            }
        return sounds;
    }
    bool SighShown()
    {
        CInstance* controller = Instance("stage00_task");
        return Game_Script(psl_Script_dial_find, controller, controller, "Sigh", "#s00").Bool();
    }
};

TEST_F(Stage00StoryOpening, TheMistLayersDriftThenFadeBackFirstAndLeaveOneByOne)
{
    onStage = [&] { harness.SetGlobal("music_play", "none"); };
    BootStory({"draw_sprite_ext"});
    Step();
    const int64_t first = harness.Frame();
    const double index = harness.ObjectIndex("stage00_ivent_mist");
    ASSERT_EQ(harness.Call("instance_number", {index}).real, 6);
    // The layer of depth -600 (speed 1, timer 50): its pictures at the view's left edge plus
    // its drift, the back one half opaque (the layer of depth 0 drifts as fast: its pair too).
    int32_t layer = NOONE;
    for (int i = 0; i < 6; ++i)
    {
        const double id = harness.Call("instance_find", {index, i}).real;
        if (harness.Call("variable_instance_get", {id, "depth"}).real == -600)
            layer = static_cast<int32_t>(id);
    }
    ASSERT_NE(layer, NOONE);
    harness.ClearCalls();
    Step();
    const double offset = harness.Call("variable_instance_get", {layer, "x_pos"}).real;
    EXPECT_LT(offset, 0);
    const double camera = harness.Call("view_get_camera", {0}).real;
    const double left = harness.Call("camera_get_view_x", {camera}).real + offset;
    std::vector<std::pair<double, double>> pictures; // sprite, alpha
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        if (call.args[2].real == left && (call.args[0].real == 739 || call.args[0].real == 738))
            pictures.emplace_back(call.args[0].real, call.args[8].real);
    EXPECT_EQ(pictures, (std::vector<std::pair<double, double>>{{739, 0.5}, {738, 1}, {739, 0.5}, {738, 1}}));

    // The layers step from the frame after their making; each goes in its step T + 173 (T its
    // timer), the one of the shortest timer first.
    std::vector<int64_t> gone;
    int64_t lastCount = 6;
    while (harness.Frame() - first < 400 && lastCount > 0)
    {
        Step();
        const auto count = static_cast<int64_t>(harness.Call("instance_number", {index}).real);
        for (; lastCount > count; --lastCount)
            gone.push_back(harness.Frame() - first);
    }
    EXPECT_EQ(gone, (std::vector<int64_t>{223, 233, 273, 313, 353, 393}));
}

TEST_F(Stage00StoryOpening, AFirstPlayHidesThePlayerInTheMistFadesInLandsAndOpensTheFirstMessage)
{
    onStage = [&]
    {
        harness.SetGlobal("steam_api", 1);
        harness.SetGlobal("music_play", "none");
    };
    BootStory({"audio_play_sound"});
    Step();
    const int64_t first = harness.Frame();
    // Six mist layers at the controller's place, each with its depth, speed and timer.
    const std::vector<GameHarnessCall> mists = MadeIn("stage00_ivent_mist", first);
    ASSERT_EQ(mists.size(), 6u);
    const double expected[6][3] = {{-600, 1, 50},   {0, 1, 60},      {200, 0.8, 100},
                                   {600, 0.6, 140}, {700, 0.4, 180}, {800, 0.2, 220}};
    const double tx = harness.Get("stage00_task", "x").real, ty = harness.Get("stage00_task", "y").real;
    for (size_t i = 0; i < mists.size(); ++i)
    {
        SCOPED_TRACE("mist " + std::to_string(i));
        EXPECT_EQ(mists[i].args[0].real, tx);
        EXPECT_EQ(mists[i].args[1].real, ty);
        EXPECT_EQ(mists[i].args[2].real, expected[i][0]);
    }
    const std::vector<int32_t> made = [&]
    {
        std::vector<int32_t> ids;
        const double index = harness.ObjectIndex("stage00_ivent_mist");
        const int count = static_cast<int>(harness.Call("instance_number", {index}).real);
        for (int i = 0; i < count; ++i)
            ids.push_back(static_cast<int32_t>(harness.Call("instance_find", {index, i}).real));
        return ids;
    }();
    ASSERT_EQ(made.size(), 6u);
    for (size_t i = 0; i < made.size(); ++i)
    {
        // The room's order may differ from the making order: match each by its depth.
        const double depth = harness.Call("variable_instance_get", {made[i], "depth"}).real;
        bool found = false;
        for (const auto& row : expected)
            if (row[0] == depth)
            {
                found = true;
                EXPECT_EQ(harness.Call("variable_instance_get", {made[i], "set_speed"}).real, row[1]);
                EXPECT_EQ(harness.Call("variable_instance_get", {made[i], "timer"}).real, row[2]);
            }
        EXPECT_TRUE(found) << "depth " << depth;
    }
    EXPECT_TRUE(InputLocked());
    EXPECT_EQ(Music(), "ivent00");
    EXPECT_EQ(VisionAlpha(), 0);
    EXPECT_EQ(Black(), 100);

    // The overlay holds for 20 steps, then fades by a quarter percent a step, clear at 420.
    StepTo(20);
    EXPECT_EQ(Black(), 100);
    StepTo(21);
    EXPECT_EQ(Black(), 99.75);

    // The landing.
    StepTo(319);
    EXPECT_EQ(VisionAlpha(), 0);
    EXPECT_TRUE(Made("sunabokori_ob").empty());
    StepTo(320);
    const int64_t landing = harness.Frame();
    const double px = PlayerX(), py = PlayerY();
    EXPECT_EQ(VisionAlpha(), 1);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(54));
    const std::vector<GameHarnessCall> dust = MadeIn("sunabokori_ob", landing);
    ASSERT_EQ(dust.size(), 2u);
    EXPECT_EQ(dust[0].args[0].real, px + 32);
    EXPECT_EQ(dust[1].args[0].real, px - 32);
    for (const GameHarnessCall& cloud : dust)
    {
        EXPECT_EQ(cloud.args[1].real, py);
        EXPECT_EQ(cloud.args[2].real, 500);
    }
    std::vector<double> scales;
    for (int i = 0;
         i < static_cast<int>(harness.Call("instance_number", {harness.ObjectIndex("sunabokori_ob")}).real);
         ++i)
    {
        const GameHarnessValue id = harness.Call("instance_find", {harness.ObjectIndex("sunabokori_ob"), i});
        scales.push_back(harness.Call("variable_instance_get", {id, "image_xscale"}).real);
    }
    EXPECT_EQ(scales.size(), 2u);
    EXPECT_NE(std::find(scales.begin(), scales.end(), 1.0), scales.end());
    EXPECT_NE(std::find(scales.begin(), scales.end(), -1.0), scales.end());
    EXPECT_EQ(harness.Get("gauge", "flash_effect"), GameHarnessValue(1));
    EXPECT_EQ(LandingSounds(landing), (std::vector<double>{22, 23, 8}));
    const std::vector<GameHarnessCall> ring = MadeIn("ring_effect", landing);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].args[0].real, px);
    EXPECT_EQ(ring[0].args[1].real, py - 24);
    EXPECT_EQ(ring[0].args[2].real, 0);
    EXPECT_EQ(Music(), "ivent01");
    EXPECT_EQ(harness.Get("scroll", "vertical_shake"), GameHarnessValue(10));

    StepTo(419);
    EXPECT_EQ(Black(), 0.25);
    StepTo(420);
    EXPECT_EQ(Black(), 0);
    StepTo(421);
    EXPECT_EQ(Black(), 0) << "the overlay stays clear";

    // The first message and its entry, on step 450 exactly.
    StepTo(449);
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_NE(Entry(202), GameHarnessValue("1"));
    StepTo(450);
    EXPECT_EQ(BoxMessage(), "#s00");
    EXPECT_EQ(Entry(202), GameHarnessValue("1"));
    EXPECT_EQ(Task("ivent_bool00"), GameHarnessValue(1));

    // The "Sigh" line asks for the music to fade, step after step while it shows.
    ASSERT_TRUE(harness.RunUntil([&] { return SighShown(); }, 60, "the Sigh line"));
    EXPECT_EQ(Music(), "1");
    harness.SetGlobal("music_play", "none");
    Step();
    if (SighShown())
    {
        EXPECT_EQ(Music(), "1");
    }

    // Its end: the stage music, the input back, the area title and its music's name.
    EXPECT_TRUE(InputLocked());
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (harness.FirstInstance("patapata_anim_j") != NOONE) return true;
            if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
            return false;
        },
        600, "the end of #s00"));
    EXPECT_EQ(Task("ivent_bool00"), GameHarnessValue(0));
    EXPECT_EQ(Music(), "bgm00");
    EXPECT_FALSE(InputLocked());
    const std::vector<GameHarnessCall> titles = Made("patapata_anim_j");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].args[0].real, harness.Get("gauge", "xx").real + 320);
    EXPECT_EQ(titles[0].args[1].real, harness.Get("gauge", "yy").real + 300);
    EXPECT_EQ(titles[0].args[2].real, -1000);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("黄昏の古城門"));
    EXPECT_EQ(harness.Get("patapata_anim_j", "anim_speed"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len"), GameHarnessValue(30));
    EXPECT_EQ(harness.Get("patapata_anim_j", "timer"), GameHarnessValue(180));
    EXPECT_EQ(harness.Get("gauge", "audio_name_true"), GameHarnessValue(1));
    EXPECT_EQ(NewestAchievement(), "morvane_01");
    // Once over, the scene does nothing more: no second title.
    Step(30);
    EXPECT_EQ(Made("patapata_anim_j").size(), 1u);
}

// Extra mode starts with every skill and the first extra item, only in the opening's first play.
struct Stage00StoryExtraCase
{
    const char* name;
    double exMode;
    bool seen;
    bool given;
};
class Stage00StoryExtraMode : public Stage00StoryOpening,
                              public ::testing::WithParamInterface<Stage00StoryExtraCase>
{
};

TEST_P(Stage00StoryExtraMode, GivesEverySkillAndItem84OnlyWhenTheOpeningWasNotSeen)
{
    const Stage00StoryExtraCase c = GetParam();
    onStage = [&]
    {
        harness.SetGlobal("steam_api", 1);
        harness.SetGlobal("ex_mode", c.exMode);
        harness.SetGlobal("skill_total", 2);
        Game_SetElement(Game_Global(VAR_steam_ach), 0, "none");
        if (c.seen) SetEntry(202, "1");
    };
    BootStory();
    Step();
    const GameValue skills = Game_Global(VAR_skill);
    if (c.given)
    {
        CInstance* controller = Instance("stage00_task");
        ASSERT_EQ(Game_Call(controller, controller, FN_array_length_1d, skills).Real(), 7);
        std::vector<double> owned;
        for (int i = 0; i < 7; ++i)
            owned.push_back(Game_Element(skills, i).Real());
        EXPECT_EQ(owned, (std::vector<double>{2, 3, 4, 1, 5, 6, 7}));
        EXPECT_EQ(harness.GetGlobal("skill_total"), GameHarnessValue(7));
        EXPECT_EQ(NewestAchievement(), "morvane_13");
        EXPECT_EQ(Entry(84), GameHarnessValue("84"));
    }
    else
    {
        EXPECT_EQ(harness.GetGlobal("skill_total"), GameHarnessValue(2));
        EXPECT_EQ(NewestAchievement(), "none");
        EXPECT_NE(Entry(84), GameHarnessValue("84"));
    }
}
INSTANTIATE_TEST_SUITE_P(Opening, Stage00StoryExtraMode,
                         ::testing::Values(Stage00StoryExtraCase{"extra_first_play", 1, false, true},
                                           Stage00StoryExtraCase{"extra_opening_seen", 1, true, false},
                                           Stage00StoryExtraCase{"normal_first_play", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A game in which the opening was seen: no overlay from the first step, the stage music on the
// tenth, and none of the opening.
TEST_F(Stage00StoryOpening, ASeenOpeningClearsTheOverlayAtOnceAndAsksForTheStageMusicOnStep10)
{
    onStage = [&]
    {
        SetEntry(202, "1");
        harness.SetGlobal("music_play", "none");
    };
    BootStory();
    Step();
    EXPECT_EQ(Black(), 0);
    EXPECT_FALSE(InputLocked());
    EXPECT_EQ(VisionAlpha(), 1);
    StepTo(9);
    EXPECT_EQ(Music(), "none");
    StepTo(10);
    EXPECT_EQ(Music(), "bgm00");
    harness.SetGlobal("music_play", "none");
    StepTo(460);
    EXPECT_EQ(Music(), "none") << "asked once";
    EXPECT_TRUE(Made("stage00_ivent_mist").empty());
    EXPECT_TRUE(Made("sunabokori_ob").empty());
    EXPECT_TRUE(Made("ring_effect").empty());
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(Task("ivent_bool00"), GameHarnessValue(0));
}

// The area title in either edition: its six characters are all in the caption's glyph list.
class Stage00StoryTitle : public Stage00StoryOpening, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Stage00StoryTitle, ShowsSixCharactersOfTheCaptionsGlyphList)
{
    const bool china = GetParam();
    onStage = [&] { harness.SetGlobal("steam_china", china ? 1 : 0); };
    BootStory();
    StepTo(449);
    ASSERT_TRUE(ConfirmUntilClosed("#s00"));
    ASSERT_NE(harness.FirstInstance("patapata_anim_j"), NOONE);
    const std::string title = harness.Get("patapata_anim_j", "set_string").text;
    EXPECT_EQ(title, china ? "黄昏的古城门" : "黄昏の古城門");
    EXPECT_EQ(harness.Call("string_length", {title}).real, 6);
    const GameHarnessValue glyphs = harness.Get("patapata_anim_j", "string_list");
    for (int i = 1; i <= 6; ++i)
    {
        const GameHarnessValue glyph = harness.Call("string_char_at", {title, i});
        EXPECT_GT(harness.Call("string_pos", {glyph, glyphs}).real, 0)
            << "character " << i << ": " << glyph.text;
    }
}
INSTANTIATE_TEST_SUITE_P(Opening, Stage00StoryTitle, ::testing::Bool());

// The opening dialogue's fading line is found in every language of the dialogue text.
class Stage00StorySigh : public Stage00StoryOpening, public ::testing::WithParamInterface<int>
{
};

TEST_P(Stage00StorySigh, TheFadingLineIsFoundInTheLanguagesText)
{
    const int language = GetParam();
    onStage = [&]
    {
        // The language's text in place of the English one the fixture loaded.
        CInstance* input = Instance("input_task");
        Game_Global(VAR_txt) = Game_Array(input, input);
        harness.SetGlobal("language", language);
        Game_Script(psl_Script_load_text, input, input);
    };
    BootStory();
    StepTo(450);
    ASSERT_EQ(BoxMessage(), "#s00");
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (Music() == "1") return true;
            if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
            return BoxMessage() != "#s00";
        },
        600, "the fading line"));
    EXPECT_EQ(Music(), "1");
    EXPECT_EQ(BoxMessage(), "#s00");
    ASSERT_TRUE(ConfirmUntilClosed("#s00"));
    EXPECT_EQ(Made("patapata_anim_j").size(), 1u);
    EXPECT_EQ(Music(), "bgm00");
}
INSTANTIATE_TEST_SUITE_P(Opening, Stage00StorySigh, ::testing::Range(0, 6));
} // namespace
#endif
