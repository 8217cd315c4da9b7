// The flying boss of stage 01: it floats on an anchor that eases toward a target inside its
// arena, drawn with a small wobble, turns to face the player, dips after each change between
// its upright and its low pose, and trails sparkles and screen shakes that its moves ask for.
// In the story it flies three passes through the arena and lands before the fight; the fight
// starts from the HUD's boss mode and picks the attacks from a fixed rotation, which gains the
// beam once its hit points are below 1500. It is drawn with three fading after-images from a
// history of its last sixteen steps. Its hit points spent, it leaves its explosions and its
// defeat sequence, opens the arena and takes its shots with it.
#include "game/objects/enemies/QVenemy_0_12.h"

#include <cmath>

#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// ---- Record ----------------------------------------------------------------------------------

constexpr double KOVETH_HP = 2000;
constexpr double KOVETH_DEBUG_HP = 1;
constexpr double KOVETH_ID = 8;
constexpr double KOVETH_ATK = 22;
constexpr double KOVETH_EXPERIENCE = 150;
constexpr double KOVETH_MP_LOW = 8, KOVETH_MP_HIGH = 10;
// The pose the animation call shows first: none of the boss's, so its first call switches.
constexpr double KOVETH_NO_POSE = 281;

GameValue KovethHistory(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, 0);
}

constexpr GameStartValue KOVETH_START_VALUES[] = {
    {VAR_damage_flash, 0},
    {VAR_flash_count, 0},
    {VAR_dmage_shockwave, 0},
    {VAR_shockwave_count, 0},
    {VAR_x_set_left, 2656},
    {VAR_x_set_right, 3744},
    {VAR_y_set_bottom, 1024},
    {VAR_appearance_stop, 0},
    {VAR_appearance, 0},
    {VAR_appearance_count, 0},
    {VAR_message_interval, 0},
    {VAR_sprite_stand, 302},
    {VAR_sprite_down, 307},
    {VAR_sprite_down_to_up, 308},
    {VAR_sprite_up_to_down, 313},
    {VAR_sprite_attack, 309},
    {VAR_sprite_underattack, 312},
    {VAR_sprite_superattack, 311},
    {VAR_sprite_dir_change, 305},
    {VAR_sprite_dir_change_down, 306},
    {VAR_sprite_dash, 303},
    {VAR_sprite_stop, 310},
    {VAR_shake_count, 0},
    {VAR_big_shake_count, 0},
    {VAR_suwari_sizumikomi_taiki, 0},
    {VAR_suwari_sizumikomi, 0},
    {VAR_suwari_sizumikomi_count, 0},
    {VAR_after_kirakira, 0},
    {VAR_houkou_lock, 0},
    {VAR_free_move, 0},
    {VAR_move_dis_x, 0},
    {VAR_move_dis_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_huwahuwa_round, 0},
    {VAR_temp_x, 0},
    {VAR_temp_y, 0},
    {VAR_camera_vs, 0},
    {VAR_attack_number, 0},
    {VAR_attack_number00, 0},
    {VAR_attack_interval, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_00b, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_01b, 0},
    {VAR_attack_01c, 0},
    {VAR_attack_01d, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_02b, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03c, 0},
    {VAR_attack_04a, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_05b, 0},
    {VAR_attack_05c, 0},
    {VAR_attack_05d, 0},
    {VAR_attack_05e, 0},
    {VAR_attack_05f, 0},
    {VAR_hp_herf_message, 0},
    {VAR_afterarray_index, 0, GameStartKind::Computed, KovethHistory},
    {VAR_afterarray_image, 0, GameStartKind::Computed, KovethHistory},
    {VAR_afterarray_x, 0, GameStartKind::Computed, KovethHistory},
    {VAR_afterarray_y, 0, GameStartKind::Computed, KovethHistory},
    {VAR_afterarray_xscale, 0, GameStartKind::Computed, KovethHistory},
    {VAR_afterarray_yscale, 0, GameStartKind::Computed, KovethHistory},
    {VAR_sprite_anim, KOVETH_NO_POSE},
    {VAR_anim, KOVETH_NO_POSE},
    {VAR_animbool, 0},
    {VAR_temp_anim, KOVETH_NO_POSE},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};
// After the animation tables.
constexpr GameStartValue KOVETH_LAST_VALUES[] = {
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
};

