// One segment of the column-summoner's full-height column: it stands where it was made, hurts
// on touch, the knives pass through it; each starts on its own frame and width, plays its loop
// for at least 60 counts, then at a loop's end its closing frames, and is gone when they end.
#include "game/shapes/Stage2Frame.h"

namespace
{
constexpr Stage2Stats PILLAR_STATS = {1, 34, 0, 3, 7.2, 3};
constexpr Stage2Head PILLAR_HEAD = {
    .followDepth = false,
    .death = Stage2Death::Small,
    .far = Stage2Far::Ignore,
    .viewTest = false,
};
constexpr double PILLAR_NARROWEST = 0.6;
constexpr double PILLAR_FIRST_FRAME_TOP = 7.9;
constexpr int PILLAR_STANDS = 60;
constexpr int PILLAR_LOOP = 620, PILLAR_CLOSING = 621;
// A loop's or the closing's end: the second half of its last frame shows.
constexpr double PILLAR_LAST_HALF = 0.5;

bool AtLastHalf(CInstance* self)
{
    return Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - PILLAR_LAST_HALF;
}
} // namespace

void psl_Object_QVenemy_0_2m_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, PILLAR_STATS);
    Stage2_SetCollisionMap(self, other);
    Game_Var(self, VAR_count) = 0;
    Game_SetBuiltin(self, BV_image_xscale, Game_Call(self, other, FN_random_range, PILLAR_NARROWEST, 1));
    Game_SetBuiltin(
        self, BV_image_index,
        Game_Call(self, other, FN_floor, Game_Call(self, other, FN_random_range, 0, PILLAR_FIRST_FRAME_TOP)));
}

GAME_PRECREATE_INHERITED(QVenemy_0_2m)

void psl_Object_QVenemy_0_2m_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, PILLAR_HEAD)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += Game_Global(VAR_slow_speed);
    if (count < PILLAR_STANDS) return;
    if (Game_Builtin(self, BV_sprite_index) == PILLAR_LOOP && AtLastHalf(self))
        Game_SetBuiltin(self, BV_sprite_index, PILLAR_CLOSING);
    if (Game_Builtin(self, BV_sprite_index) == PILLAR_CLOSING && AtLastHalf(self))
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVenemy_0_2m_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
