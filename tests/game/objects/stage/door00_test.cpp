// The coloured key door on the stage: locked it stands solid and glows in its colour; with its
// key's text in the saved progress and the player within reach (96 pixels beside the leaf, 32
// above and below it) its leaf opens over 20 steps (sound 111 on the first), lets her pass
// from the 11th, closes when she has gone (sound 110 on the second-last closing step); a pause
// holds it, a time stop freezes all but its solidity, and far outside the view it does
// nothing: an open door left there stays as it was until it is back in range.
#include <gtest/gtest.h>

#include <string>

#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/stage/DoorStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class Door00Stage : public DoorStage
{
  protected:
    void SetUp() override
    {
        BootDoors();
        if (HasFatalFailure()) return;
        harness.Record("draw_sprite");
        doorX = px + 180; // clear of the ledge beside her
        doorY = py - 48;
    }
    int32_t PlaceDoor(int number = 0)
    {
        const int32_t door = PlaceGimmick("door00", doorX, doorY, 300);
        if (number != 0) SetOf(door, "set_door_number", number);
        return door;
    }
    void SetKey(int entry, const char* text) { Game_SetElement(Game_Global(VAR_save_temp), entry, text); }
    // The player standing within reach of the leaf, or beyond it (on the floor she stood on).
    void Near() { Place(doorX + 40, py); }
    void Away() { Place(px, py); }
    // The glow ring drawn around the shut leaf in the frame just run (phase p): the colour set
    // right before it, or -1 when no such ring was drawn.
    double GlowColourNow(int32_t door, double phase)
    {
        const double w = 0.25 * phase;
        const double top = RealOf(door, "bbox_top"), bottom = RealOf(door, "bbox_bottom");
        double colour = -1, last = -1;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != harness.Frame()) continue;
            if (call.name == "draw_set_colour") last = call.args.at(0).real;
            if (call.name == "draw_rectangle" && call.args.at(0).real == doorX - w &&
                call.args.at(1).real == top - w && call.args.at(2).real == doorX + 11 + w &&
                call.args.at(3).real == bottom + w)
                colour = last;
        }
        return colour;
    }
    // What the game's collision test finds in the leaf (in the air above the floor).
    double Solid(int32_t door)
    {
        CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
        return Game_Script(psl_Script_TestCollision, player, player, RealOf(door, "x") + 2,
                           RealOf(door, "y") + 10)
            .Real();
    }
    // The door lies more than 128 pixels outside the view, where it does nothing.
    bool OutOfView(int32_t door)
    {
        CInstance* self = Instance_FindByID(door);
        return Game_Script(psl_Script_frameout, self, self, 128, 128).Bool();
    }
    double doorX = 0, doorY = 0;
};

