// The stone throne of stage 04's boss arena. Its end step follows a quarter of the view's
// movement; once the arena wakes it throws a pair of fires every 20 steps and runs the boss's
// entrance (a piece descends onto the throne, transforms twice while the monitor switches on,
// rises away, and 30 steps later the boss comes and the controls are handed back), the red tint
// that the other set pieces read, the monitor's opening, face cycle, winks and hurt look, and
// the projector that shows the player's current picture. Its drawing is its own Draw event.
#include "game/shapes/ArenaParallax.h"

namespace
{
constexpr double THRONE_DEPTH = 650;
constexpr double THRONE_PARALLAX = 0.25;

// The fires: a pair every 20 steps, the first 10 steps after the arena wakes, 79 pixels to each
// side of the throne and 135 above it (jittered); each fire's own parallax centre lies 102
// pixels to its side of the throne's.
constexpr double THRONE_FIRE_AT = 10;
constexpr double THRONE_FIRE_RESTART = -10;
constexpr double THRONE_FIRE_DX = 79;
constexpr double THRONE_FIRE_DY = 135;
constexpr double THRONE_FIRE_JITTER_X = 5;
constexpr double THRONE_FIRE_JITTER_Y = 10;
constexpr double THRONE_FIRE_START_DX = 102;

// The entrance: the piece's height counter (100 seated), the transformations' clocks, the
// pauses, and the boss made on the 30th step of the last phase.
constexpr double THRONE_SEATED = 100;
constexpr double THRONE_DESCENT = 2;
constexpr double THRONE_FIRST_CHANGE_END = 6;
constexpr double THRONE_FIRST_CHANGE_STEP = 0.5;
constexpr double THRONE_REST_STEPS = 30;
constexpr double THRONE_SECOND_CHANGE_END = 2;
constexpr double THRONE_SECOND_CHANGE_STEP = 0.3;
constexpr double THRONE_RISE_SPEED_UP = 0.05;
constexpr double THRONE_BOSS_AT = 30;
constexpr double THRONE_BOSS_X = 1280;
constexpr double THRONE_BOSS_Y = 288;
constexpr double THRONE_BOSS_DEPTH = 450;
constexpr int THRONE_LANDING_SHAKE = 3;
constexpr int THRONE_SHAKE = 1;
constexpr int THRONE_LANDING_SOUNDS[] = {16, 60, 41};
constexpr int THRONE_REST_SOUND = 47;
// One shake every 6 counted steps of the descent and the rise.
constexpr double THRONE_SHAKE_EVERY = 4;
constexpr double THRONE_SHAKE_RESTART = -2;

constexpr double THRONE_RED_STEP = 0.01;

// The monitor: its opening, the face's cycle with its winks, the hurt look's length.
constexpr double MONITOR_OPEN_STEP = 0.1;
constexpr double MONITOR_CYCLE = 160;
constexpr double MONITOR_FACE_FROM = 50;
constexpr double MONITOR_FACE_END = 6;
constexpr double MONITOR_FACE_STEP = 0.5;
constexpr double MONITOR_WINK_STEP = 0.25;
constexpr double MONITOR_WINK_END = 10;
constexpr double MONITOR_WINK_BACK = 4;
constexpr double MONITOR_WINKS[] = {20, 80, 120};
constexpr double MONITOR_HURT_FRAMES = 8;
constexpr double MONITOR_HURT_STEP = 0.25;
constexpr double MONITOR_HURT_STEPS = 90;
constexpr double MONITOR_FLICKER_STEP = 0.25;
constexpr double MONITOR_FLICKER_FRAMES = 2;

constexpr double PROJECTOR_DOWN = 140;
constexpr double PROJECTOR_STEP = 2;
constexpr double PROJECTOR_LIGHT_STEP = 0.5;
constexpr double PROJECTOR_LIGHT_FRAMES = 3;

// The player's current picture, as the projector shows it (a missing `player_vision` is the
// engine's runtime error, as the game reads it).
void CopyPlayerPicture(CInstance* self)
{
    const int32_t vision = Game_Object(OBJ_player_vision);
    Game_Var(self, VAR_p_sprite) = Game_BuiltinOf(vision, BV_sprite_index);
    Game_Var(self, VAR_p_index) = Game_BuiltinOf(vision, BV_image_index);
    Game_Var(self, VAR_p_xscale) = Game_BuiltinOf(vision, BV_image_xscale);
    Game_Var(self, VAR_p_yscale) = Game_BuiltinOf(vision, BV_image_yscale);
}

void Shake(CInstance* self, CInstance* other, int strength)
{
    Game_Script(psl_Script_window_shake, self, other, strength);
}

void ThrowFire(CInstance* self, CInstance* other, double side)
{
    const GameValue x = Arena_ParallaxX(self, THRONE_PARALLAX) + side * THRONE_FIRE_DX +
                        Game_Call(self, other, FN_random_range, -THRONE_FIRE_JITTER_X, THRONE_FIRE_JITTER_X);
    const GameValue y =
        Game_Y(self) - THRONE_FIRE_DY + Game_Call(self, other, FN_random_range, -THRONE_FIRE_JITTER_Y, 0);
    const int32_t fire = Game_Make(self, other, x, y, Game_Builtin(self, BV_depth), OBJ_boss_fire);
    Game_SetVarOn(fire, VAR_start_x, Game_Var(self, VAR_start_x) + side * THRONE_FIRE_START_DX);
}

void Fires(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_move_on) && !Game_Var(self, VAR_stop)) Game_Var(self, VAR_fire) += 1;
    if (Game_Var(self, VAR_fire) >= GameValue(THRONE_FIRE_AT))
    {
        Game_Var(self, VAR_fire) = THRONE_FIRE_RESTART;
        ThrowFire(self, other, -1);
        ThrowFire(self, other, 1);
    }
}

