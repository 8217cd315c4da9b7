// The second stage's floating column-raiser: hanging within 16 pixels across of the player it
// shows a charge mark under itself and 60 counts in raises a column of segments from just
// below where its attack began down to the ground. An attack lasts 100 counts. A trailing
// part follows it with its afterimages. The rest it shares with the other column-raiser.
#include "game/objects/enemies/ColumnRaiser.h"
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/BossFrame.h"

namespace
{
constexpr int RAISER_IDLE = 638, RAISER_ATTACKING = 639, RAISER_PART = 640, RAISER_MARK = 602;
// The afterimages drawn under it, oldest first.
constexpr int RAISER_AFTER_AGES[3] = {15, 10, 5};
// The trailing part is drawn after the afterimages, at the place of this entry.
constexpr int RAISER_PART_ENTRY = 5;
constexpr int RAISER_WHITE = 16777215;
// It attacks with the player within this across; its attack ends at this count.
constexpr int RAISER_REACH = 16;
constexpr int RAISER_END_AT = 100;
constexpr int RAISER_COLUMN_SOUNDS[] = {53, 9};
// The column: ground looked for every 32 pixels from 32 below, ten times, then refined upwards
// every 4 pixels; segments 128 apart from 32 below, one layer behind it.
constexpr int RAISER_COLUMN_TOP = 32;
constexpr int RAISER_PROBES = 10;
constexpr int RAISER_PROBE_STEP = 32;
constexpr int RAISER_REFINE_STEP = 4;
constexpr int RAISER_SEGMENT = 128;
// The charge mark sits this far below it.
constexpr int RAISER_MARK_BELOW = 44;

void Column(CInstance* self, CInstance* other)
{
    const GameValue ax = Game_Var(self, VAR_atk_x), ay = Game_Var(self, VAR_atk_y);
    GameValue ground = 0;
    for (int i = 0; i < RAISER_PROBES; ++i)
    {
        const GameValue probe = ay + RAISER_COLUMN_TOP + RAISER_PROBE_STEP * i;
        if (!EnemyGround_Solid(self, other, ax, probe)) continue;
        for (int j = 0; j < RAISER_PROBES; ++j)
        {
            const GameValue point = probe - RAISER_REFINE_STEP * j;
            if (!EnemyGround_Solid(self, other, ax, point))
            {
                ground = point;
                break;
            }
        }
        break;
    }
    const GameValue segments =
        Game_Call(self, other, FN_floor, (ground - (ay - RAISER_COLUMN_TOP)) / RAISER_SEGMENT) + 1;
    const GameValue depth = Game_Builtin(self, BV_depth) + 1;
    for (int k = 0; GameValue(k) < segments; ++k)
        Game_Make(self, other, ax, ay + RAISER_COLUMN_TOP + RAISER_SEGMENT * k, depth, OBJ_QVenemy_0_2k);
    for (int sound : RAISER_COLUMN_SOUNDS)
        Game_Sound(self, other, sound);
}

void UnderBody(CInstance* self, CInstance* other)
{
    Boss_DrawAfterImages(self, other, RAISER_AFTER_AGES);
    if (Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_index)) > RAISER_PART_ENTRY)
        Game_Call(self, other, FN_draw_sprite_ext, RAISER_PART, 0,
                  Game_Element(Game_Var(self, VAR_afterarray_x), RAISER_PART_ENTRY),
                  Game_Element(Game_Var(self, VAR_afterarray_y), RAISER_PART_ENTRY),
                  Game_Builtin(self, BV_image_xscale), 1, 0, RAISER_WHITE, 1);
    if (Game_Var(self, VAR_attack_on) && Game_Var(self, VAR_attack_count) < COLUMN_RAISER_COLUMN_AT)
        Game_Call(self, other, FN_draw_sprite, RAISER_MARK, Game_Var(self, VAR_attack_count), Game_X(self),
                  Game_Y(self) + RAISER_MARK_BELOW);
}

constexpr ColumnRaiser RAISER = {RAISER_IDLE,   RAISER_ATTACKING, RAISER_REACH,
                                 RAISER_END_AT, Column,           UnderBody};
} // namespace

void psl_Object_QVenemy_0_2j_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    ColumnRaiser_Create(self, other, RAISER);
}

GAME_PRECREATE_INHERITED(QVenemy_0_2j)

void psl_Object_QVenemy_0_2j_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    ColumnRaiser_Step(self, other, RAISER);
}

void psl_Object_QVenemy_0_2j_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    ColumnRaiser_Draw(self, other, RAISER);
}