TEST_F(Door00Stage, CreateGivesTheShutLockedDoorItsValues)
{
    const int32_t door = PlaceDoor();
    const std::pair<const char*, double> values[] = {
        {"set_door_number", 0}, {"door_count", 0}, {"xpos", doorX},     {"x1size", 57},
        {"x2size", 11},         {"door_open", 0},  {"collision_on", 1}, {"draw_count1", 0},
        {"draw_count2", 10},    {"open_on", 0},    {"xscale", 1}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(RealOf(door, name), value) << name;
}

TEST_F(Door00Stage, WithItsKeyTheLeafOpensInTwentyStepsPassableFromTheEleventhAndClosesWhenShesGone)
{
    SetKey(90, "90");
    Near();
    const int32_t door = PlaceDoor();
    std::vector<int64_t> opening;
    for (int k = 1; k <= 20; ++k)
    {
        Step();
        opening.push_back(harness.Frame());
        SCOPED_TRACE(k);
        EXPECT_EQ(RealOf(door, "open_on"), 1);
        EXPECT_NEAR(RealOf(door, "door_count"), 0.05 * k, 1e-9);
        EXPECT_EQ(RealOf(door, "collision_on"), k >= 11 ? 0 : 1);
        EXPECT_EQ(Solid(door), k >= 11 ? 0 : 1);
        EXPECT_EQ(RealOf(door, "depth"), 570);
    }
    EXPECT_EQ(RealOf(door, "door_count"), 1);
    EXPECT_EQ(FramesWith("audio_play_sound", 111), (std::vector<int64_t>{opening.front()}));
    // Fully open: the leaf face-on beside its hinge, no glow.
    EXPECT_NEAR(RealOf(door, "xscale"), 1, 1e-9);
    EXPECT_NEAR(RealOf(door, "x"), doorX + 11, 1e-9);
    Step();
    EXPECT_EQ(GlowColourNow(door, RealOf(door, "draw_count1")), -1);

    Away();
    std::vector<int64_t> closing;
    for (int k = 1; k <= 20; ++k)
    {
        Step();
        closing.push_back(harness.Frame());
        SCOPED_TRACE(k);
        EXPECT_NEAR(RealOf(door, "door_count"), 1 - 0.05 * k, 1e-9);
        EXPECT_EQ(RealOf(door, "collision_on"), k >= 12 ? 1 : 0);
        EXPECT_EQ(Solid(door), k >= 12 ? 1 : 0);
        EXPECT_EQ(RealOf(door, "depth"), k == 20 ? 300 : 570);
    }
    EXPECT_EQ(FramesWith("audio_play_sound", 110), (std::vector<int64_t>{closing[18]}));
    EXPECT_EQ(RealOf(door, "x"), doorX);

    // Reopened from exactly shut: 111 again; turned back before 0.1: no sound at all.
    Near();
    Step(4);
    EXPECT_EQ(FramesWith("audio_play_sound", 111).size(), 2u);
    Away();
    Step(2);
    Near();
    Step(3);
    EXPECT_EQ(FramesWith("audio_play_sound", 111).size(), 2u);
    EXPECT_EQ(FramesWith("audio_play_sound", 110).size(), 1u);
}

// Every door number's key and colour: 0 to 4 open with their own entry's text; any other
// number never opens and glows red.
TEST_F(Door00Stage, EachNumberGlowsInItsColourAndOnlyItsOwnKeyOpensIt)
{
    struct Case
    {
        int number;
        int r, g, b;
        bool opens;
    };
    const Case cases[] = {{0, 255, 0, 0, true},   {1, 255, 255, 0, true}, {2, 0, 128, 0, true},
                          {3, 0, 255, 255, true}, {4, 128, 0, 128, true}, {5, 255, 0, 0, false},
                          {-1, 255, 0, 0, false}};
    Away();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        for (int entry = 90; entry <= 95; ++entry)
            SetKey(entry, "0");
        const int32_t door = PlaceDoor(c.number);
        Step();
        const double colour = c.r + 256.0 * c.g + 65536.0 * c.b;
        EXPECT_EQ(GlowColourNow(door, RealOf(door, "draw_count1")), colour) << "locked";
        EXPECT_EQ(RealOf(door, "open_on"), 0);
        // Another door's key does nothing; its own unlocks it for good.
        for (int entry = 90; entry <= 95; ++entry)
            if (entry != 90 + c.number) SetKey(entry, std::to_string(entry).c_str());
        Step();
        EXPECT_EQ(RealOf(door, "open_on"), 0);
        if (c.number >= 0 && c.number <= 4) SetKey(90 + c.number, std::to_string(90 + c.number).c_str());
        Step();
        EXPECT_EQ(RealOf(door, "open_on"), c.opens ? 1 : 0);
        EXPECT_EQ(GlowColourNow(door, RealOf(door, "draw_count1")), colour) << "shut, locked or not";
        SetKey(90 + (c.number >= 0 && c.number <= 4 ? c.number : 0), "0");
        Step();
        EXPECT_EQ(RealOf(door, "open_on"), c.opens ? 1 : 0) << "never locked again";
        EXPECT_EQ(RealOf(door, "door_count"), 0) << "she is out of reach";
        harness.Destroy(door);
    }
}

