// The shop delivery on the test stage, called as the carried item of skill 13 calls it: the side
// it arrives on, the glide and the eased descent beside the player while the world is held, the
// sounds and the turns, the shop opened at the hover height, and, once the shop is closed by
// the keys, the departure up and sideways until it is gone above the view. Also a shop already
// open when it arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/game/objects/player/SkillStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class DeliveryStage : public SkillStage
{
  protected:
    static constexpr int DELIVERY_ITEM_SKILL = 13;
    static constexpr int DELIVERY_ITEM_ENTRY = 133; // its count in the saved progress
    static constexpr double DELIVERY_SPRITE = 927;  // the stand-in's sprite of the object
    static constexpr double DELIVERY_TURN = 828, DELIVERY_AFTER_TURN = 827;
    // The shop's menus take input from its 38th Step run; Z confirms.
    static constexpr int SHOP_MENUS_FROM_RUN = 38;
    static constexpr int32_t KEY_CONFIRM = 90;

    void SetUp() override { BootSkills(); }

    // The player stood at x, the view settled, then the item used: the frame the delivery was
    // made in (its Step run k comes in that frame + k).
    int64_t CallDelivery(double x)
    {
        SetPlayer("x", x);
        Step(3);
        SetSkills({DELIVERY_ITEM_SKILL});
        SetSaved(DELIVERY_ITEM_ENTRY, "1");
        const int64_t frame = TapSkill();
        EXPECT_EQ(MadeIn("tesvi_delivery", frame).size(), 1u);
        return frame;
    }

    bool DeliveryAlive() { return harness.FirstInstance("tesvi_delivery") != NOONE; }
    double Delivery(const char* variable) { return harness.Get("tesvi_delivery", variable).real; }
    std::vector<int64_t> FramesOf(double sound)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            if (call.args.at(0).real == sound) frames.push_back(call.frame);
        return frames;
    }

    // The shop's top menu: its lower row chosen and confirmed once the menus take input, then
    // stepped until the shop has gone.
    void LeaveShop(int64_t shopMade)
    {
        const int64_t menus = shopMade + SHOP_MENUS_FROM_RUN;
        if (harness.Frame() < menus) Step(menus - harness.Frame());
        Press(KEY_DOWN);
        Step(2);
        Press(KEY_CONFIRM);
        Step();
        ASSERT_EQ(harness.Get("purchase", "close").real, 1);
        for (int i = 0; i < 60 && harness.FirstInstance("purchase") != NOONE; ++i)
            Step();
        ASSERT_EQ(harness.FirstInstance("purchase"), NOONE);
    }
};

TEST_F(DeliveryStage, ItComesDownBesideThePlayerHoldingTheWorldAndOpensTheShopInItsStep95)
{
    const int64_t made = CallDelivery(720);
    ASSERT_EQ(Delivery("window_x"), 640);
    // Left half of the view: it glides in from the left to its home 64 pixels to the right.
    EXPECT_EQ(Delivery("dir"), 1);
    EXPECT_EQ(Delivery("pos_x"), 784);
    EXPECT_EQ(Delivery("pos_y"), PlayerY() - 360);
    EXPECT_EQ(Delivery("x_span"), -192);
    EXPECT_EQ(Delivery("image_xscale"), -1);
    EXPECT_EQ(harness.Get("input_task", "outpause").real, 1) << "the world is held from the create on";
    EXPECT_EQ(harness.Get("input_task", "outpause_count").real, 0);

    double span = -192, lastY = Delivery("pos_y");
    for (int step = 1; step <= 95; ++step)
    {
        SCOPED_TRACE(step);
        Step();
        span *= 0.95;
        EXPECT_NEAR(Delivery("x_span"), span, 1e-9);
        EXPECT_NEAR(Delivery("x"), 784 + span, 1e-3) << "positions are kept as floats";
        const double y = Delivery("y");
        EXPECT_GT(y, lastY);
        const double posY = Delivery("pos_y");
        EXPECT_LE(posY - lastY, 4 + 1e-9) << "at most 4 pixels a step";
        EXPECT_NEAR(posY - lastY, std::min(4.0, (PlayerY() - 56 - lastY) * 0.1), 1e-9);
        EXPECT_NEAR(y, posY, 1e-3);
        lastY = posY;
        // The turn in step 30; the stand-in's turn has four frames at half a frame a step, so
        // its last frame is reached in step 37.
        const double sprite = step < 30 ? DELIVERY_SPRITE : step < 37 ? DELIVERY_TURN : DELIVERY_AFTER_TURN;
        EXPECT_EQ(Delivery("sprite_index"), sprite);
        EXPECT_EQ(Delivery("image_xscale"), step < 30 ? -1 : 1);
        if (step == 30 || step == 37)
        {
            EXPECT_EQ(Delivery("image_index"), 0);
        }
        EXPECT_EQ(MadeIn("purchase", harness.Frame()).size(), step == 95 ? 1u : 0u);
        EXPECT_EQ(Delivery("purchase_on"), step == 95 ? 1 : 0);
        EXPECT_EQ(harness.Get("input_task", "pause").real, 1);
    }
    EXPECT_GE(lastY, PlayerY() - 58) << "within 2 pixels of the hover height";
    const std::vector<GameHarnessCall> shop = MadeIn("purchase", made + 95);
    ASSERT_EQ(shop.size(), 1u);
    EXPECT_EQ(shop[0].args[0].real, 0);
    EXPECT_EQ(shop[0].args[1].real, 0);
    EXPECT_EQ(shop[0].args[2].real, 0);
    EXPECT_EQ(FramesOf(41), std::vector<int64_t>{made + 5});
    EXPECT_EQ(FramesOf(54), std::vector<int64_t>{made + 5});
}

