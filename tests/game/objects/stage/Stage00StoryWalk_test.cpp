// Stage 00's story walked with the keys from a new game: nothing seen and the player where the
// room places her. The opening plays with the input locked and its dialogue is read to its end
// with the confirm key; then right is held, with the room walk's moves (jumps at walls and
// gaps, the revolving door of "a" passed in the slow motion of a charged throw), through the
// workshop character's flight, the conversation with the stage character and save point A; up
// c's climb (hop by hop) to the workshop, whose scene hands over the item, taken by walking
// over it; down into "h" to save point B in the lower corridor; back up h's climb, a ledge and
// c's climb to the workshop's shop; then up h as the room walk goes, through g (its gate open
// with the item) where the item's tutorial opens, the time stop started with its key and its
// tutorial, save point C, and the boss arrival up to the boss made. Every dialogue that opens
// on the way (and the window of the item taken) is read with the confirm key, and the areas'
// enemies are taken away before every step: the walk counts scenes, not fights.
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
constexpr int32_t STORYWALK_KEY_STOP = 65; // A, button 2: the time stop
// Below this she is in the lower corridor of row 14; and the x left of which she stands by
// the west wall of "h".
constexpr double STORYWALK_LOWER_CORRIDOR = 1900;
constexpr double STORYWALK_H_WEST = 5200;
// The room walk's jumps that no wall calls for: from step to step out of "h", then over the
// lift lane of "t".
constexpr double STORYWALK_JUMPS[] = {5338, 5570, 8040};
// Where she stands on c's floor.
constexpr double STORYWALK_C_FLOOR = 1663;
// A jump up to the next step: the way she walks and the x at which she takes off.
struct StoryWalkHop
{
    int direction;
    double takeoff;
};
// h's climb from its floor: onto the first step on the right, then from step to step, each
// 64 px up across a 96 px gap, to the fourth step, next to the ledge up to c's floor.
constexpr StoryWalkHop STORYWALK_H_CLIMB[] = {{1, 5338}, {-1, 5455}, {1, 5330}, {-1, 5455}};

// c's climb: from its floor onto the first step on the right, then from step to step, each 64
// px up across a 96 px gap, then onto the top step and up onto the workshop's floor edge.
constexpr double STORYWALK_C_FOOT = 4600;
constexpr double STORYWALK_WORKSHOP_FLOOR = 1056;
constexpr StoryWalkHop STORYWALK_C_CLIMB[] = {{1, 4820},  {-1, 4875}, {1, 4755},  {-1, 4875}, {1, 4755},
                                              {-1, 4875}, {1, 4755},  {-1, 4875}, {-1, 4655}, {-1, 4500}};

