// The stage controllers' shared frame (see StageController.h).
#include "game/shapes/StageController.h"

#include "game/shapes/SplitFlap.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The captions sit at the view's horizontal centre; the fight caption at its middle, the
// title lower down.
constexpr int STAGE_CAPTION_X = 320;
// Caption positions are offsets from the view corner the gauge stores, not room positions: with
// `yy` at 200 the fight caption lands at y 380.
constexpr int STAGE_FIGHT_CAPTION_Y = 180;
constexpr int STAGE_TITLE_CAPTION_Y = 300;
// Lower depths draw in front, so the captions cover what the room draws at ordinary depths.
constexpr int STAGE_CAPTION_DEPTH = -1000;
constexpr int STAGE_FIGHT_CAPTION_LEN = 15;
constexpr int STAGE_FIGHT_CAPTION_TIMER = 60;
constexpr int STAGE_TITLE_CAPTION_LEN = 30;
constexpr int STAGE_TITLE_CAPTION_TIMER = 180;
// The counts at which the music starts, the title shows and the title's flag is stored.
constexpr int STAGE_MUSIC_COUNT = 10;
// These counts are compared by equality with `room_count`, so each acts on a single step as long
// as the count moves up by exactly one at a time.
constexpr int STAGE_TITLE_COUNT = 60;
constexpr int STAGE_TITLE_FLAG_COUNT = 300;
// The boss-room blocks' depth, and the exits' circle.
constexpr int STAGE_BLOCK_DEPTH = 100;
constexpr int STAGE_EXIT_RADIUS = 32;
// The clouds of the sea of clouds are made at this depth across the view's width.
constexpr double STAGE_CLOUD_DEPTH = 800;
constexpr double STAGE_VIEW_WIDTH = 640;

// Resolves a setting to the value to store. The player's position is read at the moment of the
// call, so the choice is fixed when the instance is made and does not follow the player
// afterwards.
GameValue StageSettingValue(CInstance* self, CInstance* other, const StageSetting& setting)
{
    switch (setting.kind)
    {
    case StageSetting::Kind::PlayerLeft:
        return Player_X() < GameValue(setting.threshold) ? setting.value
                                                                            : setting.otherwise;
    case StageSetting::Kind::PlayerRight:
        return Player_X() > GameValue(setting.threshold) ? setting.value
                                                                            : setting.otherwise;
    // The fields are only storage here: StageSetWaypoints(v, 10, 0, 20, 5) puts 0 in `threshold`
    // and 20 in `otherwise`, and the array becomes [10, 0, 20, 5].
    case StageSetting::Kind::Waypoints:
        return Game_Array(self, other, setting.value, setting.threshold, setting.otherwise, setting.last);
    case StageSetting::Kind::PlayerBelow:
        return Player_Y() >= GameValue(setting.threshold)
                   ? setting.value
                   : setting.otherwise;
    case StageSetting::Kind::PlayerAbove:
        return Player_Y() <= GameValue(setting.threshold)
                   ? setting.value
                   : setting.otherwise;
    case StageSetting::Kind::PlayerHigher:
        return Player_Y() < GameValue(setting.threshold) ? setting.value
                                                                            : setting.otherwise;
    case StageSetting::Kind::PlayerLower:
        return Player_Y() > GameValue(setting.threshold) ? setting.value
                                                                            : setting.otherwise;
    // `last` carries the y limit. With limits x 300 and y 200, a player at (299, 199) gets
    // `value`, while one at (299, 200) gets `otherwise`.
    case StageSetting::Kind::PlayerLeftHigher:
        return Player_X() < GameValue(setting.threshold) &&
                       Player_Y() < GameValue(setting.last)
                   ? setting.value
                   : setting.otherwise;
    case StageSetting::Kind::List:
    {
        // The array is built anew for each setting and filled in index order, so the span is only
        // read.
        GameValue list = Game_Array(self, other);
        for (size_t i = 0; i < setting.list.size(); ++i)
            Game_SetElement(list, static_cast<int32_t>(i), setting.list[i]);
        return list;
    }
    // StageController_Make handles Builtin and None itself, so of these three only Value arrives
    // here from it.
    case StageSetting::Kind::Value:
    case StageSetting::Kind::Builtin:
    case StageSetting::Kind::None:
        break;
    }
    return setting.value;
}

} // namespace