// The animation tables: one looped sprite none of the poses uses, and the turns and changes
// of pose that end in the upright or the low pose.
struct KovethLoop
{
    int sprite, loopFrame, speed;
};
constexpr KovethLoop KOVETH_LOOPS[] = {{277, 4, 15}};
struct KovethChain
{
    int from, to;
};
constexpr KovethChain KOVETH_CHAINS[] = {{305, 302}, {306, 307}, {308, 302}, {313, 307}};

void KovethTables(CInstance* self, CInstance* other)
{
    GameValue& loops = Game_Var(self, VAR_animloop);
    loops = Game_Array(self, other);
    int32_t row = 0;
    for (const KovethLoop& loop : KOVETH_LOOPS)
    {
        Game_SetElement(loops, Game_Index(row, 0), loop.sprite);
        Game_SetElement(loops, Game_Index(row, 1), loop.loopFrame);
        Game_SetElement(loops, Game_Index(row, 2), loop.speed);
        ++row;
    }
    GameValue& chains = Game_Var(self, VAR_animchan);
    chains = Game_Array(self, other);
    row = 0;
    for (const KovethChain& chain : KOVETH_CHAINS)
    {
        Game_SetElement(chains, Game_Index(row, 0), chain.from);
        Game_SetElement(chains, Game_Index(row, 1), chain.to);
        ++row;
    }
}

// ---- Frame -----------------------------------------------------------------------------------

constexpr int KOVETH_BEHIND_PLAYER = 10;
// A hit's jolt is cleared at its first change rather than swung back.
constexpr double KOVETH_JOLT_KEEP = 0;
constexpr double KOVETH_MP_REFILL_BELOW = 6;
constexpr double KOVETH_MP_REFILL = 0.003;

// The defeat's effects and its achievement for a fight of at most 600 steps.
constexpr int KOVETH_RING_DEPTH = -100;
constexpr int KOVETH_POPUP_DEPTH = -500;
constexpr int KOVETH_DEFEAT_SHAKE = 3;
constexpr int KOVETH_QUICK_STEPS = 600;
constexpr const char* KOVETH_QUICK_ACHIEVEMENT = "morvane_16";

// Sparkles: past 1 the accumulator restarts at -8 with three stars, within 32 pixels.
constexpr double KOVETH_SPARKLE_AT = 1;
constexpr double KOVETH_SPARKLE_RESTART = -8;
constexpr double KOVETH_SPARKLE_SPREAD = 32;
constexpr double KOVETH_SPARKLE_LOOK = 319;
// Shakes: a counter at 1 or more restarts at -5 with a shake of 2 (small) or 4 (big).
constexpr double KOVETH_SHAKE_RESTART = -5;
constexpr int KOVETH_SMALL_SHAKE = 2;
constexpr int KOVETH_BIG_SHAKE = 4;

// The eased movement: 5 % of the distance, reached by 0.1 (across) or 0.05 (down) a step, the
// vertical speed dropping back to 2.5 %; targets pulled 20 pixels inside a limit the anchor is
// near; turning only below 4 pixels a step.
constexpr double KOVETH_EASE = 0.05;
constexpr double KOVETH_EASE_Y_AFTER = 0.025;
constexpr double KOVETH_ACCEL_X = 0.1;
constexpr double KOVETH_ACCEL_Y = 0.05;
constexpr double KOVETH_TARGET_INSIDE = 20;
constexpr double KOVETH_TURN_BELOW = 4;

// The dip after a change of pose: its phase closes on 180 by 2.5 % a step and is done at 179;
// 16 pixels deep. The wobble: 3 pixels across, 4 down at twice the pace.
constexpr double KOVETH_SINK_END = 180;
constexpr double KOVETH_SINK_DONE = 179;
constexpr double KOVETH_SINK_RATE = 0.025;
constexpr double KOVETH_SINK_DEPTH = 16;
constexpr double KOVETH_WOBBLE_X = 3;
constexpr double KOVETH_WOBBLE_Y = 4;

// The fight's first step picks its first attack at once; then the interval lasts past 30.
constexpr double KOVETH_FIRST_INTERVAL = 200;
constexpr double KOVETH_INTERVAL_STEPS = 30;
// The rotation by `attack_number00`; below 1500 hit points it runs to its eighth place.
constexpr int KOVETH_ROTATION[] = {KOVETH_LOW_SWEEP, KOVETH_LOW_SWEEP,  KOVETH_STAR_VOLLEY, KOVETH_HIGH_SWEEP,
                                   KOVETH_LOW_SWEEP, KOVETH_DASH,       KOVETH_ORB_WHEEL,   KOVETH_BEAM};
