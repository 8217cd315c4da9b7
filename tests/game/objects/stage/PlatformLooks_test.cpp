// The moving platform's looks in the stage rooms: the depth and sprite its Create event takes
// by room, the pulsing additive glows under it that show its switches, room 7's looks (one of
// which cannot be dropped through) and room 5's animated overlay; in other rooms it is unseen.
// Also the plain solid block's own look in room 5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestInstanceAccess.h"
#include "tests/support/TestPlayer.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Looks are judged from the harness's recorded calls. A test enters a room, makes its object at
// (800, 800) and reads at once what the Create event left, or runs one frame and picks out the
// calls that carry that frame's number. Position ties a glow to its platform, so a platform must
// stay where it was made and be destroyed before the next case draws there.
constexpr int32_t LOOKS_NOONE = -4;

class PlatformLooksStage : public TestInstanceAccess<TestPlayerStage>
{
  protected:
    void SetUp() override
    {
        keepInput = true; // the other rooms' HUD reads it
        BootStage();
        if (HasFatalFailure()) return;
        // Recording starts after the boot, so the stage's own start-up draws are not among the
        // calls.
        for (const char* builtin : {"draw_self", "draw_sprite", "draw_sprite_ext", "gpu_set_blendmode"})
            harness.Record(builtin);
    }

    void Enter(int32_t room)
    {
        // Cases that share a room run on in it without a restart, so whatever a case makes there
        // stays until that case destroys it.
        if (harness.Room() == room) return;
        ASSERT_TRUE(harness.GotoRoom(room));
        ASSERT_TRUE(harness.RunUntilRoom(room, 5));
        // A stage controller clears its area's platforms as the area starts.
        harness.Run(5);
    }

    // A platform made by a stage controller at depth 500 with the switches given.
    int32_t Platform(const std::vector<const char*>& switches, double look = 0)
    {
        const int32_t platform = harness.Create("move_platform", 800, 800, 500);
        EXPECT_NE(platform, LOOKS_NOONE);
        // The switches and the look are set once Create has returned, so its event cannot have
        // seen them; they show from the next frame on.
        for (const char* flag : switches)
            SetOf(platform, flag, 1);
        SetOf(platform, "sprite_numb", look);
        return platform;
    }

    // The glows drawn in the frame (sprite, subimage), each checked to lie between the additive
    // blend and the normal one, and the platform's draw_self after the last of them.
    std::vector<std::pair<double, double>> GlowsIn(int64_t frame)
    {
        // Calls of all names are kept together in their order, because the blend check below looks
        // at a glow's direct neighbours.
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == frame) calls.push_back(call);
        std::vector<std::pair<double, double>> glows;
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const GameHarnessCall& call = calls[i];
            // The nine arguments and the platform's position tell its glows from other sprites
            // drawn in the frame.
            if (call.name != "draw_sprite_ext" || call.args.size() != 9) continue;
            if (call.args[2].real != 800 || call.args[3].real != 800) continue;
            glows.emplace_back(call.args[0].real, call.args[1].real);
            EXPECT_EQ(call.args[7].real, 16777215);
            // The count is read now and not taken from the record, so the frame asked for must be
            // the one just run. With a sine of -1, 0 or 1 the alpha is 0.5, 0.75 or 1.
            const double count = harness.Get("stage_task", "count").real;
            CInstance* self = Instance_FindByID(harness.FirstInstance("player"));
            const double alpha = 0.75 + 0.25 * Game_Script(psl_Script_sin360, self, self, count * 5).Real();
            EXPECT_NEAR(call.args[8].real, alpha, 1e-9);
            EXPECT_GE(call.args[8].real, 0.5);
            EXPECT_LE(call.args[8].real, 1);
            // A glow needs its own pair of blend calls right around it; two glows drawn inside one
            // pair would fail here.
            EXPECT_TRUE(i > 0 && calls[i - 1].name == "gpu_set_blendmode" && calls[i - 1].args[0].real == 1);
            EXPECT_TRUE(i + 1 < calls.size() && calls[i + 1].name == "gpu_set_blendmode" &&
                        calls[i + 1].args[0].real == 0);
        }
        return glows;
    }
    int DrawSelvesIn(int64_t frame)
    {
        int count = 0;
        for (const GameHarnessCall& call : harness.Calls("draw_self"))
            count += call.frame == frame;
        return count;
    }
};

TEST_F(PlatformLooksStage, ThePlatformTakesItsRoomsDepthAndSprite)
{
    struct
    {
        int32_t room;
        double offset; // from the sight object's depth; NaN keeps the creator's depth
        double sprite;
    } const cases[] = {
        {5, -10, 732}, {6, 10, 747}, {7, 10, 755}, {8, 10, 761}, {9, 10, 747}, {15, 0, 918},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.room);
        Enter(c.room);
        // A failed assertion inside Enter returns only from Enter, so the test has to stop itself.
        if (HasFatalFailure()) return;
        const int32_t platform = Platform({});
        const double sight = harness.Get("player_vision", "depth").real;
        // No frame has run yet, so these are the Create event's values. Room 15 keeps the 500 that
        // Platform passes; elsewhere the depth follows the sight object, and as a greater depth is
        // drawn further back, +10 lies behind it and -10 in front.
        EXPECT_EQ(RealOf(platform, "depth"), c.room == 15 ? 500 : sight + c.offset);
        EXPECT_EQ(RealOf(platform, "sprite_index"), c.sprite);
        harness.Destroy(platform);
    }
}