TEST_F(Door00Stage, LockedItDrawsItselfUnlockedItIsDrawnFromTheDoorwayAndTheLeaf)
{
    Away();
    const int32_t door = PlaceDoor();
    Step();
    EXPECT_TRUE(CallsWith("draw_sprite", 730).empty());
    EXPECT_FALSE(CallsNow("draw_self").empty());
    SetKey(90, "90");
    Step();
    ASSERT_EQ(RealOf(door, "open_on"), 1);
    // Shut and unlocked: the doorway at the hinge, the face-on frame squeezed to nothing, the
    // edge-on frame at full width.
    std::vector<GameHarnessCall> doorway, face, edge;
    for (const GameHarnessCall& call : CallsNow("draw_sprite"))
        if (call.args.at(0).real == 730) doorway.push_back(call);
    for (const GameHarnessCall& call : CallsNow("draw_sprite_ext"))
        if (call.args.at(0).real == 730) (call.args.at(1).real == 0 ? face : edge).push_back(call);
    ASSERT_EQ(doorway.size(), 1u);
    EXPECT_EQ(doorway[0].args.at(1).real, 2);
    EXPECT_EQ(doorway[0].args.at(2).real, doorX);
    EXPECT_EQ(doorway[0].args.at(3).real, doorY);
    ASSERT_EQ(face.size(), 1u);
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_NEAR(face[0].args.at(4).real, 0, 1e-9);
    EXPECT_EQ(edge[0].args.at(1).real, 1);
    EXPECT_NEAR(edge[0].args.at(2).real, doorX, 1e-9);
    EXPECT_NEAR(edge[0].args.at(4).real, 1, 1e-9);
}

TEST_F(Door00Stage, PausedItHoldsAndInATimeStopOnlyItsSolidityFollowsTheLeaf)
{
    SetKey(90, "90");
    Near();
    const int32_t door = PlaceDoor();
    Step(12);
    ASSERT_NEAR(RealOf(door, "door_count"), 0.6, 1e-9);
    TapPause();
    const double paused = RealOf(door, "door_count");
    const double glow = RealOf(door, "draw_count1");
    Away();
    Step(3);
    EXPECT_EQ(RealOf(door, "door_count"), paused);
    EXPECT_EQ(RealOf(door, "draw_count1"), glow);
    Near();
    TapPause();

    TimeStopOn();
    if (HasFatalFailure()) return;
    const double stopped = RealOf(door, "door_count");
    const double phase = RealOf(door, "draw_count1");
    ASSERT_GE(stopped, 0.5);
    Away();
    SetOf(door, "collision_on", 1);
    Step(3);
    EXPECT_EQ(RealOf(door, "door_count"), stopped) << "the leaf is frozen";
    EXPECT_EQ(RealOf(door, "draw_count1"), phase) << "the glow is frozen";
    EXPECT_EQ(RealOf(door, "collision_on"), 0) << "a half-open leaf stays passable";
}

// The other way round: a leaf stopped short of half open stays solid, whatever its flag said.
TEST_F(Door00Stage, InATimeStopALeafShortOfHalfOpenStaysSolid)
{
    SetKey(90, "90");
    Near();
    const int32_t door = PlaceDoor();
    Step(2);
    TimeStopOn();
    if (HasFatalFailure()) return;
    const double stopped = RealOf(door, "door_count");
    ASSERT_GT(stopped, 0);
    ASSERT_LT(stopped, 0.5);
    SetOf(door, "collision_on", 0);
    Step(3);
    EXPECT_EQ(RealOf(door, "door_count"), stopped) << "the leaf is frozen";
    EXPECT_EQ(RealOf(door, "collision_on"), 1);
    EXPECT_EQ(Solid(door), 1);
}

TEST_F(Door00Stage, FarOutsideTheViewItNeitherUnlocksNorTurns)
{
    SetKey(90, "90");
    doorX = px + 1200;
    const int32_t door = PlaceDoor();
    Step(5);
    EXPECT_EQ(RealOf(door, "open_on"), 0);
    EXPECT_EQ(RealOf(door, "draw_count1"), 0);
    EXPECT_EQ(RealOf(door, "collision_on"), 1);
}

