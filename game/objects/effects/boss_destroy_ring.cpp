// The shock wave of a defeated boss: a grey disc drawn additively through a 512 × 512 surface
// of its own, growing from the boss's centre by 0.5 a step, hollowed from the middle once
// `ring` reaches 10, and gone once `ring` passes 20. Paused or in the time stop it is drawn
// but does not grow; slow motion does not slow it.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/ScreenSurface.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int RING_SURFACE_SIZE = 512;
constexpr double RING_CENTRE = 256;
constexpr double RING_GROWTH = 0.5;
constexpr double RING_END = 20;
constexpr double RING_HOLE_START = 10;
// Radii per unit of `ring`: the eraser and the outline, the inner disc, the hole.
constexpr double RING_OUTER = 11;
constexpr double RING_INNER = 10;
constexpr double RING_HOLE = 20;
constexpr int RING_BLACK = 0;
constexpr int RING_GREY = 8421504;
constexpr int RING_WHITE = 16777215;
constexpr int RING_BM_NORMAL = 0;
constexpr int RING_BM_ADD = 1;

bool SurfaceThere(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_boss_ring)).Bool();
}

// Ends the ring once it has grown past its last size, freeing its surface if it is still there.
void EndWhenGrown(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_ring) <= RING_END) return;
    Game_Call(self, other, FN_instance_destroy);
    if (SurfaceThere(self, other)) Game_Call(self, other, FN_surface_free, Game_Var(self, VAR_boss_ring));
}

void Circle(CInstance* self, CInstance* other, double radius, bool outline)
{
    Game_Call(self, other, FN_draw_circle, RING_CENTRE, RING_CENTRE, radius, outline);
}
} // namespace

GAME_PRECREATE_INHERITED(boss_destroy_ring)

void psl_Object_boss_destroy_ring_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_ring) = 0;
    Game_Var(self, VAR_boss_ring) =
        Game_Call(self, other, FN_surface_create, RING_SURFACE_SIZE, RING_SURFACE_SIZE);
}

void psl_Object_boss_destroy_ring_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    Game_Var(self, VAR_ring) += RING_GROWTH;
    EndWhenGrown(self, other);
}

// Redraws the whole picture inside the eraser disc every frame, so a surface made again after
// it was lost needs nothing of the old one.
void psl_Object_boss_destroy_ring_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!SurfaceThere(self, other))
        Game_Var(self, VAR_boss_ring) =
            Game_Call(self, other, FN_surface_create, RING_SURFACE_SIZE, RING_SURFACE_SIZE);
    if (SurfaceThere(self, other))
    {
        const double r = Game_Var(self, VAR_ring).Real();
        Game_Call(self, other, FN_surface_set_target, Game_Var(self, VAR_boss_ring));
        Game_Call(self, other, FN_draw_set_colour, RING_BLACK);
        Circle(self, other, RING_OUTER * r, false);
        Game_Call(self, other, FN_draw_set_colour, RING_GREY);
        Circle(self, other, RING_OUTER * r, true);
        Circle(self, other, RING_INNER * r, false);
        if (Game_Var(self, VAR_ring) >= RING_HOLE_START)
        {
            Game_Call(self, other, FN_draw_set_colour, RING_BLACK);
            Circle(self, other, RING_HOLE * (r - RING_HOLE_START), false);
        }
        Game_Call(self, other, FN_draw_set_colour, RING_WHITE);
        Game_Call(self, other, FN_surface_reset_target);
    }
    if (SurfaceThere(self, other))
    {
        Game_Call(self, other, FN_gpu_set_blendmode, RING_BM_ADD);
        Game_Call(self, other, FN_draw_surface, Game_Var(self, VAR_boss_ring), Game_X(self) - RING_CENTRE,
                  Game_Y(self) - RING_CENTRE);
        Game_Call(self, other, FN_gpu_set_blendmode, RING_BM_NORMAL);
    }
}

void psl_Object_boss_destroy_ring_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EndWhenGrown(self, other);
}

// The ring goes with its room (a death, the pause menu's quit, a stage left before it has grown)
// without reaching its last size: its surface goes then as well. When it ends grown, its
// destroy runs this before the surface is looked at again, and that finds nothing left to free.
void psl_Object_boss_destroy_ring_CleanUp_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_FreeOwnSurface(self, other, VAR_boss_ring);
}
