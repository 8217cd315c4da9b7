// The HUD's music-title banner in the stand-in's test stage, asked for as the stage
// controllers ask for it (the track's name in `music_play`, then the HUD's flag): the title
// looked up in the loaded dialogue text, the banner's rise, stay and sinking, the pause that
// holds it, a showing that is not restarted, and names and tables that hold no title.
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class GaugeBannerStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"draw_sprite", "draw_sprite_ext", "draw_text", "string_width"});
        RemovePlacedEnemies();
        // The English text, read as the options screen reads it.
        harness.SetGlobal("language", 1);
        CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_load_text, input, input);
    }

    void BannerAsk(const char* track)
    {
        harness.SetGlobal("music_play", track);
        SetHud("audio_name_true", 1);
    }

    // The title texts drawn at the banner's column since the calls were cleared, with their
    // height above the HUD's anchor + 333 (twice the rise).
    struct BannerText
    {
        int64_t frame;
        std::string text;
        double lift;
    };
    std::vector<BannerText> BannerTexts()
    {
        const double x = HudReal("x"), y = HudReal("y");
        std::vector<BannerText> texts;
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
            if (call.args.size() == 3 && call.args[0].real == x + 10)
                texts.push_back({call.frame, call.args[2].text, y + 333 - call.args[1].real});
        return texts;
    }
    std::string BannerLine(int32_t index)
    {
        const GameValue line = Game_Element(Game_Global(VAR_txt), index);
        return line.Text() ? line.Text() : "";
    }
};

TEST_F(GaugeBannerStage, TheTitleRisesTwoPixelsAStepStaysAndSinksFromStep230UntilItIsOff)
{
    harness.ClearCalls();
    BannerAsk("bgm01");
    Step(260);
    const std::vector<BannerText> texts = BannerTexts();
    ASSERT_EQ(texts.size(), 240u) << "shown in steps 1 to 240";
    const int64_t first = texts[0].frame;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const double count = static_cast<double>(i) + 1;
        const double rise = count < 10 ? count : (count < 230 ? 10 : 10 - (count - 230));
        EXPECT_EQ(texts[i].frame, first + static_cast<int64_t>(i));
        EXPECT_EQ(texts[i].text, "Stand-in bgm01");
        EXPECT_EQ(texts[i].lift, 2 * rise) << count;
    }
    EXPECT_EQ(HudReal("audio_name_true"), 0);
    EXPECT_EQ(HudReal("audio_name_count"), 0);

    // The ends and the body, at the place of the title, the body stretched to its width.
    const double x = HudReal("x"), y = HudReal("y");
    std::vector<GameHarnessCall> ends, bodies;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        if (call.args[0].real == 150 && call.frame == first + 20) ends.push_back(call);
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        if (call.args[0].real == 150 && call.frame == first + 20) bodies.push_back(call);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].args[1].real, 0);
    EXPECT_EQ(ends[0].args[2].real, x - 32);
    EXPECT_EQ(ends[0].args[3].real, y + 308) << "20 pixels above the view's bottom";
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].args[1].real, 1);
    EXPECT_EQ(bodies[0].args[2].real, x);
    EXPECT_EQ(bodies[0].args[3].real, y + 308);
    double width = -1;
    for (const GameHarnessCall& call : harness.Calls("string_width"))
        if (call.frame == first + 20 && call.args[0].text == "Stand-in bgm01") width = call.result.real;
    ASSERT_GT(width, 0);
    EXPECT_EQ(bodies[0].args[4].real, width / 32 + 0.625);
    EXPECT_EQ(bodies[0].args[5].real, 1);
    EXPECT_EQ(bodies[0].args[8].real, 1);
}

TEST_F(GaugeBannerStage, ThePauseHoldsTheBannerWhereItIs)
{
    BannerAsk("boss03");
    Step(5);
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    const double count = HudReal("audio_name_count");
    harness.ClearCalls();
    Step(30);
    EXPECT_EQ(HudReal("audio_name_count"), count);
    const std::vector<BannerText> texts = BannerTexts();
    ASSERT_EQ(texts.size(), 30u) << "drawn while paused";
    for (const BannerText& text : texts)
    {
        EXPECT_EQ(text.text, "Stand-in boss03");
        EXPECT_EQ(text.lift, 2 * count);
    }
}

TEST_F(GaugeBannerStage, AskingAgainDoesNotRestartAShowingAndAfterItEndsLooksTheTitleUpAfresh)
{
    BannerAsk("bgm02");
    Step(100);
    BannerAsk("bgm03");
    Step();
    EXPECT_EQ(HudReal("audio_name_count"), 101);
    EXPECT_EQ(Hud("audio_name"), GameHarnessValue("Stand-in bgm02"));
    Step(140);
    ASSERT_EQ(HudReal("audio_name_true"), 0);
    BannerAsk("bgm03");
    Step();
    EXPECT_EQ(HudReal("audio_name_count"), 1);
    EXPECT_EQ(Hud("audio_name"), GameHarnessValue("Stand-in bgm03"));
}

TEST_F(GaugeBannerStage, ANameWithNoTitleShowsTheFirstLineAndLinesPastTheTextReadEmpty)
{
    BannerAsk("no such track");
    Step();
    EXPECT_EQ(Hud("audio_name"), GameHarnessValue(BannerLine(0)));
    EXPECT_FALSE(BannerLine(0).empty());
    SetHud("audio_name_count", 240);
    Step();
    ASSERT_EQ(HudReal("audio_name_true"), 0);

    // The text's last line as the name: the line after it is past the end.
    CInstance* hud = Instance_FindByID(harness.FirstInstance("gauge"));
    const int32_t last = Game_Call(hud, hud, FN_array_length_1d, Game_Global(VAR_txt)).Int() - 1;
    ASSERT_GT(last, 0);
    BannerAsk(BannerLine(last).c_str());
    harness.ClearCalls();
    Step();
    EXPECT_EQ(Hud("audio_name"), GameHarnessValue(""));
    EXPECT_EQ(BannerTexts().size(), 1u);
    SetHud("audio_name_count", 240);
    Step();

    // No text at all.
    Game_Global(VAR_txt) = Game_Array(hud, hud);
    BannerAsk("bgm01");
    Step(3);
    EXPECT_EQ(Hud("audio_name"), GameHarnessValue(""));
    EXPECT_TRUE(harness.Running());
}
} // namespace
#endif
