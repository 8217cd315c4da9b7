// The winged boss's four figures: it drifts above the player and folds its wings, then splits
// into a row of four look-alikes, itself at a random place among three decoys that float in
// step with it. The figures slide apart, become open to hits and fire one after another, each
// trembling harder before its aimed fireball. A hit on the real boss bursts the decoys left
// and ends the pass, as does the loss of the last decoy; after two passes the wings, the view
// and the usual height come back.
#include "game/objects/enemies/WingBossLateAttacks.h"
#include "game/shapes/BossAttack.h"

namespace
{
constexpr int FIGURES = 4;
// The boss drifts 160 above the floor before the split, 40 higher than usual.
constexpr double FIGURES_HIGH = 160;
constexpr double FIGURES_USUAL_HIGH = 200;
constexpr double FIGURES_FOLD_AT = 30;
constexpr double FIGURES_DRAW_AT = 40;
// The place of the real boss: 0 to 3, the last a little less likely.
constexpr double FIGURES_DRAW_TOP = 3.99;
constexpr double FIGURES_SPLIT_AT = 70;
constexpr double FIGURES_HOLD_FROM = 71;
// The spread: 7 pixels a step sideways, entry 2 until 20, entry 0 until 40, entry 1 until 60;
// entry 3 stays.
constexpr double FIGURES_SPREAD = 7;
constexpr struct
{
    int entry;
    double until;
} FIGURES_SLIDES[] = {{2, 20}, {0, 40}, {1, 60}};
constexpr double FIGURES_OPEN_AT = 60;
// A figure's turn: the phase counter runs from 100 to 150, the tremble growing up to 120,
// the shot at 120, the rest at 140, the next turn at 150.
constexpr double FIGURES_TURN = 150;
constexpr double FIGURES_CHARGE = 100;
constexpr double FIGURES_SHOT = 120;
constexpr double FIGURES_REST = 140;
constexpr double FIGURES_TREMBLE_RATE = 0.05;
constexpr double FIGURES_PASS_OVER = 200;
// The shot aims 24 pixels above the player's origin.
constexpr double FIGURES_AIM_ABOVE = 24;
constexpr int FIGURES_POSE_CASTING = 554;
constexpr int FIGURES_POSE_USUAL = 538;
constexpr int FIGURES_SHUT = 2;
constexpr int FIGURES_OPEN = 1;
constexpr int FIGURES_END_SOUND = 50;

GameValue FiguresPlayer(GameBuiltinVariable axis)
{
    return Game_BuiltinOf(Game_Object(OBJ_player), axis);
}

// The instance in the figure list's entry (noone when the list has no such entry).
GameValue FiguresEntry(CInstance* self, int entry)
{
    const GameValue* figure = Game_ElementIn(Game_Var(self, VAR_ostel_list), entry);
    return figure ? *figure : GameValue(-4);
}

bool FiguresAlive(CInstance* self, CInstance* other, const GameValue& figure)
{
    return Game_ExistsTarget(self, other, figure);
}

// The three decoys made on the boss, each floating in step with it, and the boss's own id at
// its drawn place.
void FiguresSplit(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_invincible) = FIGURES_SHUT;
    Game_Var(self, VAR_move_x) = 0;
    Game_Var(self, VAR_move_y) = 0;
    Game_Var(self, VAR_camera_vs) = 0;
    const GameValue middle =
        (Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / GameValue(2);
    Game_Var(self, VAR_attack_03c) = Game_X(self) < middle ? 1 : -1;
    for (int i = 0; i < FIGURES; ++i)
    {
        if (Game_Var(self, VAR_attack_03b) == i)
        {
            Game_SetElement(Game_Var(self, VAR_ostel_list), i, Game_Builtin(self, BV_id));
            continue;
        }
        const int32_t decoy = Game_Make(self, other, Game_X(self), Game_Y(self),
                                        Game_Builtin(self, BV_depth) + GameValue(1 - i), OBJ_QVenemy_0_75);
        Game_SetVarOn(decoy, VAR_huwahuwa_round, Game_Var(self, VAR_huwahuwa_round));
        Game_SetVarOn(decoy, VAR_temp_x, Game_Var(self, VAR_temp_x));
        Game_SetVarOn(decoy, VAR_temp_y, Game_Var(self, VAR_temp_y));
        Game_SetElement(Game_Var(self, VAR_ostel_list), i, decoy);
    }
}

// The slide apart, then all four opened to hits at the spread's end.
void FiguresSpread(CInstance* self, CInstance* other)
{
    const GameValue step =
        GameValue(FIGURES_SPREAD) * Game_Var(self, VAR_attack_03c) * Game_Global(VAR_slow_speed);
    for (const auto& slide : FIGURES_SLIDES)
    {
        if (!(Game_Var(self, VAR_attack_03d) < slide.until)) continue;
        const GameValue figure = FiguresEntry(self, slide.entry);
        if (!FiguresAlive(self, other, figure)) continue;
        const int32_t target = Game_Target(figure);
        Game_SetVarOn(target, VAR_temp_x, Game_VarOf(target, VAR_temp_x) + step);
    }
    if (WingLate_At(self, other, VAR_attack_03d, FIGURES_OPEN_AT))
    {
        Game_Var(self, VAR_invincible) = FIGURES_OPEN;
        Game_Var(self, VAR_attack_03d) = FIGURES_TURN;
        Game_SetVarOn(Game_Object(OBJ_QVenemy_0_75), VAR_invincible, FIGURES_OPEN);
    }
}

// The turn passes to the next entry that still has its figure; a missing one is skipped and
// the next entry tried in the next step.
void FiguresNextTurn(CInstance* self, CInstance* other)
{
    GameValue& next = Game_Var(self, VAR_attack_03e);
    const GameValue figure = FiguresEntry(self, next.Int());
    const bool alive = FiguresAlive(self, other, figure);
    if (alive)
    {
        Game_Var(self, VAR_attack_03g) = figure;
        Game_SetVarOn(Game_Target(figure), VAR_sprite_anim, FIGURES_POSE_CASTING);
    }
    next += 1;
    if (next == FIGURES) next = 0;
    if (alive) Game_Var(self, VAR_attack_03d) = FIGURES_CHARGE;
}

// The figure whose turn it is fires one fireball from where it is drawn at the player; the
// shot grows in and bursts on the boss's floor line, following no one.
void FiguresShot(CInstance* self, CInstance* other, int32_t figure)
{
    Game_SetVarOn(figure, VAR_shake_scale, 0);
    const GameValue x = Game_BuiltinOf(figure, BV_x), y = Game_BuiltinOf(figure, BV_y);
    const int32_t shot =
        Game_Make(self, other, x, y, Game_BuiltinOf(figure, BV_depth) - GameValue(1), OBJ_QVenemy_0_72);
    Game_SetVarOn(shot, VAR_set_dir,
                  BossAttack_HeadingBetween(self, other, Game_BuiltinOf(shot, BV_x),
                                            Game_BuiltinOf(shot, BV_y), FiguresPlayer(BV_x),
                                            FiguresPlayer(BV_y) - GameValue(FIGURES_AIM_ABOVE)));
    Game_SetBuiltinOn(shot, BV_image_xscale, 0);
    Game_SetBuiltinOn(shot, BV_image_yscale, 0);
    Game_SetVarOn(shot, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
}

void FiguresTurn(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_03d) >= FIGURES_TURN) FiguresNextTurn(self, other);
    const GameValue figure = Game_Var(self, VAR_attack_03g);
    const GameValue phase = Game_Var(self, VAR_attack_03d);
    if (phase >= FIGURES_CHARGE && phase < FIGURES_SHOT && FiguresAlive(self, other, figure))
        Game_SetVarOn(Game_Target(figure), VAR_shake_scale,
                      (phase - GameValue(FIGURES_CHARGE)) * GameValue(FIGURES_TREMBLE_RATE));
    if (WingLate_At(self, other, VAR_attack_03d, FIGURES_SHOT) && FiguresAlive(self, other, figure))
        FiguresShot(self, other, Game_Target(figure));
    if (WingLate_At(self, other, VAR_attack_03d, FIGURES_REST) && FiguresAlive(self, other, figure))
        Game_SetVarOn(Game_Target(figure), VAR_sprite_anim, FIGURES_POSE_USUAL);
}

