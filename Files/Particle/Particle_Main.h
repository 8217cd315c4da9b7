// Particle_Main: what room drawing asks of the particle systems. No particle system exists
// until the particle step builds them, so these draw nothing and report no depths.
#pragma once

#include <cstdint>

// The depth reported when no automatically drawn particle system is left.
constexpr float PARTICLE_NO_DEPTH = -1e9f;

// Draws the system with that id when it exists and is drawable.
void ParticleSystem_Draw(int32_t system);
// The greatest depth of an automatically drawn system; PARTICLE_NO_DEPTH when none.
float ParticleSystem_GetMaxDepth();
// The next smaller depth of such a system below `depth`; PARTICLE_NO_DEPTH when none.
float ParticleSystem_GetDepthBelow(float depth);
// Draws the automatically drawn systems at that depth (within 0.01).
void ParticleSystem_DrawAtDepth(float depth);
