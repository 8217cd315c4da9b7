// The time stop: button 2 switches the world's stop on and off, once per step at most; the
// knife stock refills while time runs; the counters that tell every object the stop has just
// begun or ended advance.
#include "game/objects/core/PauseCounters.h"
#include "game/objects/player/Player.h"
#include "game/objects/player/Player_TimeStop.h"
#include "game/shapes/GameConstants.h"

namespace
{
constexpr int SOUND_STOP_END = 23;
constexpr int SOUND_STOP_END_ECHO = 167;
constexpr int SOUNDS_STOP_START[] = {8, 92, 166};
// The room's looks for map_sprite_change.
constexpr int MAP_MODE_RUNNING = 0;
constexpr int MAP_MODE_STOPPED = 1;
constexpr int RING_DEPTH = -10;
// The ring of a start appears at the hand: on the ground, in the air.
constexpr int RING_HAND_GROUND_X = -12, RING_HAND_GROUND_Y = -64;
constexpr int RING_HAND_AIR_X = -24, RING_HAND_AIR_Y = -47;
// The ring of an end appears at the body's middle.
constexpr int RING_BODY_Y = -32;
constexpr int STOP_SHAKE = 3;
// The ring the draw shows counts down from this at the next stop.
constexpr int BACK_RING_START = 40;
// The knife stock while time runs: 18, and 3 more for every item of set A.
constexpr int KNIFE_STOCK_BASE = 18;
constexpr int KNIFE_STOCK_PER_ITEM = 3;

// Time stops: a ring at the hand, the start sounds, the room's stopped look, the screen shake,
// the music paused (and the pad's rumble where pads rumble).
void StartTimeStop(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_personal) = 1;
    const bool ground = Game_Var(self, VAR_ground_D) == 0;
    const GameValue dx = ground ? RING_HAND_GROUND_X : RING_HAND_AIR_X;
    const GameValue dy = ground ? RING_HAND_GROUND_Y : RING_HAND_AIR_Y;
    Game_Make(self, other, Game_Builtin(self, BV_x) + dx * Game_Var(self, VAR_player_dir),
              Game_Builtin(self, BV_y) + dy, RING_DEPTH, OBJ_ring_effect);
    for (int sound : SOUNDS_STOP_START)
        Game_Sound(self, other, sound);
    Game_Script(psl_Script_map_sprite_change, self, other, MAP_MODE_STOPPED);
    Game_Var(self, VAR_pause) = 1;
    Game_Var(self, VAR_personal_on) = 1;
    Game_Script(psl_Script_window_shake, self, other, STOP_SHAKE);
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_bgm_pause, 1);
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE)
        Game_Script(psl_Script_swc_pad_shake, self, other, 30, 1, 160, 320);
}
} // namespace

void Player_EndTimeStop(CInstance* self, CInstance* other, TimeStopEndSounds sounds)
{
    Game_Var(self, VAR_personal) = 0;
    Game_Make(self, other, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y) + RING_BODY_Y, RING_DEPTH,
              OBJ_ring_effect);
    Game_Sound(self, other, SOUND_STOP_END);
    if (sounds == TimeStopEndSounds::Button) Game_Sound(self, other, SOUND_STOP_END_ECHO);
    Game_Script(psl_Script_map_sprite_change, self, other, MAP_MODE_RUNNING);
    Game_Var(self, VAR_pause) = 0;
    Game_Var(self, VAR_personal_on) = 1;
    Game_Var(self, VAR_pause_ivent_count) = 0;
    Game_Var(self, VAR_pause_back_ring) = BACK_RING_START;
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_bgm_pause, 0);
}

// Phase 37: the knife refill while time runs, the lock until an item of set B is held, the
// switch (a fresh press of button 2, or a request from outside to end the stop) behind the
// input object's pause, and the counters. A stop ended in this step is not started again.
void Player_TimeStopButton(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_pause) == 0)
        Game_Var(self, VAR_knife_total) =
            GameValue(KNIFE_STOCK_BASE) + GameValue(KNIFE_STOCK_PER_ITEM) * Game_Global(VAR_exitem_A);
    if (Game_Var(self, VAR_knife_total) < 0) Game_Var(self, VAR_knife_total) = 0;
    if (Game_Global(VAR_exitem_B) == 0) Game_Var(self, VAR_p_button02_count) = 0;

    // The input object may stand in the room before its set-up has run: its pause reads as 0.
    const bool open =
        Game_Exists(self, other, OBJ_input_task) && Game_FirstVarOr(OBJ_input_task, VAR_pause, 0) == 0;
    if (open && (Game_Var(self, VAR_p_button02_count) == 1 || Game_Var(self, VAR_out_world_resume) == 1))
    {
        if (Game_Var(self, VAR_personal) == 1 && Game_Var(self, VAR_personal_on) == 0)
            Player_EndTimeStop(self, other, TimeStopEndSounds::Button);
        if (Game_Var(self, VAR_personal) == 0 && Game_Var(self, VAR_personal_on) == 0 &&
            Game_Var(self, VAR_out_world_resume) == 0)
            StartTimeStop(self, other);
    }
    Game_CountPauseSteps(self);
    Game_Var(self, VAR_out_world_resume) = 0;
}