// A hit on the real boss bursts every decoy left and ends the pass; so does the loss of the
// last decoy.
void FiguresPassEnd(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_damage_flash))
    {
        if (Game_Exists(self, other, OBJ_QVenemy_0_75))
            Game_SetVarOn(Game_Object(OBJ_QVenemy_0_75), VAR_enemy_hp, -1);
        Game_Var(self, VAR_attack_03d) = FIGURES_PASS_OVER;
    }
    if (!Game_Exists(self, other, OBJ_QVenemy_0_75)) Game_Var(self, VAR_attack_03d) = FIGURES_PASS_OVER;
}

constexpr GameVariable FIGURES_PASS_COUNTERS[] = {VAR_attack_03a, VAR_attack_03b, VAR_attack_03c,
                                                  VAR_attack_03d, VAR_attack_03e};

void FiguresClear(CInstance* self)
{
    for (GameVariable counter : FIGURES_PASS_COUNTERS)
        Game_Var(self, counter) = 0;
    Game_Var(self, VAR_attack_03g) = -1;
    Game_Var(self, VAR_shake_scale) = 0;
}
} // namespace

void WingBoss_Attack03(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_03a) += Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_move_dis_x) = FiguresPlayer(BV_x);
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(FIGURES_HIGH);
    if (WingLate_At(self, other, VAR_attack_03a, FIGURES_FOLD_AT)) Game_Var(self, VAR_wing_on) = 0;
    if (WingLate_At(self, other, VAR_attack_03a, FIGURES_DRAW_AT))
        Game_Var(self, VAR_attack_03b) =
            Game_Call(self, other, FN_floor, Game_Call(self, other, FN_random_range, 0, FIGURES_DRAW_TOP));
    if (WingLate_At(self, other, VAR_attack_03a, FIGURES_SPLIT_AT)) FiguresSplit(self, other);
    if (Game_Var(self, VAR_attack_03a) >= FIGURES_HOLD_FROM)
    {
        Game_Var(self, VAR_move_x) = 0;
        Game_Var(self, VAR_move_y) = 0;
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, FiguresPlayer(BV_x));
        Game_Var(self, VAR_attack_03d) += Game_Global(VAR_slow_speed);
        FiguresSpread(self, other);
    }
    FiguresTurn(self, other);
    if (Game_Var(self, VAR_attack_03d) >= FIGURES_OPEN_AT) FiguresPassEnd(self, other);
    if (Game_Var(self, VAR_attack_03d) >= FIGURES_PASS_OVER && Game_Var(self, VAR_attack_03f) < 1)
    {
        Game_Var(self, VAR_attack_03f) += 1;
        FiguresClear(self);
    }
    if (Game_Var(self, VAR_attack_03d) >= FIGURES_PASS_OVER && Game_Var(self, VAR_attack_03f) >= 1)
    {
        FiguresClear(self);
        Game_Var(self, VAR_attack_03f) = 0;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(FIGURES_USUAL_HIGH);
        Game_Var(self, VAR_camera_vs) = 1;
        Game_Var(self, VAR_attack_number) = WING_LATE_BETWEEN;
        Game_Var(self, VAR_sprite_anim) = FIGURES_POSE_USUAL;
        Game_Var(self, VAR_wing_on) = 1;
        Game_Sound(self, other, FIGURES_END_SOUND);
    }
}
