// The shop on the test stage as its openers make it: its data and depth, the pause it asks
// for, the opening in stages with the menus taking input from the 38th run, the leaving that
// closes it over 38 steps and ends the pause, and the boss-rush transport: the white fade, the
// room change with the arrival code, and the pause released as the room changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestShopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Drives one shop at a time through creation, opening, closing and the boss-rush transport, and
// reads its variables back after chosen steps. Keys are scheduled by run number, so the tests can
// name the exact step in which a counter, sound or state must change. Two timelines are checked:
// the opening's and closing's veil, window and content counters, and the pause, which the shop
// asks for through outpause and the input object turns into pause a step later. PurchaseTransport
// adds a route to the confirmed boss-rush dialog on top of this fixture, so its tests begin at the
// same closing as a plain leave.
class PurchaseLifecycle : public TestShopStage
{
  protected:
    void SetUp() override
    {
        // The room and drawing calls listed here are the ones the transport tests read back by
        // name through harness.Calls.
        BootShopStage(
            {"audio_play_sound", "room_goto", "draw_set_alpha", "draw_set_colour", "draw_rectangle"});
    }

    // The top menu's lower row chosen and confirmed in the next runs: the shop starts to close.
    void PurchaseLeave()
    {
        Tap(KEY_DOWN);
        // The confirm is scheduled for exactly the next run, so on return close has just been set
        // and the caller's next Step is closing step 1. The step counts in the tests rely on that.
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step();
        ASSERT_EQ(ShopReal("close"), 1);
    }
    // Steps until the shop is gone; how many ran (budget + 1 when it stays).
    int PurchaseStepsUntilGone(int budget)
    {
        // Returning budget + 1 keeps a shop that stays apart from one that goes on the last step:
        // with a budget of 40, going on step 40 gives 40 and staying gives 41.
        for (int steps = 1; steps <= budget; ++steps)
        {
            Step();
            if (!ShopAlive()) return steps;
        }
        return budget + 1;
    }
};

TEST_F(PurchaseLifecycle, ItsCreateSetsItsDepthAndDataAndAsksForThePause)
{
    // The pause has to be down beforehand, or the value of 1 read at the end would not show that
    // the shop's request raised it.
    ASSERT_EQ(InputValue("pause"), GameHarnessValue(0));
    MakeShop();
    EXPECT_EQ(ShopReal("depth"), -790) << "its own create sets it over the depth passed";
    // The values are read before any step has run. The destination equals the cursor's own place,
    // so the cursor has nowhere to travel at first, and purchase_select03y is the one selection
    // that starts at 1 instead of 0.
    const struct
    {
        const char* variable;
        double value;
    } starts[] = {
        {"black_on", 0},
        {"window_size", 0},
        {"draw_count", 0},
        {"purchase_numb", 0},
        {"purchase_select00x", 0},
        {"purchase_select00y", 0},
        {"purchase_select01x", 0},
        {"purchase_select02y", 0},
        {"purchase_select03x", 0},
        {"purchase_select03y", 1},
        {"purchase_select04x", 0},
        {"loop_up", 0},
        {"loop_down_count", 0},
        {"cursor_x", 106},
        {"cursor_y", 68},
        {"destination_x", 106},
        {"destination_y", 68},
        {"cursor_anim", 0},
        {"close", 0},
        {"juel_price", 0},
        {"item_price", 0},
        {"texton", 0},
        {"bosslash_mode", 0},
        {"go_to_bosslash", 0},
        {"transport", 0},
        {"trans_count", 0},
        {"trans_inval", 0},
    };
    for (const auto& start : starts)
        EXPECT_EQ(ShopValue(start.variable), GameHarnessValue(start.value)) << start.variable;
    for (const char* text : {"skillname_text", "skilldesc_text", "name_temp", "desc_temp"})
        EXPECT_EQ(ShopValue(text), GameHarnessValue("")) << text;
    // The request is already out at creation, while pause itself follows only after the input
    // object's step; a check of pause before the Step below would come too early.
    EXPECT_EQ(InputValue("outpause"), GameHarnessValue(1));
    Step();
    EXPECT_EQ(InputValue("pause"), GameHarnessValue(1))
        << "the input object raises the pause on its next step";
}