class Stage00StoryWalk : public TestWalk<TestStage00Story>
{
  protected:
    // One step of the walk: the areas' enemies taken away, the step run, an open dialogue
    // noted and advanced with the confirm key (as is the window of an item taken); otherwise, while the
    // player has her input, the walk's moves.
    void WalkStep()
    {
        WalkRemoveEnemies();
        Step();
        const std::string box = BoxMessage();
        if (!box.empty() || ItemWindowOpen())
        {
            if (!box.empty() && (seen.empty() || seen.back() != box)) seen.push_back(box);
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
    // One hop: after a step for any key let go to come up, walks the hop's way, jumps at its x, and once she
    // has landed higher lets go and stands until the jump button is up again.
    void Hop(const StoryWalkHop& hop)
    {
        const int32_t key = hop.direction > 0 ? WALK_KEY_RIGHT : WALK_KEY_LEFT;
        const double from = PlayerY();
        // A key let go just before is up after this step.
        WalkRemoveEnemies();
        Step();
        HoldKey(key);
        walkDirection = hop.direction;
        walkJumps.assign(1, hop.takeoff);
        walkNextJump = 0;
        walkBlocked = 0;
        walkLastX = PlayerX();
        ASSERT_TRUE(WalkUntil([&] { return walkNextJump == 1; }, 300, "the takeoff"));
        const int64_t takeoff = harness.Frame();
        ASSERT_TRUE(
            WalkUntil([&] { return harness.Frame() > takeoff + 5 && OnGround(); }, 120, "the landing"));
        LetGoKey(key);
        EXPECT_LT(PlayerY(), from - 24) << "landed a step higher";
        while (harness.Frame() <= takeoff + WALK_GAP_JUMP + 5)
        {
            WalkRemoveEnemies();
            Step();
        }
    }
    // The hops in order; stops at the first that fails.
    template <size_t N> void Climb(const StoryWalkHop (&hops)[N])
    {
        for (const StoryWalkHop& hop : hops)
        {
            SCOPED_TRACE("the hop from " + std::to_string(hop.takeoff));
            Hop(hop);
            if (HasFatalFailure()) return;
        }
    }
    bool Seen(const std::string& message)
    {
        for (const std::string& s : seen)
            if (s == message) return true;
        return false;
    }
    // The HUD presents an item taken; the game waits for the confirm key.
    bool ItemWindowOpen() { return harness.Get("gauge", "item_get") == GameHarnessValue(1); }
    double GlobalReal(const char* name) { return harness.GetGlobal(name).real; }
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

    // The workshop: up c's climb from its floor step by step and left onto the workshop's floor;
    // past x 4240 she is brought in.
    ASSERT_TRUE(WalkUntil([&] { return PlayerX() > STORYWALK_C_FOOT; }, 600, "c's floor"));
    LetGoKey(WALK_KEY_RIGHT);
    Climb(STORYWALK_C_CLIMB);
    if (HasFatalFailure()) return;
    EXPECT_LT(PlayerY(), STORYWALK_WORKSHOP_FLOOR + 1) << "up on the workshop's floor";
    HoldKey(WALK_KEY_LEFT);
    walkDirection = -1;
    walkJumps.clear();
    ASSERT_TRUE(
        WalkUntil([&] { return harness.FirstInstance("tesvi_room") != NOONE; }, 600, "the workshop's scene"));
    EXPECT_TRUE(InputLocked());
    LetGoKey(WALK_KEY_LEFT);
    // Her dialogue opens once she has placed her object; a line of it hands the item over
    // beside that object, and its end gives the input back.
    ASSERT_TRUE(WalkUntil([&] { return EntrySet(203) && BoxMessage().empty() && !InputLocked(); }, 2000,
                          "the workshop's scene read"));
    EXPECT_EQ(seen.back(), "#s05");
    const std::vector<GameHarnessCall> item = Made("QVitem_0_70");
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0].args[0].real, harness.Get("tesvi_ob", "x").real + 32);
    EXPECT_EQ(GlobalReal("exitem_B"), 0);
    // The item taken by walking over it.
    Step();
    HoldKey(WALK_KEY_LEFT);
    walkDirection = -1;
    walkLastX = PlayerX();
    ASSERT_TRUE(WalkUntil([&] { return GlobalReal("exitem_B") != 0; }, 300, "the item taken"));
    EXPECT_EQ(harness.FirstInstance("QVitem_0_70"), NOONE);
    LetGoKey(WALK_KEY_LEFT);
    ASSERT_TRUE(WalkUntil([&] { return !ItemWindowOpen(); }, 600, "the item's window closed"));
    Step();
    HoldKey(WALK_KEY_RIGHT);
    walkDirection = 1;
    walkLastX = PlayerX();

    // Save point B: on through "c", down into "h" and along its floor into the lower corridor
    // (the first step of h's climb jumped onto and walked off).
    ASSERT_TRUE(WalkUntil([&] { return EntrySet(206); }, 1500, "save point B"));
    EXPECT_GT(PlayerY(), STORYWALK_LOWER_CORRIDOR);
    EXPECT_TRUE(InputLocked());
    ASSERT_TRUE(WalkUntil([&] { return Seen("#s03") && BoxMessage().empty() && !InputLocked(); }, 600,
                          "save point B's scene read"));
    EXPECT_EQ(harness.FirstInstance("mark01"), NOONE);

