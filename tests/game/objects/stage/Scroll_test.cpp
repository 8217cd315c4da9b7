// The pause-map object in the stand-in's stage rooms: its set-up and map grids, the map
// surface's life, the player's map cell with the room's corrections, the explored cells, and
// the camera: the follow, the map-room bounds, the change veil, the shake, the sway and view 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t NOONE = -4;
// The room the quick-test profile boots into, and stage 01's room, where the pause map is tested.
constexpr int32_t QUICK_TEST_ROOM = 15;
constexpr int32_t STAGE01_ROOM = 6;
// Where the stub stage rooms place the player, and the view every one of them starts with;
// in stage 01's room the tests put the player and the view there too, in the sealed chamber
// of its screen (1, 2).
constexpr double START_X = 720;
constexpr double START_Y = 991;
constexpr double START_VIEW_X = 640;
constexpr double START_VIEW_Y = 720;
// The explored flags of the whole map.
constexpr int FIRST_FLAG = 301;
constexpr int LAST_FLAG = 963;

// The quick-test profile booted to its test stage with the placed `scroll` kept, or taken on to
// another stage room; the tested room's first step is about to run when Boot returns.
class ScrollStage : public ::testing::Test
{
  protected:
    static constexpr int32_t STAGE00_STORY_ROOM = 5;
    void Boot(int32_t room = STAGE01_ROOM)
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
        options.install = Game_Install;
        harness.OnRoomStart(
            [this, room](int32_t started)
            {
                if (started == STAGE01_ROOM) PlaceInChamber();
                // Stage 00's room as a game past its opening and flight scene, whose take-over
                // of the camera would hold it.
                if (started == room && room == STAGE00_STORY_ROOM)
                    for (int seen : {201, 202})
                        Game_SetElement(Game_Global(VAR_save_temp), seen, "1");
                if (started == room && onStage) onStage();
            });
        ASSERT_TRUE(harness.Boot(options));
        ASSERT_TRUE(harness.RunUntilRoom(QUICK_TEST_ROOM, 120));
        ASSERT_TRUE(harness.GotoRoom(room));
        ASSERT_TRUE(harness.RunUntilRoom(room, 5));
        harness.Record("camera_set_view_pos");
        // The draw event moves the object (to (0, 0), or to the view's corner while the pause
        // screen shows): hidden, it keeps the camera point its step leaves, which these tests read.
        Set("visible", 0);
    }

    // Stage 01's player and view put where the stub stage rooms have them.
    void PlaceInChamber()
    {
        for (const char* part : {"player", "player_under"})
        {
            harness.Set(part, "x", START_X);
            harness.Set(part, "y", START_Y);
        }
        harness.Call("camera_set_view_pos", {Camera(), START_VIEW_X, START_VIEW_Y});
    }

    CInstance* Scroll() { return Instance_FindByID(harness.FirstInstance("scroll")); }
    double Real(const char* variable) { return harness.Get("scroll", variable).real; }
    GameHarnessValue Value(const char* variable) { return harness.Get("scroll", variable); }
    void Set(const char* variable, const GameHarnessValue& value) { harness.Set("scroll", variable, value); }
    void PlacePlayer(double x, double y)
    {
        harness.Set("player", "x", x);
        harness.Set("player", "y", y);
        if (holding) HoldPlayer();
    }
    // Holds the player as a scene does (its step does nothing), so that a placed player stays
    // exactly where it is put, even inside a wall.
    // The hold lasts two steps: each placement renews it.
    void HoldPlayer()
    {
        holding = true;
        TestHoldPlayer(harness);
    }
    double PlayerX() { return harness.Get("player", "x").real; }
    double PlayerY() { return harness.Get("player", "y").real; }

    // Row `row` of one of the object's grids.
    std::string GridRow(GameVariable grid, int row)
    {
        const GameValue rows = Game_Var(Scroll(), grid);
        const char* text = Game_Element(rows, row).Text();
        return text ? text : "<not a string>";
    }

    // An element of the global progress array, as a test sees it.
    GameHarnessValue Progress(int index)
    {
        const GameValue element = Game_Element(Game_Global(VAR_save_temp), index);
        return GameHarnessValue::From(&element.v);
    }
    std::vector<GameHarnessValue> ExploredFlags()
    {
        std::vector<GameHarnessValue> flags;
        for (int i = FIRST_FLAG; i <= LAST_FLAG; ++i)
            flags.push_back(Progress(i));
        return flags;
    }
    double ProgressLength()
    {
        return Game_Call(Scroll(), Scroll(), FN_array_length_1d, Game_Global(VAR_save_temp)).Real();
    }

    // The view's top-left corner, and the corners the step set in the last frame.
    int32_t Camera() { return Game_Builtin(Scroll(), BV_view_camera, 0).Int(); }
    double ViewX() { return harness.Call("camera_get_view_x", {Camera()}).real; }
    double ViewY() { return harness.Call("camera_get_view_y", {Camera()}).real; }
    std::vector<GameHarnessCall> ViewMovesThisFrame()
    {
        std::vector<GameHarnessCall> moves;
        for (const GameHarnessCall& call : harness.Calls("camera_set_view_pos"))
            if (call.frame == harness.Frame()) moves.push_back(call);
        return moves;
    }

    // Lets the player land from its placed position and stand.
    void Settle() { harness.Run(30); }

    // How many recorded surface_free calls named the surface.
    int Frees(double surface)
    {
        int n = 0;
        for (const GameHarnessCall& call : harness.Calls("surface_free"))
            n += call.args[0].real == surface;
        return n;
    }

    std::function<void()> onStage;
    bool holding = false;
    GameHarness harness;
};

