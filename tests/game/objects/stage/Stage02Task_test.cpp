// Stage 02's controller in its room (room 7), with the player held where an area lies: the
// gimmick pass before the enemy pass (hubs turning by the player's height at their making),
// the walk of area "q" with its three frozen leapers and the hand-over to the workshop
// character's scene past x 5376, and the boss room's change object, pan and message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t STAGE02_TEST_ROOM = 7;

class Stage02Task : public TestHudStage
{
  protected:
    void SetUp() override
    {
        stageRoom = STAGE02_TEST_ROOM;
        BootHud({"instance_create_depth"});
        // The dialogue text, so that a message runs until it is read.
        harness.SetGlobal("language", 1);
        CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_load_text, input, input);
    }
    // The player put at (x, y) and held there for two steps, as a scene holds it.
    void HoldPlayer(double x, double y) { TestHoldPlayerAt(harness, x, y); }
    // Holds the player at (x, y) until the controller has taken the area `letter`.
    bool EnterArea(const std::string& letter, double x, double y)
    {
        return TestEnterArea(harness, "stage02_task", letter, x, y);
    }
    // The live instances of the object, in the room's order.
    std::vector<int32_t> Live(const char* object) { return TestLiveInstances(harness, object); }
    double VarOf(int32_t id, const char* variable)
    {
        return harness.Call("variable_instance_get", {id, variable}).real;
    }
    bool Flag(int index)
    {
        const GameValue element = Game_Element(Game_Global(VAR_save_temp), index);
        return element.Text() && std::string(element.Text()) == "1";
    }
};

TEST_F(Stage02Task, AreaEMakesItsGimmicksBeforeItsEnemiesAndTurnsTheHubsByThePlayersHeight)
{
    ASSERT_TRUE(EnterArea("e", 1600, 1800));
    const std::vector<int32_t> platforms = Live("move_platform");
    ASSERT_EQ(platforms.size(), 4u);
    EXPECT_EQ(TestInstanceArray(platforms[0], VAR_move_array), (std::vector<double>{0, -128, 0, 0}));
    EXPECT_EQ(VarOf(platforms[0], "green"), 1);
    EXPECT_EQ(VarOf(platforms[2], "nonstop"), 1);
    const std::vector<int32_t> hubs = Live("bat_machine_ob");
    ASSERT_EQ(hubs.size(), 2u);
    // Level with the second hub: "at least" gives it its first value.
    EXPECT_EQ(VarOf(hubs[0], "rot_speed"), 1);
    EXPECT_EQ(VarOf(hubs[1], "rot_speed"), -1);
    EXPECT_EQ(VarOf(hubs[1], "green"), 1);
    EXPECT_EQ(VarOf(hubs[0], "hane_number"), 2);
    // The enemies came after the gimmicks.
    const double hub = harness.ObjectIndex("bat_machine_ob"), walker = harness.ObjectIndex("QVenemy_0_38");
    int lastHub = -1, firstWalker = -1, i = 0;
    for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
    {
        if (call.args[3].real == hub) lastHub = i;
        if (call.args[3].real == walker && firstWalker < 0) firstWalker = i;
        ++i;
    }
    EXPECT_GE(firstWalker, 0);
    EXPECT_LT(lastHub, firstWalker);
}

TEST_F(Stage02Task, AreaQWalksThePlayerRightAndPastX5376HandsOverToTheSceneOncePerSave)
{
    harness.SetGlobal("music_play", "bgm02");
    ASSERT_TRUE(EnterArea("q", 5300, 1680));
    const std::vector<int32_t> frozen = Live("QVenemy_0_40");
    ASSERT_EQ(frozen.size(), 3u);
    for (int32_t id : frozen)
    {
        EXPECT_EQ(VarOf(id, "ivent_freez"), 1);
        EXPECT_EQ(VarOf(id, "y"), 1680);
    }
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1);
    EXPECT_EQ(harness.Get("player", "player_dir").real, 1);
    EXPECT_TRUE(Live("tesvi_stage02_ivent").empty());
    EXPECT_FALSE(Flag(223));

    // On the line itself she is still walked right, and the scene waits.
    HoldPlayer(5376, 1680);
    harness.Run(1);
    EXPECT_EQ(harness.Get("input_task", "v_button_right").real, 1);
    EXPECT_TRUE(Live("tesvi_stage02_ivent").empty());
    EXPECT_FALSE(Flag(223));

    HoldPlayer(5400, 1680);
    harness.Run(1);
    const std::vector<int32_t> scene = Live("tesvi_stage02_ivent");
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(VarOf(scene[0], "x"), 5664);
    EXPECT_EQ(VarOf(scene[0], "y"), 1592);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
    EXPECT_TRUE(Flag(223));
    // The frozen leapers come once a visit.
    EXPECT_EQ(Live("QVenemy_0_40").size(), 3u);

    // Once per save: gone, it is not made again.
    harness.Destroy(scene[0]);
    for (int k = 0; k < 3; ++k)
    {
        HoldPlayer(5400, 1680);
        harness.Run(1);
    }
    EXPECT_TRUE(Live("tesvi_stage02_ivent").empty());
}

