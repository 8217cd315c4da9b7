// Stage 06's controller, the boss rush: the entrance scene, the start pad under the glass
// cover, the run (the white moves from arena to arena, the summoning of each arena's boss
// through a spawner, the watch over its bosses and defeat sequences, the run's time), the
// results (the frozen time, the best record, the rank's rewards, the clear mark and the
// result window), the after-run fade, the fight camera, the bosses' entrance signals and
// the leaving exit. It steps on while the player's time stop holds the world; only a pause
// stops it.
#include "game/shapes/GameConstants.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/StageController.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// ---- Fixed values -----------------------------------------------------------------------------

// The saved-progress elements of this stage: the entrance scene seen, the best run time.
constexpr int RUSH_SCENE_SEEN = 235;
constexpr int RUSH_RECORD = 236;
// The entry code with which the shop's transport brings the player in (and with which the
// leaving exit goes out): the scene's count runs on from the first step; every other code is
// an ordinary entrance.
constexpr int RUSH_TRANSPORT_ENTRY = 7;
constexpr const char* RUSH_TRACK = "ivent07";
constexpr const char* RUSH_RESULT_TRACK = "ivent01";
constexpr const char* RUSH_SCENE_MESSAGE = "#s72";
constexpr int RUSH_BACKDROP_PAIRS = 30;
constexpr int RUSH_BACKDROP_DEPTH = 720;

// The entrance scene's counts: an ordinary entrance jumps to 110; one left press at 150; the
// walk left (while the player is right of the scene's x) from 180.
constexpr int RUSH_ENTRANCE_COUNT = 110;
constexpr int RUSH_FIRST_PRESS_COUNT = 150;
constexpr int RUSH_WALK_COUNT = 180;
constexpr int RUSH_WALK_END_X = 940;
constexpr int RUSH_MUSIC_COUNT = 10;
constexpr int RUSH_CAPTION_X = 320;
constexpr int RUSH_CAPTION_Y = 300;
constexpr int RUSH_CAPTION_DEPTH = -1000;
constexpr int RUSH_CAPTION_LEN = 30;
constexpr int RUSH_CAPTION_TIMER = 180;
constexpr int RUSH_STAGE = 6;

// The start pad's span (inclusive) and, after a run, where the player is walked off it.
constexpr int RUSH_PAD_LEFT = 1092;
constexpr int RUSH_PAD_RIGHT = 1116;
constexpr int RUSH_PAD_WALK_OFF_X = 992;
constexpr int RUSH_GLASS_OPENS_BELOW = 80;
constexpr int RUSH_WALK_OFF_BELOW = 50;
// The glass cover's count when fully closed.
constexpr int RUSH_GLASS_CLOSED = 64;

// The white cover: full at 100, up 2 and down 4 a step during a run.
constexpr int RUSH_WHITE_FULL = 100;
constexpr int RUSH_WHITE_RISE = 2;
constexpr int RUSH_WHITE_FALL = 4;
constexpr int RUSH_WHITE_SOUND = 187;

// The leaving exit: the player left of this x leaves; the fade's steps and the wait at full;
// the room it goes to, and the room it leaves in the room controller's `goto_room`.
constexpr int RUSH_EXIT_X = 607;
constexpr int RUSH_EXIT_SOUND = 127;
constexpr double RUSH_EXIT_FADE_STEP = 0.5;
constexpr int RUSH_EXIT_FADE_FULL = 100;
constexpr int RUSH_EXIT_WAIT = 10;
constexpr int RUSH_EXIT_ROOM = 5;
constexpr int RUSH_EXIT_CONTROLLER_ROOM = 11;

// The arenas: where a move puts the player (by `frame_x` before the move; the last row is
// the way back to the start area), where each arena's spawner stands and what it brings (by
// `enemy_x` before the summoning), and what must be gone for an arena to be cleared.
struct RushPoint
{
    double x, y;
};
constexpr RushPoint RUSH_MOVES[] = {{1822, 672}, {3200, 672}, {4480, 672},
                                    {5760, 672}, {7040, 672}, {8224, 672}};
