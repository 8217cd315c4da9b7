// Stage 00's later scenes: the boss arrival over the lowering drawbridge and the fight's start,
// the slow fade to the next room after the boss, the camera between player and boss, the four
// tutorial messages, the visit after the ending in area "+", the rain and the stage exit.
// The input object, the camera and the HUD may be missing: their variables then read 0 and
// writes to them do nothing. The player and her vision are read plainly.
#include "game/objects/stage/Stage00Story.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/StageController.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// ---- The boss arrival -----------------------------------------------------------------------

constexpr int STAGE00_FIGHT_FLAG = 204;
constexpr double STAGE00_APPROACH_X = 11310;
constexpr double STAGE00_ARENA_X = 11520;
constexpr double STAGE00_PAN_STEP = 5;
// The player walks right until she stands here.
constexpr double STAGE00_STAND_X = 11424;
constexpr double STAGE00_BOSS_X = 11980;
constexpr double STAGE00_BOSS_Y = 1424;
constexpr double STAGE00_BOSS_DEPTH = 400;
// The boss's entrance count at which its music starts and at which its message opens.
constexpr int STAGE00_BOSS_MUSIC_AT = 1;
constexpr int STAGE00_BOSS_MESSAGE_AT = 60;
// `notsave` of this stage's fight.
constexpr int STAGE00_FIGHT_NOTSAVE = 1;
// The fight caption at the view's centre.
constexpr double STAGE00_CAPTION_X = 320;
constexpr double STAGE00_CAPTION_Y = 180;
constexpr double STAGE00_CAPTION_DEPTH = -1000;
constexpr int STAGE00_CAPTION_LEN = 15;
constexpr int STAGE00_CAPTION_TIMER = 60;

void Stage00FightStart(CInstance* self, CInstance* other)
{
    StageController_SetFlag(STAGE00_FIGHT_FLAG);
    StoryScene_Lock(false);
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_boss_mode, 1);
    SplitFlap_Make(self, other, StoryScene_Read(OBJ_gauge, VAR_xx) + STAGE00_CAPTION_X,
                   StoryScene_Read(OBJ_gauge, VAR_yy) + STAGE00_CAPTION_Y, STAGE00_CAPTION_DEPTH,
                   OBJ_patapata_anim_j, Game_Global(VAR_steam_china) ? "开始" : "開始", STAGE00_CAPTION_LEN,
                   STAGE00_CAPTION_TIMER);
    StoryScene_Music("boss00");
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_audio_name_true, 1);
    Game_Global(VAR_notsave) = STAGE00_FIGHT_NOTSAVE;
}

// The boss's entrance, once the bridge is down: its music and message, or the message skipped
// while saving is forbidden.
void Stage00BossEntrance(CInstance* self, CInstance* other)
{
    const int32_t boss = Game_Object(OBJ_QVenemy_0_08);
    // A boss that has not set the flag yet has not made its entrance.
    if (!Game_FirstVarOr(boss, VAR_appearance, false)) return;
    if (Game_Global(VAR_notsave) < GameValue(1))
    {
        const GameValue count = Game_VarOf(boss, VAR_message_interval);
        if (count == GameValue(STAGE00_BOSS_MUSIC_AT)) StoryScene_Music("ivent02");
        if (count == GameValue(STAGE00_BOSS_MESSAGE_AT))
        {
            StoryScene_Message(self, other, "#s06");
            Game_Var(self, VAR_ivent_bool03d) = 1;
        }
    }
    else
        Game_Var(self, VAR_ivent_bool03d) = 1;
}