// The engine's round: halves to the even neighbour.
double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

// ---- Create and Room End --------------------------------------------------------------------

TEST_F(ScrollStage, CreateGivesTheStartValuesTheGridsAndTheMapSurface)
{
    Boot();
    EXPECT_EQ(Real("depth"), -1900);
    EXPECT_EQ(Value("task_select"), GameHarnessValue(1));
    EXPECT_EQ(Value("map_string"), GameHarnessValue(""));
    EXPECT_EQ(Value("pause_count3"), GameHarnessValue(20));
    for (const char* zero :
         {"pause_count",     "pause_count2",  "pause_count4",   "count",       "anim",
          "scroll_mode",     "wall_mode",     "vertical_shake", "shake_count", "area_move",
          "area_move_count", "destination_x", "destination_y",  "v_scrollx",   "v_scrolly",
          "map_point_x",     "map_point_y",   "x_separate",     "y_separate",  "writing_map",
          "surf_true",       "map100"})
        EXPECT_EQ(Value(zero), GameHarnessValue(0)) << zero;

    const double surface = Real("map_surf");
    EXPECT_EQ(harness.Call("surface_exists", {surface}), GameHarnessValue(1));
    EXPECT_EQ(harness.Call("surface_get_width", {surface}), GameHarnessValue(1024));
    EXPECT_EQ(harness.Call("surface_get_height", {surface}), GameHarnessValue(1024));

    for (GameVariable grid : {VAR_maps, VAR_map_door, VAR_map_stage})
    {
        const GameValue rows = Game_Var(Scroll(), grid);
        ASSERT_EQ(Game_Call(Scroll(), Scroll(), FN_array_length_1d, rows).Real(), 19);
        for (int row = 0; row < 19; ++row)
            EXPECT_EQ(GridRow(grid, row).size(), 41u) << "grid " << grid << " row " << row;
    }
    struct RowCase
    {
        GameVariable grid;
        int row;
        const char* text;
    };
    for (const RowCase& c : {RowCase{VAR_maps, 0, "79999999999999999999999999999999999999997"},
                             RowCase{VAR_maps, 13, "9aaabb$chggftvvv%wwaa$bbbccdefgsrrqq$o##9"},
                             RowCase{VAR_maps, 17, "9[]][[]][[]][[########qqqqo?############9"},
                             RowCase{VAR_map_door, 1, "9#########12BB132C##a1332d*#############9"},
                             RowCase{VAR_map_door, 16, "9#########13212#####132ee1213332########9"},
                             RowCase{VAR_map_stage, 10, "9##########11#######25544444444433######9"},
                             RowCase{VAR_map_stage, 18, "79999999998999899999999999999999999999997"}})
        EXPECT_EQ(GridRow(c.grid, c.row), c.text) << "grid " << c.grid << " row " << c.row;

    const GameValue boxes = Game_Var(Scroll(), VAR_gomibako_list2);
    EXPECT_EQ(Game_Element(boxes, 0).Real(), 100468);
    EXPECT_EQ(Game_Element(boxes, 1).Real(), 100594);
    EXPECT_EQ(Game_Element(boxes, 2).Real(), 100472);
}