TEST_F(PlatformLooksStage, GlowsShowTheSwitchesUnderThePlatformInTheirRoomsOrder)
{
    struct
    {
        int32_t room;
        std::vector<const char*> switches;
        double look;
        std::vector<std::pair<double, double>> glows;
        // The sprite after a drawn frame, which in room 7 depends on the look: 747 for 0, 748 for
        // 1 and 755 for 2, though Create leaves 755 there.
        double sprite;
    } const cases[] = {
        {6, {"nonstop"}, 0, {{749, 0}}, 747},
        {6, {"green", "reverse"}, 0, {}, 747},
        {7, {"nonstop", "green"}, 0, {{749, 0}, {750, 0}}, 747},
        {7, {"green"}, 1, {{751, 0}}, 748},
        {7, {"green"}, 2, {}, 755},
        {8, {"nonstop", "green", "reverse"}, 0, {{770, 0}, {770, 1}, {770, 2}}, 761},
        {9, {"nonstop", "green", "reverse"}, 0, {{749, 0}, {750, 0}, {752, 2}}, 747},
        {9, {}, 0, {}, 747},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.room);
        SCOPED_TRACE(c.switches.size());
        Enter(c.room);
        if (HasFatalFailure()) return;
        ASSERT_EQ(harness.Run(1), 1); // a frame without it
        // Other objects may call draw_self too, so the platform is shown by one call more than in
        // this frame.
        const int selves = DrawSelvesIn(harness.Frame());
        const int32_t platform = Platform(c.switches, c.look);
        ASSERT_EQ(harness.Run(1), 1);
        // The glows are compared as an ordered list, so their drawing order counts as well as
        // their sprites.
        EXPECT_EQ(GlowsIn(harness.Frame()), c.glows);
        EXPECT_EQ(RealOf(platform, "sprite_index"), c.sprite);
        EXPECT_EQ(DrawSelvesIn(harness.Frame()), selves + 1) << "the platform itself is drawn";
        harness.Destroy(platform);
    }
}

TEST_F(PlatformLooksStage, RoomSevensThirdLookCannotBeDroppedThroughFromItsFirstDrawnFrame)
{
    Enter(7);
    if (HasFatalFailure()) return;
    const int32_t platform = Platform({}, 2);
    EXPECT_EQ(RealOf(platform, "down_through"), 1) << "until it is drawn";
    ASSERT_EQ(harness.Run(1), 1);
    EXPECT_EQ(RealOf(platform, "down_through"), 0);
    EXPECT_EQ(RealOf(platform, "sprite_index"), 755);
    const int32_t other = Platform({}, 1);
    ASSERT_EQ(harness.Run(1), 1);
    // Look 1 has now been drawn as well and can still be dropped through, so the change belongs to
    // look 2 and not to drawing in room 7.
    EXPECT_EQ(RealOf(other, "down_through"), 1);
}

TEST_F(PlatformLooksStage, RoomFivesOverlayAdvancesOneFrameEveryTwoStepsAndOtherRoomsShowNothing)
{
    Enter(5);
    if (HasFatalFailure()) return;
    const int32_t platform = Platform({"nonstop"});
    SetOf(platform, "anim", 6); // its Begin Step makes it 7
    ASSERT_EQ(harness.Run(1), 1);
    std::vector<double> overlays;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        if (call.frame == harness.Frame() && call.args.size() == 4 && call.args[0].real == 731)
            overlays.push_back(call.args[1].real);
    // An anim of 7 gives subimage 3, half of it rounded down; 6 would give 3 too, and 8 would give
    // 4.
    EXPECT_EQ(overlays, (std::vector<double>{3}));
    EXPECT_TRUE(GlowsIn(harness.Frame()).empty()) << "no glow in room 5";
    harness.Destroy(platform);

    Enter(15);
    if (HasFatalFailure()) return;
    const int32_t unseen = Platform({"nonstop"});
    const int before = DrawSelvesIn(harness.Frame());
    ASSERT_EQ(harness.Run(1), 1);
    EXPECT_TRUE(GlowsIn(harness.Frame()).empty());
    EXPECT_EQ(DrawSelvesIn(harness.Frame()), before) << "nothing of it is drawn";
    // Still alive, so the missing draws do not come from the platform being gone.
    EXPECT_TRUE(Alive(unseen));
}
TEST_F(PlatformLooksStage, ThePlainBlockTakesRoomFivesSpriteAndDepthAndKeepsItsOwnElsewhere)
{
    struct
    {
        int32_t room;
        // 123 is the depth passed to Create below, so rooms 6 and 15 show it kept and room 5 shows
        // it replaced by 580.
        double sprite, depth;
    } const cases[] = {{5, 740, 580}, {6, 928, 123}, {15, 928, 123}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.room);
        Enter(c.room);
        if (HasFatalFailure()) return;
        const int32_t block = harness.Create("collision_static", 800, 800, 123);
        EXPECT_EQ(RealOf(block, "sprite_index"), c.sprite);
        EXPECT_EQ(RealOf(block, "depth"), c.depth);
        const int before = DrawSelvesIn(harness.Frame());
        ASSERT_EQ(harness.Run(1), 1);
        EXPECT_EQ(DrawSelvesIn(harness.Frame()), before + 1);
        harness.Destroy(block);
    }
}
} // namespace
#endif