// The reach: the leaf's box widened by 96 pixels on each side and 32 above and below, tried
// a few pixels inside and outside each edge against the player's box (16 by 48 above her
// feet): she stands on her floor and the door is put beside, above and below her.
TEST_F(Door00Stage, TheLeafOpensOnlyWhileThePlayerIsWithin96PixelsBesideOr32AboveAndBelowIt)
{
    struct Case
    {
        const char* where;
        double doorDx; // the leaf's x from the player's
        double doorDy; // the leaf's top from her feet
        bool reached;
    };
    const Case cases[] = {
        {"she is left of it, inside", 101, -48, true},   {"she is left of it, outside", 106, -48, false},
        {"she is right of it, inside", -113, -48, true}, {"she is right of it, outside", -118, -48, false},
        {"it is above her, inside", -40, -172, true},    {"it is above her, outside", -40, -177, false},
        {"it is below her, inside", -40, 30, true},      {"it is below her, outside", -40, 35, false},
    };
    SetKey(90, "90");
    Away();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        doorX = px + c.doorDx;
        doorY = py + c.doorDy;
        const int32_t door = PlaceDoor();
        Step(3);
        ASSERT_EQ(PlayerX(), px) << "she stands where she stood";
        ASSERT_EQ(PlayerY(), py);
        EXPECT_EQ(RealOf(door, "open_on"), 1);
        EXPECT_EQ(RealOf(door, "door_open"), c.reached ? 1 : 0);
        EXPECT_NEAR(RealOf(door, "door_count"), c.reached ? 0.15 : 0, 1e-9);
        harness.Destroy(door);
    }
}

// An open door left far outside the view keeps its leaf as it was when it left (it had only
// begun to close while the view caught up with her) and lets her through; back near the view
// with her out of reach, it closes.
TEST_F(Door00Stage, AnOpenDoorOutOfViewStaysOpenAndClosesOnceBackInView)
{
    SetKey(90, "90");
    Near();
    const int32_t door = PlaceDoor();
    Step(20);
    ASSERT_EQ(RealOf(door, "door_count"), 1);
    Place(doorX + 1400, py);
    ASSERT_TRUE(harness.RunUntil([&] { return OutOfView(door); }, 60, "the door out of the view"));
    const double left = RealOf(door, "door_count");
    ASSERT_GE(left, 0.5);
    Step(25);
    ASSERT_TRUE(OutOfView(door));
    EXPECT_EQ(RealOf(door, "door_count"), left) << "its leaf stays as it was";
    EXPECT_EQ(RealOf(door, "collision_on"), 0) << "passable";
    EXPECT_EQ(Solid(door), 0);

    Away();
    ASSERT_TRUE(harness.RunUntil([&] { return !OutOfView(door); }, 60, "the door back in the view"));
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(door, "door_count") == 0; }, 25, "the door shut"));
    EXPECT_EQ(RealOf(door, "door_open"), 0);
    EXPECT_EQ(RealOf(door, "collision_on"), 1);
    EXPECT_EQ(Solid(door), 1);
}

// The key the game's way: the player walks into the red key item, which writes its entry; the
// door is unlocked once the game runs on.
TEST_F(Door00Stage, TakingTheRedKeyItemUnlocksDoorZero)
{
    const int32_t door = PlaceDoor();
    const int32_t key = PlaceGimmick("QVitem_0_90", px + 50, py - 32, 0);
    Step();
    ASSERT_EQ(RealOf(door, "open_on"), 0);
    harness.PressKey(KEY_RIGHT, harness.Frame() + 1, 30);
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(key); }, 30, "the key taken"));
    EXPECT_EQ(Game_Element(Game_Global(VAR_save_temp), 90), GameValue("90"));
    Step(30);
    if (harness.Get("input_task", "pause").real == 1)
    {
        // The item's window lets the game go again as it does once it has closed.
        harness.Set("input_task", "outpause", 0);
        harness.Set("input_task", "outpause_count", 2);
        Step(2);
    }
    ASSERT_EQ(harness.Get("input_task", "pause").real, 0);
    Step();
    EXPECT_EQ(RealOf(door, "open_on"), 1);
}

} // namespace
#endif