TEST_F(ScrollStage, TheSolidObjectsListIsTheOneOfCreationTime)
{
    Boot();
    const GameValue atCreation = Game_Var(Scroll(), VAR_collision_temp);
    const GameValue global = Game_Global(VAR_collision_array);
    ASSERT_EQ(Game_Call(Scroll(), Scroll(), FN_array_length_1d, atCreation).Real(),
              Game_Call(Scroll(), Scroll(), FN_array_length_1d, global).Real());
    const double first = Game_Element(atCreation, 0).Real();
    EXPECT_EQ(Game_Element(global, 0).Real(), first);

    // A later list in the global does not reach the copy.
    Game_Global(VAR_collision_array) = Game_Array(Scroll(), Scroll(), 1, 2);
    EXPECT_EQ(Game_Element(Game_Var(Scroll(), VAR_collision_temp), 0).Real(), first);
}

TEST_F(ScrollStage, RoomEndFreesTheMapSurfaceOnceAndNothingWhenItIsGone)
{
    Boot();
    harness.Record("surface_free");
    harness.Run(2);
    const double surface = Real("map_surf");
    ASSERT_TRUE(harness.GotoRoom(5));
    ASSERT_TRUE(harness.RunUntilRoom(5, 5));
    EXPECT_EQ(Frees(surface), 1);
    EXPECT_EQ(harness.Call("surface_exists", {surface}), GameHarnessValue(0));

    // The next room's surface, freed by someone else before its room ends.
    const double next = Real("map_surf");
    EXPECT_EQ(harness.Call("surface_exists", {next}), GameHarnessValue(1));
    harness.Call("surface_free", {next});
    harness.ClearCalls();
    ASSERT_TRUE(harness.GotoRoom(STAGE01_ROOM));
    ASSERT_TRUE(harness.RunUntilRoom(STAGE01_ROOM, 5));
    EXPECT_EQ(Frees(next), 0);
}

// ---- The stage controllers ------------------------------------------------------------------

TEST_F(ScrollStage, EachStageRoomLaysItsRoomAtItsControllersStartCellAndRunsWithoutError)
{
    struct Case
    {
        int32_t room;
        const char* controller;
        int startX, startY;
        // The row of the room's screen the player starts in.
        int screenRow = 2;
    };
    Boot();
    for (const Case& c :
         {Case{5, "stage00_task", 0, 9, 4}, Case{7, "stage02_task", 26, 9}, Case{8, "stage03_task", 22, 5},
          Case{9, "stage04_task", 19, 0}, Case{10, "stage05_task", 8, 0}, Case{11, "stage06_task", 0, 16},
          Case{6, "stage01_task", 18, 9}})
    {
        SCOPED_TRACE(c.room);
        ASSERT_TRUE(harness.GotoRoom(c.room));
        ASSERT_TRUE(harness.RunUntilRoom(c.room, 5));
        EXPECT_EQ(harness.Get(c.controller, "stage_start_x"), GameHarnessValue(c.startX));
        EXPECT_EQ(harness.Get(c.controller, "stage_start_y"), GameHarnessValue(c.startY));
        // The player stands in the room's screen (1, 2), in room 5 (1, 4): its cell is the start
        // cell moved by that.
        harness.Run(10);
        EXPECT_EQ(Value("task_select"), GameHarnessValue(c.room - 5));
        EXPECT_EQ(Value("map_point_x"), GameHarnessValue(c.startX + 1));
        EXPECT_EQ(Value("map_point_y"), GameHarnessValue(c.startY + c.screenRow));
    }
}

TEST_F(ScrollStage, TheStage05ControllerStartsItsSwayCounterAtZero)
{
    Boot(10);
    EXPECT_EQ(harness.Get("stage05_task", "stage05_round"), GameHarnessValue(0));
}

// ---- Cells ------------------------------------------------------------------------------------

TEST_F(ScrollStage, ThePlayersScreenCellRoundsHalvesToEven)
{
    struct Case
    {
        double x, y;
        int column, row;
    };
    Boot(5);
    HoldPlayer();
    for (const Case& c : {Case{100, 100, 0, 9}, Case{660, 100, 1, 9}, Case{640, 100, 1, 9},
                          Case{1280, 100, 1, 9}, Case{1920, 100, 3, 9}})
    {
        SCOPED_TRACE(c.x);
        PlacePlayer(c.x, c.y);
        harness.Run(1);
        EXPECT_EQ(Value("map_point_x"), GameHarnessValue(c.column));
        EXPECT_EQ(Value("map_point_y"), GameHarnessValue(c.row));
    }
}

