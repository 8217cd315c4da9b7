// The frame the bosses' attack objects share: their enemy fields, the head of their Step (the
// pause and held-input gate, the small death, the hit's flash and shake, the time-stop gate
// with the slow-motion rate, the removal off screen) and the pieces of their Draw (the sprite
// with its white hit flash, the skip far off, the graze). Each object names what differs.
#pragma once

#include "game/runtime/Game_Runtime.h"

// What the collision searches answer when they find nothing.
constexpr int BOSS_ATTACK_NOONE = -4;

// The fields every attack object's Create sets first, in their fixed order.
struct BossAttackStats
{
    double hp;     // `enemy_hp`
    double attack; // `enemy_atk`
    double mpLow;  // `enemy_mp` is drawn between these
    double mpHigh;
    double invincible; // `invincible`, 0 to 3
    // Whether `collision_Tiles` is looked up after the common fields.
    bool tiles;
    double id = 3;              // `enemy_id`
    double experience = 0;      // `experience`
    const char* name = "suiko"; // `enemy_name`
    // Whether `image_blend` is set white (one object leaves it as it is).
    bool whiteBlend = true;
};

// `enemy_hp`, `enemy_id`, `enemy_atk`, `experience`, `damage_category` (six zeros),
// `enemy_name`, `enemy_mp`, `invincible`, the hit's flash and shake at 0, `image_blend` white
// when asked, then `collision_Tiles` when asked.
void BossAttack_SetFields(CInstance* self, CInstance* other, const BossAttackStats& stats);

struct BossAttackHead
{
    // What an object does every step once the pause and held-input gate let it through, before
    // its death (null: nothing).
    void (*afterGate)(CInstance* self, CInstance* other) = nullptr;
    // An object with a death of its own runs it in place of the small death, in the same place
    // of the Step (null: the small death). Neither leaves the Step.
    void (*death)(CInstance* self, CInstance* other) = nullptr;
    // Whether a time stop ends the Step (one shot flies on through it); the slow-motion rate is
    // taken either way.
    bool timeStopGate = true;
    // The margins beyond the view past which the object is destroyed (the Step goes on), or
    // none for an object whose route leaves the view.
    bool offScreen = true;
    double offScreenX = 640;
    double offScreenY = 64;
};

// The Step's head, in order: the pause, the held input (`input_task.ignore_A`), the object's
// own step after that gate, the death when `enemy_hp` is 0 or less, the flash and shake, the
// time stop, the slow-motion rate and the removal off screen. False when a gate ends the Step; true when the
// object's own steps follow.
bool BossAttack_StepHead(CInstance* self, CInstance* other, const BossAttackHead& head);

// The small death: a `bomb` at self's position, the small explosion's sound asked of the sound
// manager, self destroyed with its Destroy event, the screen shaken by 3. The Step goes on.
void BossAttack_Die(CInstance* self, CInstance* other);

// How the body is drawn: draw_sprite_ext of `sprite_index` and `image_index` at (`x` + dx, `y`
// + dy) with the instance's scales, its `image_angle` (or 0 when `angled` is false), white and
// opaque.
struct BossAttackBody
{
    GameValue dx = 0;
    GameValue dy = 0;
    bool angled = true;
};
void BossAttack_DrawBody(CInstance* self, CInstance* other, const BossAttackBody& body = {});
// The body, then, while `damage_flash` is set, the same call again in white fog.
void BossAttack_DrawBodyAndFlash(CInstance* self, CInstance* other, const BossAttackBody& body = {});
// Runs the draws in white fog while `damage_flash` is set: the flash over a body of its own.
void BossAttack_FlashOver(CInstance* self, CInstance* other,
                          void (*draws)(CInstance* self, CInstance* other));
// True when the Draw draws nothing this frame: the box lies more than 128 pixels beyond the
// view (then neither is the object grazed).
bool BossAttack_DrawSkipped(CInstance* self, CInstance* other);
// The graze, last in the Draw: mp_sweeper within 48 pixels.
void BossAttack_Graze(CInstance* self, CInstance* other);

// The star trail of the flying attack objects: `effect_count` grows by the slow-motion rate;
// once it reaches 1 it restarts at -3 and a star (`brell_star_effect`, sinking at half speed)
// is left within `spread` pixels of self, 10 in front of it.
void BossAttack_StarTrail(CInstance* self, CInstance* other, double spread);

// The ice of an attack object breaking: `passes` fragments (`brell_ice_hahen_ob`, depth 340),
// the first `chips` passes each led by a chip (`brell_ice_kakera`, just in front of self). Each
// lands within `spreadX` of self's x and from `top` to `bottom` of its y; the chips fly upward
// within `chipTurn` degrees, the fragments up by 1 to 4 and sideways by up to `drift`, showing
// the frame of their upward speed. The random values are drawn in that order.
struct BossAttackIce
{
    int passes;
    int chips;
    double spreadX;
    double top;
    double bottom;
    double chipTurn;
    double drift;
};
void BossAttack_BreakIce(CInstance* self, CInstance* other, const BossAttackIce& ice);

// The game's heading from self toward a point `above` pixels over the player's origin (0 down,
// 90 right), worked out in single precision as the attack objects aim.
GameValue BossAttack_HeadingToPlayer(CInstance* self, CInstance* other, double above);
// The same heading from self toward the point (x, y).
GameValue BossAttack_HeadingTo(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y);
// The same heading from one point toward another.
GameValue BossAttack_HeadingBetween(CInstance* self, CInstance* other, const GameValue& fromX,
                                    const GameValue& fromY, const GameValue& toX, const GameValue& toY);

// The burst of the ice shots: a light-blue `white_ring` at self's position and a slight
// screen shake (1); the shot destroys itself as it says.
void BossAttack_RingBurst(CInstance* self, CInstance* other);
// The same burst in a ring of the given colour.
void BossAttack_RingBurst(CInstance* self, CInstance* other, const GameValue& colour);
