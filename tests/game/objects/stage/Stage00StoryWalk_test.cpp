// Stage 00's story walked with the keys from a new game: nothing seen and the player where the
// room places her. The opening plays with the input locked and its dialogue is read to its end
// with the confirm key; then right is held, with the room walk's moves (jumps at walls and
// gaps, the revolving door of "a" passed in the slow motion of a charged throw), through the
// workshop character's flight, the conversation with the stage character and the first save
// point's scene. Every dialogue that opens on the way is read to its end with the confirm key,
// and the areas' enemies are taken away before every step: the walk counts scenes, not fights.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestStage00Story.h"
#include "tests/support/TestWalk.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Stage00StoryWalk : public TestWalk<TestStage00Story>
{
  protected:
    // One step of the walk: the areas' enemies taken away, the step run, an open dialogue
    // noted and advanced with the confirm key; otherwise, while the player has her input, the
    // walk's moves.
    void WalkStep()
    {
        WalkRemoveEnemies();
        Step();
        const std::string box = BoxMessage();
        if (!box.empty())
        {
            if (seen.empty() || seen.back() != box) seen.push_back(box);
            if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
            walkLastX = PlayerX();
            return;
        }
        if (InputLocked())
        {
            walkLastX = PlayerX();
            return;
        }
        WalkMoves(PlayerX());
    }
    // Walks until `done`; false (and a failure naming `what`) after `budget` steps.
    bool WalkUntil(const std::function<bool()>& done, int budget, const std::string& what)
    {
        for (int i = 0; i < budget; ++i)
        {
            if (done()) return true;
            WalkStep();
            if (HasFatalFailure()) return false;
        }
        ADD_FAILURE() << "not reached within " << budget << " steps: " << what << " (the player at ("
                      << PlayerX() << ", " << PlayerY() << "))";
        return false;
    }
    bool Seen(const std::string& message)
    {
        for (const std::string& s : seen)
            if (s == message) return true;
        return false;
    }
    bool EntrySet(int entry) { return Entry(entry) == GameHarnessValue("1"); }
    // Every box the walk has seen, in order.
    std::vector<std::string> seen;
};

TEST_F(Stage00StoryWalk, FromANewGameTheKeysTakeHerThroughTheStorysScenesInTheirOrder)
{
    BootStory();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(EntrySet(202)) << "a new game has seen nothing";

    // The opening: the input locked until its dialogue has been read; then the area title.
    Step();
    EXPECT_TRUE(InputLocked());
    EXPECT_EQ(Music(), "ivent00");
    ASSERT_TRUE(WalkUntil([&] { return EntrySet(202) && BoxMessage().empty() && !InputLocked(); }, 1500,
                          "the opening read to its end"));
    EXPECT_EQ(seen, std::vector<std::string>{"#s00"});
    EXPECT_EQ(Music(), "bgm00");
    EXPECT_EQ(Made("patapata_anim_j").size(), 1u) << "the area title";

    // Right held: past x 1920 her flight; she passes the revolving door on the way.
    HoldKey(WALK_KEY_RIGHT);
    walkLastX = PlayerX();
    ASSERT_TRUE(WalkUntil([&] { return EntrySet(201) && !InputLocked(); }, 2000, "the flight's end"));
    EXPECT_EQ(walkDoor, WalkDoor::Behind) << "the revolving door passed";
    EXPECT_EQ(seen.back(), "#s01");
    EXPECT_EQ(harness.FirstInstance("tesvi"), NOONE) << "she has flown off";
    EXPECT_GT(PlayerX(), 1920);

    // The stage character talks once she comes near.
    ASSERT_TRUE(WalkUntil([&] { return EntrySet(200); }, 1200, "the conversation"));
    EXPECT_LT(harness.Get("bessim_ob", "x").real, PlayerX() + 128);
    ASSERT_TRUE(
        WalkUntil([&] { return BoxMessage().empty() && !InputLocked(); }, 1200, "the conversation read"));
    EXPECT_EQ(seen.back(), "#s04");
    EXPECT_EQ(harness.FirstInstance("mark00"), NOONE);

    // Save point A: her first step on it starts its scene.
    ASSERT_TRUE(WalkUntil([&] { return EntrySet(205); }, 600, "save point A"));
    EXPECT_TRUE(InputLocked());
    EXPECT_EQ(harness.Get("bessim_ob", "save"), GameHarnessValue(1));
    ASSERT_TRUE(WalkUntil([&] { return Seen("#s02") && BoxMessage().empty() && !InputLocked(); }, 600,
                          "save point A's scene read"));
    EXPECT_EQ(seen, (std::vector<std::string>{"#s00", "#s01", "#s04", "#s02"}));
}
} // namespace
#endif
