// The graze popup on the test stage, made and counted by MP orbs picked up as the game picks
// them up: its start above the player with the pick-up sound, the orbs it counts while open,
// its place above the player, its squash and the hand-over to the HUD, and its drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GRAZE_TEST_SOUND = 160;

class GrazeStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"audio_play_sound", "instance_create_depth", "draw_sprite_ext", "draw_text", "draw_set_font"});
        Step();
        player = harness.FirstInstance("player");
        ASSERT_NE(player, NOONE);
    }

    // An orb of the kind that reaches the player in the next step.
    void PickUp(double kind)
    {
        const double x = RealOf(player, "bbox_right") + 20;
        const double y = (RealOf(player, "bbox_top") + RealOf(player, "bbox_bottom")) / 2;
        const int32_t orb = harness.Create("mp_get_ob", x, y, 0);
        if (kind != 0) SetOf(orb, "set_index", kind);
        SetOf(orb, "dir", 270);
        Step();
        ASSERT_FALSE(Alive(orb)) << "picked up";
    }
    int32_t Popup() { return harness.FirstInstance("graze"); }
    // The recorded texts drawn where the popup puts its number, with the font set last before
    // each (-1 when none was).
    struct GrazeText
    {
        std::string text;
        double font;
    };
    std::vector<GrazeText> NumbersOf(int32_t popup, double dx)
    {
        const double x = RealOf(popup, "x") + dx, y = RealOf(popup, "y") - 4;
        std::vector<GrazeText> texts;
        double font = -1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.name == "draw_set_font") font = call.args[0].real;
            if (call.name == "draw_text" && call.args[0].real == x && call.args[1].real == y)
                texts.push_back({call.args[2].text, font});
        }
        return texts;
    }
    // Steps until the popup is gone; how many ran.
    int StepsLeft(int32_t popup) { return StepsUntilGone(popup, 200); }

    int32_t player = NOONE;
};

TEST_F(GrazeStage, TheFirstPickUpSoundsAndMakesThePopupAboveThePlayerInFrontOfAll)
{
    harness.ClearCalls();
    const double px = PlayerReal("x"), py = PlayerReal("y");
    PickUp(0);
    EXPECT_EQ(FramesWith("audio_play_sound", GRAZE_TEST_SOUND).size(), 1u);
    const double index = harness.ObjectIndex("graze");
    std::vector<GameHarnessCall> made;
    for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
        if (call.args.size() == 4 && call.args[3].real == index) made.push_back(call);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].args[0].real, px);
    EXPECT_EQ(made[0].args[1].real, py - 80);
    EXPECT_EQ(made[0].args[2].real, -100);
    const int32_t popup = Popup();
    ASSERT_NE(popup, NOONE);
    EXPECT_EQ(RealOf(popup, "depth"), -500) << "its own create event sets its depth";
    EXPECT_EQ(RealOf(popup, "graze_count"), 1);
    EXPECT_EQ(RealOf(popup, "set_index"), 0);
    Step();
    EXPECT_EQ(RealOf(popup, "x"), PlayerReal("x"));
    EXPECT_EQ(RealOf(popup, "y"), PlayerReal("y") - 70) << "it follows 70 above her";
}

TEST_F(GrazeStage, PickUpsWhileItIsOpenAddToItsNumberAndRestartItsCountLaterOnesNothing)
{
    struct
    {
        double first, second;
        int wait;         // its count when the second pick-up's step begins
        double number;    // its number after the second
        double kind;      // its kind
    } const cases[] = {
        {0, 0, 10, 2, 0},
        {1, 1, 10, 5, 1},
        {0, 1, 10, 5, 0}, // a graze orb on a sweep popup adds 4, the kind stays
        {1, 0, 10, 2, 1},
        // The popup steps before the later orb: its count is one more when the orb meets it.
        {0, 0, 48, 2, 0}, // met at 49: counted
        {0, 1, 49, 1, 0}, // met at 50: not counted, no new popup
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + " " + std::to_string(c.wait));
        PickUp(c.first);
        const int32_t popup = Popup();
        ASSERT_NE(popup, NOONE);
        EXPECT_EQ(RealOf(popup, "set_index"), c.first);
        // Its count after the pick-up's step stands for the steps it has run.
        while (RealOf(popup, "count") < c.wait)
            Step();
        harness.ClearCalls();
        PickUp(c.second);
        EXPECT_EQ(Popup(), popup) << "one popup at a time";
        EXPECT_EQ(Count("graze"), 1);
        EXPECT_EQ(RealOf(popup, "graze_count"), c.number);
        EXPECT_EQ(RealOf(popup, "set_index"), c.kind);
        EXPECT_EQ(FramesWith("audio_play_sound", GRAZE_TEST_SOUND).size(), 0u);
        const bool counted = c.number > 1;
        EXPECT_EQ(RealOf(popup, "count"), counted ? 0 : c.wait + 1) << "a counted pick-up restarts it";
        harness.Destroy(popup);
    }
}