// The entrance, phase by phase; a phase just entered runs its own block in the same step.
void Entrance(CInstance* self, CInstance* other)
{
    GameValue& phase = Game_Var(self, VAR_sprite_count);
    GameValue& height = Game_Var(self, VAR_ivent_bool00);
    GameValue& shakes = Game_Var(self, VAR_shake_count);
    if (phase < GameValue(2))
    {
        Game_Var(self, VAR_projector_on) = 1;
        if (height < GameValue(THRONE_SEATED))
        {
            height += THRONE_DESCENT;
            shakes += 1;
            if (height >= GameValue(THRONE_SEATED))
            {
                Shake(self, other, THRONE_LANDING_SHAKE);
                for (int sound : THRONE_LANDING_SOUNDS)
                    Game_Sound(self, other, sound);
            }
        }
        else
        {
            height = THRONE_SEATED;
            GameValue& change = Game_Var(self, VAR_anim2);
            if (change >= GameValue(THRONE_FIRST_CHANGE_END))
                phase = 2;
            else
            {
                phase = 1;
                change += THRONE_FIRST_CHANGE_STEP;
            }
        }
    }
    if (phase == GameValue(2))
    {
        Game_Var(self, VAR_ivent_bool02) += 1;
        if (Game_Var(self, VAR_ivent_bool02) >= GameValue(THRONE_REST_STEPS))
        {
            phase = 3;
            Shake(self, other, THRONE_SHAKE);
            Game_Sound(self, other, THRONE_REST_SOUND);
        }
    }
    if (phase == GameValue(3))
    {
        GameValue& change = Game_Var(self, VAR_anim3);
        if (change >= GameValue(THRONE_SECOND_CHANGE_END))
        {
            phase = 4;
            Game_Var(self, VAR_monitor) = 1;
        }
        else
            change += THRONE_SECOND_CHANGE_STEP;
    }
    if (phase == GameValue(4))
    {
        if (height > GameValue(0))
        {
            shakes += 1;
            Game_Var(self, VAR_ivent_bool03) += THRONE_RISE_SPEED_UP;
            height -= Game_Var(self, VAR_ivent_bool03);
        }
        else
            phase = 5;
    }
    if (phase == GameValue(5))
    {
        Game_Var(self, VAR_ivent_bool04) += 1;
        if (Game_Var(self, VAR_ivent_bool04) == GameValue(THRONE_BOSS_AT))
        {
            Game_Make(self, other, THRONE_BOSS_X, THRONE_BOSS_Y, THRONE_BOSS_DEPTH, OBJ_QVenemy_0_60);
            Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
        }
    }
    if (shakes >= GameValue(THRONE_SHAKE_EVERY))
    {
        shakes = THRONE_SHAKE_RESTART;
        Shake(self, other, THRONE_SHAKE);
    }
}