TEST_F(ScrollStage, ACorrectedScreenCellMovesTheCurrentCellIntoTheRoomsOwnPart)
{
    Boot(5);
    HoldPlayer();
    // Room 5's screen cell (19, 13) belongs to the next stage's part: the current cell is (18, 13).
    for (int step = 0; step < 6; ++step)
    {
        PlacePlayer(19 * 640 + 100, 4 * 360 + 100);
        harness.Run(1);
    }
    EXPECT_EQ(Value("x_separate"), GameHarnessValue(-1));
    EXPECT_EQ(Value("y_separate"), GameHarnessValue(0));
    EXPECT_EQ(Value("map_point_x"), GameHarnessValue(19));
    EXPECT_EQ(Value("map_point_y"), GameHarnessValue(13));
    EXPECT_EQ(Value("map_string"), GameHarnessValue("w"));
    EXPECT_EQ(Value("writing_map"), GameHarnessValue(18 + 39 * 12));
    EXPECT_EQ(Progress(786), GameHarnessValue("1"));
    EXPECT_NE(Progress(787), GameHarnessValue("1"));

    // Back in an uncorrected screen the correction is cleared again.
    PlacePlayer(START_X, 700);
    harness.Run(1);
    EXPECT_EQ(Value("x_separate"), GameHarnessValue(0));
}

TEST_F(ScrollStage, Room10KeepsItsCorrectionsAsTheyAre)
{
    Boot(10);
    // Screens that another room corrects, and the room's own: nothing in room 10 changes them.
    for (const double x : {START_X, 11 * 640 + 100.0, 10 * 640 + 100.0})
    {
        PlacePlayer(x, 13 * 360 + 100);
        harness.Run(1);
        EXPECT_EQ(Value("x_separate"), GameHarnessValue(0));
        EXPECT_EQ(Value("y_separate"), GameHarnessValue(0));
    }
    // Nor does it clear a correction that is there.
    Set("x_separate", 1);
    PlacePlayer(START_X, 700);
    harness.Run(1);
    EXPECT_EQ(Value("x_separate"), GameHarnessValue(1));
    // The current cell is the screen cell (9, 1) moved one column: cell (10, 1), "z".
    EXPECT_EQ(Value("map_point_x"), GameHarnessValue(9));
    EXPECT_EQ(Value("map_string"), GameHarnessValue("z"));
}

// ---- Explored cells ---------------------------------------------------------------------------

TEST_F(ScrollStage, TheCurrentCellIsMarkedExploredFromTheSixthStep)
{
    Boot();
    const std::vector<GameHarnessValue> before = ExploredFlags();
    ASSERT_NE(Progress(709), GameHarnessValue("1"));
    for (int step = 1; step <= 5; ++step)
    {
        harness.Run(1);
        EXPECT_EQ(ExploredFlags(), before) << "step " << step;
    }
    EXPECT_EQ(Value("map_string"), GameHarnessValue("#"));
    harness.Run(1);
    // The player at (720, 991) stands in cell (19, 11).
    EXPECT_EQ(Progress(709), GameHarnessValue("1"));
    std::vector<GameHarnessValue> expected = before;
    expected[709 - FIRST_FLAG] = GameHarnessValue("1");
    EXPECT_EQ(ExploredFlags(), expected);
    EXPECT_EQ(Value("map_string"), GameHarnessValue("#"));
}

TEST_F(ScrollStage, AFlagIsWrittenOncePerEntryIntoACell)
{
    Boot();
    harness.Run(6);
    ASSERT_EQ(Progress(709), GameHarnessValue("1"));
    // Staying in the cell writes it no more.
    Game_SetElement(Game_Global(VAR_save_temp), 709, 0);
    harness.Run(3);
    EXPECT_EQ(Progress(709), GameHarnessValue(0));
    // The cell to the left, (18, 11), then back: each entry writes its flag.
    PlacePlayer(100, START_Y - 10);
    harness.Run(1);
    EXPECT_EQ(Progress(708), GameHarnessValue("1"));
    PlacePlayer(START_X, START_Y - 10);
    harness.Run(1);
    EXPECT_EQ(Progress(709), GameHarnessValue("1"));
}