TEST_F(GrazeStage, ItSquashesOverTenStepsAndOnLeavingHandsItsKindAndNumberToTheHud)
{
    struct
    {
        double kind;
        int pickUps;
        double number;
    } const cases[] = {{0, 1, 1}, {1, 2, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        SetHud("graze_vision", 0);
        SetHud("graze_number", 0);
        for (int i = 0; i < c.pickUps; ++i)
            PickUp(c.kind);
        const int32_t popup = Popup();
        ASSERT_NE(popup, NOONE);
        const double ran = RealOf(popup, "count");
        std::vector<double> squash;
        std::vector<size_t> numbers;
        int steps = 0;
        while (Alive(popup) && steps < 100)
        {
            harness.ClearCalls();
            Step();
            ++steps;
            if (!Alive(popup)) break;
            EXPECT_EQ(HudReal("graze_vision"), 0) << "not before it leaves";
            const std::vector<GameHarnessCall> icons = CallsWith("draw_sprite_ext", 133);
            ASSERT_EQ(icons.size(), 1u);
            EXPECT_NEAR(icons[0].args[4].real - 1, 1 - icons[0].args[5].real, 1e-9);
            squash.push_back(icons[0].args[4].real - 1);
            numbers.push_back(NumbersOf(popup, c.kind == 0 ? 13 : 14).size());
        }
        EXPECT_EQ(steps + ran, 61) << "gone in its 61st step after the last pick-up";
        ASSERT_EQ(squash.size(), static_cast<size_t>(steps - 1));
        for (size_t i = 0; i < squash.size(); ++i)
        {
            const double count = ran + static_cast<double>(i) + 1;
            const double drawEnd = count > 50 ? count - 50 : 0;
            EXPECT_NEAR(squash[i], drawEnd * 0.1, 1e-9) << "count " << count;
            EXPECT_EQ(numbers[i], count <= 50 ? 1u : 0u) << "count " << count;
        }
        EXPECT_EQ(HudReal("graze_vision"), c.kind + 1);
        EXPECT_EQ(HudReal("graze_number"), c.number);
    }
}

TEST_F(GrazeStage, ItsNumberStandsBesideTheIconInTheKindsFont)
{
    struct
    {
        double kind;
        double dx;
        const char* font;
        double china; // the other edition: its icon and offset
    } const cases[] = {{0, 13, "font10a", 0}, {1, 14, "font10b", 0}, {0, 13, "font10a", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind * 10 + c.china);
        harness.SetGlobal("steam_china", c.china);
        PickUp(c.kind);
        const int32_t popup = Popup();
        ASSERT_NE(popup, NOONE);
        harness.ClearCalls();
        Step();
        const double x = RealOf(popup, "x"), y = RealOf(popup, "y");
        const std::vector<GameHarnessCall> icons = CallsWith("draw_sprite_ext", c.china ? 134 : 133);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].args[1].real, c.kind);
        EXPECT_EQ(icons[0].args[2].real, x - (c.china ? 3 : 0));
        EXPECT_EQ(icons[0].args[3].real, y);
        const std::vector<GrazeText> texts = NumbersOf(popup, c.dx);
        ASSERT_EQ(texts.size(), 1u) << "the edition does not move the number";
        EXPECT_EQ(texts[0].text, "1");
        EXPECT_EQ(texts[0].font, GlobalReal(c.font));
        harness.Destroy(popup);
    }
    harness.SetGlobal("steam_china", 0);
}
} // namespace
#endif