    // Back into "h", up its climb from its floor to its fourth step, then left up the ledge onto
    // c's floor and up c's climb again to the workshop, where the shop greets her and opens.
    LetGoKey(WALK_KEY_RIGHT);
    HoldKey(WALK_KEY_LEFT);
    walkDirection = -1;
    ASSERT_TRUE(WalkUntil([&] { return PlayerX() < STORYWALK_H_WEST && OnGround(); }, 900, "h's west wall"));
    LetGoKey(WALK_KEY_LEFT);
    Climb(STORYWALK_H_CLIMB);
    if (HasFatalFailure()) return;
    Step();
    HoldKey(WALK_KEY_LEFT);
    walkDirection = -1;
    walkJumps.clear();
    walkLastX = PlayerX();
    ASSERT_TRUE(
        WalkUntil([&] { return PlayerX() < STORYWALK_C_FOOT && OnGround(); }, 900, "c's floor again"));
    EXPECT_NEAR(PlayerY(), STORYWALK_C_FLOOR, 1);
    LetGoKey(WALK_KEY_LEFT);
    Climb(STORYWALK_C_CLIMB);
    if (HasFatalFailure()) return;
    Step();
    HoldKey(WALK_KEY_LEFT);
    walkDirection = -1;
    walkLastX = PlayerX();
    ASSERT_TRUE(WalkUntil([&] { return Seen("#s13"); }, 600, "the shop's greeting"));
    LetGoKey(WALK_KEY_LEFT);
    ASSERT_TRUE(WalkUntil([&] { return EntrySet(211) && harness.FirstInstance("purchase") != NOONE; }, 600,
                          "the shop open"));
    EXPECT_TRUE(InputLocked());
    // The shop left through its lower row; she walks out of it to the right by herself.
    ASSERT_TRUE(WalkUntil([&] { return harness.Get("purchase", "texton") == GameHarnessValue(1); }, 120,
                          "the shop's menu"));
    Press(KEY_DOWN);
    Step(2);
    Press(KEY_CONFIRM);
    Step(2);
    ASSERT_TRUE(
        WalkUntil([&] { return harness.FirstInstance("purchase") == NOONE; }, 240, "the shop's close"));
    ASSERT_TRUE(WalkUntil([&] { return Task("ivent_bool06") == GameHarnessValue(0); }, 240, "the walk out"));
    EXPECT_GT(PlayerX(), 4304);
    EXPECT_FALSE(InputLocked());

    // Right again: down c, onto the ledge and the climb of "h", up it as the room walk does.
    HoldKey(WALK_KEY_RIGHT);
    walkDirection = 1;
    walkJumps.assign(std::begin(STORYWALK_JUMPS), std::end(STORYWALK_JUMPS));
    walkNextJump = 0;
    walkLastX = PlayerX();
    // In "g" past its gate (open with the item taken) the item's tutorial opens and is read.
    ASSERT_TRUE(WalkUntil([&] { return Seen("#t12") && BoxMessage().empty(); }, 2000, "the item's tutorial"));
    EXPECT_TRUE(EntrySet(208));
    EXPECT_GT(PlayerX(), 6400);
    EXPECT_LT(PlayerX(), 6622);
    // The item gives the time stop: started with its key, its tutorial opens during the first
    // long stop; once read, the key ends the stop and she walks on.
    Press(STORYWALK_KEY_STOP);
    ASSERT_TRUE(WalkUntil([&] { return harness.Get("player", "pause") == GameHarnessValue(1); }, 10,
                          "the time stop"));
    ASSERT_TRUE(WalkUntil([&] { return Seen("#t11"); }, 120, "the time stop's tutorial"));
    EXPECT_EQ(harness.Get("player", "pause_ivent_count"), GameHarnessValue(39));
    EXPECT_TRUE(EntrySet(207));
    ASSERT_TRUE(WalkUntil([&] { return BoxMessage().empty(); }, 600, "the time stop's tutorial read"));
    Press(STORYWALK_KEY_STOP);
    ASSERT_TRUE(WalkUntil([&] { return harness.Get("player", "pause") == GameHarnessValue(0); }, 30,
                          "the time stop's end"));
    ASSERT_TRUE(WalkUntil([&] { return EntrySet(212); }, 4000, "save point C"));
    EXPECT_EQ(walkNextJump, std::size(STORYWALK_JUMPS));
    ASSERT_TRUE(WalkUntil([&] { return Seen("#s16") && BoxMessage().empty() && !InputLocked(); }, 600,
                          "save point C's scene read"));

    // The boss arrival: past x 11310 the camera pans, the bridge lowers, she walks in and the
    // boss is made.
    ASSERT_TRUE(WalkUntil([&] { return harness.FirstInstance("QVenemy_0_08") != NOONE; }, 1500, "the boss"));
    EXPECT_GT(PlayerX(), 11310);
    const std::vector<GameHarnessCall> boss = Made("QVenemy_0_08");
    ASSERT_EQ(boss.size(), 1u);
    EXPECT_EQ(boss[0].args[0].real, 11980);
    EXPECT_EQ(boss[0].args[1].real, 1424);
    EXPECT_EQ(boss[0].args[2].real, 400);
    EXPECT_EQ(seen, (std::vector<std::string>{"#s00", "#s01", "#s04", "#s02", "#s05", "#s03", "#s13", "#t12",
                                              "#t11", "#s16"}));
}
} // namespace
#endif
