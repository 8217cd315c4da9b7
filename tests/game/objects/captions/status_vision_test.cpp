// The spinning text popup in the stand-in's test stage, made as a creator would make it: the
// letters coming in every two steps, the outline under the fill, the fade and the end, the
// empty text, and sizes that are not numbers.
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Follows popups from creation to removal through the draw calls the harness records. MakePopup
// sets the text after creation but before any step, so the first step already sees it. Popups
// stand at POPUP_Y, and that height tells their text from the rest of the HUD's. Tests clear the
// record, step a known number of times, then compare frames, colours and order.
class PopupStage : public TestHudStage
{
  protected:
    void SetUp() override
    {
        BootHud({"draw_text", "draw_set_colour", "draw_set_alpha"});
        Step();
    }

    static constexpr double POPUP_Y = 2777; // far from anything else drawn

    int32_t MakePopup(const char* text)
    {
        const int32_t id = harness.Create("status_vision", 300, POPUP_Y, -100);
        harness.Call("variable_instance_set", {id, "set_string", text});
        return id;
    }
    bool PopupAlive(int32_t id) { return harness.Call("instance_exists", {id}).real == 1; }
    // The popup's draw_text calls (near its line), in order.
    std::vector<GameHarnessCall> PopupTexts()
    {
        std::vector<GameHarnessCall> texts;
        // args[1] is the y position, and its type is checked before the number is read. Text from
        // 2757 to 2797 counts as the popup's.
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
            if (call.args[1].IsReal() && std::fabs(call.args[1].real - POPUP_Y) <= 20) texts.push_back(call);
        return texts;
    }
};

TEST_F(PopupStage, LettersComeInEveryTwoStepsThenTheTextFadesAndGoes)
{
    harness.ClearCalls();
    const int64_t made = harness.Frame();
    const int32_t id = MakePopup("magic");
    Step(119);
    std::map<std::string, int64_t> first;
    // Letters are drawn again in later steps, so just the first frame of each text is kept. The
    // step right after creation counts as 1.
    for (const GameHarnessCall& call : PopupTexts())
        if (!first.count(call.args[2].text)) first[call.args[2].text] = call.frame - made;
    const char* letters[] = {"m", "a", "g", "i", "c"};
    for (int i = 0; i < 5; ++i)
    {
        // The letters are due at 1, 3, 5, 7 and 9. A text that was never drawn reads as 0 from the
        // map, which matches none of these.
        EXPECT_EQ(first[letters[i]], 2 * i + 1) << letters[i];
        EXPECT_EQ(first[std::string(1, static_cast<char>(letters[i][0] - 32))], 2 * i + 1) << "its outline";
    }
    EXPECT_EQ(harness.Call("variable_instance_get", {id, "fadeout_count"}), GameHarnessValue(0));
    Step(2);
    EXPECT_EQ(harness.Call("variable_instance_get", {id, "fadeout_count"}), GameHarnessValue(2)) << "fading from 121";
    // 119 + 2 + 28 makes 149 steps, the last count at which the popup must still exist.
    Step(28);
    EXPECT_TRUE(PopupAlive(id));
    Step();
    EXPECT_FALSE(PopupAlive(id)) << "gone after step 150";
}

TEST_F(PopupStage, TheUpperCaseOutlineIsDrawnUnderTheFillInBlinkingColours)
{
    const int32_t id = MakePopup("ab");
    // Both letters are in by step 3, so each of the four steps recorded next draws the full text.
    Step(4);
    harness.ClearCalls();
    Step(4);
    // Per letter: outline colour, its upper case, fill colour, the letter.
    const std::vector<GameHarnessCall> calls = harness.Calls();
    std::vector<double> outlineColours, fillColours;
    double colour = -1;
    for (const GameHarnessCall& call : calls)
    {
        if (call.name == "draw_set_colour") colour = call.args[0].real;
        if (call.name != "draw_text" || std::fabs(call.args[1].real - POPUP_Y) > 20) continue;
        if (call.args[2].text == "A") outlineColours.push_back(colour);
        if (call.args[2].text == "a") fillColours.push_back(colour);
    }
    ASSERT_EQ(outlineColours.size(), 4u);
    ASSERT_EQ(fillColours.size(), 4u);
    int blue = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        if (outlineColours[i] == 16711680)
        {
            ++blue;
            EXPECT_EQ(fillColours[i], 16776960);
        }
        else
        {
            EXPECT_EQ(outlineColours[i], 16776960);
            EXPECT_EQ(fillColours[i], 16777215);
        }
    }
    EXPECT_EQ(blue, 2) << "two steps of each half of the blink";
    size_t upper = 0, lower = 0;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        // Positions are stored plus one so that 0 can mean not found yet. The counts asserted
        // above ensure that both letters turn up.
        if (calls[i].name == "draw_text" && calls[i].args[2].text == "A" && !upper) upper = i + 1;
        if (calls[i].name == "draw_text" && calls[i].args[2].text == "a" && !lower) lower = i + 1;
    }
    EXPECT_LT(upper, lower) << "the outline first";
    harness.Destroy(id);
}

TEST_F(PopupStage, AnEmptyTextNeverDrawsAndAnUnnumberedSizeDrawsNothing)
{
    harness.ClearCalls();
    const int32_t empty = MakePopup("");
    Step();
    EXPECT_FALSE(PopupAlive(empty));
    const int32_t odd = MakePopup("odd");
    harness.Call("variable_instance_set", {odd, "anim_size", std::numeric_limits<double>::quiet_NaN()});
    Step(40);
    EXPECT_TRUE(PopupTexts().empty());
    // 40 + 110 makes 150 steps, the same life as a popup that draws.
    Step(110);
    EXPECT_FALSE(PopupAlive(odd)) << "it still ends";
}
} // namespace
#endif