TEST_F(PurchaseLifecycle, TheBossRushUnlocksTheThirdEntryOnlyAsTheShopIsMade)
{
    // Only the exact text "1" unlocks the entry. The case "11" guards against a prefix match or a
    // test for any nonzero number.
    const struct
    {
        const char* entry;
        double mode;
    } cases[] = {{"1", 1}, {"#", 0}, {"0", 0}, {"11", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        SetSaved(234, c.entry);
        MakeShop();
        EXPECT_EQ(ShopReal("bosslash_mode"), c.mode);
        // The entry is flipped to the opposite answer while the shop lives, so a shop that read it
        // again in its step would change bosslash_mode and fail the next check.
        SetSaved(234, c.mode == 1 ? "#" : "1");
        Step();
        EXPECT_EQ(ShopReal("bosslash_mode"), c.mode) << "read once, at creation";
        harness.Destroy(shop);
    }
}

TEST_F(PurchaseLifecycle, ItOpensInStagesAndItsMenusTakeInputFromThe38thRun)
{
    // Cleared before the shop is made, so the sound list compared at the end covers the whole
    // opening and a second opening sound would show up in it.
    harness.ClearCalls();
    MakeShop();
    struct Seen
    {
        double veil, window, content, texton;
    };
    std::vector<Seen> seen;
    // One sample is taken per run, which the index arithmetic below depends on. The veil gains 5 a
    // run: 19 runs give 95 and the 20th gives 100.
    while (Runs() < 40)
    {
        Step();
        seen.push_back(
            {ShopReal("black_on"), ShopReal("window_size"), ShopReal("draw_count"), ShopReal("texton")});
    }
    // Run r is seen[r - 1].
    EXPECT_EQ(seen[18].veil, 95);
    EXPECT_EQ(seen[19].veil, 100) << "full on the 20th run";
    EXPECT_EQ(seen[19].window, 0.1) << "the window starts in the same run";
    // Run 28 is the ninth with the window growing, so it stands near 0.9. Tenths added up in
    // floating point need not reach 1 exactly, hence the tolerance here and on the next run.
    EXPECT_LT(seen[27].window, 1 - 1e-5);
    EXPECT_NEAR(seen[28].window, 1, 1e-5) << "open on the 29th run";
    // The content counter starts in the same run the window finishes, then gains 1 a run: 1 on run
    // 29, 9 on run 37 and 10 on run 38, where texton goes on.
    EXPECT_EQ(seen[28].content, 1);
    EXPECT_EQ(seen[36].content, 9);
    EXPECT_EQ(seen[36].texton, 0);
    EXPECT_EQ(seen[37].content, 10) << "shown on the 38th run";
    EXPECT_EQ(seen[37].texton, 1) << "the description starts with it";
    EXPECT_EQ(seen[39].content, 10);
    EXPECT_EQ(Sounds(SHOP_SOUND_OPEN), std::vector<int64_t>{madeInFrame + 20}) << "once, on the 20th run";
}

TEST_F(PurchaseLifecycle, AConfirmInThe38thRunCountsOneInThe37thDoesNot)
{
    // The two runs lie on either side of the boundary. The extra runs after the press would also
    // reveal an early confirm that was kept and acted on late, not just one handled at once.
    for (const int run : {37, 38})
    {
        SCOPED_TRACE(run);
        MakeShop();
        PressInRun(KEY_CONFIRM, run);
        RunTo(run + 2);
        EXPECT_EQ(ShopReal("purchase_numb"), run == 38 ? 1 : 0) << "the gem exchange opens";
        harness.Destroy(shop);
    }
}

TEST_F(PurchaseLifecycle, LeavingClosesOverThirtyEightStepsIgnoringButtonsThenEndsThePause)
{
    OpenShop();
    harness.ClearCalls();
    PurchaseLeave();
    EXPECT_EQ(ShopReal("texton"), 0);
    EXPECT_EQ(Sounds(SHOP_SOUND_BACK), std::vector<int64_t>{harness.Frame()});
    // Buttons in the closing change nothing.
    PressInRun(KEY_UP, Runs() + 1);
    // This is closing step 1. The leave put the selection on the lower row, so an up press that
    // still counted would bring purchase_select00y back to 0.
    Step();
    EXPECT_EQ(ShopReal("purchase_select00y"), 1);
    // Lands in closing step 3, inside the first jump of the loop below; its effect would be an
    // accept sound, which the last check rules out.
    PressInRun(KEY_CONFIRM, Runs() + 2);
    // The opening runs backwards: content falls from 10 to 0 over steps 1 to 10, the window
    // shrinks from step 10 to step 19, and the veil loses 5 a step from step 19, so 95 becomes 5
    // at step 37.
    const struct
    {
        int step;
        double content, window, veil;
    } stages[] = {{9, 1, 1, 100}, {10, 0, 0.9, 100}, {18, 0, 0.1, 100}, {19, 0, 0, 95}, {37, 0, 0, 5}};
    // Starts at 1 because the step with the up press was already part of the closing. Each pass
    // then advances only the difference, 8 steps to reach stage 9 and 1 more to reach stage 10.
    int closing = 1;
    for (const auto& stage : stages)
    {
        SCOPED_TRACE(stage.step);
        Step(stage.step - closing);
        closing = stage.step;
        EXPECT_EQ(ShopReal("draw_count"), stage.content);
        EXPECT_NEAR(ShopReal("window_size"), stage.window, 1e-5);
        EXPECT_EQ(ShopReal("black_on"), stage.veil);
        EXPECT_EQ(ShopReal("close"), 1);
        EXPECT_EQ(InputValue("outpause"), GameHarnessValue(1)) << "still held";
    }
    // The 38th closing step takes the last 5 off the veil; the shop goes and drops its request in
    // that same step, and the input object ends the pause one step later.
    Step();
    EXPECT_FALSE(ShopAlive()) << "gone after the 38th closing step";
    EXPECT_EQ(InputValue("outpause"), GameHarnessValue(0));
    Step();
    EXPECT_EQ(InputValue("pause"), GameHarnessValue(0));
    EXPECT_EQ(Sounds(SHOP_SOUND_ACCEPT).size(), 0u) << "the confirm in the closing chose nothing";
}

TEST_F(PurchaseLifecycle, AShopMadeWhileItsCreatorHoldsThePauseAsksNothingAndEndsTheRequest)
{
    // The request is raised by hand in place of a creator's, and two steps let the input object
    // act on it before the shop exists.
    harness.Set("input_task", "outpause", 1);
    Step(2);
    ASSERT_EQ(InputValue("pause"), GameHarnessValue(1));
    MakeShop();
    EXPECT_EQ(InputValue("outpause"), GameHarnessValue(1));
    RunTo(SHOP_MENUS_FROM_RUN - 1);
    PurchaseLeave();
    // The closing takes the same 38 steps whoever raised the pause. The request does not return to
    // its earlier value of 1 but ends at 0, so a creator cannot count on its own hold outliving
    // the shop.
    EXPECT_EQ(PurchaseStepsUntilGone(40), 38);
    EXPECT_EQ(InputValue("outpause"), GameHarnessValue(0)) << "ended all the same";
    Step();
    EXPECT_EQ(InputValue("pause"), GameHarnessValue(0));
}

// The boss rush unlocked, chosen in the top menu, and its dialog's yes chosen and confirmed
// with the keys: the closing starts with the next step.
class PurchaseTransport : public PurchaseLifecycle
{
  protected:
    void ChooseBossRush()
    {
        // Must come before OpenShop, since the shop reads the entry only when it is made; set
        // afterwards, the third entry would stay locked.
        SetSaved(234, "1");
        OpenShop();
        Tap(KEY_RIGHT);
        Tap(KEY_RIGHT);
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step();
        ASSERT_EQ(ShopReal("purchase_numb"), 4);
        // The dialog opens with purchase_select04x at 0, so yes has to be chosen by a move; a
        // confirm straight away would not be on yes.
        Tap(KEY_RIGHT);
        ASSERT_EQ(ShopReal("purchase_select04x"), 1) << "yes";
        PressInRun(KEY_CONFIRM, Runs() + 1);
        Step();
        ASSERT_EQ(ShopReal("go_to_bosslash"), 1);
        ASSERT_EQ(ShopReal("close"), 1);
        ASSERT_EQ(ShopReal("texton"), 0);
    }
};

TEST_F(PurchaseTransport, TheClosingEndsInAWhiteFadeAndTheBossRushRoomAtItsStep210)
{
    ChooseBossRush();
    harness.ClearCalls();
    // The transport shares the plain leave's closing, but on step 38, where a plain leave destroys
    // the shop, it stays alive and starts the fade.
    Step(37);
    EXPECT_EQ(ShopReal("transport"), 0);
    Step();
    ASSERT_EQ(ShopReal("transport"), 1) << "from the closing's 38th step";
    EXPECT_EQ(ShopReal("trans_count"), 0.5) << "that step counts";
    const int64_t first = harness.Frame();
    EXPECT_EQ(Sounds(SHOP_SOUND_TRANSPORT), std::vector<int64_t>{first});
    // Step 1 was checked above. The fade adds 0.5 a step and is full at 100 on step 200;
    // trans_inval then counts 1 to 9 over steps 201 to 209, and the room changes on the step that
    // follows.
    for (int step = 2; step <= 209; ++step)
    {
        Step();
        ASSERT_TRUE(ShopAlive()) << step;
        EXPECT_EQ(ShopReal("trans_count"), step <= 200 ? step * 0.5 : 100) << step;
        EXPECT_EQ(ShopReal("trans_inval"), step <= 200 ? 0 : step - 200) << step;
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0")) << step;
        EXPECT_EQ(InputValue("outpause"), GameHarnessValue(1)) << "the pause holds through the fade";
    }
    EXPECT_EQ(harness.Room(), STAGE_ROOM);
    EXPECT_EQ(harness.Calls("room_goto").size(), 0u);
    Step();
    EXPECT_EQ(harness.Room(), SHOP_BOSS_RUSH_ROOM) << "on the transport's 210th step";
    const std::vector<GameHarnessCall> goes = harness.Calls("room_goto");
    ASSERT_EQ(goes.size(), 1u);
    // The transport's first step ran in frame `first`, so its 210th is 209 frames later.
    EXPECT_EQ(goes[0].frame, first + 209);
    EXPECT_EQ(goes[0].args[0], GameHarnessValue(SHOP_BOSS_RUSH_ROOM));
    EXPECT_FALSE(ShopAlive()) << "the room change ends it";
    EXPECT_EQ(Sounds(SHOP_SOUND_TRANSPORT).size(), 1u) << "once";
    EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(7));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    EXPECT_EQ(InputValue("ignore_A"), GameHarnessValue(1)) << "the player is still held";
    EXPECT_EQ(InputValue("outpause"), GameHarnessValue(0)) << "released with the room change";
    int steps = 0;
    // The bound of 5 keeps a pause that never ends from hanging the test; the count would then be
    // 5 and fail the limit below.
    while (InputValue("pause") == GameHarnessValue(1) && steps < 5)
    {
        Step();
        ++steps;
    }
    EXPECT_LE(steps, 2) << "running again within 2 steps of the boss-rush room";
    EXPECT_EQ(InputValue("ignore_A"), GameHarnessValue(1));
}