// ---- Follow and map-room bounds -------------------------------------------------------------

TEST_F(ScrollStage, TheFirstStepSnapsTheTargetToThePlayer)
{
    Boot();
    // Eased from (0, 0) the target would be (72, 95.9): 72 lies more than 640 px left of the player.
    harness.Run(1);
    EXPECT_EQ(Real("destination_x"), PlayerX());
    EXPECT_EQ(Real("destination_y"), PlayerY() - 32);
    EXPECT_EQ(PlayerX(), START_X);
}

TEST_F(ScrollStage, StandingStillTheTargetClosesATenthOfTheDistanceAStep)
{
    Boot();
    Settle();
    Set("destination_x", PlayerX() - 200);
    Set("destination_y", PlayerY() - 32 - 150);
    for (int step = 0; step < 5; ++step)
    {
        const double x = Real("destination_x");
        const double y = Real("destination_y");
        harness.Run(1);
        EXPECT_DOUBLE_EQ(Real("destination_x"), x + (PlayerX() - x) * 0.1);
        EXPECT_DOUBLE_EQ(Real("destination_y"), y + (PlayerY() - 32 - y) * 0.1);
    }
}

TEST_F(ScrollStage, ATargetAScreenFromThePlayerJumpsToItInEitherMode)
{
    struct Case
    {
        double dx, dy; // the eased target's offset from the player
        bool jumps;
    };
    const Case cases[] = {{640, 0, true},  {-640, 0, true},  {0, 360, true},  {0, -360, true},
                          {639, 0, false}, {-639, 0, false}, {0, 359, false}, {0, -359, false}};
    Boot();
    Settle();
    for (const int mode : {0, 1})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " offset " << c.dx << ", " << c.dy);
            const double px = PlayerX();
            const double py = PlayerY();
            Set("scroll_mode", mode);
            double x = px + c.dx;
            double y = py + c.dy;
            if (mode == 0)
            {
                // Eased after the player, the target must start 1/0.9 of the offset away.
                x = px + c.dx / 0.9;
                y = py - 32 + (c.dy + 32) / 0.9;
            }
            else
            {
                // Eased to the fixed point, it stays on it.
                Set("v_scrollx", x);
                Set("v_scrolly", y);
            }
            Set("destination_x", x);
            Set("destination_y", y);
            harness.Run(1);
            if (c.jumps)
            {
                EXPECT_EQ(Real("destination_x"), px);
                EXPECT_EQ(Real("destination_y"), py - 32);
            }
            else
            {
                EXPECT_NEAR(Real("destination_x"), px + c.dx, 1e-6);
                EXPECT_NEAR(Real("destination_y"), py + c.dy, 1e-6);
            }
        }
}

TEST_F(ScrollStage, InAOneCellMapRoomTheCameraStaysOnTheCell)
{
    Boot(5);
    // Cell (6, 11), "!", is a map room of its own: room 5's screen (6, 2), centred at (4160, 900).
    const double places[][2] = {{3850, 740}, {4470, 740}, {3850, 1070}, {4470, 1070}, {4160, 900}};
    for (int step = 0; step < 60; ++step)
    {
        PlacePlayer(places[step % 5][0], places[step % 5][1]);
        harness.Run(1);
        ASSERT_EQ(Value("map_string"), GameHarnessValue("!"));
        EXPECT_EQ(Real("x"), 4160);
        EXPECT_EQ(Real("y"), 900);
    }
    EXPECT_EQ(ViewX(), 4160 - 320);
    EXPECT_EQ(ViewY(), 900 - 180);
}

TEST_F(ScrollStage, InATwoCellMapRoomTheCameraMovesBetweenTheCellCentresAndNeverBeyond)
{
    Boot(5);
    HoldPlayer();
    // Cells (4, 13) and (5, 13), "b": room 5's screens (4, 4) and (5, 4), centres x 2880 and 3520.
    bool between = false;
    double lowest = 1e9;
    double highest = -1e9;
    for (double x = 2570; x <= 3830; x += 15)
    {
        PlacePlayer(x, 1600);
        harness.Run(1);
        ASSERT_EQ(Value("map_string"), GameHarnessValue("b"));
        const double target = Real("destination_x");
        // The camera point is the instance's own x, a single-precision number.
        EXPECT_FLOAT_EQ(Real("x"), std::clamp(target, 2880.0, 3520.0)) << "target " << target;
        EXPECT_EQ(Real("y"), 1620);
        lowest = std::min(lowest, Real("x"));
        highest = std::max(highest, Real("x"));
        between = between || (Real("x") > 2880 && Real("x") < 3520);
    }
    for (int step = 0; step < 60; ++step)
    {
        PlacePlayer(3830, 1600);
        harness.Run(1);
    }
    highest = std::max(highest, Real("x"));
    EXPECT_EQ(lowest, 2880);
    EXPECT_EQ(highest, 3520);
    EXPECT_TRUE(between);
}