constexpr int KOVETH_BEAM_PLACE = 7;
constexpr double KOVETH_LOW_HP = 1500;
constexpr int KOVETH_SHORT_ROTATION = 7;
constexpr int KOVETH_LONG_ROTATION = 8;
constexpr const char* KOVETH_HALF_MESSAGE = "#t20";

// ---- Entrance --------------------------------------------------------------------------------

constexpr double KOVETH_COUNT_LIMIT = 1000;
constexpr int KOVETH_PASS_SOUND = 44;
// The three passes: their first count, their start beyond the arena's end, their pace and
// their height above the floor line; the waiting place right of the arena.
constexpr int KOVETH_FIRST_PASS = 10;
constexpr int KOVETH_SECOND_PASS = 100;
constexpr int KOVETH_THIRD_PASS = 200;
constexpr double KOVETH_OUTSIDE = 128;
constexpr double KOVETH_NEAR_PACE = 25;
constexpr double KOVETH_FAR_PACE = 20;
constexpr double KOVETH_FIRST_HEIGHT = 96;
constexpr double KOVETH_SECOND_HEIGHT = 160;
constexpr double KOVETH_THIRD_HEIGHT = 192;
constexpr int KOVETH_FAR_DEPTH = 700;
constexpr double KOVETH_FAR_SCALE = 0.6;
constexpr double KOVETH_NEAR_SPARKLE = 5;
constexpr double KOVETH_FAR_SPARKLE = 6;
constexpr double KOVETH_LANDING_SPARKLE = 3;
// The landing approach: a first target 240 right of the player and 160 above the floor, at
// 15 pixels a step; past 235 right of her it aims 160 right of her and 64 above the floor, past
// 150 left of her 64 above the floor; 70 above the floor it sinks into the low pose.
constexpr double KOVETH_APPROACH_AHEAD = 240;
constexpr double KOVETH_APPROACH_HEIGHT = 160;
constexpr double KOVETH_APPROACH_SPEED = 15;
constexpr double KOVETH_OVERSHOOT = 235;
constexpr double KOVETH_SETTLE_AHEAD = 160;
constexpr double KOVETH_SETTLE_HEIGHT = 64;
constexpr double KOVETH_BEHIND = 150;
constexpr double KOVETH_SINK_HEIGHT = 70;

// ---- Draw ------------------------------------------------------------------------------------

constexpr int KOVETH_WHITE = 16777215;
constexpr int KOVETH_HIDE_MARGIN = 128;
struct KovethAfterImage
{
    int stepsAgo;
    double alpha;
};
constexpr KovethAfterImage KOVETH_AFTER_IMAGES[] = {{12, 0.25}, {8, 0.5}, {4, 0.75}};
// The beam is out in these stages of the beam attack: its column 8 pixels ahead and 36 below,
// its splash at the floor line + 32.
constexpr double KOVETH_BEAM_OUT = 3, KOVETH_BEAM_FADING = 4;
constexpr int KOVETH_BEAM_LOOK = 321;
constexpr int KOVETH_SPLASH_LOOK = 323;
constexpr double KOVETH_BEAM_AHEAD = 8;
constexpr double KOVETH_BEAM_BELOW = 36;
constexpr double KOVETH_SPLASH_BELOW = 32;
constexpr double KOVETH_BEAM_SCALE = 0.05;
constexpr double KOVETH_BEAM_TALL = 4;
constexpr double KOVETH_BEAM_SHRINK = 0.15;
constexpr int KOVETH_SWEEP_BEHIND = 700;
constexpr int KOVETH_GRAZE = 40;

// ---- History ---------------------------------------------------------------------------------

constexpr int KOVETH_HISTORY_LAST = 15;
struct KovethRecorded
{
    GameVariable history;
    GameBuiltinVariable value;
};
constexpr KovethRecorded KOVETH_RECORDED[] = {
    {VAR_afterarray_index, BV_sprite_index}, {VAR_afterarray_image, BV_image_index},
    {VAR_afterarray_x, BV_x},                {VAR_afterarray_y, BV_y},
    {VAR_afterarray_xscale, BV_image_xscale}, {VAR_afterarray_yscale, BV_image_yscale},
};
// The histories the Destroy event lets go (the vertical scale's is kept).
constexpr GameVariable KOVETH_RELEASED[] = {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x,
                                            VAR_afterarray_y, VAR_afterarray_xscale};