constexpr RushPoint RUSH_START_POINT = {1104, 656};
constexpr int RUSH_ARENAS = 6;
constexpr int RUSH_RETURN_ROW = 6;
constexpr int RUSH_VIEW_ABOVE_PLAYER = 32;

struct RushSummon
{
    double x, y;
    int sprite;
    const char* track;
};
constexpr RushSummon RUSH_SUMMONS[RUSH_ARENAS] = {
    {2014, 640, 648, "boss00"}, {3440, 480, 649, "boss01"}, {4480, 512, 650, "boss02"},
    {5760, 502, 651, "boss03"}, {7360, 512, 652, "boss04"}, {8416, 640, 654, "boss07"},
};
// Arena 5's second boss: its spawner at the view's centre column, on its own depth.
constexpr double RUSH_SECOND_SUMMON_DX = 320;
constexpr double RUSH_SECOND_SUMMON_Y = 472;
constexpr double RUSH_SECOND_SUMMON_DEPTH = 450;
constexpr int RUSH_SECOND_SUMMON_SPRITE = 653;
constexpr const char* RUSH_SECOND_SUMMON_TRACK = "boss06";
constexpr double RUSH_SPAWNER_ABOVE_PLAYER = 10;

// What must be gone for arenas 1 to 4 and 6 (arena 5's two bosses are watched in turn).
constexpr GameObject RUSH_WATCH_1[] = {OBJ_QVenemy_0_08, OBJ_QVdestroy_0_08};
constexpr GameObject RUSH_WATCH_2[] = {OBJ_QVenemy_0_12, OBJ_QVdestroy_0_12};
constexpr GameObject RUSH_WATCH_3[] = {OBJ_QVenemy_0_28, OBJ_QVdestroy_0_28};
constexpr GameObject RUSH_WATCH_4[] = {OBJ_QVenemy_0_46, OBJ_QVdestroy_0_46};
constexpr GameObject RUSH_WATCH_5A[] = {OBJ_QVenemy_0_60, OBJ_QVdestroy_0_60};
constexpr GameObject RUSH_WATCH_5B[] = {OBJ_QVenemy_0_70, OBJ_QVdestroy_0_70};
constexpr GameObject RUSH_WATCH_6[] = {OBJ_QVenemy_0_0a, OBJ_QVdestroy_0_0a, OBJ_QVenemy_0_1a,
                                       OBJ_QVdestroy_0_1a};
constexpr std::span<const GameObject> RUSH_WATCH_PLAIN[] = {RUSH_WATCH_1, RUSH_WATCH_2, RUSH_WATCH_3,
                                                            RUSH_WATCH_4};
constexpr int RUSH_TWIN_ROW = 4;
constexpr int RUSH_LAST_ROW = 5;

// The fight camera's rows, tested in order (a later row that holds wins): the boss or spawner
// the view centre keeps level with, halfway from the player. The first is followed while the
// HUD's boss bar is up; the spawner whenever one exists; the rest while they ask for it.
enum class RushCameraTest
{
    BossBar,
    CameraFlag,
    Exists,
};
struct RushCameraRow
{
    GameObject object;
    RushCameraTest test;
};
constexpr RushCameraRow RUSH_CAMERA_ROWS[] = {
    {OBJ_QVenemy_0_08, RushCameraTest::BossBar},    {OBJ_QVenemy_0_12, RushCameraTest::CameraFlag},
    {OBJ_QVenemy_0_28, RushCameraTest::CameraFlag}, {OBJ_QVenemy_0_46, RushCameraTest::CameraFlag},
    {OBJ_QVenemy_0_60, RushCameraTest::CameraFlag}, {OBJ_QVenemy_0_70, RushCameraTest::CameraFlag},
    {OBJ_QVenemy_0_0a, RushCameraTest::CameraFlag}, {OBJ_QVenemy_0_1a, RushCameraTest::CameraFlag},
    {OBJ_enemy_create_red, RushCameraTest::Exists},
};