TEST_F(ScrollStage, RoomFivesCameraFollowsSidewaysInsideItsMapRoom)
{
    Boot(5);
    // Cells (1..3, 13) are one map room: the camera follows the target between x 960 and 2240.
    for (int step = 0; step < 40; ++step)
    {
        PlacePlayer(1500, 1600);
        harness.Run(1);
        EXPECT_FLOAT_EQ(Real("x"), Real("destination_x"));
    }
    EXPECT_NEAR(Real("x"), 1500, 30);
    const std::vector<GameHarnessCall> moves = ViewMovesThisFrame();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].args[1].real, RoundHalfEven(Real("x") - 320));
}

TEST_F(ScrollStage, AFixedTargetStartsFromTheViewAtTheSwitch)
{
    Boot();
    Settle();
    // Standing at (720, 991), the camera point is (720, 900): the view below the cell's centre is
    // another map room.
    ASSERT_EQ(Real("x"), START_X);
    ASSERT_EQ(Real("y"), 900);
    EXPECT_EQ(Real("v_scrollx"), Real("x"));
    EXPECT_EQ(Real("v_scrolly"), Real("y"));
    Set("scroll_mode", 1);
    Set("v_scrollx", 900);
    for (int step = 0; step < 5; ++step)
    {
        const double x = Real("destination_x");
        const double y = Real("destination_y");
        harness.Run(1);
        EXPECT_DOUBLE_EQ(Real("destination_x"), x + (900 - x) * 0.1);
        EXPECT_DOUBLE_EQ(Real("destination_y"), y + (900 - y) * 0.1);
        EXPECT_EQ(Real("v_scrollx"), 900);
        EXPECT_EQ(Real("v_scrolly"), 900);
    }
    // Back to following, the fixed target follows the camera point again.
    Set("scroll_mode", 0);
    harness.Run(1);
    EXPECT_EQ(Real("v_scrollx"), Real("x"));
    EXPECT_EQ(Real("v_scrolly"), Real("y"));
}

// ---- Room 6's view ------------------------------------------------------------------------------

TEST_F(ScrollStage, LeftOfX960TheTestStagesViewNeverMoves)
{
    Boot();
    for (const double x : {START_X, 300.0, 900.0})
    {
        PlacePlayer(x, 800);
        for (int step = 0; step < 40; ++step)
        {
            harness.Run(1);
            EXPECT_TRUE(ViewMovesThisFrame().empty()) << "camera x " << Real("x");
            EXPECT_LT(Real("x"), 960);
        }
    }
    EXPECT_EQ(ViewX(), START_VIEW_X);
    EXPECT_EQ(ViewY(), START_VIEW_Y);
}

TEST_F(ScrollStage, RightOfX960TheViewHoldsItsXAndFollowsTheTargetVertically)
{
    Boot();
    PlacePlayer(980, START_Y);
    harness.Run(40);
    ASSERT_NEAR(PlayerY(), START_Y, 1);
    // Standing on the floor: the target is below the cell's centre, so the camera point is (960, 900).
    EXPECT_EQ(Real("x"), 960);
    EXPECT_EQ(Real("y"), 900);
    EXPECT_EQ(ViewX(), 640);
    EXPECT_EQ(ViewY(), 720);

    // Lifted into the air the player falls back; the view follows the target's rise above 900.
    PlacePlayer(980, 600);
    bool lifted = false;
    for (int step = 0; step < 90; ++step)
    {
        harness.Run(1);
        const double target = Real("destination_y");
        const std::vector<GameHarnessCall> moves = ViewMovesThisFrame();
        if (Real("y") < 540)
        {
            EXPECT_TRUE(moves.empty());
            continue;
        }
        ASSERT_EQ(moves.size(), 1u) << "target " << target;
        EXPECT_EQ(moves[0].args[1].real, 640);
        // In the floor's row the cell below is another map room: the point stops at the centre
        // 900; in the row above, the cells below and above are its own, so it follows the target.
        const double centre = Value("map_point_y").real == 11 ? std::min(target, 900.0) : target;
        EXPECT_EQ(moves[0].args[2].real, RoundHalfEven(static_cast<float>(centre) - 180));
        lifted = lifted || moves[0].args[2].real < 720;
    }
    EXPECT_TRUE(lifted);
    EXPECT_EQ(ViewY(), 720);
}

