// The gate block: one thrown knife a step that touches its box drops away with the knife's
// clang (sound 43); during a pause or a time stop it stops none but stays solid.
#include <gtest/gtest.h>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Hangs a block, stretched to three times its height, above and to the right of the player, puts
// thrown knives in its box and steps the stage to see which knives are gone and which drops and
// sounds were made. Knife places are offsets from bx and by, so they depend on the place and
// stretch given in SetUp.
class GateBlockStage : public Stage05GateStage
{
  protected:
    void SetUp() override
    {
        BootGates();
        if (HasFatalFailure()) return;
        bx = px + 96;
        by = py - 200;
        block = PlaceGimmick("w_or_b_col", bx, by, 0);
        SetOf(block, "image_yscale", 3);
    }
    // Speed zero keeps the knife in the box for as many steps as a test runs, so its survival
    // cannot come from having flown past.
    int32_t HeldKnife(double x, double y)
    {
        const int32_t knife = ThrownKnife(x, y);
        SetOf(knife, "speed", 0);
        return knife;
    }
    double bx = 0, by = 0;
    int32_t block = NOONE;
};

TEST_F(GateBlockStage, OneKnifeAStepInItsBoxDropsAwayWithTheClang)
{
    const int32_t first = ThrownKnife(bx + 16, by + 40);
    const int32_t second = ThrownKnife(bx + 16, by + 72);
    Step();
    // Either knife may be the one taken first, so the test counts the stopped knives and does not
    // name one.
    const int stopped = static_cast<int>(!Alive(first)) + static_cast<int>(!Alive(second));
    EXPECT_EQ(stopped, 1);
    ASSERT_EQ(Made("knife_drop_ob").size(), 1u);
    EXPECT_EQ(Made("knife_drop_ob")[0].args.at(2).real, 0);
    Step();
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(Made("knife_drop_ob").size(), 2u);
    Step(2);
    EXPECT_EQ(FramesWith("audio_play_sound", 43).size(), 1u) << "the manager held the first request";
}

TEST_F(GateBlockStage, DuringAPauseOrATimeStopItStopsNoKnifeButStaysSolid)
{
    TimeStopOn();
    if (HasFatalFailure()) return;
    const int32_t knife = HeldKnife(bx + 16, by + 40);
    Step(2);
    EXPECT_TRUE(Alive(knife));
    EXPECT_TRUE(Made("knife_drop_ob").empty());
    EXPECT_NE(
        harness.Call("collision_point", {bx + 16, by + 90, harness.ObjectIndex("w_or_b_col"), false, false})
            .real,
        NOONE);
    EXPECT_TRUE(CallsWith("draw_self", -1).empty());
}

} // namespace
#endif
