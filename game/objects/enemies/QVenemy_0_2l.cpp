// The second stage's floating column-summoner: with its cooldown over and the player within
// 128 pixels across it stops, and 60 counts in it raises twelve segments over the view's whole
// height where its attack began, then pulls her towards itself for 70 counts. An attack lasts
// 130 counts; its first cooldown is drawn up to 400. The rest it shares with the other
// column-raiser.
#include "game/objects/enemies/ColumnRaiser.h"
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr int SUMMONER_IDLE = 618, SUMMONER_ATTACKING = 619;
// The afterimages drawn under it, oldest first.
constexpr int SUMMONER_AFTER_AGES[3] = {15, 10, 5};
// It attacks with the player within this across; its first cooldown is drawn up to this.
constexpr int SUMMONER_REACH = 128;
constexpr int SUMMONER_FIRST_COOL_DOWN_MOST = 400;
// Its attack ends at this count; the pull runs from the column to the end.
constexpr int SUMMONER_END_AT = 130;
constexpr int SUMMONER_COLUMN_SOUNDS[] = {21, 9};
// The column: twelve segments 30 apart from the view's top, one layer behind it.
constexpr int SUMMONER_SEGMENTS = 12;
constexpr int SUMMONER_SEGMENT = 30;
// The pull: a tenth of the gap, a sixteenth of a thousandth less per pixel of it (none from 160).
constexpr double SUMMONER_PULL_MOST = 0.1;
constexpr double SUMMONER_PULL_FADE = 0.000625;
constexpr int SUMMONER_PULL_HEIGHT = 32;

void Column(CInstance* self, CInstance* other)
{
    const GameValue ax = Game_Var(self, VAR_atk_x);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue depth = Game_Builtin(self, BV_depth) + 1;
    for (int i = 0; i < SUMMONER_SEGMENTS; ++i)
        Game_Make(self, other, ax, top + SUMMONER_SEGMENT * i, depth, OBJ_QVenemy_0_2m);
    for (int sound : SUMMONER_COLUMN_SOUNDS)
        Game_Sound(self, other, sound);
}

// The player drawn across towards it, the harder the nearer she is.
void Pull(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Player_X(), py = Player_Y();
    const GameValue x = Game_X(self);
    const GameValue gap = Game_Call(self, other, FN_point_distance, x, py - SUMMONER_PULL_HEIGHT, px,
                                    py - SUMMONER_PULL_HEIGHT);
    GameValue strength = GameValue(SUMMONER_PULL_MOST) - GameValue(SUMMONER_PULL_FADE) * gap;
    if (strength <= 0) strength = 0;
    Game_SetBuiltinOn(player, BV_x, px + (x - px) * strength);
}

// Once the column stands, the pull in every attacking step while the player is not stopped.
void PullAfterColumn(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_count) >= COLUMN_RAISER_COLUMN_AT &&
        !Game_FirstVarOr(OBJ_player, VAR_stop, 0).Bool())
        Pull(self, other);
}

void UnderBody(CInstance* self, CInstance* other)
{
    Boss_DrawAfterImages(self, other, SUMMONER_AFTER_AGES);
}

constexpr ColumnRaiser SUMMONER = {.idleLook = SUMMONER_IDLE,
                                   .attackLook = SUMMONER_ATTACKING,
                                   .reach = SUMMONER_REACH,
                                   .endAt = SUMMONER_END_AT,
                                   .column = Column,
                                   .underBody = UnderBody,
                                   .afterAttackStep = PullAfterColumn,
                                   .firstCoolDownMost = SUMMONER_FIRST_COOL_DOWN_MOST,
                                   .wobbleSineFirst = true};
} // namespace

void psl_Object_QVenemy_0_2l_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    ColumnRaiser_Create(self, other, SUMMONER);
}

GAME_PRECREATE_INHERITED(QVenemy_0_2l)

void psl_Object_QVenemy_0_2l_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    ColumnRaiser_Step(self, other, SUMMONER);
}

void psl_Object_QVenemy_0_2l_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    ColumnRaiser_Draw(self, other, SUMMONER);
}