// The attack objects that go with the boss.
constexpr GameObject KOVETH_SHOTS[] = {OBJ_QVenemy_0_13, OBJ_QVenemy_0_14, OBJ_QVenemy_0_15, OBJ_QVenemy_0_16,
                                       OBJ_QVenemy_0_17};

GameValue Abs(const GameValue& v)
{
    return std::fabs(v.Real());
}

GameValue ViewLeft()
{
    return Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
}
GameValue PlayerDir()
{
    return Game_FirstVarOr(OBJ_player, VAR_player_dir, 0);
}
void PressButton(GameVariable button)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), button, 1);
}

// ---- Defeat ----------------------------------------------------------------------------------

void KovethDefeat(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    Game_Make(self, other, x, y, 0, OBJ_bomb_maker);
    const int32_t sequence = Game_Make(self, other, x, y, Game_Builtin(self, BV_depth), OBJ_QVdestroy_0_12);
    Game_SetBuiltinOn(sequence, BV_image_xscale, Game_Builtin(self, BV_image_xscale));
    for (GameVariable arena : {VAR_x_set_left, VAR_x_set_right, VAR_y_set_bottom, VAR_bosslash_mode})
        Game_SetVarOn(sequence, arena, Game_Var(self, arena));
    Game_Make(self, other, x, y, KOVETH_RING_DEPTH, OBJ_boss_destroy_ring);
    Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);
    Game_RequestSound(VAR_loop_audio_15);
    Game_Script(psl_Script_window_shake, self, other, KOVETH_DEFEAT_SHAKE);
    Game_Global(VAR_experience) += Game_Var(self, VAR_experience);
    Game_Make(self, other, x, y, KOVETH_POPUP_DEPTH, OBJ_mini_status);
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_boss_mode, 0);
    if (Game_Exists(self, other, OBJ_boss_brock_ob)) Game_SetVarOn(Game_Object(OBJ_boss_brock_ob), VAR_destroy, 1);
    if (Game_Var(self, VAR_speed_clear) <= KOVETH_QUICK_STEPS)
        Game_Script(psl_Script_ach_send, self, other, KOVETH_QUICK_ACHIEVEMENT);
}

// ---- Entrance --------------------------------------------------------------------------------

void KovethFlyBys(CInstance* self, CInstance* other)
{
    const GameValue c = Game_Var(self, VAR_appearance_count);
    const GameValue left = Game_Var(self, VAR_x_set_left), right = Game_Var(self, VAR_x_set_right);
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    GameValue& tempX = Game_Var(self, VAR_temp_x);
    GameValue& tempY = Game_Var(self, VAR_temp_y);
    tempX = right + GameValue(KOVETH_OUTSIDE);
    tempY = floor - GameValue(KOVETH_FIRST_HEIGHT);
    Koveth_Pose(self, VAR_sprite_dash);
    if (c >= KOVETH_FIRST_PASS && c < KOVETH_SECOND_PASS)
    {
        if (c == KOVETH_FIRST_PASS) Game_Sound(self, other, KOVETH_PASS_SOUND);
        tempX = left - GameValue(KOVETH_OUTSIDE) + GameValue(KOVETH_NEAR_PACE) * (c - GameValue(KOVETH_FIRST_PASS));
        Game_SetBuiltin(self, BV_depth, 0);
        Game_SetBuiltin(self, BV_image_xscale, -1);
        tempY = floor - GameValue(KOVETH_FIRST_HEIGHT);
        Game_Var(self, VAR_after_kirakira) += KOVETH_NEAR_SPARKLE;
        if (Koveth_InView(self)) Game_Var(self, VAR_big_shake_count) += 1;
        if (tempX > Player_X() && PlayerDir() == -1) PressButton(VAR_v_button_right);
    }
    if (c >= KOVETH_SECOND_PASS && c < KOVETH_THIRD_PASS)
    {
        if (c == KOVETH_SECOND_PASS) Game_Sound(self, other, KOVETH_PASS_SOUND);
        tempX = right + GameValue(KOVETH_OUTSIDE) - GameValue(KOVETH_FAR_PACE) * (c - GameValue(KOVETH_SECOND_PASS));
        Game_SetBuiltin(self, BV_depth, KOVETH_FAR_DEPTH);
        Game_SetBuiltin(self, BV_image_xscale, KOVETH_FAR_SCALE);
        Game_SetBuiltin(self, BV_image_yscale, KOVETH_FAR_SCALE);
        tempY = floor - GameValue(KOVETH_SECOND_HEIGHT);
        if (Koveth_InView(self)) Game_Var(self, VAR_shake_count) += 1;
        Game_Var(self, VAR_after_kirakira) += KOVETH_FAR_SPARKLE;
    }
    if (c >= KOVETH_THIRD_PASS)
    {
        if (c == KOVETH_THIRD_PASS) Game_Sound(self, other, KOVETH_PASS_SOUND);
        tempX = left - GameValue(KOVETH_OUTSIDE) + GameValue(KOVETH_NEAR_PACE) * (c - GameValue(KOVETH_THIRD_PASS));
        Game_SetBuiltin(self, BV_depth, 0);
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_SetBuiltin(self, BV_image_yscale, 1);
        tempY = floor - GameValue(KOVETH_THIRD_HEIGHT);
        Game_Var(self, VAR_after_kirakira) += KOVETH_NEAR_SPARKLE;
        if (PlayerDir() == -1) PressButton(VAR_v_button_right);
        if (Koveth_InView(self)) Game_Var(self, VAR_big_shake_count) += 1;
        if (Game_X(self) > ViewLeft())
        {
            Game_Var(self, VAR_appearance_stop) = 1;
            Koveth_Pose(self, VAR_sprite_stop);
            Game_Var(self, VAR_free_move) = 1;
            Game_Var(self, VAR_move_dis_x) = Player_X() + GameValue(KOVETH_APPROACH_AHEAD);
            Game_Var(self, VAR_move_dis_y) = floor - GameValue(KOVETH_APPROACH_HEIGHT);
            Game_Var(self, VAR_move_x) = KOVETH_APPROACH_SPEED;
            Game_Var(self, VAR_move_y) = 0;
        }
    }
}

