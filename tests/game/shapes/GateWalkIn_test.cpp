// The gate walk-in, driven in every step by a stand-in gate beside the raised floor of stage
// 01's chamber: the contact circle below the gate, the up prompt while idle, the activation by
// up on the ground (not in the air), and the walk to the gate's centre by the virtual buttons.
#include <gtest/gtest.h>

#include <vector>

#include "game/shapes/GateWalkIn.h"
#include "tests/support/TestWarpStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The player's prompt sprite.
constexpr int WALKIN_PROMPT_SPRITE = 91;
constexpr int32_t WALKIN_KEY_JUMP = 88; // X, button 01

class GateWalkInStage : public TestWarpStage
{
  protected:
    // The room's own warp gate removed, and an object without events of its own put in its place
    // as the gate the test drives.
    void BootGate()
    {
        BootWarpStage({"draw_sprite"});
        harness.Destroy(harness.FirstInstance("warp"));
        gate = Instance_FindByID(harness.Create("dust_box", GATE_X, GATE_Y, 600));
        ASSERT_NE(gate, nullptr);
        Game_Var(gate, VAR_kidou_on) = 0;
        Game_Var(gate, VAR_transport) = 0;
    }

    // One step of the gate as a gate's step runs it, then the next frame; true when the walk-in
    // arrived in this step.
    bool DriveStep()
    {
        const bool contact = Game_GateContact(gate, gate);
        Game_GateApproach(gate, gate, contact);
        bool arrived = false;
        if (Game_Var(gate, VAR_kidou_on) == 1) arrived = Game_GateWalkIn(gate, gate);
        held.push_back({Input("v_button_right"), Input("v_button_left")});
        harness.Run(1);
        return arrived;
    }
    // The frames in which the player drew its up prompt.
    std::vector<int64_t> PromptFrames()
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
            if (call.args[0].real == WALKIN_PROMPT_SPRITE) frames.push_back(call.frame);
        return frames;
    }

    struct Held
    {
        double right, left;
    };
    CInstance* gate = nullptr;
    std::vector<Held> held;
};

TEST_F(GateWalkInStage, TheContactCircleLiesBelowTheGate)
{
    BootGate();
    struct Case
    {
        double x, y;
        bool contact;
    };
    // The player's box is 16 pixels wide and 48 tall above its feet; the circle's centre is
    // (1216, 960), radius 32.
    const Case cases[] = {
        {GATE_X, RAISED_FLOOR_Y, true},
        {GATE_X - 26, RAISED_FLOOR_Y, true},
        {GATE_X - 60, RAISED_FLOOR_Y, false},
        {GATE_X + 20, RAISED_FLOOR_Y, true},
        {GATE_X, 930, true},
        {GATE_X, 900, false},
        {GATE_X, 1030, true},
        {GATE_X, 1060, false},
    };
    for (const Case& c : cases)
    {
        HoldPlayer(c.x, c.y);
        harness.Run(1);
        EXPECT_EQ(Game_GateContact(gate, gate), c.contact) << c.x << ", " << c.y;
    }
}

TEST_F(GateWalkInStage, UpOnTheGroundActivatesAndTheVirtualButtonsWalkThePlayerIn)
{
    BootGate();
    PutPlayer(GATE_X - 30, RAISED_FLOOR_Y);
    ASSERT_EQ(harness.Get("player", "ground_D"), GameHarnessValue(0));
    ASSERT_TRUE(Game_GateContact(gate, gate));

    // Idle in contact: the prompt is asked for in every step and drawn in the frame after.
    const int64_t first = harness.Frame() + 1;
    for (int i = 0; i < 3; ++i)
        DriveStep();
    EXPECT_EQ(PromptFrames(), (std::vector<int64_t>{first, first + 1, first + 2}));
    EXPECT_EQ(Game_Var(gate, VAR_kidou_on), 0);

    // Up pressed: the gate activates in the step after the press has been counted.
    harness.PressKey(KEY_UP, harness.Frame() + 1);
    harness.Run(1);
    ASSERT_EQ(Input("button_up_count"), 1);
    held.clear();
    const int64_t pressed = harness.Frame();
    bool arrived = DriveStep();
    EXPECT_EQ(Game_Var(gate, VAR_kidou_on), 1);
    EXPECT_EQ(Input("ignore_A"), 1);

    // The walk: virtual right in every step until the player is within 5 pixels.
    int steps = 1;
    while (!arrived && steps < 120)
    {
        arrived = DriveStep();
        ++steps;
    }
    ASSERT_TRUE(arrived) << "player at " << PlayerX();
    const double x = Game_BuiltinOf(harness.FirstInstance("player"), BV_x).Real();
    EXPECT_GE(x, GATE_X - 5);
    EXPECT_LE(x, GATE_X + 5);
    ASSERT_EQ(static_cast<int>(held.size()), steps);
    for (int i = 0; i + 1 < steps; ++i)
    {
        EXPECT_EQ(held[i].right, 1) << "step " << i;
        EXPECT_EQ(held[i].left, 0) << "step " << i;
    }
    EXPECT_EQ(held.back().right, 0) << "the arrival step holds nothing";
    EXPECT_EQ(held.back().left, 0);
    EXPECT_GT(steps, 2) << "the player walked";
    // The prompt is asked for once more in the step of the activation (the gate was idle when
    // it asked), then no longer.
    for (int64_t frame : PromptFrames())
        EXPECT_LE(frame, pressed + 1) << "prompt drawn while the gate is active";
}

TEST_F(GateWalkInStage, UpInTheAirAsksForThePromptButDoesNotActivate)
{
    BootGate();
    PutPlayer(GATE_X, RAISED_FLOOR_Y);
    harness.PressKey(WALKIN_KEY_JUMP, harness.Frame() + 1, 20);
    harness.Run(3);
    ASSERT_NE(harness.Get("player", "ground_D"), GameHarnessValue(0)) << "the player is in the air";
    harness.PressKey(KEY_UP, harness.Frame() + 1);
    harness.Run(1);
    ASSERT_EQ(Input("button_up_count"), 1);
    ASSERT_NE(harness.Get("player", "ground_D"), GameHarnessValue(0));
    ASSERT_TRUE(Game_GateContact(gate, gate));
    const int64_t frame = harness.Frame() + 1;
    DriveStep();
    EXPECT_EQ(Game_Var(gate, VAR_kidou_on), 0);
    EXPECT_EQ(Input("ignore_A"), 0);
    const std::vector<int64_t> prompts = PromptFrames();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back(), frame);
}

TEST_F(GateWalkInStage, WithinFivePixelsCountsAsArrived)
{
    BootGate();
    struct Case
    {
        double dx;
        double right, left;
        bool arrived;
    };
    const Case cases[] = {
        {-6, 1, 0, false}, {-5, 0, 0, true}, {0, 0, 0, true}, {5, 0, 0, true}, {6, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        HoldPlayer(GATE_X + c.dx, RAISED_FLOOR_Y);
        harness.Run(1);
        EXPECT_EQ(Game_GateWalkIn(gate, gate), c.arrived) << c.dx;
        EXPECT_EQ(Input("v_button_right"), c.right) << c.dx;
        EXPECT_EQ(Input("v_button_left"), c.left) << c.dx;
    }
}

} // namespace
#endif