// The results: the window opens and closes by 0.05 a step; the dismiss button is heard from
// the 60th results step on.
constexpr double RUSH_WINDOW_STEP = 0.05;
constexpr int RUSH_DISMISS_FROM = 60;
struct RushReward
{
    const char* achievement; // null: none
    int gems6;
    int gems5;
};
constexpr RushReward RUSH_REWARDS[] = {
    {"morvane_18", 20, 20}, {"morvane_19", 15, 20}, {"morvane_20", 10, 15}, {nullptr, 8, 10},
    {nullptr, 6, 8},        {nullptr, 5, 7},        {nullptr, 4, 6},        {nullptr, 3, 5},
};

// ---- Access -----------------------------------------------------------------------------------

GameValue& Var(CInstance* self, GameVariable var)
{
    return Game_Var(self, var);
}
void RushInput(const GameValue& ignore)
{
    StoryScene_Set(OBJ_input_task, VAR_ignore_A, ignore);
}
void RushPressLeft()
{
    StoryScene_Set(OBJ_input_task, VAR_v_button_left, 1);
}
GameValue RushRecord()
{
    return Game_Element(Game_Global(VAR_save_temp), RUSH_RECORD);
}
// The row a controller number picks: the whole number it equals, or -1 for none.
int RushRow(const GameValue& value, int rows)
{
    for (int row = 0; row < rows; ++row)
        if (value == GameValue(row)) return row;
    return -1;
}
bool RushAnyExists(CInstance* self, CInstance* other, std::span<const GameObject> objects)
{
    for (GameObject object : objects)
        if (Game_Exists(self, other, object)) return true;
    return false;
}

// ---- Sections outside a run -------------------------------------------------------------------

void RushBackdrops(CInstance* self, CInstance* other)
{
    if (Var(self, VAR_room_count) != GameValue(1)) return;
    for (int i = 0; i < RUSH_BACKDROP_PAIRS; ++i)
    {
        Game_Make(self, other, 0, 0, RUSH_BACKDROP_DEPTH, OBJ_stage06_back_line2);
        Game_Make(self, other, 0, 0, RUSH_BACKDROP_DEPTH, OBJ_stage06_back_line);
    }
}

void RushEntranceScene(CInstance* self, CInstance* other)
{
    if (Var(self, VAR_room_count) == GameValue(1) &&
        Game_Global(VAR_mapchange_pos) != GameValue(RUSH_TRANSPORT_ENTRY))
    {
        RushInput(1);
        Var(self, VAR_room_count) = RUSH_ENTRANCE_COUNT;
        Game_Global(VAR_music_play) = RUSH_TRACK;
    }
    if (StageController_Flag(RUSH_SCENE_SEEN))
    {
        if (Var(self, VAR_room_count) == GameValue(RUSH_ENTRANCE_COUNT)) RushInput(0);
        return;
    }
    if (Var(self, VAR_room_count) == GameValue(1)) Game_Global(VAR_music_play) = RUSH_TRACK;
    if (Var(self, VAR_room_count) < GameValue(RUSH_FIRST_PRESS_COUNT)) return;
    if (Var(self, VAR_room_count) == GameValue(RUSH_FIRST_PRESS_COUNT)) RushPressLeft();
    if (Var(self, VAR_room_count) < GameValue(RUSH_WALK_COUNT)) return;
    if (Player_X() > GameValue(RUSH_WALK_END_X))
        RushPressLeft();
    else if (!Var(self, VAR_ivent_bool00))
    {
        Game_Script(psl_Script_message_create, self, other, RUSH_SCENE_MESSAGE);
        Var(self, VAR_ivent_bool00) = 1;
    }
    if (!Game_Script(psl_Script_message_end, self, other, RUSH_SCENE_MESSAGE).Bool()) return;
    StageController_SetFlag(RUSH_SCENE_SEEN);
    RushInput(0);
    const SplitFlapStageTitle& title = SPLIT_FLAP_STAGE_TITLES[RUSH_STAGE];
    SplitFlap_Make(self, other, StoryScene_Read(OBJ_gauge, VAR_xx) + RUSH_CAPTION_X,
                   StoryScene_Read(OBJ_gauge, VAR_yy) + RUSH_CAPTION_Y, RUSH_CAPTION_DEPTH,
                   OBJ_patapata_anim_j, Game_Global(VAR_steam_china) ? title.chinese : title.japanese,
                   RUSH_CAPTION_LEN, RUSH_CAPTION_TIMER);
}