// Must run before any step piece, because the later pieces read the count, the scene flags and the
// stored area that are set here.
void StageController_Create(CInstance* self, const StageControllerValues& values)
{
    Game_Var(self, VAR_room_count) = 0;
    Game_Var(self, VAR_stage_start_x) = values.startColumn;
    Game_Var(self, VAR_stage_start_y) = values.startRow;
    for (GameVariable flag : values.sceneFlags)
        Game_Var(self, flag) = 0;
    Game_Var(self, VAR_map_string_temp) = "";
    Game_Var(self, VAR_map_change) = 0;
    Game_Var(self, VAR_window_lock) = 0;
    Game_SetBuiltin(self, BV_depth, 0);
}

// A paused step is not counted, so the music and title timings stretch with the pause. The first
// counted step leaves `room_count` at 1, and the area passes of that step still see the value
// before the increment.
bool StageController_Begin(CInstance* self, CInstance* other, const StageControllerValues& values)
{
    if (!StageController_Enter(self, other, values)) return false;
    Game_Var(self, VAR_room_count) += 1;
    return true;
}

bool StageController_Enter(CInstance* self, CInstance* other, const StageControllerValues& values)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return false;

    // Cleared on every unpaused step, so the mark stays 1 only for the step on which the area
    // changed. Without a scroll object it remains 0 and no pass runs.
    Game_Var(self, VAR_map_change) = 0;
    if (Game_Exists(self, other, OBJ_scroll))
    {
        const GameValue area = StoryScene_Read(OBJ_scroll, VAR_map_string);
        if (Game_Var(self, VAR_map_string_temp) != area)
        {
            Game_Var(self, VAR_map_change) = 1;
            // Storing the new area is what stops the passes from repeating on the next step. The
            // boss approach also compares against this copy.
            Game_Var(self, VAR_map_string_temp) = area;
        }
    }
    if (Game_Var(self, VAR_map_change) == GameValue(1))
    {
        // The clean-up has to come before the passes: in the reverse order it would also destroy
        // freshly made instances of the listed kinds.
        for (GameObject kind : values.cleanUp)
            Game_Call(self, other, FN_instance_destroy, Game_Object(kind));
        const GameValue area = Game_Var(self, VAR_map_string_temp);
        for (StagePass pass : values.passes)
            StageController_RunPass(self, other, pass, area);
    }
    return true;
}

void StageController_Make(CInstance* self, CInstance* other, std::span<const StageMake> makes)
{
    for (const StageMake& make : makes)
    {
        const int32_t made = Game_Make(self, other, make.x, make.y, make.depth, make.object);
        for (const StageSetting& setting : make.settings)
        {
            // Built-ins go through their own setter and take `value` unconditionally. Empty slots
            // are skipped rather than ending the loop, so a used slot may follow an unused one.
            if (setting.kind == StageSetting::Kind::Builtin)
                Game_SetBuiltinOn(made, setting.builtin, setting.value);
            else if (setting.kind != StageSetting::Kind::None)
                Game_SetVarOn(made, setting.variable, StageSettingValue(self, other, setting));
        }
    }
}

void StageController_RunPass(CInstance* self, CInstance* other, StagePass pass, const GameValue& area)
{
    // The loop does not stop at a match: several blocks of one pass may share a letter, and all of
    // them run in table order.
    for (const StageArea& block : pass)
        if (area == GameValue(block.letter)) StageController_Make(self, other, block.makes);
}

bool StageController_Stopped(CInstance* self, CInstance* other)
{
    // Both scripts run even when the first already holds the step, unlike Game_StepHeld, which
    // leaves the second out during a pause. Joining the calls with || would change that.
    bool stopped = false;
    if (Game_Script(psl_Script_pause_code, self, other)) stopped = true;
    if (Game_Script(psl_Script_theworld, self, other)) stopped = true;
    return stopped;
}

int32_t StageController_Cloud(CInstance* self, CInstance* other, double above)
{
    // With `xx` at 1000 the cloud appears between 1000 and 1640. If there is no gauge the corner
    // counts as 0, so the range is 0 to 640.
    const GameValue x =
        Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + Game_Call(self, other, FN_random_range, 0, STAGE_VIEW_WIDTH);
    // `above` is added to y, so a positive value lies below the top edge and a negative one above
    // it.
    return Game_Make(self, other, x, Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + above, STAGE_CLOUD_DEPTH,
                     OBJ_cloud_ob);
}

bool StageController_Flag(int index)
{
    // Progress elements hold text, so the comparison is with "1" and StageController_SetFlag
    // writes the same text. Keep the two in step.
    return Game_Element(Game_Global(VAR_save_temp), index) == GameValue("1");
}

void StageController_SetFlag(int index)
{
    Game_SetElement(Game_Global(VAR_save_temp), index, "1");
}