void Stage00BossArrival(CInstance* self, CInstance* other)
{
    if (StageController_Flag(STAGE00_FIGHT_FLAG)) return;
    const GameValue playerX = Player_X();
    if (playerX > GameValue(STAGE00_APPROACH_X) &&
        StoryScene_Read(OBJ_scroll, VAR_scroll_mode) != GameValue(1))
    {
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_scroll_mode, 1);
        Game_Var(self, VAR_ivent_bool03a) = 1;
        StoryScene_Lock(true);
        Game_Var(self, VAR_ivent_bool03e) = 1;
    }
    if (!Game_Var(self, VAR_ivent_bool03e).Bool()) return;

    if (Game_Var(self, VAR_ivent_bool03a).Bool() && !Game_Var(self, VAR_ivent_bool03b).Bool())
    {
        const GameValue camera = StoryScene_Read(OBJ_scroll, VAR_v_scrollx);
        if (camera < GameValue(STAGE00_ARENA_X))
            Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, camera + STAGE00_PAN_STEP);
        // The bridge starts lowering once the camera is over the arena (it reads the flag).
        if (StoryScene_Read(OBJ_scroll, VAR_v_scrollx) >= GameValue(STAGE00_ARENA_X) &&
            Game_Exists(self, other, OBJ_hanebashi_ob))
        {
            Game_Var(self, VAR_ivent_bool03b) = 1;
            StoryScene_Music("1");
        }
    }
    // The bridge has landed and written its tiles.
    if (Game_Var(self, VAR_ivent_bool03c).Bool() && !Game_Var(self, VAR_ivent_bool03d).Bool())
    {
        if (Player_X() < GameValue(STAGE00_STAND_X))
            Game_SetVarOn(Game_Object(OBJ_input_task), VAR_v_button_right, 1);
        if (Game_Exists(self, other, OBJ_QVenemy_0_08))
            Stage00BossEntrance(self, other);
        else
            Game_Make(self, other, STAGE00_BOSS_X, STAGE00_BOSS_Y, STAGE00_BOSS_DEPTH, OBJ_QVenemy_0_08);
    }
    if (Game_Var(self, VAR_ivent_bool03d).Bool() &&
        (StoryScene_Ended(self, other, "#s06") ||
         Game_Global(VAR_notsave) == GameValue(STAGE00_FIGHT_NOTSAVE)))
        Stage00FightStart(self, other);
}

// ---- After the boss, and the boss camera ----------------------------------------------------

constexpr int STAGE00_AFTER_BOSS_MESSAGE_AT = 120;
constexpr int STAGE00_NEXT_ROOM = 12;

void Stage00AfterBoss(CInstance* self, CInstance* other)
{
    // The boss's defeat sequence raises the flag once it is over.
    if (Game_Var(self, VAR_ivent_bool08a).Bool())
    {
        GameValue& count = Game_Var(self, VAR_ivent_bool08b);
        count += 1;
        if (count == GameValue(STAGE00_AFTER_BOSS_MESSAGE_AT))
        {
            StoryScene_Message(self, other, "#s17");
            StoryScene_Music("ivent01");
        }
    }
    if (StoryScene_Ended(self, other, "#s17"))
    {
        Game_SetVarOn(Game_Object(OBJ_stage_task), VAR_blackfade, 1);
        Game_SetVarOn(Game_Object(OBJ_stage_task), VAR_goto_room, STAGE00_NEXT_ROOM);
        Game_SetVarOn(Game_Object(OBJ_stage_task), VAR_fade_slow, 1);
        StoryScene_Music("0");
    }
}

// During the fight the camera stands midway between the player and the boss, except while the
// boss steers it itself.
void Stage00BossCamera(CInstance* self, CInstance* other)
{
    if (!StoryScene_Read(OBJ_gauge, VAR_boss_mode).Bool()) return;
    if (!Game_Exists(self, other, OBJ_QVenemy_0_08)) return;
    if (Game_Var(self, VAR_window_lock).Bool()) return;
    const GameValue bossX = Game_BuiltinOf(Game_Object(OBJ_QVenemy_0_08), BV_x);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, (Player_X() + bossX) / 2);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_wall_mode, 1);
}

// ---- The tutorial messages ------------------------------------------------------------------