TEST_F(DeliveryStage, TheSideOfArrivalIsThePlayersHalfOfTheViewAtTheCreate)
{
    const struct
    {
        double playerX;
        double dir, home, span, facing;
    } sides[] = {
        {720, 1, 720 + 64, -192, -1},
        {960, 0, 960 - 64, 192, 1}, // the middle of the view counts as the right half
        {959, 1, 959 + 64, -192, -1},
    };
    for (const auto& side : sides)
    {
        SCOPED_TRACE(side.playerX);
        CallDelivery(side.playerX);
        ASSERT_EQ(Delivery("window_x"), 640);
        EXPECT_EQ(Delivery("dir"), side.dir);
        EXPECT_EQ(Delivery("pos_x"), side.home);
        EXPECT_EQ(Delivery("x_span"), side.span);
        EXPECT_EQ(Delivery("image_xscale"), side.facing);
        Step();
        EXPECT_NEAR(Delivery("x"), side.home + side.span * 0.95, 1e-3);
        // The home stays put when the player moves.
        SetPlayer("x", side.playerX + 50);
        Step();
        EXPECT_EQ(Delivery("pos_x"), side.home);

        // Sent away and the world let go for the next case.
        harness.Destroy(harness.FirstInstance("tesvi_delivery"));
        harness.Set("input_task", "outpause", 0);
        for (int i = 0; i < 5 && harness.Get("input_task", "pause").real != 0; ++i)
            Step();
        ASSERT_EQ(harness.Get("input_task", "pause").real, 0);
    }
}

TEST_F(DeliveryStage, OnceTheShopIsClosedItRisesTurnsDriftsAndIsGoneAboveTheView)
{
    const int64_t made = CallDelivery(720);
    Step(95);
    ASSERT_EQ(MadeIn("purchase", made + 95).size(), 1u);
    LeaveShop(made + 95);
    if (Delivery("break_up") == 0) Step();
    ASSERT_EQ(Delivery("break_up"), 1);
    const int64_t departed = harness.Frame(); // the step that found the shop gone
    EXPECT_EQ(Delivery("break_count"), 1);
    EXPECT_EQ(FramesOf(41), (std::vector<int64_t>{made + 5, departed}));
    EXPECT_EQ(FramesOf(54), (std::vector<int64_t>{made + 5, departed}));
    EXPECT_EQ(harness.Get("input_task", "outpause").real, 0) << "the shop let the world go";

    const double top = HudReal("yy");
    double y = Delivery("pos_y"), rise = 0, drift = 0, home = Delivery("pos_x");
    ASSERT_EQ(home, 784);
    int departure = 1;
    while (DeliveryAlive())
    {
        ASSERT_LT(departure, 200) << "never left";
        const double lastY = y;
        Step();
        ++departure;
        SCOPED_TRACE(departure);
        rise = std::min(rise + 0.25, 8.0);
        if (!DeliveryAlive())
        {
            EXPECT_GE(lastY, top - 48) << "still in reach the step before";
            EXPECT_LT(lastY - rise, top - 48) << "gone in the step it passed 48 above the top";
            break;
        }
        y = Delivery("pos_y");
        EXPECT_NEAR(y, lastY - rise, 1e-9) << "0.25 faster a step, at most 8";
        EXPECT_NEAR(Delivery("y"), y, 1e-3);
        EXPECT_EQ(Delivery("break_count"), departure);
        // The second turn in its 5th departure step, drifting right (it came in from the left)
        // from then on; the drift shows in x from the next step.
        if (departure >= 5) drift += 0.1;
        home += drift;
        EXPECT_NEAR(Delivery("pos_x"), home, 1e-9);
        EXPECT_NEAR(Delivery("x") - Delivery("x_span"), home - drift, 1e-3);
        if (departure == 5)
        {
            EXPECT_EQ(Delivery("sprite_index"), DELIVERY_TURN);
            EXPECT_EQ(Delivery("image_xscale"), -1);
        }
        EXPECT_EQ(harness.Get("input_task", "outpause").real, 0) << "not held again";
    }
    EXPECT_GT(departure, 20);
    EXPECT_EQ(MadeIn("purchase", harness.Frame()).size(), 0u);
}

TEST_F(DeliveryStage, WithAShopAlreadyOpenItHoversUntilItClosesThenOpensItsOwn)
{
    const int32_t other = harness.Create("purchase", 0, 0, 0);
    ASSERT_NE(other, NOONE);
    Step(2);
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    // The world is held, so the item cannot be used: made as the skill makes it.
    ASSERT_NE(harness.Create("tesvi_delivery", 0, 0, 50), NOONE);
    harness.ClearCalls();
    Step(150);
    EXPECT_TRUE(Made("purchase").empty());
    EXPECT_EQ(Delivery("purchase_on"), 0);
    EXPECT_NEAR(Delivery("y"), PlayerY() - 56, 0.01) << "hovering";
    harness.Destroy(other);
    Step();
    EXPECT_EQ(Made("purchase").size(), 1u);
    EXPECT_EQ(Delivery("purchase_on"), 1);
}

} // namespace
#endif
