// The path orb: a floating electric orb that hurts on touch and that the weapons pass
// through. It travels a closed route of points round where it was placed, wanders a few
// pixels round its route position, knocks loose a knife stuck where it passes, and meets the
// player's time stop by its variant flags. Orbs come in numbered pairs: the even-numbered
// leader finds the orb numbered one higher and raises and lowers a lightning beam to it by its
// timetable, keeps the beam stretched between the two, drops sparks along it and asks for a
// crackle while it is in view.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/KnifeRelease.h"
#include "game/shapes/RouteTravel.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats ORB_STATS = {1, 3, 20, 0, "suiko", 5, 8, ENEMY_CONTACT_ONLY};

constexpr int ORB_NONE = -1;
// The phase of the float figure starts anywhere in this range.
constexpr int ORB_FLOAT_PHASES = 1000;
// The steps in which a green orb runs whatever the time: its first two.
constexpr int ORB_GREEN_GRACE = 3;

GameValue OrbEmptyRoute(CInstance* self, CInstance* other)
{
    return Game_Array(self, other);
}
GameValue OrbFloatPhase(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, ORB_FLOAT_PHASES);
}

// Its configuration (which the room's creation code overrides), then its state.
constexpr GameStartValue ORB_START_VALUES[] = {
    {VAR_obu_number, 0},
    {VAR_move_array, 0, GameStartKind::Computed, OrbEmptyRoute},
    {VAR_move_on, 1},
    {VAR_move_speed_max, 1},
    {VAR_nonstop, 0},
    {VAR_green, 0},
    {VAR_reverse, 0},
    {VAR_on_off, -1, GameStartKind::Array},
    {VAR_on_count, 0},
    {VAR_count, 0},
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_temp_x, 0},
    {VAR_temp_y, 0},
    {VAR_move_count, 0},
    {VAR_move_start, 0},
    {VAR_move_left, 0},
    {VAR_move_right, 0},
    {VAR_move_down, 0},
    {VAR_move_up, 0},
    {VAR_move_xspeed, 0},
    {VAR_move_yspeed, 0},
    {VAR_width_end, 0},
    {VAR_height_end, 0},
    {VAR_reberse_true, 0},
    {VAR_reverse_switch_on, 10},
    {VAR_reverse_switch_off, 10},
    {VAR_reverse_switch, 0},
    {VAR_huwahuwa_count, 0, GameStartKind::Computed, OrbFloatPhase},
    {VAR_opp_ob, ORB_NONE},
    {VAR_thunder_on, 0},
    {VAR_thunder_ob, ORB_NONE},
    {VAR_switch_count, 0},
    {VAR_effect_count, 0},
};

// Sprites: the orb with its pair's beam up and down (plain and reverse, nonstop, green), the
// glow under a flagged orb (frame 0 nonstop, 1 green) and the spark.
constexpr int ORB_UP = 470;
constexpr int ORB_DOWN = 471;
constexpr int ORB_NONSTOP_UP = 473;
constexpr int ORB_NONSTOP_DOWN = 474;
constexpr int ORB_GREEN_UP = 476;
constexpr int ORB_GREEN_DOWN = 477;
constexpr int ORB_GLOW = 479;
constexpr int ORB_SPARK = 229;
constexpr int ORB_SPARK_SPEED = 2;

// The beam lies 10 behind the leader, the sparks 10 in front of it.
constexpr int ORB_BEAM_BEHIND = 10;
constexpr int ORB_SPARK_IN_FRONT = 10;
// The beam's sprite is this long at scale 1.
constexpr double ORB_BEAM_LENGTH = 53;
// A spark every 5 counts, up to 10 pixels off the beam on each axis.
constexpr int ORB_SPARK_EVERY = 5;
constexpr int ORB_SPARK_SHAKE = 10;
// The crackle is asked for while the leader lies within these bounds of the view.
constexpr int ORB_HEAR_LEFT = 10;
constexpr int ORB_HEAR_RIGHT = 630;
constexpr int ORB_HEAR_BOTTOM = 360;

