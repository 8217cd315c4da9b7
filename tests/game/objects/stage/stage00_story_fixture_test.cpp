// Stage 00's story fixture: a new game boots into stage 00's room with nothing seen, the
// controller counts its steps from the first, and the start hook runs before that first step.
#include <gtest/gtest.h>

#include "tests/support/TestStage00Story.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage00StoryFixture : public TestStage00Story
{
};

TEST_F(Stage00StoryFixture, ANewGameReachesStage00WithNothingSeenAndTheControllerCountsItsSteps)
{
    double hookCount = -1;
    onStage = [&]
    {
        hookCount = Task("room_count").real;
        PutPlayer(1200, 1695);
    };
    BootStory();
    EXPECT_EQ(harness.Room(), STAGE00_ROOM);
    EXPECT_EQ(hookCount, 0) << "the hook runs before the controller's first step";
    EXPECT_NE(Entry(202), GameHarnessValue("1"));
    CInstance* controller = Instance("stage00_task");
    EXPECT_GE(Game_Script(psl_Script_array_find, controller, controller, Game_Global(VAR_txt), "#s00").Real(),
              0)
        << "the dialogue text is loaded";
    Step();
    EXPECT_EQ(Task("room_count"), GameHarnessValue(1));
    Step(9);
    EXPECT_EQ(Task("room_count"), GameHarnessValue(10));
    EXPECT_NEAR(PlayerX(), 1200, 1) << "the player stays where the hook put her";
}

TEST_F(Stage00StoryFixture, TheConfirmKeyReadsAnOpenMessageToItsClose)
{
    onStage = [&] { SetEntry(202, "1"); };
    BootStory();
    Step();
    CInstance* controller = Instance("stage00_task");
    Game_Script(psl_Script_message_create, controller, controller, "#s04");
    ASSERT_TRUE(ConfirmUntilClosed("#s04", 1200));
    EXPECT_EQ(BoxMessage(), "");
}
} // namespace
#endif