void KovethLandingApproach(CInstance* self)
{
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    const GameValue tempX = Game_Var(self, VAR_temp_x);
    const GameValue px = Player_X();
    if (Game_Var(self, VAR_camera_vs) == 0) Game_Var(self, VAR_after_kirakira) += KOVETH_LANDING_SPARKLE;
    if (tempX >= px) Game_Var(self, VAR_camera_vs) = 1;
    if (tempX > px + GameValue(KOVETH_OVERSHOOT))
    {
        Game_Var(self, VAR_move_dis_y) = floor - GameValue(KOVETH_SETTLE_HEIGHT);
        Game_Var(self, VAR_move_dis_x) = px + GameValue(KOVETH_SETTLE_AHEAD);
    }
    if (tempX <= px - GameValue(KOVETH_BEHIND)) Game_Var(self, VAR_move_dis_y) = floor - GameValue(KOVETH_SETTLE_HEIGHT);
    if (Game_Var(self, VAR_temp_y) >= floor - GameValue(KOVETH_SINK_HEIGHT))
    {
        if (Koveth_PoseIs(self, VAR_sprite_stand)) Koveth_Pose(self, VAR_sprite_up_to_down);
        if (Koveth_PoseIs(self, VAR_sprite_down)) Game_Var(self, VAR_appearance) = 1;
    }
    if (tempX < px && PlayerDir() == 1) PressButton(VAR_v_button_left);
    if (tempX > px && PlayerDir() == -1) PressButton(VAR_v_button_right);
}

void KovethEntrance(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_appearance_count);
    if (count < KOVETH_COUNT_LIMIT) count += 1;
    Game_SetVarOn(Game_Object(OBJ_player), VAR_fighting_pose, 1);
    if (Game_Var(self, VAR_appearance_stop) == 0)
        KovethFlyBys(self, other);
    else
        KovethLandingApproach(self);
}

// ---- Frame pieces ----------------------------------------------------------------------------

GameValue SparkleOffset(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -KOVETH_SPARKLE_SPREAD, KOVETH_SPARKLE_SPREAD);
}

void KovethSparkles(CInstance* self, CInstance* other)
{
    GameValue& sparkle = Game_Var(self, VAR_after_kirakira);
    if (!(sparkle > KOVETH_SPARKLE_AT)) return;
    sparkle = KOVETH_SPARKLE_RESTART;
    const GameValue xscale = Game_Builtin(self, BV_image_xscale), yscale = Game_Builtin(self, BV_image_yscale);
    for (int k = 0; k < 3; ++k)
    {
        const GameValue dx = SparkleOffset(self, other);
        const GameValue dy = SparkleOffset(self, other);
        const int32_t star = Game_Make(self, other, Game_X(self) + dx * xscale, Game_Y(self) + dy * yscale,
                                       Game_Builtin(self, BV_depth), OBJ_koveth_after_star);
        if (k == 0)
            Game_SetBuiltinOn(star, BV_image_xscale, xscale);
        else
            Game_SetBuiltinOn(star, BV_sprite_index, KOVETH_SPARKLE_LOOK);
        Game_SetBuiltinOn(star, BV_image_yscale, yscale);
    }
}

