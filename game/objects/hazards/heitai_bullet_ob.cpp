// The soldier's shot: a glob that grows as it leaves the soldier, wobbles and speeds up toward
// its aim. It never hurts by itself: touching the player, or coming within 96 pixels of her
// once it is 35 steps old, it bursts into a rising poison cloud with its sound. Slow motion
// slows its growth, age and wobble but not its flight; it has no screen test and no age limit.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr double SHOT_START_SPEED = 1;
constexpr double SHOT_TOP_SPEED = 2;
constexpr double SHOT_SPEED_UP = 0.05;
// Its size counter grows to 10 and is drawn at a tenth.
constexpr int SHOT_FULL_SIZE = 10;
constexpr double SHOT_DRAWN_SIZE = 0.1;
constexpr int SHOT_WOBBLE_STEP = 3;
constexpr int SHOT_WOBBLE_SWING = 15;
// The bursts: by contact at any age, by nearness from this age on.
constexpr int SHOT_CONTACT_RADIUS = 10;
constexpr int SHOT_NEAR_RADIUS = 96;
constexpr int SHOT_NEAR_FROM = 35;
constexpr int SHOT_BURST_SOUND = 18;
constexpr int SHOT_FRAMES_TOP = 2;

GameValue ShotFrame(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, SHOT_FRAMES_TOP));
}

constexpr GameStartValue SHOT_START_VALUES[] = {
    {VAR_set_dir, 0}, {VAR_set_speed, SHOT_START_SPEED},
    {VAR_angle, 0},   {VAR_scale, 0},
    {VAR_count, 0},   {VAR_anim, 0, GameStartKind::Computed, ShotFrame},
};

bool NearPlayer(CInstance* self, CInstance* other, int radius)
{
    return Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), radius,
                     Game_Object(OBJ_player), false, false) != TARGET_NOONE;
}

// A cloud where it is, at its depth; it is destroyed, and the step runs on.
void Burst(CInstance* self, CInstance* other)
{
    Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), OBJ_QVpoison_0_00);
    Game_Call(self, other, FN_instance_destroy);
    Game_Sound(self, other, SHOT_BURST_SOUND);
}
} // namespace

void psl_Object_heitai_bullet_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, SHOT_START_VALUES);
}

GAME_PRECREATE_INHERITED(heitai_bullet_ob)

void psl_Object_heitai_bullet_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Script(psl_Script_theworld, self, other)) return;

    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < SHOT_FULL_SIZE) scale += slow;
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (speed < SHOT_TOP_SPEED) speed += SHOT_SPEED_UP;
    GameValue& count = Game_Var(self, VAR_count);
    count += slow;

    const GameValue dir = Game_Var(self, VAR_set_dir);
    Game_HeadingMove(self, other, dir, speed);
    GameValue& angle = Game_Var(self, VAR_angle);
    angle += slow * SHOT_WOBBLE_STEP;
    Game_SetBuiltin(self, BV_image_angle,
                    Game_Script(psl_Script_sin360, self, other, angle) * SHOT_WOBBLE_SWING);
    Game_SetBuiltin(self, BV_image_xscale, scale * SHOT_DRAWN_SIZE);
    Game_SetBuiltin(self, BV_image_yscale, scale * SHOT_DRAWN_SIZE);

    // Old enough and near, or touching: both may hold in one step, which bursts it twice.
    if (count >= SHOT_NEAR_FROM && NearPlayer(self, other, SHOT_NEAR_RADIUS)) Burst(self, other);
    if (NearPlayer(self, other, SHOT_CONTACT_RADIUS)) Burst(self, other);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_anim));
}
