// The title menu in the stand-in's title room, keys through the window's intake: the opening's
// timeline, the menu's input from step 112 with the release guard, the caption's turn-over, the
// credit typed in whole, start and quit after the fade, and options held over the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class TitleMenu : public TestFrontEnd
{
  protected:
    void SetUp() override
    {
        BootFrontEnd("game", {"audio_play_sound", "audio_sound_gain", "draw_text"});
        EnterRoom(ROOM_TITLE);
    }
    double TitleReal(const char* variable) { return Real("title_c", variable); }
    // Steps until the title's `count` is `count` (the step that makes it so has run).
    void TitleRunTo(double count)
    {
        ASSERT_TRUE(harness.RunUntil([&] { return TitleReal("count") >= count; }, 400, "title count"));
        ASSERT_EQ(TitleReal("count"), count);
    }
    // The frames in which a sound was played.
    std::vector<int64_t> TitleSoundFrames(double sound)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args.at(0) == GameHarnessValue(sound)) frames.push_back(call.frame);
        return frames;
    }
    std::string TitleCaption() { return harness.Get("patapata_anim_s", "set_string").text; }
    // A key tapped, then steps until the title has taken it (its counters are read the step
    // the input object sets them or the next).
    void TitleTapAndSettle(int32_t key)
    {
        Tap(key);
        Step();
    }
};
} // namespace

TEST_F(TitleMenu, TheOpeningRunsOnItsTimeline)
{
    const int64_t start = harness.Frame();
    TitleRunTo(19);
    EXPECT_EQ(TitleReal("blackcount"), 5);
    EXPECT_EQ(TitleReal("wakeup"), 1);
    EXPECT_EQ(harness.FirstInstance("patapata_anim"), NOONE);
    Step();
    EXPECT_EQ(TitleReal("blackcount"), 0);
    EXPECT_EQ(TitleReal("wakeup"), 0);
    EXPECT_EQ(harness.Get("patapata_anim", "set_string"), GameHarnessValue("quillfen"));
    EXPECT_EQ(harness.Get("patapata_anim", "anim_len"), GameHarnessValue(50));

    TitleRunTo(34);
    EXPECT_NE(harness.GetGlobal("music_play"), GameHarnessValue("title"));
    Step();
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("title"));
    EXPECT_EQ(harness.Get("audio_task", "not_loop"), GameHarnessValue(1));

    TitleRunTo(104);
    EXPECT_EQ(harness.FirstInstance("patapata_anim_s"), NOONE);
    EXPECT_TRUE(TitleSoundFrames(22).empty());
    Step();
    EXPECT_EQ(TitleCaption(), "gamestart");
    EXPECT_EQ(harness.Get("patapata_anim_s", "anim_len"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("patapata_anim_s", "sound"), GameHarnessValue(0));
    EXPECT_EQ(TitleSoundFrames(22), (std::vector<int64_t>{start + 105}));
    const std::vector<GameHarnessCall> gains = harness.Calls("audio_sound_gain");
    ASSERT_FALSE(gains.empty());
    EXPECT_EQ(gains.back().args, (std::vector<GameHarnessValue>{22, 0.5, 0}));
    EXPECT_EQ(gains.back().frame, start + 105);
    // The band is full by step 102; the texts type in from step 111.
    EXPECT_EQ(TitleReal("draw_white"), 90);
    EXPECT_EQ(TitleReal("string_len"), 0);
    TitleRunTo(111);
    EXPECT_EQ(TitleReal("string_len"), 1);
}

// The Chinese edition's title caption finds every character of the title in its glyph list,
// so each cell turns to its own glyph.
TEST_F(TitleMenu, TheChineseTitleCaptionSpellsTheTitleFromItsGlyphList)
{
    harness.SetGlobal("steam_china", 1);
    TitleRunTo(20);
    const GameHarnessValue title = harness.Get("patapata_anim", "set_string");
    const GameHarnessValue glyphs = harness.Get("patapata_anim", "string_list");
    const double length = harness.Call("string_length", {title}).real;
    EXPECT_EQ(length, 5);
    for (double i = 1; i <= length; ++i)
    {
        const GameHarnessValue character = harness.Call("string_char_at", {title, i});
        EXPECT_GT(harness.Call("string_pos", {character, glyphs}).real, 0) << character.text;
    }
    harness.SetGlobal("steam_china", 0);
}

TEST_F(TitleMenu, TheCreditIsDrawnWholeOnceTheTypingIsDoneAndTheTextsSlideIn)
{
    TitleRunTo(141);
    EXPECT_EQ(TitleReal("string_len"), 31);
    harness.ClearCalls();
    Step();
    std::vector<std::string> texts;
    for (const GameHarnessCall& call : harness.Calls("draw_text"))
        texts.push_back(call.args.at(2).text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "MORVANE PROJECT AND TEAM HALVERD"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "MORVANE QUILLFEN"), texts.end());
    // The rules grow, then both texts slide 20 pixels.
    TitleRunTo(180);
    EXPECT_EQ(TitleReal("line_len"), 20);
    EXPECT_EQ(TitleReal("moji_y"), 0);
    harness.ClearCalls();
    Step();
    for (const GameHarnessCall& call : harness.Calls("draw_text"))
    {
        if (call.args.at(2).text == "MORVANE PROJECT AND TEAM HALVERD")
        {
            EXPECT_EQ(call.args.at(1), GameHarnessValue(227));
        }
    }
}