void KovethShakes(CInstance* self, CInstance* other)
{
    GameValue& small = Game_Var(self, VAR_shake_count);
    if (small >= 1)
    {
        small = KOVETH_SHAKE_RESTART;
        Game_Script(psl_Script_window_shake, self, other, KOVETH_SMALL_SHAKE);
    }
    GameValue& big = Game_Var(self, VAR_big_shake_count);
    if (big >= 1)
    {
        big = KOVETH_SHAKE_RESTART;
        Game_Script(psl_Script_window_shake, self, other, KOVETH_BIG_SHAKE);
    }
}

// A turn to the new facing: the upright and the low pose play their turn.
void KovethTurnTo(CInstance* self, int facing)
{
    Game_SetBuiltin(self, BV_image_xscale, facing);
    if (Koveth_PoseIs(self, VAR_sprite_stand) || Koveth_PoseIs(self, VAR_sprite_stop))
        Koveth_Pose(self, VAR_sprite_dir_change);
    if (Koveth_PoseIs(self, VAR_sprite_down)) Koveth_Pose(self, VAR_sprite_dir_change_down);
}

void KovethEase(CInstance* self)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& tempX = Game_Var(self, VAR_temp_x);
    GameValue& tempY = Game_Var(self, VAR_temp_y);
    GameValue& moveX = Game_Var(self, VAR_move_x);
    GameValue& moveY = Game_Var(self, VAR_move_y);
    GameValue& targetX = Game_Var(self, VAR_move_dis_x);
    const GameValue left = Game_Var(self, VAR_x_set_left), right = Game_Var(self, VAR_x_set_right);

    const GameValue dx = GameValue(KOVETH_EASE) * (targetX - tempX);
    if (Abs(moveX) < Abs(dx))
    {
        if (dx < 0) moveX -= GameValue(KOVETH_ACCEL_X) * slow;
        if (dx > 0) moveX += GameValue(KOVETH_ACCEL_X) * slow;
    }
    else
        moveX = dx;
    const GameValue toY = Game_Var(self, VAR_move_dis_y) - tempY;
    const GameValue dy = GameValue(KOVETH_EASE) * toY;
    if (Abs(moveY) < Abs(dy))
    {
        if (dy < 0) moveY -= GameValue(KOVETH_ACCEL_Y) * slow;
        if (dy > 0) moveY += GameValue(KOVETH_ACCEL_Y) * slow;
    }
    else
        moveY = GameValue(KOVETH_EASE_Y_AFTER) * toY;

    const GameValue nearRight = right - GameValue(KOVETH_TARGET_INSIDE);
    if (tempX >= nearRight && targetX >= nearRight) targetX = nearRight;
    const GameValue nearLeft = left + GameValue(KOVETH_TARGET_INSIDE);
    if (tempX <= nearLeft && targetX <= nearLeft) targetX = nearLeft;

    if (!Game_Var(self, VAR_houkou_lock) && Abs(moveX) < KOVETH_TURN_BELOW &&
        !Koveth_PoseIs(self, VAR_sprite_dir_change_down) && !Koveth_PoseIs(self, VAR_sprite_dir_change))
    {
        const GameValue px = Player_X();
        if (Game_Builtin(self, BV_image_xscale) == 1 && tempX < px) KovethTurnTo(self, -1);
        if (Game_Builtin(self, BV_image_xscale) == -1 && tempX > px) KovethTurnTo(self, 1);
    }

    tempX += moveX * slow;
    tempY += moveY * slow;
    if (tempX <= left) tempX = left;
    if (tempX >= right) tempX = right;
}