void RushStartPad(CInstance* self)
{
    if (Var(self, VAR_bosslash_start)) return;
    const GameValue x = Player_X();
    if (x < GameValue(RUSH_PAD_LEFT) || x > GameValue(RUSH_PAD_RIGHT)) return;
    if (Game_VarOf(Game_Object(OBJ_player), VAR_ground_D) != GameValue(0)) return;
    StoryScene_Set(OBJ_player, VAR_up_vision_on, 1);
    if (StoryScene_Read(OBJ_input_task, VAR_button_up_count) != GameValue(1)) return;
    Var(self, VAR_bosslash_start) = 1;
    Var(self, VAR_bosslash_x) = 1;
    StoryScene_Set(OBJ_stage06_vr_glass, VAR_close, 1);
}

void RushAfterRunFade(CInstance* self)
{
    GameValue& white = Var(self, VAR_bosslash_white);
    if (white > GameValue(0))
    {
        white -= 1;
        if (white < GameValue(RUSH_GLASS_OPENS_BELOW) &&
            StoryScene_Read(OBJ_stage06_vr_glass, VAR_close).Bool())
            StoryScene_Set(OBJ_stage06_vr_glass, VAR_close, 0);
        if (white < GameValue(RUSH_WALK_OFF_BELOW) &&
            Player_X() > GameValue(RUSH_PAD_WALK_OFF_X))
            RushPressLeft();
        return;
    }
    if (!Var(self, VAR_result_close)) return;
    RushInput(0);
    Var(self, VAR_result_close) = 0;
}

void RushFightCamera(CInstance* self, CInstance* other)
{
    for (const RushCameraRow& row : RUSH_CAMERA_ROWS)
    {
        if (row.test == RushCameraTest::BossBar && !StoryScene_Read(OBJ_gauge, VAR_boss_mode).Bool())
            continue;
        if (!Game_Exists(self, other, row.object)) continue;
        if (row.test == RushCameraTest::CameraFlag && !StoryScene_Read(row.object, VAR_camera_vs).Bool())
            continue;
        const GameValue bossX = Game_BuiltinOf(Game_Object(row.object), BV_x);
        StoryScene_Set(OBJ_scroll, VAR_v_scrollx, (Player_X() + bossX) / 2);
        StoryScene_Set(OBJ_scroll, VAR_wall_mode, 1);
    }
}

void RushEntranceSignals(CInstance* self)
{
    for (GameVariable signal : {VAR_ivent_bool00a, VAR_ivent_bool00b})
    {
        if (!Var(self, signal)) continue;
        RushInput(0);
        StoryScene_Set(OBJ_gauge, VAR_boss_mode, 1);
        Var(self, signal) = 0;
    }
    if (Var(self, VAR_ivent_bool00c))
    {
        StoryScene_Set(OBJ_gauge, VAR_boss_mode, 1);
        Var(self, VAR_ivent_bool00c) = 0;
    }
}

