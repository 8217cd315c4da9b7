// Stage 00's story blocks with the camera or the HUD missing: their reads give
// 0 and their writes do nothing, and the scenes go on; a message that is never read holds its
// scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestStage00Story.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage00StoryMissing : public TestStage00Story
{
  protected:
    void DestroyAll(const char* object)
    {
        harness.DestroyAll(object);
    }
    // A game that has seen the opening, the flight and the conversation, the player on the
    // floor left of the save point of scene A, the area's enemies gone.
    void BootLeftOfPointA()
    {
        onStage = [&]
        {
            for (const int entry : {202, 201, 200})
                SetEntry(entry, "1");
            PutPlayer(4000, 1663);
        };
        BootStory();
        Step(10);
        RemoveAreaEnemies();
    }
    void StepTo(double count)
    {
        while (Task("room_count").real < count && !HasFailure())
            Step();
    }
};

TEST_F(Stage00StoryMissing, WithoutTheHudTheAreaTitleStandsAtTheViewsOriginAndNothingElseIsWritten)
{
    BootStory();
    DestroyAll("gauge");
    StepTo(320); // the landing's flash goes nowhere
    EXPECT_EQ(harness.FirstInstance("gauge"), NOONE);
    StepTo(449);
    ASSERT_TRUE(ConfirmUntilClosed("#s00"));
    const std::vector<GameHarnessCall> titles = Made("patapata_anim_j");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].args[0].real, 320);
    EXPECT_EQ(titles[0].args[1].real, 300);
    EXPECT_EQ(Music(), "bgm00");
    EXPECT_FALSE(InputLocked());
}

TEST_F(Stage00StoryMissing, WithoutTheCameraNoCellMatchesAndNoSavePointSceneStarts)
{
    BootLeftOfPointA();
    DestroyAll("scroll");
    harness.SetGlobal("music_play", "none");
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (PlayerX() > 4160) return true;
            Press(KEY_RIGHT);
            return false;
        },
        120, "onto the point"));
    Step(10);
    const int32_t point = static_cast<int32_t>(
        harness.Call("instance_nearest", {4160, 1663, harness.ObjectIndex("save_object")}).real);
    EXPECT_GT(harness.Call("variable_instance_get", {point, "save_count"}).real, 1) << "the point counts";
    EXPECT_EQ(Task("ivent_bool04a"), GameHarnessValue(0));
    EXPECT_NE(Entry(205), GameHarnessValue("1"));
    EXPECT_EQ(Music(), "none");
}

// A message never read holds its scene: the input stays locked and the point never saves.
TEST_F(Stage00StoryMissing, AnUnreadMessageHoldsTheSavePointSceneWithoutEnd)
{
    BootLeftOfPointA();
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (Task("ivent_bool04a") == GameHarnessValue(1)) return true;
            Press(KEY_RIGHT);
            return false;
        },
        240, "scene A's start"));
    const int32_t point = static_cast<int32_t>(
        harness.Call("instance_nearest", {4160, 1663, harness.ObjectIndex("save_object")}).real);
    ASSERT_NE(point, NOONE);
    for (int i = 0; i < 20; ++i)
    {
        Step(30);
        ASSERT_EQ(Task("ivent_bool04a"), GameHarnessValue(1));
        ASSERT_TRUE(InputLocked());
        if (Task("ivent_bool04b").real >= 60)
        {
            ASSERT_EQ(BoxMessage(), "#s02");
        }
        ASSERT_EQ(harness.Call("variable_instance_get", {point, "save_complete"}).real, 0);
    }
    EXPECT_GT(Task("ivent_bool04b").real, 600);
}
} // namespace
#endif