// Relies on the area stored by StageController_Enter, so that test should run earlier in the step.
void StageController_Approach(CInstance* self, CInstance*, const StageBossValues& boss)
{
    const GameValue x = Player_X();
    // Both comparisons are strict: with `approachX` 500, a player standing at exactly 500 does not
    // start the scene from either side.
    const bool past = boss.fromRight ? x < GameValue(boss.approachX) : x > GameValue(boss.approachX);
    if (!(past && Game_Var(self, VAR_map_string_temp) == GameValue(boss.area))) return;
    // `scroll_mode` serves as the latch. It is set just below, so later steps return here and do
    // not request the fade or raise the pan flag again.
    if (StoryScene_Read(OBJ_scroll, VAR_scroll_mode) == GameValue(1)) return;
    StoryScene_Set(OBJ_scroll, VAR_scroll_mode, 1);
    StoryScene_Set(OBJ_input_task, VAR_ignore_A, 1);
    Game_Global(VAR_music_play) = "1";
    Game_Var(self, boss.panFlag) = 1;
}

// False means either that the pan has not begun or that it is still moving. The flag is not
// lowered here, so once the target is reached each further call gives true until the caller
// changes the flag.
bool StageController_Pan(CInstance* self, CInstance*, const StageBossValues& boss)
{
    if (Game_Var(self, boss.panFlag) != GameValue(1)) return false;
    const GameValue target = StoryScene_Read(OBJ_scroll, VAR_v_scrollx);
    const bool shortOf =
        boss.fromRight ? target > GameValue(boss.panTargetX) : target < GameValue(boss.panTargetX);
    if (shortOf)
    {
        // Moving from 100 to a target of 102 takes two steps that return false (101, then 102),
        // and the third call returns true. A fractional start may pass the target by less than 1,
        // which also ends the pan.
        StoryScene_Set(OBJ_scroll, VAR_v_scrollx, target + (boss.fromRight ? -1 : 1));
        return false;
    }
    return true;
}

bool StageController_DialogueSkipped(const StageBossValues& boss)
{
    // Matches the marker that StageController_FightStart writes, so each stage needs its own
    // `notsave` number to tell its fights from another's.
    return Game_Global(VAR_notsave) == GameValue(boss.notsave);
}

// Nothing in here guards against repetition: a second call would make another caption and another
// pair of blocks, so the caller must run it once per fight.
void StageController_FightStart(CInstance* self, CInstance* other, const StageBossValues& boss)
{
    for (int flag : boss.bossFlags)
        StageController_SetFlag(flag);
    StoryScene_Set(OBJ_input_task, VAR_ignore_A, 0);
    StoryScene_Set(OBJ_gauge, VAR_boss_mode, 1);
    const GameValue x = StoryScene_Read(OBJ_gauge, VAR_xx) + STAGE_CAPTION_X;
    const GameValue y = StoryScene_Read(OBJ_gauge, VAR_yy) + STAGE_FIGHT_CAPTION_Y;
    SplitFlap_Make(self, other, x, y, STAGE_CAPTION_DEPTH, OBJ_patapata_anim_j,
                   Game_Global(VAR_steam_china) ? "开始" : "開始", STAGE_FIGHT_CAPTION_LEN,
                   STAGE_FIGHT_CAPTION_TIMER);
    Game_Global(VAR_music_play) = boss.bossTrack;
    StoryScene_Set(OBJ_gauge, VAR_audio_name_true, 1);
    Game_Global(VAR_notsave) = boss.notsave;
    const int32_t first =
        Game_Make(self, other, boss.blocks[0][0], boss.blocks[0][1], STAGE_BLOCK_DEPTH, OBJ_boss_brock_ob);
    // Only the first block is flipped horizontally, so the order of the two entries in `blocks`
    // matters.
    Game_SetBuiltinOn(first, BV_image_xscale, -1);
    Game_Make(self, other, boss.blocks[1][0], boss.blocks[1][1], STAGE_BLOCK_DEPTH, OBJ_boss_brock_ob);
}

// Writes the same scroll target as StageController_Pan, so if both run in one step the later call
// decides.
void StageController_BossCamera(CInstance* self, CInstance* other, const StageBossValues& boss)
{
    // Tested first because the boss's x is read directly further down, without a fallback value.
    if (!Game_Exists(self, other, boss.boss)) return;
    // A boss that has not raised the flag yet (its create may not have set it) leaves the camera.
    if (!Game_FirstVarOr(boss.boss, VAR_camera_vs, false)) return;
    // The lock matters only to stages that set `windowLock`; the others follow the boss whatever
    // `window_lock` holds.
    if (boss.windowLock && Game_Var(self, VAR_window_lock) != GameValue(0)) return;
    const GameValue bossX = Game_BuiltinOf(Game_Object(boss.boss), BV_x);
    // A player at 100 and a boss at 300 put the target at 200.
    StoryScene_Set(OBJ_scroll, VAR_v_scrollx, (Player_X() + bossX) / 2);
    StoryScene_Set(OBJ_scroll, VAR_wall_mode, 1);
}

