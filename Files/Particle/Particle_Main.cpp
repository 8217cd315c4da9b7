// Particle_Main: what room drawing asks of the particle systems (none exist yet).
#include "Files/Particle/Particle_Main.h"

void ParticleSystem_Draw(int32_t) {}

float ParticleSystem_GetMaxDepth()
{
    return PARTICLE_NO_DEPTH;
}

float ParticleSystem_GetDepthBelow(float)
{
    return PARTICLE_NO_DEPTH;
}

void ParticleSystem_DrawAtDepth(float) {}