void KovethSink(CInstance* self)
{
    GameValue& waiting = Game_Var(self, VAR_suwari_sizumikomi_taiki);
    GameValue& sinking = Game_Var(self, VAR_suwari_sizumikomi);
    if ((Koveth_PoseIs(self, VAR_sprite_up_to_down) || Koveth_PoseIs(self, VAR_sprite_down_to_up)) && sinking == 0)
        waiting = 1;
    if (waiting && (Koveth_PoseIs(self, VAR_sprite_stand) || Koveth_PoseIs(self, VAR_sprite_down)))
    {
        sinking = 1;
        waiting = 0;
    }
    if (sinking)
    {
        GameValue& phase = Game_Var(self, VAR_suwari_sizumikomi_count);
        phase += (GameValue(KOVETH_SINK_END) - phase) * GameValue(KOVETH_SINK_RATE);
        if (phase >= KOVETH_SINK_DONE)
        {
            phase = 0;
            sinking = 0;
            waiting = 0;
        }
    }
}

void KovethPlace(CInstance* self, CInstance* other)
{
    GameValue& round = Game_Var(self, VAR_huwahuwa_round);
    round += Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + GameValue(KOVETH_WOBBLE_X) * Game_Sin360(self, other, round));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        GameValue(KOVETH_WOBBLE_Y) * Game_Cos360(self, other, GameValue(2) * round) +
                        GameValue(KOVETH_SINK_DEPTH) *
                            Game_Sin360(self, other, Game_Var(self, VAR_suwari_sizumikomi_count)));
}

void KovethRotation(CInstance* self, CInstance* other)
{
    GameValue& attack = Game_Var(self, VAR_attack_number);
    GameValue& interval = Game_Var(self, VAR_attack_interval);
    if (attack != KOVETH_INTERVAL)
    {
        interval = 0;
        return;
    }
    interval += Game_Global(VAR_slow_speed);
    if (!(interval > KOVETH_INTERVAL_STEPS)) return;
    GameValue& place = Game_Var(self, VAR_attack_number00);
    const int at = place.Int();
    if (at >= 0 && at < static_cast<int>(std::size(KOVETH_ROTATION))) attack = KOVETH_ROTATION[at];
    if (place == KOVETH_BEAM_PLACE && Game_Var(self, VAR_hp_herf_message) == 0)
    {
        Game_Var(self, VAR_hp_herf_message) = 1;
        if (!Game_Var(self, VAR_bosslash_mode)) Game_Script(psl_Script_message_create, self, other, KOVETH_HALF_MESSAGE);
    }
    place += 1;
    const int wrap = Game_Var(self, VAR_enemy_hp) < KOVETH_LOW_HP ? KOVETH_LONG_ROTATION : KOVETH_SHORT_ROTATION;
    if (place >= wrap) place = 0;
}

void KovethRecord(CInstance* self, CInstance* other)
{
    for (const KovethRecorded& recorded : KOVETH_RECORDED)
    {
        GameValue& history = Game_Var(self, recorded.history);
        history = Game_Script(psl_Script_array_shift, self, other, history, 0, KOVETH_HISTORY_LAST);
        Game_SetElement(Game_Var(self, recorded.history), 0, Game_Builtin(self, recorded.value));
    }
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

void KovethDrawBody(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), Game_Builtin(self, BV_image_index),
              Game_X(self) + Game_Var(self, VAR_dmage_shockwave), Game_Y(self), Game_Builtin(self, BV_image_xscale),
              Game_Builtin(self, BV_image_yscale), Game_Builtin(self, BV_image_angle), KOVETH_WHITE, 1);
}
} // namespace

bool Koveth_InView(CInstance* self)
{
    const GameValue left = ViewLeft();
    const GameValue x = Game_X(self);
    return x > left && x < left + GameValue(GAME_VIEW_WIDTH);
}
bool Koveth_PoseIs(CInstance* self, GameVariable pose)
{
    return Game_Var(self, VAR_sprite_anim) == Game_Var(self, pose);
}
void Koveth_Pose(CInstance* self, GameVariable pose)
{
    Game_Var(self, VAR_sprite_anim) = Game_Var(self, pose);
}

void psl_Object_QVenemy_0_12_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const EnemyStats stats = {Game_Global(VAR_boss_hp1) ? KOVETH_DEBUG_HP : KOVETH_HP,
                              KOVETH_ID,
                              KOVETH_ATK,
                              KOVETH_EXPERIENCE,
                              "koveth",
                              KOVETH_MP_LOW,
                              KOVETH_MP_HIGH,
                              ENEMY_OPEN};
    Enemy_SetStats(self, other, stats);
    Game_SetStartValues(self, other, KOVETH_START_VALUES);
    KovethTables(self, other);
    Game_SetStartValues(self, other, KOVETH_LAST_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_12)