// The time stop's count at which its tutorial shows.
constexpr int STAGE00_STOP_TUTORIAL_AT = 39;
// The stretch of cell (10, 13) where the extra items' tutorial shows (both ends excluded).
constexpr int STAGE00_ITEM_CELL_X = 10;
constexpr int STAGE00_ITEM_CELL_Y = 13;
constexpr double STAGE00_ITEM_LEFT = 6400;
constexpr double STAGE00_ITEM_RIGHT = 6622;
// The popup's age at which the tutorials of popups 2 and 6 show.
constexpr int STAGE00_POPUP_TUTORIAL_AT = 48;

bool Stage00PopupAt(CInstance* self, CInstance* other, int index)
{
    if (!Game_Exists(self, other, OBJ_mini_status)) return false;
    const int32_t popup = Game_Object(OBJ_mini_status);
    return Game_VarOf(popup, VAR_set_index) == GameValue(index) &&
           Game_VarOf(popup, VAR_count) == GameValue(STAGE00_POPUP_TUTORIAL_AT);
}

// Each message once, its entry set as it opens; tested in this order every step.
void Stage00Tutorials(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const auto once = [&](bool condition, const char* id, int entry)
    {
        if (!condition || StageController_Flag(entry)) return;
        StoryScene_Message(self, other, id);
        StageController_SetFlag(entry);
    };
    once(Game_VarOf(player, VAR_pause_ivent_count) == GameValue(STAGE00_STOP_TUTORIAL_AT), "#t11", 207);
    const GameValue x = Player_X();
    once(StoryScene_Read(OBJ_scroll, VAR_map_point_x) == GameValue(STAGE00_ITEM_CELL_X) &&
             StoryScene_Read(OBJ_scroll, VAR_map_point_y) == GameValue(STAGE00_ITEM_CELL_Y) &&
             x > GameValue(STAGE00_ITEM_LEFT) && x < GameValue(STAGE00_ITEM_RIGHT) &&
             Game_Global(VAR_exitem_B) != GameValue(0),
         "#t12", 208);
    once(Stage00PopupAt(self, other, 2), "#t14", 209);
    once(Stage00PopupAt(self, other, 6), "#t15", 210);
}

// ---- The visit after the ending -------------------------------------------------------------

constexpr int STAGE00_ENDING_FLAG = 228;
constexpr int STAGE00_VISIT_FLAG = 230;
constexpr int STAGE00_ROBOT_FLAG = 231;
constexpr double STAGE00_VISIT_X = 7616;
constexpr double STAGE00_ROBOT_SCENE_X = 7488;
// The robot comes on the scene's 30th step, just in front of the player.
constexpr int STAGE00_ROBOT_AT = 30;
constexpr double STAGE00_ROBOT_X = 7356;
constexpr double STAGE00_ROBOT_Y = 496;
constexpr double STAGE00_ROBOT_IN_FRONT = 10;

void Stage00RobotScene(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_ivent_bool09b);
    count += 1;
    const int32_t visitor = Game_Object(OBJ_tesvi_stage05_ivent);
    if (!Game_Var(self, VAR_ivent_bool09c).Bool())
    {
        if (Game_Var(self, VAR_ivent_bool09b) == GameValue(STAGE00_ROBOT_AT))
            Game_Make(self, other, STAGE00_ROBOT_X, STAGE00_ROBOT_Y,
                      Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) + STAGE00_ROBOT_IN_FRONT,
                      OBJ_tesvi_stage05_ivent_robo);
        if (Game_Exists(self, other, OBJ_tesvi_stage05_ivent) && Game_FirstVarOr(visitor, VAR_landing, false))
        {
            Game_Var(self, VAR_ivent_bool09c) = 1;
            StoryScene_Message(self, other, "#s57");
            StoryScene_Music("ivent08");
        }
        return;
    }
    // She leaves once her message is over and sends the robot away; its going opens the last
    // message, whose end closes the scene.
    if (StoryScene_Ended(self, other, "#s57") && Game_Exists(self, other, OBJ_tesvi_stage05_ivent))
        Game_SetVarOn(visitor, VAR_back_on, 1);
    if (!Game_Exists(self, other, OBJ_tesvi_stage05_ivent_robo)) StoryScene_Message(self, other, "#s58");
    if (StoryScene_Ended(self, other, "#s58"))
    {
        Game_Var(self, VAR_ivent_bool09a) = 0;
        StoryScene_Music("bgm00");
        StoryScene_Lock(false);
    }
}

