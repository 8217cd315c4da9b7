// The lightning beam between two path orbs: the pair's leader makes it, keeps it on itself,
// turned toward its partner and stretched over the distance, and removes it again. The beam
// hurts on touch, the weapons pass through it, and it neither moves nor draws itself: the
// room draws its sprite. Its own step only decides whether it animates in a time stop, by the
// flags the leader copied onto it, and picks the look of a flagged beam.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/RouteTravel.h"

namespace
{
constexpr EnemyStats BEAM_STATS = {1, 3, 35, 0, "suiko", 5, 8, ENEMY_CONTACT_ONLY};

GameValue BeamSpread(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -8, 1);
}
// The enemy template's variables, most of which this object never reads; the random draw of
// `bomb_count` still happens.
constexpr GameStartValue BEAM_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_not_fighting, 1},
    {VAR_set_dir, 0},
    {VAR_end_dir, 0},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 10},
    {VAR_effect_count, 0},
    {VAR_fire_dir, 0},
    {VAR_fire_on, 0},
    {VAR_fire_scale, 0},
    {VAR_line_scale, 0},
    {VAR_fire_anim, 0},
    {VAR_count, 0},
    {VAR_fire_span, 0},
    {VAR_fire_speed, 0},
    {VAR_fire_des, 0},
    {VAR_des_anim, 0},
    {VAR_rot, 0},
    {VAR_master, 0},
    {VAR_shake_count, 0},
    {VAR_bomb_count, 0, GameStartKind::Computed, BeamSpread},
    {VAR_after_effect, 0},
    {VAR_sound, 0},
    {VAR_sound2, 0},
    {VAR_pause, 0},
    {VAR_auto, 0},
    {VAR_auto_count, 0},
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_dis_x, 0},
    {VAR_dis_y, 0},
    {VAR_nonstop, 0},
    {VAR_green, 0},
    {VAR_reverse, 0},
};

// The looks of a green and of a nonstop beam (a plain or reverse one keeps its own).
constexpr int BEAM_GREEN_SPRITE = 478;
constexpr int BEAM_NONSTOP_SPRITE = 475;
} // namespace

void psl_Object_QVenemy_0_58_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, BEAM_STATS, BEAM_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_58)

void psl_Object_QVenemy_0_58_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Exists(self, other, OBJ_input_task) && Game_VarOf(Game_Object(OBJ_input_task), VAR_ignore_A))
        return;
    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_DieSmall(self, other, true);
    Enemy_FlashAndShake(self);
    if (Game_TimeStopVariantHolds(self, other, VariantAnimation::WhileRunning)) return;
    if (Game_Var(self, VAR_green)) Game_SetBuiltin(self, BV_sprite_index, BEAM_GREEN_SPRITE);
    if (Game_Var(self, VAR_nonstop)) Game_SetBuiltin(self, BV_sprite_index, BEAM_NONSTOP_SPRITE);
}