void RushLeavingExit(CInstance* self, CInstance* other)
{
    if (Player_X() < GameValue(RUSH_EXIT_X))
    {
        if (!Var(self, VAR_transport)) Game_Sound(self, other, RUSH_EXIT_SOUND);
        Var(self, VAR_transport) = 1;
        RushInput(1);
    }
    if (!Var(self, VAR_transport)) return;
    Game_Global(VAR_music_play) = "0";
    if (Var(self, VAR_trans_count) < GameValue(RUSH_EXIT_FADE_FULL))
        Var(self, VAR_trans_count) += RUSH_EXIT_FADE_STEP;
    else
        Var(self, VAR_trans_inval) += 1;
    if (Var(self, VAR_trans_inval) < GameValue(RUSH_EXIT_WAIT)) return;
    Game_Global(VAR_mapchange_pos) = RUSH_TRANSPORT_ENTRY;
    RushInput(1);
    StoryScene_Set(OBJ_stage_task, VAR_goto_room, RUSH_EXIT_CONTROLLER_ROOM);
    Game_Call(self, other, FN_room_goto, RUSH_EXIT_ROOM);
}

// ---- The results --------------------------------------------------------------------------------

// Run in every step from the one in which the last arena is cleared until the way back
// begins: the time frozen, the input taken, the window opened and the record kept.
void RushResultsStart(CInstance* self, CInstance* other)
{
    Var(self, VAR_time_stop) = 1;
    StoryScene_Set(OBJ_scroll, VAR_wall_mode, 0);
    RushInput(1);
    Var(self, VAR_result_open) = 1;
    Game_Global(VAR_music_play) = RUSH_RESULT_TRACK;
    GameValue& progress = Game_Global(VAR_save_temp);
    if (RushRecord() == GameValue("#")) Game_SetElement(progress, RUSH_RECORD, "0");
    const GameValue time = Var(self, VAR_time_count);
    if (Game_Script(psl_Script_string_to_round, self, other, RushRecord()) == GameValue(0))
        Game_SetElement(progress, RUSH_RECORD, Game_Call(self, other, FN_string, time));
    if (Game_Script(psl_Script_string_to_round, self, other, RushRecord()) > time)
        Game_SetElement(progress, RUSH_RECORD, Game_Call(self, other, FN_string, time));
}

// The rank's rewards and the clear mark, once, on the first results step.
void RushPayRewards(CInstance* self, CInstance* other)
{
    const GameValue rank = Game_Script(psl_Script_rank_judgment, self, other, Var(self, VAR_time_count));
    const int row = RushRow(rank, static_cast<int>(std::size(RUSH_REWARDS)));
    if (row >= 0)
    {
        const RushReward& reward = RUSH_REWARDS[row];
        if (reward.achievement) Game_Script(psl_Script_ach_send, self, other, reward.achievement);
        Game_Global(VAR_juel06) += reward.gems6;
        Game_Global(VAR_juel05) += reward.gems5;
    }
    Game_Call(self, other, FN_ini_open, "config.ini");
    Game_Call(self, other, FN_ini_write_real, "unlock", "all_clear", GAME_ALL_CLEAR_MARK);
    Game_Call(self, other, FN_ini_close);
}

void RushResults(CInstance* self, CInstance* other)
{
    if (!Var(self, VAR_result_open)) return;
    GameValue& size = Var(self, VAR_window_size);
    if (!Var(self, VAR_result_close))
    {
        if (size == GameValue(0)) RushPayRewards(self, other);
        if (size < GameValue(1)) size += RUSH_WINDOW_STEP;
    }
    else if (size > GameValue(0))
        size -= RUSH_WINDOW_STEP;
    else if (Var(self, VAR_bosslash_x) == Var(self, VAR_frame_x))
        Var(self, VAR_bosslash_x) += 1;
    Var(self, VAR_result_count) += 1;
    if (Var(self, VAR_result_count) >= GameValue(RUSH_DISMISS_FROM) &&
        StoryScene_Read(OBJ_input_task, VAR_systembutton05_count) == GameValue(1))
        Var(self, VAR_result_close) = 1;
}

// ---- The run ------------------------------------------------------------------------------------

void RushMakeSpawner(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                     const GameValue& depth, int sprite, const char* track)
{
    const int32_t spawner = Game_Make(self, other, x, y, depth, OBJ_enemy_create_red);
    Game_SetBuiltinOn(spawner, BV_sprite_index, sprite);
    Game_Global(VAR_music_play) = track;
    StoryScene_Set(OBJ_scroll, VAR_wall_mode, 1);
}