// The float figure wanders this far on each axis.
constexpr double ORB_FLOAT_SIZE = 5;

constexpr double GLOW_MEAN = 0.75;
constexpr double GLOW_SWING = 0.25;
constexpr int GLOW_RATE = 5;
constexpr int ORB_WHITE = 16777215;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;

// Leaders are the orbs whose pair number leaves no remainder 1 (with its sign) by 2.
bool IsLeader(CInstance* self)
{
    const GameValue number = Game_Var(self, VAR_obu_number);
    return GameValue(std::fmod(number.Real(), 2.0)) != 1;
}

// The route's points: pairs of values; an odd last value is no point.
GameValue RoutePoints(CInstance* self, CInstance* other)
{
    const GameValue route = Game_Var(self, VAR_move_array);
    return std::floor(Game_Call(self, other, FN_array_length_1d, route).Real() * 0.5);
}

// The time-stop gate of the orb: a plain orb stops with the world; a flagged one tests the
// player's stop itself, and a green one runs its first steps whatever the time.
bool HeldByTimeStop(CInstance* self, CInstance* other)
{
    const bool grace = Game_Var(self, VAR_count) < ORB_GREEN_GRACE;
    return Game_TimeStopVariantHolds(self, other, VariantAnimation::WhileRunning, grace);
}

// The partner of a leader, if it still lives (the id of a lost one is neither read nor written).
int32_t LivePartner(CInstance* self, CInstance* other)
{
    const GameValue partner = Game_Var(self, VAR_opp_ob);
    if (partner == ORB_NONE || !Game_ExistsTarget(self, other, partner)) return TARGET_NOONE;
    return Game_Target(partner);
}

// Pairing: every orb numbered one higher takes the leader's set green and nonstop flags, and
// the last one found becomes its partner.
void FindPartner(CInstance* self, CInstance* other)
{
    const int32_t orbs = Game_Object(OBJ_QVenemy_a_04);
    const GameValue wanted = Game_Var(self, VAR_obu_number) + 1;
    for (GameValue i = 0; i < Game_Call(self, other, FN_instance_number, orbs); i += 1)
    {
        const int32_t target = Game_Target(Game_Call(self, other, FN_instance_find, orbs, i));
        if (Game_Call(self, other, FN_variable_instance_get, target, "obu_number") != wanted) continue;
        Game_Var(self, VAR_opp_ob) = target;
        if (Game_Var(self, VAR_green)) Game_SetVarOn(target, VAR_green, Game_Var(self, VAR_green));
        if (Game_Var(self, VAR_nonstop)) Game_SetVarOn(target, VAR_nonstop, Game_Var(self, VAR_nonstop));
    }
}

// Both orbs of the pair show the beam's state.
void ShowBeam(CInstance* self, int32_t partner, int up)
{
    const int sprite = up ? ORB_UP : ORB_DOWN;
    Game_Var(self, VAR_thunder_on) = up;
    Game_SetBuiltin(self, BV_sprite_index, sprite);
    if (partner == TARGET_NOONE) return;
    Game_SetVarOn(partner, VAR_thunder_on, up);
    Game_SetBuiltinOn(partner, BV_sprite_index, sprite);
}

// The timetable's request this step: +1 raise, -1 lower, 0 none. With one entry or none the
// beam rises at once and stays.
int SwitchRequest(CInstance* self, CInstance* other)
{
    const GameValue table = Game_Var(self, VAR_on_off);
    const GameValue entries = Game_Call(self, other, FN_array_length_1d, table);
    const bool up = Game_Var(self, VAR_thunder_on) == 1;
    if (entries <= 1) return Game_Var(self, VAR_thunder_on) == 0 ? 1 : 0;
    GameValue& time = Game_Var(self, VAR_on_count);
    time += Game_Global(VAR_slow_speed);
    GameValue& entry = Game_Var(self, VAR_switch_count);
    if (time < Game_Element(table, entry.Int())) return 0;
    time = 0;
    int request = 0;
    if (up) request = -1;
    if (Game_Var(self, VAR_thunder_on) == 0) request = 1;
    entry += 1;
    if (entry >= entries) entry = 0;
    return request;
}

