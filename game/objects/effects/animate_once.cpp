// The effects that play their sprite once where they were made and go: explosions, smoke and
// dust, rings and flashes, the mark of a hit on the player, the knife's flash in a wall and
// the sparkle that rises from an item. Each draws itself the ordinary way.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/StepGate.h"

namespace
{
// The Chinese edition's look of the hit mark.
constexpr int SPRITE_DAMAGE_CN = 223;
// The item sparkle and the burning robots' fire puffs rise 1.5 pixels a step.
constexpr double SPARKLE_RISE = 1.5;
// The large fire puff, which sinks back one unit of depth a step.
constexpr int TRAIL_BIG_FIRE = 466;

// Dust ends as soon as its last frame is reached.
constexpr GameAnimateOnce DUST{.endMargin = ANIMATE_ONCE_LAST_FRAME};
// Flashes that keep the animation speed they were given.
constexpr GameAnimateOnce OWN_SPEED{.slowMotion = false};
// The sparkle runs through the pause too, at its own speed.
constexpr GameAnimateOnce THROUGH_PAUSE{.pauseGate = false, .slowMotion = false};
} // namespace

// A member whose step is the shape's and nothing else.
#define ANIMATE_ONCE_MEMBER(object, how)                                                                     \
    GAME_PRECREATE_INHERITED(object)                                                                         \
    void psl_Object_##object##_Step_0(CInstance* self, CInstance* other)                                     \
    {                                                                                                        \
        GameFrame frame;                                                                                     \
        Game_AnimateOnce(self, other, how);                                                                  \
    }

ANIMATE_ONCE_MEMBER(smoke, GameAnimateOnce{})
ANIMATE_ONCE_MEMBER(bomb, GameAnimateOnce{})
ANIMATE_ONCE_MEMBER(big_bomb, GameAnimateOnce{})
ANIMATE_ONCE_MEMBER(arrow_ring, GameAnimateOnce{})
ANIMATE_ONCE_MEMBER(arrow_ring_big, GameAnimateOnce{})
ANIMATE_ONCE_MEMBER(thunder_effect, GameAnimateOnce{})
ANIMATE_ONCE_MEMBER(pemrith_bullet_ring_ob, GameAnimateOnce{})
ANIMATE_ONCE_MEMBER(sunabokori_ob, DUST)
ANIMATE_ONCE_MEMBER(vertical_thunder, OWN_SPEED)
ANIMATE_ONCE_MEMBER(knife_stick_ob, OWN_SPEED)
ANIMATE_ONCE_MEMBER(end_big_bomb, THROUGH_PAUSE)
#undef ANIMATE_ONCE_MEMBER

GAME_PRECREATE_INHERITED(damage)

// The hit mark takes the Chinese edition's look from its first step on.
void psl_Object_damage_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_AnimateOnce(self, other)) return;
    if (Game_Global(VAR_steam_china)) Game_SetBuiltin(self, BV_sprite_index, SPRITE_DAMAGE_CN);
}

GAME_PRECREATE_INHERITED(item_particle_object)

void psl_Object_item_particle_object_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_AnimateOnce(self, other, THROUGH_PAUSE);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) - SPARKLE_RISE);
}

namespace
{
// A puff of fire or smoke from a burning robot: it rises 1.5 pixels a step and goes after one
// run of its animation; the large fire puff sinks back one unit of depth a step.
void FirePuffStep(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) - SPARKLE_RISE);
    Game_AnimateOnceEnd(self, other);
    if (Game_Builtin(self, BV_sprite_index) == TRAIL_BIG_FIRE)
        Game_SetBuiltin(self, BV_depth, Game_Builtin(self, BV_depth) + 1);
}
} // namespace

// A puff of the extra ending's falling robot's trail: it rises through the pause at its own
// speed.
void psl_Object_end_tesvi_des_fire_A_Create_0(CInstance*, CInstance*) {}

GAME_PRECREATE_INHERITED(end_tesvi_des_fire_A)

void psl_Object_end_tesvi_des_fire_A_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    FirePuffStep(self, other);
}

// A puff from the wreck of stage 04's robot boss, made by its defeat sequence: it waits while
// the game is paused or time is stopped. It keeps no variables: its create event is empty.
void psl_Object_tesvi_des_fire_A_Create_0(CInstance*, CInstance*) {}

GAME_PRECREATE_INHERITED(tesvi_des_fire_A)

void psl_Object_tesvi_des_fire_A_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    FirePuffStep(self, other);
}