TEST_F(PurchaseTransport, TheWhiteScreenCoversTheGuiAtTheFadesStrength)
{
    ChooseBossRush();
    Step(37);
    const std::vector<int> steps = {1, 2, 100, 200, 205};
    int at = 0;
    for (const int step : steps)
    {
        SCOPED_TRACE(step);
        // Stops one step short of the wanted one, so that after the clear a single Step records
        // the calls of that step alone. For step 100, with `at` at 2, this runs 97 steps.
        Step(step - at - 1);
        harness.ClearCalls();
        Step();
        at = step;
        // The white rectangle past every edge of the GUI, and the alpha set just before it.
        const std::vector<GameHarnessCall> calls = harness.Calls();
        // Both follow the latest setting in call order, so at the rectangle they hold what it was
        // drawn with. The starting -1 fails the comparison if nothing was set before it.
        double alpha = -1, colour = -1;
        int screens = 0;
        for (const GameHarnessCall& call : calls)
        {
            if (call.name == "draw_set_alpha") alpha = call.args[0].real;
            if (call.name == "draw_set_colour") colour = call.args[0].real;
            // Other rectangles drawn in the same step are skipped by their corner, and the count
            // after the loop then requires exactly one full-screen one.
            if (call.name != "draw_rectangle" || call.args[0].real != -1 || call.args[1].real != -1) continue;
            ++screens;
            EXPECT_EQ(call.args[2].real, 642);
            EXPECT_EQ(call.args[3].real, 362);
            EXPECT_EQ(call.args[4].real, 0) << "filled";
            EXPECT_EQ(alpha, ShopReal("trans_count") * 0.01);
            EXPECT_EQ(colour, 16777215);
        }
        EXPECT_EQ(screens, 1);
        // After the loop `alpha` holds the step's last setting. At step 100 the screen is drawn at
        // 0.5, so a missing reset would leave later drawing half transparent.
        EXPECT_EQ(alpha, 1) << "the alpha back to 1 after it";
    }
}

TEST_F(PurchaseTransport, InTheBossRushRoomItsEntryIsRefused)
{
    ASSERT_TRUE(harness.GotoRoom(SHOP_BOSS_RUSH_ROOM));
    ASSERT_TRUE(harness.RunUntilRoom(SHOP_BOSS_RUSH_ROOM, 5));
    Step();
    // The entry is unlocked here as well, so the refusal comes from the room and not from a locked
    // entry.
    SetSaved(234, "1");
    OpenShop();
    Tap(KEY_RIGHT);
    Tap(KEY_RIGHT);
    // Cleared after the two moves, so the sounds compared below belong to the confirm alone.
    harness.ClearCalls();
    PressInRun(KEY_CONFIRM, Runs() + 1);
    Step();
    EXPECT_EQ(ShopReal("purchase_numb"), 0);
    EXPECT_EQ(Sounds(SHOP_SOUND_REFUSED), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(Sounds(SHOP_SOUND_ACCEPT).size(), 0u);
    EXPECT_EQ(InputValue("systembutton05_count"), GameHarnessValue(2)) << "the press is used up";
}
} // namespace
#endif