// The way back: the player at the start pad, the run's numbers cleared, the stage's music.
void RushReturn(CInstance* self)
{
    const int32_t player = Game_Object(OBJ_player);
    Game_SetBuiltinOn(player, BV_x, RUSH_START_POINT.x);
    Game_SetBuiltinOn(player, BV_y, RUSH_START_POINT.y);
    StoryScene_Set(OBJ_scroll, VAR_destination_x, Game_BuiltinOf(player, BV_x));
    StoryScene_Set(OBJ_scroll, VAR_destination_y, Game_BuiltinOf(player, BV_y) - RUSH_VIEW_ABOVE_PLAYER);
    for (GameVariable var :
         {VAR_ivent_bool00a, VAR_ivent_bool00b, VAR_ivent_bool00c, VAR_tesvi_to_ostel_bool,
          VAR_bosslash_start, VAR_bosslash_x, VAR_frame_x, VAR_enemy_x, VAR_ene_des_x, VAR_time_count,
          VAR_time_stop, VAR_result_open, VAR_result_count, VAR_window_size})
        Var(self, var) = 0;
    Game_Global(VAR_music_play) = RUSH_TRACK;
    StoryScene_Set(OBJ_scroll, VAR_scroll_mode, 0);
}

// The screen is white: the player is put into the next arena (or back at the start).
void RushMove(CInstance* self, CInstance* other)
{
    const int row = RushRow(Var(self, VAR_frame_x), RUSH_RETURN_ROW + 1);
    if (row == RUSH_RETURN_ROW)
        RushReturn(self);
    else if (row >= 0)
    {
        const int32_t player = Game_Object(OBJ_player);
        Game_SetBuiltinOn(player, BV_x, RUSH_MOVES[row].x);
        Game_SetBuiltinOn(player, BV_y, RUSH_MOVES[row].y);
        const GameValue x = Game_BuiltinOf(player, BV_x);
        StoryScene_Set(OBJ_scroll, VAR_destination_x, x);
        StoryScene_Set(OBJ_scroll, VAR_destination_y, Game_BuiltinOf(player, BV_y) - RUSH_VIEW_ABOVE_PLAYER);
        StoryScene_Set(OBJ_scroll, VAR_v_scrollx, x);
    }
    Var(self, VAR_frame_x) = Var(self, VAR_bosslash_x);
    Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_hyper_bomb));
}

void RushSummonArena(CInstance* self, CInstance* other)
{
    const int row = RushRow(Var(self, VAR_enemy_x), RUSH_ARENAS);
    if (row >= 0)
    {
        const RushSummon& summon = RUSH_SUMMONS[row];
        const GameValue depth = Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + RUSH_SPAWNER_ABOVE_PLAYER;
        RushMakeSpawner(self, other, summon.x, summon.y, depth, summon.sprite, summon.track);
    }
    Var(self, VAR_enemy_x) = Var(self, VAR_frame_x);
}

void RushArenaCleared(CInstance* self)
{
    Var(self, VAR_bosslash_x) += 1;
    StoryScene_Set(OBJ_scroll, VAR_wall_mode, 0);
}