void Stage00Visit(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_map_string_temp) != GameValue("+")) return;
    if (StageController_Flag(STAGE00_ENDING_FLAG))
    {
        if (!StageController_Flag(STAGE00_VISIT_FLAG))
        {
            if (Player_X() < GameValue(STAGE00_VISIT_X))
            {
                StoryScene_Lock(true);
                StageController_SetFlag(STAGE00_VISIT_FLAG);
                StoryScene_Message(self, other, "#s56");
            }
        }
        if (StageController_Flag(STAGE00_VISIT_FLAG) && StoryScene_Ended(self, other, "#s56"))
            StoryScene_Lock(false);
    }
    if (StageController_Flag(STAGE00_VISIT_FLAG) && !StageController_Flag(STAGE00_ROBOT_FLAG) &&
        Player_X() < GameValue(STAGE00_ROBOT_SCENE_X))
    {
        Game_Var(self, VAR_ivent_bool09a) = 1;
        StageController_SetFlag(STAGE00_ROBOT_FLAG);
        StoryScene_Music("1");
        StoryScene_Lock(true);
    }
    if (Game_Var(self, VAR_ivent_bool09a).Bool()) Stage00RobotScene(self, other);
}

// ---- Rain and the exit ----------------------------------------------------------------------

// A drop a step at normal speed, one in 10 at half speed; drops start just above the view,
// anywhere across its width.
constexpr double STAGE00_RAIN_SLOWEST = 10;
constexpr double STAGE00_RAIN_SPAN = 9;
constexpr double STAGE00_RAIN_WIDTH = 640;
constexpr double STAGE00_RAIN_ABOVE = 16;
constexpr double STAGE00_RAIN_DEPTH = 110;

void Stage00Rain(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_rain_count);
    count += 1;
    // While time is stopped no drop falls and the count goes on, so one falls at once after.
    if (Game_VarOf(Game_Object(OBJ_player), VAR_pause).Bool()) return;
    const GameValue every = GameValue(STAGE00_RAIN_SLOWEST) -
                            (GameValue(2) * Game_Global(VAR_slow_speed) - 1) * STAGE00_RAIN_SPAN;
    if (Game_Var(self, VAR_rain_count) < every) return;
    const GameValue x =
        StoryScene_Read(OBJ_gauge, VAR_xx) + Game_Call(self, other, FN_random_range, 0, STAGE00_RAIN_WIDTH);
    Game_Make(self, other, x, StoryScene_Read(OBJ_gauge, VAR_yy) - STAGE00_RAIN_ABOVE, STAGE00_RAIN_DEPTH,
              OBJ_rain_ob);
    Game_Var(self, VAR_rain_count) = 0;
}

// The way out to stage 01's room, at its default entry.
constexpr StageExit STAGE00_EXIT = {12224, 1662, 6, 0};
} // namespace

void Stage00_StoryBoss(CInstance* self, CInstance* other)
{
    Stage00BossArrival(self, other);
    Stage00AfterBoss(self, other);
    Stage00BossCamera(self, other);
    Stage00Tutorials(self, other);
}

void Stage00_StoryLate(CInstance* self, CInstance* other)
{
    Stage00Visit(self, other);
    Stage00Rain(self, other);
    StageController_Exit(self, other, STAGE00_EXIT);
}