TEST_F(TitleMenu, TheMenuTakesInputFromStep112AndWrapsWithItsCaption)
{
    TitleRunTo(105);
    // Presses up to step 111 do nothing.
    for (int i = 0; i < 3; ++i)
        Tap(KEY_DOWN);
    TitleRunTo(111);
    EXPECT_EQ(TitleReal("varcount"), 0);
    EXPECT_TRUE(TitleSoundFrames(116).empty());

    TitleTapAndSettle(KEY_UP);
    EXPECT_EQ(TitleReal("varcount"), 2);
    EXPECT_EQ(TitleCaption(), "quit     ");
    EXPECT_EQ(harness.Get("patapata_anim_s", "sound"), GameHarnessValue(1)); // the turn-over is heard
    EXPECT_EQ(TitleSoundFrames(116).size(), 1u);
    TitleTapAndSettle(KEY_DOWN);
    EXPECT_EQ(TitleReal("varcount"), 0);
    EXPECT_EQ(TitleCaption(), "gamestart");
    TitleTapAndSettle(KEY_RIGHT);
    EXPECT_EQ(TitleReal("varcount"), 1);
    EXPECT_EQ(TitleCaption(), "setting  ");
    // Up and down in one step: the item stays, two cursor sounds.
    harness.PressKey(KEY_UP, harness.Frame() + 1);
    harness.PressKey(KEY_DOWN, harness.Frame() + 1);
    Step(2);
    EXPECT_EQ(TitleReal("varcount"), 1);
    EXPECT_EQ(TitleSoundFrames(116).size(), 5u);
    // The cursor eases onto item 1's place and stands there exactly.
    Step(30);
    EXPECT_EQ(TitleReal("icon_x"), 12);
}

// On the platform with code 6 the menu has no quit: it wraps over start and options.
TEST_F(TitleMenu, OnPlatformSixTheMenuWrapsOverStartAndOptionsOnly)
{
    TitleRunTo(111);
    harness.SetGlobal("OS", 6);
    TitleTapAndSettle(KEY_UP);
    EXPECT_EQ(TitleReal("varcount"), 1);
    EXPECT_EQ(TitleCaption(), "setting  ");
    TitleTapAndSettle(KEY_DOWN);
    EXPECT_EQ(TitleReal("varcount"), 0);
}

TEST_F(TitleMenu, DoneHeldSinceTheScreenBeforeConfirmsOnlyAfterARelease)
{
    harness.PressKey(KEY_DONE, harness.Frame() + 1, 125);
    TitleRunTo(124);
    EXPECT_EQ(TitleReal("done"), 0);
    EXPECT_EQ(TitleReal("onetimebool2"), 0);
    Step(3);
    EXPECT_EQ(TitleReal("onetimebool2"), 1);
    EXPECT_EQ(TitleReal("done"), 0);
    TitleTapAndSettle(KEY_DONE);
    EXPECT_EQ(TitleReal("done"), 1);
    EXPECT_EQ(TitleReal("blackfade00"), 1);
    EXPECT_EQ(TitleSoundFrames(112).size(), 1u);
}

TEST_F(TitleMenu, StartFadesToBlackAndGoesToTheSlotRoomFortyNineStepsAfterTheConfirm)
{
    TitleRunTo(130);
    harness.PressKey(KEY_DONE, harness.Frame() + 1);
    ASSERT_TRUE(harness.RunUntil([&] { return TitleReal("done") == 1; }, 3, "the confirm"));
    const double confirmed = TitleReal("count");
    EXPECT_EQ(TitleReal("blackcount"), 2);
    // Further keys change nothing while it fades.
    Tap(KEY_DOWN);
    EXPECT_EQ(TitleReal("varcount"), 0);
    ASSERT_TRUE(harness.RunUntil([&] { return TitleReal("count") == confirmed + 48; }, 60, "the fade"));
    EXPECT_EQ(harness.Room(), ROOM_TITLE);
    EXPECT_EQ(TitleReal("blackcount"), 98);
    Step();
    EXPECT_EQ(harness.Room(), ROOM_SLOTS);
}

TEST_F(TitleMenu, QuitEndsTheGameWithExitCodeZero)
{
    TitleRunTo(115);
    TitleTapAndSettle(KEY_UP);
    ASSERT_EQ(TitleReal("varcount"), 2);
    harness.PressKey(KEY_DONE, harness.Frame() + 1);
    EXPECT_LT(harness.Run(60), 60);
    EXPECT_FALSE(harness.Running());
    EXPECT_EQ(harness.End(), 0);
}

TEST_F(TitleMenu, OptionsOpenOverTheTitleWhichHoldsUntilTheOptionsScreenSendsItBack)
{
    TitleRunTo(115);
    TitleTapAndSettle(KEY_DOWN);
    ASSERT_EQ(TitleReal("varcount"), 1);
    harness.PressKey(KEY_DONE, harness.Frame() + 1);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.GetGlobal("config") == GameHarnessValue(1); }, 60,
                                 "the options screen"));
    EXPECT_EQ(TitleReal("blackfade01"), 1);
    Step(20);
    EXPECT_EQ(TitleReal("blackcount"), 0);
    // Nothing sends the title back yet: it stays, its menu closed.
    Step(100);
    EXPECT_EQ(harness.Room(), ROOM_TITLE);
    EXPECT_EQ(TitleReal("done"), 1);
    EXPECT_EQ(TitleReal("blackcount"), 0);
}

TEST_F(TitleMenu, WithoutAnInputObjectTheMenuWaits)
{
    harness.Destroy(harness.FirstInstance("input_task"));
    TitleRunTo(200);
    harness.PressKey(KEY_DONE, harness.Frame() + 1);
    harness.PressKey(KEY_DOWN, harness.Frame() + 1);
    Step(60);
    EXPECT_EQ(harness.Room(), ROOM_TITLE);
    EXPECT_EQ(TitleReal("varcount"), 0);
    EXPECT_EQ(TitleReal("done"), 0);
}
#endif