// The watch over the summoned arena: once its spawner is done and its bosses and defeat
// sequences are gone the next move becomes due (arena 5 summons its second boss first; the
// last arena opens the results).
void RushWatch(CInstance* self, CInstance* other)
{
    if (Var(self, VAR_enemy_x) <= Var(self, VAR_ene_des_x)) return;
    if (Game_Exists(self, other, OBJ_enemy_create_red)) return;
    const int row = RushRow(Var(self, VAR_ene_des_x), RUSH_ARENAS);
    if (row >= 0 && row < RUSH_TWIN_ROW)
    {
        if (!RushAnyExists(self, other, RUSH_WATCH_PLAIN[row])) RushArenaCleared(self);
    }
    else if (row == RUSH_TWIN_ROW)
    {
        if (!RushAnyExists(self, other, RUSH_WATCH_5A))
        {
            if (!Var(self, VAR_tesvi_to_ostel_bool))
            {
                Var(self, VAR_tesvi_to_ostel_bool) = 1;
                RushMakeSpawner(self, other, StoryScene_Read(OBJ_gauge, VAR_xx) + RUSH_SECOND_SUMMON_DX,
                                RUSH_SECOND_SUMMON_Y, RUSH_SECOND_SUMMON_DEPTH, RUSH_SECOND_SUMMON_SPRITE,
                                RUSH_SECOND_SUMMON_TRACK);
            }
            else if (!RushAnyExists(self, other, RUSH_WATCH_5B))
                RushArenaCleared(self);
        }
    }
    else if (row == RUSH_LAST_ROW)
    {
        if (!RushAnyExists(self, other, RUSH_WATCH_6)) RushResultsStart(self, other);
    }
    if (Var(self, VAR_bosslash_x) > Var(self, VAR_frame_x)) Var(self, VAR_ene_des_x) = Var(self, VAR_enemy_x);
}

void RushRun(CInstance* self, CInstance* other)
{
    if (Var(self, VAR_enemy_x) >= GameValue(1) && !Var(self, VAR_time_stop)) Var(self, VAR_time_count) += 1;
    StoryScene_Set(OBJ_scroll, VAR_scroll_mode, 1);
    GameValue& white = Var(self, VAR_bosslash_white);
    if (Var(self, VAR_bosslash_x) > Var(self, VAR_frame_x))
    {
        RushInput(1);
        if (white < GameValue(RUSH_WHITE_FULL))
        {
            if (StoryScene_Read(OBJ_stage06_vr_glass, VAR_close).Bool() &&
                StoryScene_Read(OBJ_stage06_vr_glass, VAR_count) >= GameValue(RUSH_GLASS_CLOSED))
            {
                if (white == GameValue(0)) Game_Sound(self, other, RUSH_WHITE_SOUND);
                white += RUSH_WHITE_RISE;
            }
        }
        else
            RushMove(self, other);
    }
    else if (white > GameValue(0))
        white -= RUSH_WHITE_FALL;
    else
    {
        RushInput(0);
        if (Var(self, VAR_frame_x) > Var(self, VAR_enemy_x)) RushSummonArena(self, other);
    }
    RushWatch(self, other);
}
} // namespace

void psl_Object_stage06_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, 0);
    Var(self, VAR_room_count) = 0;
    Var(self, VAR_stage_start_x) = 0;
    Var(self, VAR_stage_start_y) = 16;
    for (GameVariable var :
         {VAR_ivent_bool00,        VAR_ivent_bool00a,  VAR_ivent_bool00b, VAR_ivent_bool00c,
          VAR_tesvi_to_ostel_bool, VAR_bosslash_start, VAR_bosslash_x,    VAR_frame_x,
          VAR_bosslash_white,      VAR_enemy_x,        VAR_ene_des_x,     VAR_time_count,
          VAR_time_stop,           VAR_result_open,    VAR_result_close,  VAR_result_count,
          VAR_window_size,         VAR_transport,      VAR_trans_count,   VAR_trans_inval})
        Var(self, var) = 0;
}

void psl_Object_stage06_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other).Bool()) return;
    Var(self, VAR_room_count) += 1;
    RushBackdrops(self, other);
    RushEntranceScene(self, other);
    RushStartPad(self);
    if (Var(self, VAR_bosslash_start))
        RushRun(self, other);
    else
        RushAfterRunFade(self);
    RushResults(self, other);
    RushFightCamera(self, other);
    RushEntranceSignals(self);
    RushLeavingExit(self, other);
    if (Var(self, VAR_room_count) == GameValue(RUSH_MUSIC_COUNT)) Game_Global(VAR_music_play) = RUSH_TRACK;
}

GAME_PRECREATE_INHERITED(stage06_task)