TEST_F(Stage02Task, TheBossRoomMakesItsChangeObjectAndAfterThePanOpensItsMessageUnlessTheFightWasStarted)
{
    for (const bool started : {false, true})
    {
        SCOPED_TRACE(started ? "fight started before" : "first visit");
        if (started) harness.SetGlobal("notsave", 3);
        ASSERT_TRUE(EnterArea("k", 7500, 990));
        const std::vector<int32_t> change = Live("quarn_ivent");
        ASSERT_EQ(change.size(), 1u);
        EXPECT_EQ(VarOf(change[0], "x"), 7680);
        EXPECT_EQ(VarOf(change[0], "y"), 1025);
        // The approach past x 7616 takes the camera; the pan ends at 7680.
        HoldPlayer(7650, 990);
        harness.Run(1);
        EXPECT_EQ(harness.Get("scroll", "scroll_mode").real, 1);
        EXPECT_EQ(harness.Get("stage02_task", "ivent_bool00e").real, 1);
        harness.Set("scroll", "v_scrollx", 7680);
        HoldPlayer(7650, 990);
        harness.Run(1);
        if (!started)
        {
            EXPECT_EQ(harness.Get("stage02_task", "ivent_bool00b").real, 1);
            EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent02"));
            EXPECT_EQ(harness.Get("textbox", "stringserial_H").text, "#s24");
            EXPECT_NE(VarOf(change[0], "anim_on"), 1);
        }
        else
        {
            EXPECT_EQ(harness.Get("stage02_task", "ivent_bool00b").real, 0);
            EXPECT_EQ(VarOf(change[0], "anim_on"), 1);
        }
        if (!started)
        {
            // A second visit on the same save: leave the room and come back.
            ASSERT_TRUE(harness.GotoRoom(6));
            ASSERT_TRUE(harness.RunUntilRoom(6, 5));
            ASSERT_TRUE(harness.GotoRoom(STAGE02_TEST_ROOM));
            ASSERT_TRUE(harness.RunUntilRoom(STAGE02_TEST_ROOM, 5));
            harness.Set("input_task", "ignore_A", 0);
        }
    }
}

