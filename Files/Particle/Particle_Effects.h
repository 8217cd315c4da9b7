// Particle_Effects: the twelve ready-made effects of effect_create_above and _below, made from
// two persistent particle systems and 35 particle types that are configured anew for each call.
#pragma once

#include <cstdint>

// Effect kinds, as the ef_* constants number them.
enum : int32_t
{
    EFFECT_EXPLOSION = 0,
    EFFECT_RING,
    EFFECT_ELLIPSE,
    EFFECT_FIREWORK,
    EFFECT_SMOKE,
    EFFECT_SMOKEUP,
    EFFECT_STAR,
    EFFECT_SPARK,
    EFFECT_FLARE,
    EFFECT_CLOUD,
    EFFECT_RAIN,
    EFFECT_SNOW,
    EFFECT_KIND_COUNT
};
constexpr int32_t EFFECT_TYPE_COUNT = 35;

// Makes what is missing, then shows the effect of the kind in the "below" or "above" system;
// size 0 small, 2 large, anything else medium. A kind outside 0..11 shows nothing.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour);
// Empties both effect systems of particles (effect_clear, and every room start).
void Effect_Clear();
// The factor that keeps effects the same on screen above 30 steps per second.
double Effect_SpeedFactor();
// The particle type of effect type slot n (0..34) and the effect systems (-1 when not made).
int32_t Effect_Type(int32_t n);
int32_t Effect_System(bool below);
// The types are gone (all types were destroyed): the next effect makes a new set.
void Effect_ForgetTypes();
// The systems are gone (game end): the next effect makes new ones.
void Effect_ForgetSystems();
// A type or system index was freed. An effect's own is forgotten, so that a type or system
// the game makes later in the freed slot is never taken for it: a forgotten system is made
// anew by the next effect; a forgotten type stays missing, as a destroyed one did, until all
// types go.
void Effect_TypeFreed(int32_t type);
void Effect_SystemFreed(int32_t system);