void StageController_Title(CInstance* self, CInstance* other, const StageControllerValues& values)
{
    if (StageController_Flag(values.titleFlag)) return;
    const GameValue& count = Game_Var(self, VAR_room_count);
    if (count == GameValue(STAGE_TITLE_COUNT))
    {
        // `stage` indexes the caption table directly with no range check, so it must be a valid
        // entry.
        const SplitFlapStageTitle& title = SPLIT_FLAP_STAGE_TITLES[values.stage];
        const GameValue x = StoryScene_Read(OBJ_gauge, VAR_xx) + STAGE_CAPTION_X;
        const GameValue y = StoryScene_Read(OBJ_gauge, VAR_yy) + STAGE_TITLE_CAPTION_Y;
        SplitFlap_Make(self, other, x, y, STAGE_CAPTION_DEPTH, OBJ_patapata_anim_j,
                       Game_Global(VAR_steam_china) ? title.chinese : title.japanese, STAGE_TITLE_CAPTION_LEN,
                       STAGE_TITLE_CAPTION_TIMER);
        StoryScene_Set(OBJ_gauge, VAR_audio_name_true, 1);
    }
    // The flag comes 240 counts after the caption. If the count restarts before reaching 300, the
    // flag is still unset and the title shows again.
    if (Game_Var(self, VAR_room_count) == GameValue(STAGE_TITLE_FLAG_COUNT))
        StageController_SetFlag(values.titleFlag);
}

void StageController_Music(CInstance* self, const StageControllerValues& values)
{
    // Needs a count that passes through exactly 10, so a controller using StageController_Enter
    // has to advance `room_count` by one itself.
    if (Game_Var(self, VAR_room_count) == GameValue(STAGE_MUSIC_COUNT))
        Game_Global(VAR_music_play) = values.stageTrack;
}

void StageController_Exits(CInstance* self, CInstance* other, const StageControllerValues& values)
{
    // All exits are tested even after a hit. Where two circles overlap, the later entry overwrites
    // the room and entry point of the earlier one.
    for (const StageExit& exit : values.exits)
        StageController_Exit(self, other, exit);
}

void StageController_Exit(CInstance* self, CInstance* other, const StageExit& exit)
{
    // The first false tests the player's bounding box instead of the precise mask. The call gives
    // the "no one" value when nothing is touched.
    if (Game_Call(self, other, FN_collision_circle, exit.x, exit.y, STAGE_EXIT_RADIUS,
                  Game_Object(OBJ_player), false, false) == GameValue(TARGET_NOONE))
        return;
    StoryScene_Set(OBJ_stage_task, VAR_blackfade, 1);
    StoryScene_Set(OBJ_stage_task, VAR_goto_room, exit.room);
    Game_Global(VAR_music_play) = "3";
    Game_Global(VAR_mapchange_pos) = exit.entry;
    StoryScene_Set(OBJ_input_task, VAR_ignore_A, 1);
}

void StageController_DrawBegin(CInstance* self, CInstance* other, const StageControllerValues& values)
{
    StageController_PinBackdrop(self, other, values.parallaxX, values.parallaxY);
}

void StageController_PinBackdrop(CInstance* self, CInstance* other, double parallaxX, double parallaxY)
{
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const GameValue vx = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue vy = Game_Call(self, other, FN_camera_get_view_y, camera);
    const GameValue backdrop = Game_Call(self, other, FN_layer_get_id, "Background");
    // Moving the layer to the view's corner each frame keeps the backdrop still on the screen
    // while the room scrolls.
    Game_Call(self, other, FN_layer_x, backdrop, vx);
    Game_Call(self, other, FN_layer_y, backdrop, vy);
    const GameValue far =
        Game_Call(self, other, FN_layer_tilemap_get_id, Game_Call(self, other, FN_layer_get_id, "tile_map3"));
    // With the view at x 400, a factor of 0.5 puts the tiles at 200, so they slide across the
    // screen at half the scrolling speed. A factor of 1 pins them to the view, and 0 fixes them in
    // the room.
    Game_Call(self, other, FN_tilemap_x, far, vx * parallaxX);
    Game_Call(self, other, FN_tilemap_y, far, vy * parallaxY);
}
