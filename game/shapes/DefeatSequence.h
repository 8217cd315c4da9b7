// The defeat sequence that a boss leaves in its place when its hit points run out: the body
// shakes and rises under a chain of 24 volleys of small explosions, a big explosion follows,
// then a 40-step pause before the member's own fall or hand-over. The fight's title and the
// split-flap caption come at step 15 (taking the player's controls), the music fades at step
// 20, and the members that end in the arena close by handing the controls back with the stage
// track. In boss-rush mode (`bosslash_mode`) the title is left out and the pause removes the
// object at once. The boss writes its own facing, arena bounds and boss-rush flag into the new
// instance right after its create event, so the create defaults are only placeholders.
//
// The hovering members (the body drawn at a resting point plus a figure-eight hover) also share
// the fall that keeps clear of the player, the rest before the first dialogue and the hover.
#pragma once

#include <span>

#include "game/runtime/Game_StartValues.h"

// The arena bounds a member's create event starts with.
struct DefeatArena
{
    double left, right, bottom;
};

// Where the chain's shake and rise act: on the position itself, or on the resting point
// (`temp_x`, `temp_y`) from which a hovering member's position is derived.
enum class DefeatBody
{
    Position,
    RestPoint,
};

// The create event: the shared variables, the arena defaults, the member's own rows in table
// order, and last the boss-rush flag.
void Defeat_Create(CInstance* self, CInstance* other, const DefeatArena& arena,
                   std::span<const GameStartValue> own = {});
// The create event of a member that takes its arena from the boss alone: the shared variables,
// then the boss-rush flag.
void Defeat_Create(CInstance* self, CInstance* other);

// The step's gate: false (the step ends) while the game is paused or time is stopped.
bool Defeat_Gate(CInstance* self, CInstance* other);
// `x_shake`, `count` and `bomb_count` each advance by one.
void Defeat_Count(CInstance* self);
// One step of the explosion chain (while neither `drop` nor `interval` is set): the shake and
// the rise, a volley every 11 steps with its screen shake, the console rumble, and after the
// 24th volley the big explosion with the achievement (none when null).
void Defeat_Chain(CInstance* self, CInstance* other, DefeatBody body, const char* achievement);
// Whether this step of the explosion chain is the big explosion's (all 24 volleys made).
bool Defeat_ChainEnding(CInstance* self);
// One step of the shared pause (while `interval` is set and `drop` is not): boss-rush mode
// removes the object; on the 40th step the fall begins with an upward speed of 4, the falling
// sprite (none when negative) from its first frame, and the body turned to the player.
void Defeat_Pause(CInstance* self, CInstance* other, int fallingSprite);

// One step of the 100-step pause of the members that come to rest in the arena (while
// `interval` is set and `drop` is not): the body hangs still and a blast follows on the 60th
// and the 90th step. True from the 100th step, when the member's rest begins.
bool Defeat_LongPause(CInstance* self, CInstance* other);

// Whether `count` is n this step.
bool Defeat_StepIs(CInstance* self, int n);
// The title is opened unless in boss-rush mode.
bool Defeat_TitleShown(CInstance* self);
// At step 15: the title (when shown), the controls taken and the split-flap caption at the
// view's centre. True in that step.
bool Defeat_Caption(CInstance* self, CInstance* other, const char* title, bool titleShown);
// At step 20, unless in boss-rush mode: the playing track fades out. True in that step
// whatever the mode.
bool Defeat_MusicFade(CInstance* self);
// The closing: the controls back, the stage track, the arena walls down (and the camera back
// to the player when asked), and the object removed.
void Defeat_Close(CInstance* self, CInstance* other, const char* track, bool releaseCamera);

// Keeps the body's x at least 96 pixels inside the arena's side bounds.
void Defeat_KeepInside(CInstance* self);
// The draw-end fade of the whole view while the scene timer runs (`ivent00` set): from scene
// step 150 it fades in over 200 steps, covers the view until 550 and fades out by 650, in the
// drawing colour in effect; the alpha is set back to 1 after it.
void Defeat_DrawFade(CInstance* self, CInstance* other);

// The whole view (640 by 360 from the corner the HUD holds, or from (0, 0) without it) filled
// at the alpha, in the drawing colour in effect; the alpha is set back to 1 after it.
void Defeat_DrawView(CInstance* self, CInstance* other, const GameValue& alpha);
// The draw-end cover of a member resting in the arena, once `drop` is set: opaque until rest
// step 200, then fading out linearly to nothing at rest step 400 (and drawn at alpha 0 after).
void Defeat_DrawRestCover(CInstance* self, CInstance* other);
// An alpha limited to the range 0 to 1.
GameValue Defeat_Alpha(const GameValue& alpha);

// The player turns to face the body.
void Defeat_TurnPlayer(CInstance* self);

// The hovering members' fall while `landing` is not set: within 128 pixels of the player the
// resting point eases 2 % a step towards 128 pixels beyond her on its own side (unless within
// 24 pixels of that side's arena edge); gravity 0.3 a step up to 8, never more than 5 % of the
// way to 48 pixels above the floor line; landed within 52 pixels of the floor while falling.
void DefeatHover_Fall(CInstance* self, CInstance* other);
// The rest after the landing: on its 120th step the message opens and the player turns to
// the body.
void DefeatHover_Rest(CInstance* self, CInstance* other, const char* message);
// Once the dialogue has ended, in the first such step: `break_up` set, the sound, the camera
// back to the player and the view's shake of 6. True in that step.
bool DefeatHover_BreakUp(CInstance* self, CInstance* other, const char* message, int sound);
// While `break_up` is set: the resting point climbs, 0.1 faster a step up to 8, until the wait
// for the message begins; 64 pixels out of the view the player's fighting pose ends, and 60
// steps after that the message opens, once.
void DefeatHover_FlyOff(CInstance* self, CInstance* other, const char* message);
// Every step: the hover phase advances at the slow-motion rate, the resting point stays 24
// pixels inside the arena, and the position is the resting point plus the hover.
void DefeatHover_Place(CInstance* self, CInstance* other);