void Monitor(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& open = Game_Var(self, VAR_monitor_count);
    if (!Game_Var(self, VAR_monitor))
    {
        if (open > GameValue(0)) open -= GameValue(MONITOR_OPEN_STEP) * slow;
        return;
    }
    if (open < GameValue(1))
        open += GameValue(MONITOR_OPEN_STEP) * slow;
    else
        Game_Var(self, VAR_submonitor_count) += MONITOR_OPEN_STEP;
    GameValue& life = Game_Var(self, VAR_monitor_life);
    life += GameValue(1) * slow;
    Game_Var(self, VAR_monitor_alpha) += GameValue(1) * slow;
    if (life >= GameValue(MONITOR_CYCLE)) life = 0;
    GameValue& face = Game_Var(self, VAR_monitor_anim2);
    GameValue& wink = Game_Var(self, VAR_monitor_wink);
    if (life >= GameValue(MONITOR_FACE_FROM))
    {
        if (face < GameValue(MONITOR_FACE_END)) face += MONITOR_FACE_STEP;
        if (wink)
        {
            face += MONITOR_WINK_STEP;
            if (face >= GameValue(MONITOR_WINK_END))
            {
                face -= MONITOR_WINK_BACK;
                wink = 0;
            }
        }
    }
    if (Game_Script(psl_Script_slow_round, self, other, life, MONITOR_WINKS[0]) &&
        face >= GameValue(MONITOR_FACE_END))
        wink = 1;
    if (Game_Script(psl_Script_slow_round, self, other, life, MONITOR_WINKS[1])) wink = 1;
    if (Game_Script(psl_Script_slow_round, self, other, life, MONITOR_WINKS[2])) wink = 1;
    if (Game_Var(self, VAR_monitor_damage))
    {
        GameValue& hurt = Game_Var(self, VAR_monitor_damage_anim);
        GameValue& hurtFor = Game_Var(self, VAR_monitor_damage_count);
        if (hurt < GameValue(MONITOR_HURT_FRAMES)) hurt += GameValue(MONITOR_HURT_STEP) * slow;
        hurtFor += GameValue(1) * slow;
        if (hurtFor >= GameValue(MONITOR_HURT_STEPS))
        {
            hurt = 0;
            hurtFor = 0;
            Game_Var(self, VAR_monitor_damage) = 0;
            face = 0;
            life = MONITOR_FACE_FROM;
        }
    }
}

void Projector(CInstance* self)
{
    if (!Game_Var(self, VAR_projector_on)) return;
    GameValue& down = Game_Var(self, VAR_projector_y);
    if (down < GameValue(PROJECTOR_DOWN)) down += PROJECTOR_STEP;
    GameValue& light = Game_Var(self, VAR_projector_anim);
    light += PROJECTOR_LIGHT_STEP;
    if (light >= GameValue(PROJECTOR_LIGHT_FRAMES)) light -= PROJECTOR_LIGHT_FRAMES;
    CopyPlayerPicture(self);
}
} // namespace

void psl_Object_stone_gyokuza_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, THRONE_DEPTH);
    Game_Var(self, VAR_start_x) = Game_X(self);
    for (GameVariable var : {VAR_move_on,
                             VAR_fire,
                             VAR_tesvi_alpha,
                             VAR_anim,
                             VAR_anim2,
                             VAR_anim3,
                             VAR_sprite_count,
                             VAR_ivent_bool00,
                             VAR_ivent_bool02,
                             VAR_ivent_bool03,
                             VAR_ivent_bool04,
                             VAR_shake_count,
                             VAR_red,
                             VAR_red_count,
                             VAR_stop,
                             VAR_monitor,
                             VAR_monitor_count,
                             VAR_monitor_life,
                             VAR_monitor_alpha,
                             VAR_monitor_anim,
                             VAR_monitor_anim2,
                             VAR_monitor_damage,
                             VAR_monitor_damage_anim,
                             VAR_monitor_damage_count,
                             VAR_monitor_wink,
                             VAR_submonitor_count,
                             VAR_projector_on,
                             VAR_projector_y,
                             VAR_projector_anim})
        Game_Var(self, var) = 0;
    CopyPlayerPicture(self);
}

GAME_PRECREATE_INHERITED(stone_gyokuza_ob)

void psl_Object_stone_gyokuza_ob_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Arena_EndStepGate(self, other, THRONE_PARALLAX)) return;
    Fires(self, other);
    Game_Var(self, VAR_anim) += 1;
    if (Game_Var(self, VAR_move_on)) Entrance(self, other);
    if (Game_Var(self, VAR_red) && Game_Var(self, VAR_red_count) < GameValue(1))
        Game_Var(self, VAR_red_count) += THRONE_RED_STEP;
    Monitor(self, other);
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& flicker = Game_Var(self, VAR_monitor_anim);
    flicker += GameValue(MONITOR_FLICKER_STEP) * slow;
    if (flicker >= GameValue(MONITOR_FLICKER_FRAMES)) flicker -= MONITOR_FLICKER_FRAMES;
    Projector(self);
}