// The crackle while the beam is up and the leader lies in view, unless a scene holds the input.
void AskForCrackle(CInstance* self)
{
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    if (x < left + ORB_HEAR_LEFT || x > left + ORB_HEAR_RIGHT || y < top || y > top + ORB_HEAR_BOTTOM) return;
    if (Game_FirstVarOr(OBJ_input_task, VAR_ignore_A, 0) != 0) return;
    Game_RequestSound(VAR_loop_audio_18);
}

// The beam laid from the leader to its partner: turned toward it and stretched over the
// distance (without a partner it keeps its last turn and length); then now and again a spark
// at a random point of it.
void SpanBeam(CInstance* self, CInstance* other, int32_t beam, int32_t partner)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    GameValue angle = Game_BuiltinOf(beam, BV_image_angle);
    GameValue distance = Game_BuiltinOf(beam, BV_image_yscale) * ORB_BEAM_LENGTH;
    if (partner != TARGET_NOONE)
    {
        const GameValue px = Game_BuiltinOf(partner, BV_x);
        const GameValue py = Game_BuiltinOf(partner, BV_y);
        angle = Game_Call(self, other, FN_point_direction, x, y, px, py) + 90;
        distance = Game_Call(self, other, FN_point_distance, x, y, px, py);
    }
    Game_SetBuiltinOn(beam, BV_x, x);
    Game_SetBuiltinOn(beam, BV_y, y);
    Game_SetBuiltinOn(beam, BV_image_angle, angle);
    Game_SetBuiltinOn(beam, BV_image_yscale, distance / ORB_BEAM_LENGTH);
    GameValue& sinceSpark = Game_Var(self, VAR_effect_count);
    sinceSpark += Game_Global(VAR_slow_speed);
    if (sinceSpark < ORB_SPARK_EVERY) return;
    const GameValue along = Game_Call(self, other, FN_random_range, 0, distance);
    const GameValue sx = x + Game_Sin360(self, other, angle) * along +
                         Game_Call(self, other, FN_random_range, -ORB_SPARK_SHAKE, ORB_SPARK_SHAKE);
    const GameValue sy = y + Game_Cos360(self, other, angle) * along +
                         Game_Call(self, other, FN_random_range, -ORB_SPARK_SHAKE, ORB_SPARK_SHAKE);
    const bool flagged = Game_Var(self, VAR_nonstop).Bool() || Game_Var(self, VAR_green).Bool();
    const int32_t spark = Game_Make(self, other, sx, sy, Game_Builtin(self, BV_depth) - ORB_SPARK_IN_FRONT,
                                    flagged ? OBJ_pemrith_bullet_ring_ob : OBJ_koveth_after_mist);
    Game_SetBuiltinOn(spark, BV_sprite_index, ORB_SPARK);
    Game_SetBuiltinOn(spark, BV_image_speed, ORB_SPARK_SPEED);
    sinceSpark = 0;
}