// The HUD takes the view's corner at the start of its draw: a view moved by this frame's step
// reaches `gauge.xx`, `yy` in this frame's draw, so the steps of the next frame read it.
TEST_F(ScrollStage, TheHudsCornerFollowsTheViewAtTheNextDraw)
{
    Boot();
    PlacePlayer(980, START_Y);
    harness.Run(40);
    PlacePlayer(980, 600);
    double shownY = harness.Get("gauge", "yy").real;
    int moved = 0;
    for (int step = 0; step < 90; ++step)
    {
        harness.Run(1);
        const double hudY = harness.Get("gauge", "yy").real;
        EXPECT_EQ(harness.Get("gauge", "xx").real, ViewX());
        EXPECT_EQ(hudY, ViewY());
        if (hudY != shownY) ++moved;
        shownY = hudY;
    }
    EXPECT_GT(moved, 0);
}

// ---- Change veil ------------------------------------------------------------------------------

TEST_F(ScrollStage, ACrossingIntoAnotherMapRoomFreezesTheViewUnderTheVeil)
{
    Boot();
    Settle();
    PlacePlayer(980, START_Y);
    harness.Run(20);
    ASSERT_EQ(Value("map_string"), GameHarnessValue("#"));
    // x 1300 is cell (20, 11), "g".
    const double veil[] = {0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25, 0, 0};
    for (int step = 0; step < 9; ++step)
    {
        SCOPED_TRACE(step);
        PlacePlayer(1300, START_Y - 10);
        harness.Run(1);
        EXPECT_EQ(Real("area_move_count"), veil[step]);
        EXPECT_EQ(Value("map_string"), GameHarnessValue("g"));
        EXPECT_EQ(ViewMovesThisFrame().empty(), step < 3);
    }
    EXPECT_EQ(Real("x"), 1600);
    EXPECT_EQ(Value("area_move"), GameHarnessValue(0));
}

// The first step's cell always differs from the empty character of the create event; neither
// that nor a crossing in the room's first five steps shows the veil.
TEST_F(ScrollStage, ACrossingOnTheFirstStepShowsNoVeil)
{
    onStage = [this] { PlacePlayer(1300, START_Y - 10); };
    Boot();
    for (int step = 1; step <= 10; ++step)
    {
        PlacePlayer(1300, START_Y - 10);
        harness.Run(1);
        EXPECT_EQ(Real("area_move_count"), 0) << "step " << step;
        EXPECT_EQ(Value("map_string"), GameHarnessValue("g"));
    }
}

TEST_F(ScrollStage, ACrossingInTheFirstFiveStepsShowsNoVeil)
{
    Boot();
    harness.Run(2);
    for (int step = 3; step <= 12; ++step)
    {
        PlacePlayer(1300, START_Y - 10);
        harness.Run(1);
        EXPECT_EQ(Real("area_move_count"), 0) << "step " << step;
        EXPECT_EQ(Value("area_move"), GameHarnessValue(0));
        // The view is not held: it moves on every step of the crossing.
        EXPECT_EQ(ViewMovesThisFrame().size(), 1u) << "step " << step;
    }
    EXPECT_EQ(Value("map_string"), GameHarnessValue("g"));
}

// The fifth step is still a warm-up step: a crossing in it shows no veil either.
TEST_F(ScrollStage, ACrossingInTheFifthStepShowsNoVeil)
{
    Boot();
    harness.Run(4);
    PlacePlayer(1300, START_Y - 10);
    harness.Run(1);
    EXPECT_EQ(Value("map_string"), GameHarnessValue("g"));
    EXPECT_EQ(Value("area_move"), GameHarnessValue(0));
    EXPECT_EQ(Real("area_move_count"), 0);
}

// ---- Shake and sway -------------------------------------------------------------------------------