void psl_Object_QVenemy_0_12_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Enemy_PauseGate(self, other)) return;
    Enemy_DepthFromPlayer(self, other, KOVETH_BEHIND_PLAYER);
    if (Game_Var(self, VAR_enemy_hp) <= 0) KovethDefeat(self, other);
    Enemy_FlashAndShake(self, KOVETH_JOLT_KEEP);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Var(self, VAR_enemy_hp) <= 0) return;
    Game_Var(self, VAR_speed_clear) += 1;
    GameValue& mp = Game_Var(self, VAR_enemy_mp);
    if (mp < KOVETH_MP_REFILL_BELOW) mp += KOVETH_MP_REFILL;

    if (Game_Var(self, VAR_appearance))
        Game_Var(self, VAR_message_interval) += 1;
    else
        KovethEntrance(self, other);
    KovethSparkles(self, other);
    KovethShakes(self, other);
    if (Game_Var(self, VAR_free_move)) KovethEase(self);
    KovethSink(self);
    KovethPlace(self, other);

    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0) && Game_Var(self, VAR_attack_number) == 0)
    {
        Game_Var(self, VAR_attack_number) = KOVETH_INTERVAL;
        Game_Var(self, VAR_attack_interval) = KOVETH_FIRST_INTERVAL;
    }
    KovethRotation(self, other);
    Koveth_AttackBlocks(self, other);
    KovethRecord(self, other);
}

void psl_Object_QVenemy_0_12_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, KOVETH_HIDE_MARGIN, KOVETH_HIDE_MARGIN)) return;
    const GameValue recorded = Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_x));
    for (const KovethAfterImage& after : KOVETH_AFTER_IMAGES)
    {
        if (!(recorded > after.stepsAgo)) continue;
        const int k = after.stepsAgo;
        Game_Call(self, other, FN_draw_sprite_ext, Game_Element(Game_Var(self, VAR_afterarray_index), k),
                  Game_Element(Game_Var(self, VAR_afterarray_image), k),
                  Game_Element(Game_Var(self, VAR_afterarray_x), k), Game_Element(Game_Var(self, VAR_afterarray_y), k),
                  Game_Element(Game_Var(self, VAR_afterarray_xscale), k),
                  Game_Element(Game_Var(self, VAR_afterarray_yscale), k), 0, KOVETH_WHITE, after.alpha);
    }
    const GameValue stage = Game_Var(self, VAR_attack_05a);
    if (stage == KOVETH_BEAM_OUT || stage == KOVETH_BEAM_FADING)
    {
        const GameValue width = Game_Var(self, VAR_attack_05c);
        const GameValue frameNo = Game_Var(self, VAR_attack_05d);
        const GameValue ahead = Game_X(self) - GameValue(KOVETH_BEAM_AHEAD) * Game_Builtin(self, BV_image_xscale);
        const GameValue scale = GameValue(KOVETH_BEAM_SCALE) * width;
        Game_Call(self, other, FN_draw_sprite_ext, KOVETH_BEAM_LOOK, frameNo, ahead,
                  Game_Y(self) + GameValue(KOVETH_BEAM_BELOW), scale,
                  GameValue(KOVETH_BEAM_TALL) - GameValue(KOVETH_BEAM_SHRINK) * width, 0, KOVETH_WHITE, 1);
        Game_Call(self, other, FN_draw_sprite_ext, KOVETH_SPLASH_LOOK, frameNo, ahead,
                  Game_Var(self, VAR_y_set_bottom) + GameValue(KOVETH_SPLASH_BELOW), scale, scale, 0, KOVETH_WHITE, 1);
    }
    KovethDrawBody(self, other);
    if (Game_Var(self, VAR_damage_flash))
    {
        Game_Call(self, other, FN_gpu_set_fog, true, KOVETH_WHITE, 0, 1);
        KovethDrawBody(self, other);
        Game_Call(self, other, FN_gpu_set_fog, false, KOVETH_WHITE, 0, 0);
    }
    if (Game_Builtin(self, BV_depth) < KOVETH_SWEEP_BEHIND) Game_Script(psl_Script_mp_sweeper, self, other, KOVETH_GRAZE);
}

void psl_Object_QVenemy_0_12_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GameVariable history : KOVETH_RELEASED)
        Game_Var(self, history) = 0;
    for (GameObject shot : KOVETH_SHOTS)
        if (Game_Exists(self, other, shot)) Game_Call(self, other, FN_instance_destroy, Game_Object(shot));
}