// The leader's duty: find the partner, then raise and lower the beam by the timetable and,
// while it is up, lay it, drop sparks and ask for the crackle.
void LeadPair(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_opp_ob) == ORB_NONE)
    {
        FindPartner(self, other);
        return;
    }
    const int32_t partner = LivePartner(self, other);
    GameValue& beamId = Game_Var(self, VAR_thunder_ob);
    // A beam lost some other way counts as down.
    if (beamId != ORB_NONE && !Game_ExistsTarget(self, other, beamId))
    {
        beamId = ORB_NONE;
        ShowBeam(self, partner, 0);
    }
    const int request = SwitchRequest(self, other);
    if (request == 1 && Game_Var(self, VAR_thunder_on) == 0)
    {
        const int32_t beam = Game_Make(self, other, Game_X(self), Game_Y(self),
                                       Game_Builtin(self, BV_depth) + ORB_BEAM_BEHIND, OBJ_QVenemy_0_58);
        Game_Var(self, VAR_thunder_ob) = beam;
        Game_Var(self, VAR_thunder_on) = 1;
        Game_SetVarOn(beam, VAR_nonstop, Game_Var(self, VAR_nonstop));
        Game_SetVarOn(beam, VAR_green, Game_Var(self, VAR_green));
        ShowBeam(self, partner, 1);
    }
    if (request == -1 && Game_Var(self, VAR_thunder_on) == 1)
    {
        const GameValue beam = Game_Var(self, VAR_thunder_ob);
        Game_Var(self, VAR_thunder_on) = 0;
        if (beam != ORB_NONE) Game_Call(self, other, FN_instance_destroy, beam);
        Game_Var(self, VAR_thunder_ob) = ORB_NONE;
        ShowBeam(self, partner, 0);
    }
    const GameValue beam = Game_Var(self, VAR_thunder_ob);
    if (beam == ORB_NONE) return;
    AskForCrackle(self);
    SpanBeam(self, other, Game_Target(beam), partner);
}

// The float figure round the route position.
void Float(CInstance* self, CInstance* other)
{
    GameValue& phase = Game_Var(self, VAR_huwahuwa_count);
    phase += Game_Global(VAR_slow_speed);
    const GameValue h = phase;
    const GameValue fx = Game_Sin360(self, other, h * 1.5) * ORB_FLOAT_SIZE * Game_Cos360(self, other, h * 2);
    const GameValue fy = Game_Cos360(self, other, h * 0.5) * ORB_FLOAT_SIZE * Game_Sin360(self, other, h);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_start_x) + Game_Var(self, VAR_temp_x) + fx);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_start_y) + Game_Var(self, VAR_temp_y) + fy);
}

// The glow under a flagged orb, pulsing with the stage's counter.
void Glow(CInstance* self, CInstance* other, int frameIndex)
{
    const GameValue count = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
    const GameValue alpha = GameValue(GLOW_MEAN) + Game_Sin360(self, other, count * GLOW_RATE) * GLOW_SWING;
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_sprite_ext, ORB_GLOW, frameIndex, Game_X(self), Game_Y(self),
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale), 0, ORB_WHITE, alpha);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}
} // namespace

void psl_Object_QVenemy_a_04_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, ORB_STATS, ORB_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_a_04)

void psl_Object_QVenemy_a_04_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Var(self, VAR_count) += 1;
    if (HeldByTimeStop(self, other)) return;
    if (IsLeader(self)) LeadPair(self, other);
    const GameValue points = RoutePoints(self, other);
    if (Game_Var(self, VAR_reverse)) Game_RouteTurnBack(self, other, points);
    if (Game_Var(self, VAR_move_on) && points > 0) Game_RouteStep(self, other, points);
    Game_ReleaseKnifeUnderSprite(self, other);
    Float(self, other);
    Game_Var(self, VAR_not_fighting) = 1;
}

void psl_Object_QVenemy_a_04_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool up = Game_Var(self, VAR_thunder_on) == 1;
    int body = up ? ORB_UP : ORB_DOWN;
    if (Game_Var(self, VAR_nonstop))
    {
        Glow(self, other, 0);
        body = up ? ORB_NONSTOP_UP : ORB_NONSTOP_DOWN;
    }
    else if (Game_Var(self, VAR_green))
    {
        Glow(self, other, 1);
        body = up ? ORB_GREEN_UP : ORB_GREEN_DOWN;
    }
    Game_Call(self, other, FN_draw_sprite, body, Game_Builtin(self, BV_image_index), Game_X(self),
              Game_Y(self));
}
