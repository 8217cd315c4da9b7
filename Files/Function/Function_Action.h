// Function_Action: the drag-and-drop action built-ins, their "relative" flag and the action
// particle system with its numbered type and emitter slots.
#pragma once

#include <cstdint>

// The relative flag of the running action (argument_relative); events clear it while they run.
extern int32_t ArgumentRelative;

// The particle system the particle actions share, and the ids of the types and emitters they
// name by slot number; -1 for none made.
constexpr int32_t ACTION_PARTICLE_SLOTS = 16;
struct ActionParticleState
{
    int32_t system;
    int32_t types[ACTION_PARTICLE_SLOTS];
    int32_t emitters[ACTION_PARTICLE_SLOTS];
};
extern ActionParticleState ActionParticles;

// Forgets the action particle system and every slot (all -1), then adds the action names to
// the built-in table in their fixed order.
void Function_Action_Register();
