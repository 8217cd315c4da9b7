// The second stage's pouncing cat: it keeps 64 pixels from the player and, with her close at
// the end of a cycle, crouches and pounces at her in a hop and a fast dash with a cry, landing
// with a thud; it splashes into water. Its pounce leaves three fading afterimages and a violet
// outline pulses around its body. The first 40 steps of a time stop hold it, the rest do not.
#include "game/objects/enemies/EnemyLeaper.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr Stage2Stats POUNCER_STATS = {120, 25, 6, 5.7, 6.2, 0};
// The leap: `gravity_P` 0.37, the hop's -4, its looks (standing, running, pouncing), a dash of
// four strides a step, the cry at take-off and a push of 2 on the water it enters (none on
// leaving). Only the looks and the leap's numbers are read of it.
constexpr EnemyLeaper POUNCER_LEAPER = {
    {120, 0, 25, 6, nullptr, 5.7, 6.2, 0}, 0.37, -4, 634, 633, 632, 4, 100, 2, 0,
};
constexpr Stage2Head POUNCER_HEAD = {.stop = Stage2Stop::Opening};

// The outline's surface, a square this wide with the body at its middle.
constexpr int POUNCER_GLOW_SIZE = 128;
constexpr int POUNCER_GLOW_MIDDLE = 64;
constexpr int POUNCER_WHITE = 16777215;
// The rings from the outermost (3 pixels out) to the body's own outline, in their colours.
constexpr int POUNCER_RINGS = 4;
constexpr int POUNCER_RING_OUTER = 111 + 0 * 256 + 175 * 65536;
constexpr int POUNCER_RING_INNER = 162 + 0 * 256 + 255 * 65536;
// Each ring is nine copies of the body, 45 degrees apart (0 and 360 both drawn).
constexpr int POUNCER_RING_COPIES = 9;
constexpr int POUNCER_RING_STEP = 45;
// The outline's strength pulses with the room controller's count.
constexpr double POUNCER_GLOW_ALPHA = 0.75;
constexpr double POUNCER_GLOW_PULSE = 0.25;
constexpr int POUNCER_GLOW_PULSE_RATE = 5;
constexpr int POUNCER_GRAZE = 32;
constexpr int BLEND_ADDITIVE = 1;
constexpr int BLEND_NORMAL = 0;

void Outline(CInstance* self, CInstance* other)
{
    GameValue& surface = Game_Var(self, VAR_bold_out_surf);
    if (!Game_Call(self, other, FN_surface_exists, surface))
        surface = Game_Call(self, other, FN_surface_create, POUNCER_GLOW_SIZE, POUNCER_GLOW_SIZE);
    Game_Call(self, other, FN_surface_set_target, surface);
    Game_Call(self, other, FN_draw_set_colour, 0);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, POUNCER_GLOW_SIZE, POUNCER_GLOW_SIZE, false);
    Game_Call(self, other, FN_draw_set_colour, POUNCER_WHITE);
    const GameValue sprite = Game_Builtin(self, BV_sprite_index);
    const GameValue image = Game_Builtin(self, BV_image_index);
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    const GameValue angle = Game_Builtin(self, BV_image_angle);
    for (int ring = 0; ring < POUNCER_RINGS; ++ring)
    {
        const int radius = POUNCER_RINGS - 1 - ring;
        Game_Call(self, other, FN_gpu_set_fog, true, ring == 0 ? POUNCER_RING_OUTER : POUNCER_RING_INNER, 0,
                  1);
        for (int copy = 0; copy < POUNCER_RING_COPIES; ++copy)
        {
            const int direction = POUNCER_RING_STEP * copy;
            const GameValue x = GameValue(POUNCER_GLOW_MIDDLE) + Game_Var(self, VAR_dmage_shockwave) +
                                Game_Sin360(self, other, direction) * radius;
            const GameValue y = GameValue(POUNCER_GLOW_MIDDLE) + Game_Cos360(self, other, direction) * radius;
            Game_Call(self, other, FN_draw_sprite_ext, sprite, image, x, y, xscale, 1, angle, POUNCER_WHITE,
                      1);
        }
    }
    Game_Call(self, other, FN_gpu_set_fog, false, POUNCER_WHITE, 0, 0);
    Game_Call(self, other, FN_surface_reset_target);

    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADDITIVE);
    const GameValue pulse = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0) * POUNCER_GLOW_PULSE_RATE;
    Game_Call(self, other, FN_draw_set_alpha,
              GameValue(POUNCER_GLOW_ALPHA) + Game_Sin360(self, other, pulse) * POUNCER_GLOW_PULSE);
    Game_Call(self, other, FN_draw_surface, surface, Game_X(self) - POUNCER_GLOW_MIDDLE,
              Game_Y(self) - POUNCER_GLOW_MIDDLE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}

// Under the body: the pounce's afterimages, then the outline.
void UnderBody(CInstance* self, CInstance* other)
{
    EnemyLeaper_DrawAfterimages(self, other);
    Outline(self, other);
}
} // namespace

void psl_Object_QVenemy_0_2b_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, POUNCER_STATS);
    Stage2_SetCollisionMap(self, other);
    Stage2_SetGround(self, other, {});
    EnemyLeaper_SetLeap(self, other, POUNCER_LEAPER);
    Game_Var(self, VAR_bold_out_surf) =
        Game_Call(self, other, FN_surface_create, POUNCER_GLOW_SIZE, POUNCER_GLOW_SIZE);
}

GAME_PRECREATE_INHERITED(QVenemy_0_2b)

void psl_Object_QVenemy_0_2b_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, POUNCER_HEAD)) return;
    EnemyLeaper_Act(self, other, POUNCER_LEAPER);
}

void psl_Object_QVenemy_0_2b_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_Draw(self, other, POUNCER_GRAZE, UnderBody);
}

void psl_Object_QVenemy_0_2b_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    EnemyLeaper_Destroy(self);
}