TEST_F(ScrollStage, AShakeFlipsAndDecaysEverySecondStepThenEnds)
{
    Boot();
    PlacePlayer(980, START_Y);
    harness.Run(40);
    ASSERT_EQ(ViewY(), 720);
    Set("vertical_shake", 10);
    Set("shake_count", 0);
    double shake = 10;
    double phase = 0;
    std::vector<double> seen;
    for (int step = 0; step < 80; ++step)
    {
        if (shake > 0 || shake < 0) phase += 1;
        if (shake != 0 && phase == 1)
        {
            shake = -(shake * 0.85);
            phase = -1;
        }
        if (shake > -0.1 && shake < 0.1) shake = 0;
        harness.Run(1);
        EXPECT_DOUBLE_EQ(Real("vertical_shake"), shake) << "step " << step;
        const std::vector<GameHarnessCall> moves = ViewMovesThisFrame();
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].args[2].real, RoundHalfEven(720 + shake)) << "step " << step;
        if (step < 4) seen.push_back(moves[0].args[2].real);
    }
    EXPECT_EQ(seen, (std::vector<double>{712, 712, 727, 727}));
    EXPECT_EQ(Real("vertical_shake"), 0);
    // Only a shake below 0.1 ends: one of exactly 0.1 in a step without a flip runs on.
    Set("vertical_shake", 0.1);
    Set("shake_count", -1);
    harness.Run(1);
    EXPECT_EQ(Real("vertical_shake"), 0.1);
}

TEST_F(ScrollStage, Room10SwaysItsViewWithTheStage05Counter)
{
    Boot(10);
    PlacePlayer(980, START_Y);
    // The stage's controller advances its counter every step but in the player's time stop:
    // the stop holds it at the values the test sets.
    harness.Set("player", "pause", 1);
    harness.Run(40);
    // The camera point is (960, 959) in cell (9, 2): the view's top is 779 without a sway.
    ASSERT_EQ(Real("y"), 959);
    ASSERT_EQ(ViewY(), 779);
    harness.Set("stage05_task", "stage05_round", 45);
    harness.Run(1);
    EXPECT_EQ(ViewY(), 784);
    harness.Set("stage05_task", "stage05_round", 135);
    harness.Run(1);
    EXPECT_EQ(ViewY(), 774);
}

TEST_F(ScrollStage, NoOtherRoomSways)
{
    Boot();
    const int32_t controller = harness.Create("stage05_task", 0, 0);
    ASSERT_NE(controller, NOONE);
    harness.Call("variable_instance_set", {controller, "stage05_round", 45});
    PlacePlayer(980, START_Y);
    harness.Run(40);
    EXPECT_EQ(ViewY(), 720);
}

// ---- Bad positions ------------------------------------------------------------------------------

TEST_F(ScrollStage, APlayerFarOutsideTheMapNeitherGrowsTheProgressArrayNorMovesTheView)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x, y;
    };
    Boot();
    harness.Run(10);
    const double length = ProgressLength();
    HoldPlayer();
    for (const Case& c : {Case{1e12, START_Y}, Case{START_X, 1e12}, Case{-1e6, -1e6}, Case{-12000, START_Y},
                          Case{START_X, -4000}, Case{40000, 20000}, Case{1e300, -1e300}})
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const std::vector<GameHarnessValue> flags = ExploredFlags();
        for (int step = 0; step < 3; ++step)
        {
            PlacePlayer(c.x, c.y);
            harness.Run(1);
        }
        EXPECT_EQ(ProgressLength(), length);
        EXPECT_EQ(ExploredFlags(), flags);
    }
    // A position that is not a number never moves the view.
    PlacePlayer(START_X, START_Y);
    harness.Run(40);
    harness.ClearCalls();
    for (int step = 0; step < 5; ++step)
    {
        PlacePlayer(nan, nan);
        harness.Run(1);
    }
    EXPECT_TRUE(harness.Calls("camera_set_view_pos").empty());
    EXPECT_EQ(ProgressLength(), length);
}

// ---- End to end -----------------------------------------------------------------------------------

TEST_F(ScrollStage, TheQuickTestRuns600FramesOnTheTestStageWithTheCamera)
{
    Boot();
    EXPECT_EQ(harness.Run(600), 600);
    EXPECT_EQ(harness.Room(), STAGE01_ROOM);
    EXPECT_NE(harness.FirstInstance("scroll"), NOONE);
    EXPECT_EQ(Value("count"), GameHarnessValue(600));
    EXPECT_EQ(Progress(709), GameHarnessValue("1"));
}
} // namespace
#endif
