// The spark thrown out by hits and explosions: a line spark with the game's defaults.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/LineParticle.h"

GAME_PRECREATE_INHERITED(particle)

void psl_Object_particle_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_LineParticleCreate(self, other);
}

void psl_Object_particle_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_LineParticleStep(self, other);
}

void psl_Object_particle_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_LineParticleDraw(self, other);
}

void psl_Object_particle_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_LineParticleDestroy(self, other);
}
