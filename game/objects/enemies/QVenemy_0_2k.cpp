// One segment of the floating column-raiser's column: it stands where it was made, hurts on
// touch, the knives pass through it; from count 30 it narrows to nothing and at count 40 it is
// gone. The segment standing in the fixed band above the ground mark's height draws the mark.
#include "game/shapes/Stage2Frame.h"

namespace
{
constexpr Stage2Stats SEGMENT_STATS = {1, 39, 0, 3, 7.2, 3};
constexpr Stage2Head SEGMENT_HEAD = {
    .followDepth = false,
    .death = Stage2Death::Small,
    .far = Stage2Far::Ignore,
    .viewTest = false,
};
constexpr int SEGMENT_MARK_BAND = 640;
constexpr int SEGMENT_NARROW_FROM = 30;
constexpr int SEGMENT_GONE_AT = 40;
constexpr double SEGMENT_NARROWING = 0.1;
// The mark: its sprite at this far below the band's height, drawn by a segment less than a
// segment's height above it.
constexpr int SEGMENT_MARK = 602;
constexpr int SEGMENT_MARK_BELOW = 32;
constexpr int SEGMENT_HEIGHT = 128;
} // namespace

void psl_Object_QVenemy_0_2k_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, SEGMENT_STATS);
    Stage2_SetCollisionMap(self, other);
    Game_Var(self, VAR_y_set_bottom) = SEGMENT_MARK_BAND;
    Game_Var(self, VAR_count) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_2k)

void psl_Object_QVenemy_0_2k_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, SEGMENT_HEAD)) return;
    GameValue& count = Game_Var(self, VAR_count);
    count += Game_Global(VAR_slow_speed);
    if (count >= SEGMENT_NARROW_FROM)
    {
        Game_SetBuiltin(self, BV_image_xscale, (GameValue(SEGMENT_GONE_AT) - count) * SEGMENT_NARROWING);
        if (count >= SEGMENT_GONE_AT) Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_2k_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
    const GameValue mark = Game_Var(self, VAR_y_set_bottom) + SEGMENT_MARK_BELOW;
    const GameValue y = Game_Y(self);
    if (mark - SEGMENT_HEIGHT <= y && y < mark)
        Game_Call(self, other, FN_draw_sprite, SEGMENT_MARK, Game_Var(self, VAR_count), Game_X(self), mark);
}