TEST_F(Stage02Task, TheSavePointOfCell36By11OpensItsDialogueOnceAndTheEndGivesTheInputBack)
{
    harness.SetGlobal("music_play", "bgm02");
    const int32_t save = harness.Create("save_object", 6720, 991);
    ASSERT_NE(save, NOONE);
    // Standing on it in the time stop ends the stop, even in a step that starts no dialogue
    // (after the first steps, in which the input held at the stage's start ends it as well).
    const auto standOnIt = [&]
    {
        HoldPlayer(6720, 991);
        harness.Set("save_object", "save_count", 5);
    };
    standOnIt();
    harness.Run(2);
    harness.Set("player", "out_world_resume", 0);
    harness.Set("player", "pause", 1);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            standOnIt();
            return harness.Get("player", "out_world_resume").real == 1;
        },
        3, "the time stop's end"));
    EXPECT_EQ(harness.Get("stage02_task", "ivent_bool01a").real, 0);
    harness.Set("player", "pause", 0);
    harness.Set("player", "out_world_resume", 0);
    harness.Set("save_object", "save_count", 0);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(6720, 991);
            return harness.Get("stage02_task", "ivent_bool01a").real == 1;
        },
        20, "the save-point dialogue's start"));
    EXPECT_TRUE(Flag(224));
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent04"));
    // Thirty steps on, the message; while it runs the save point does not count.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            HoldPlayer(6720, 991);
            return harness.FirstInstance("textbox") != NOONE;
        },
        40, "the message"));
    EXPECT_EQ(harness.Get("stage02_task", "ivent_bool01b").real, 30);
    EXPECT_EQ(harness.Get("textbox", "stringserial_H").text, "#s31");
    EXPECT_EQ(VarOf(save, "save_count"), 0);
    // Read to its end with the confirm key: the step after, the task clears its dialogue,
    // gives the input back, takes the mark away and the stage's music returns; a line of
    // thanks on the way fades the music out fast.
    const int32_t mark = harness.Create("mark01", 6720, 900);
    ASSERT_NE(mark, NOONE);
    bool thanked = false;
    CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            thanked = thanked || harness.GetGlobal("music_play") == GameHarnessValue("4");
            if (Game_Script(psl_Script_message_end, input, input, "#s31").Bool()) return true;
            HoldPlayer(6720, 991);
            if (harness.Frame() % 3 == 0) harness.PressKey(90, harness.Frame() + 1);
            return false;
        },
        900, "the message's end"));
    EXPECT_TRUE(thanked) << "the line of thanks";
    harness.Run(1);
    EXPECT_EQ(harness.FirstInstance("mark01"), NOONE) << "the save point's mark goes with it";
    EXPECT_EQ(harness.Get("stage02_task", "ivent_bool01a").real, 0);
    EXPECT_EQ(harness.Get("stage02_task", "ivent_bool01b").real, 0);
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm02"));
}
TEST_F(Stage02Task, DrawBeginPutsTheBackdropAtDepth700PinnedToTheViewAndTheFarLayerAtPointThree)
{
    const double backdrop = harness.Call("layer_get_id", {"Background"}).real;
    ASSERT_NE(backdrop, -1);
    HoldPlayer(3000, 2000);
    harness.Run(3);
    const int32_t camera =
        Game_Builtin(Instance_FindByID(harness.FirstInstance("stage02_task")), BV_view_camera, 0).Int();
    const double vx = harness.Call("camera_get_view_x", {camera}).real;
    const double vy = harness.Call("camera_get_view_y", {camera}).real;
    const double far =
        harness.Call("layer_tilemap_get_id", {harness.Call("layer_get_id", {"tile_map3"})}).real;
    EXPECT_EQ(harness.Call("layer_get_depth", {backdrop}).real, 700);
    EXPECT_EQ(harness.Call("layer_get_x", {backdrop}).real, vx);
    EXPECT_EQ(harness.Call("layer_get_y", {backdrop}).real, vy);
    // The tile map keeps its place in single precision.
    EXPECT_NEAR(harness.Call("tilemap_get_x", {far}).real, vx * 0.3, 1e-3);
    EXPECT_NEAR(harness.Call("tilemap_get_y", {far}).real, vy * 0.3, 1e-3);
}
TEST_F(Stage02Task, TheBossRoomIsQuietOnceItsBossIsBeatenButNotForTheSavePointsDialogue)
{
    // The save point's dialogue done (its flag alone): the change object still waits in area k.
    Game_SetElement(Game_Global(VAR_save_temp), 224, "1");
    ASSERT_TRUE(EnterArea("k", 7500, 990));
    // One change object, however long she stays in the area.
    for (int k = 0; k < 3; ++k)
    {
        HoldPlayer(7500, 990);
        harness.Run(1);
    }
    EXPECT_EQ(Live("quarn_ivent").size(), 1u);
    for (int32_t change : Live("quarn_ivent"))
        harness.Destroy(change);

    // The boss beaten: no change object, and the approach takes no camera.
    Game_SetElement(Game_Global(VAR_save_temp), 221, "1");
    HoldPlayer(7650, 990);
    harness.Run(2);
    EXPECT_TRUE(Live("quarn_ivent").empty());
    EXPECT_EQ(harness.Get("stage02_task", "ivent_bool00e").real, 0);
}
TEST_F(Stage02Task, ASavePointOutsideCell36By11StartsNoDialogue)
{
    // The same save point, saved on, one cell to the left and one cell below.
    const struct
    {
        double x, y, column, row;
    } cases[] = {{6080, 991, 35, 11}, {6720, 1351, 36, 12}};
    for (const auto& c : cases)
    {
        const int32_t save = harness.Create("save_object", c.x, c.y);
        ASSERT_NE(save, NOONE);
        harness.Set("save_object", "save_count", 0);
        for (int k = 0; k < 20; ++k)
        {
            HoldPlayer(c.x, c.y);
            harness.Run(1);
        }
        ASSERT_EQ(harness.Get("scroll", "map_point_x").real, c.column);
        ASSERT_EQ(harness.Get("scroll", "map_point_y").real, c.row);
        EXPECT_EQ(harness.Get("stage02_task", "ivent_bool01a").real, 0) << c.column << " " << c.row;
        EXPECT_FALSE(Flag(224)) << c.column << " " << c.row;
        harness.Destroy(save);
    }
}
} // namespace
#endif
