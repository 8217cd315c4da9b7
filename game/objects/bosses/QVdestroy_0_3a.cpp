// The defeat of the winged boss 0_3a: the shared explosion chain (no achievement), big
// explosion and pause; then the hovering body hops and falls to the arena floor keeping clear
// of the player, always facing her, and rests. Its dialogue opens on the 120th step of the
// rest; when it ends the body bursts into mist and snow and, unseen, flies as a trail of star
// sparkles to the upper centre of the arena, where it leaves the fight's reward, hands the
// controls back with the stage track and ends. It records its last 16 steps (sprite, frame,
// position, facing) for its afterimages and its three pairs of wings, which lag behind it.
#include <cmath>

#include "game/shapes/BossFrame.h"
#include "game/shapes/DefeatSequence.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr DefeatArena DESTROY3A_ARENA = {2016, 3104, 2464};
constexpr double DESTROY3A_ARENA_TOP = 2208;
constexpr int DESTROY3A_FALLING_SPRITE = 675;
constexpr const char* DESTROY3A_TITLE = "#t77";
constexpr const char* DESTROY3A_DIALOGUE = "#s78";
constexpr const char* DESTROY3A_STAGE_TRACK = "bgm05";

// The break-up and the arrival: mist puffs (sprite 337) just behind the body, sounds, shakes.
constexpr int DESTROY3A_BREAK_SOUND = 194;
constexpr int DESTROY3A_PUFF_SOUND = 9;
constexpr int DESTROY3A_ARRIVAL_SOUND = 197;
constexpr int DESTROY3A_PUFF_SHAKE = 3;
constexpr int DESTROY3A_MIST_SPRITE = 337;
constexpr int DESTROY3A_MIST_BEHIND = 10;
constexpr int DESTROY3A_SNOW = 5;
// The sparkles: one every 6 steps, 5 in front of the body, within 8 by 12 pixels of it.
constexpr int DESTROY3A_SPARKLE_REST = -5;
constexpr int DESTROY3A_SPARKLE_FRONT = 5;
constexpr double DESTROY3A_SPARKLE_X = 8, DESTROY3A_SPARKLE_Y = 12;
// The flight: to 112 pixels above the floor at the arena's centre, gathering 0.1 a step up to
// 4, arriving within 4 pixels.
constexpr double DESTROY3A_TARGET_ABOVE = 112;
constexpr double DESTROY3A_FLIGHT_GAIN = 0.1, DESTROY3A_FLIGHT_MAX = 4;
constexpr double DESTROY3A_ARRIVAL = 4;

constexpr double DESTROY3A_WING_TURN = 0.1;
constexpr int DESTROY3A_WHITE = 16777215;

const GameStartValue DESTROY3A_START_VALUES[] = {
    {VAR_y_set_top, DESTROY3A_ARENA_TOP},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_up_velo, 0},
    {VAR_set_speed, 0},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_wing_dir, 0},
    {VAR_star_count, 0},
};

void Destroy3aMist(CInstance* self, CInstance* other)
{
    const int32_t mist =
        Game_Make(self, other, Game_X(self), Game_Y(self),
                  Game_Builtin(self, BV_depth) + DESTROY3A_MIST_BEHIND, OBJ_koveth_after_mist);
    Game_SetBuiltinOn(mist, BV_sprite_index, DESTROY3A_MIST_SPRITE);
}

void Destroy3aBreakUp(CInstance* self, CInstance* other)
{
    if (!DefeatHover_BreakUp(self, other, DESTROY3A_DIALOGUE, DESTROY3A_BREAK_SOUND)) return;
    Destroy3aMist(self, other);
    Game_Sound(self, other, DESTROY3A_PUFF_SOUND);
    Game_Script(psl_Script_window_shake, self, other, DESTROY3A_PUFF_SHAKE);
    for (int i = 0; i < DESTROY3A_SNOW; ++i)
        Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_brell_snow_par);
}

void Destroy3aSparkle(CInstance* self, CInstance* other)
{
    GameValue& timer = Game_Var(self, VAR_star_count);
    timer += 1;
    if (!(timer >= GameValue(1))) return;
    timer = DESTROY3A_SPARKLE_REST;
    const GameValue dx = Game_Call(self, other, FN_random_range, -DESTROY3A_SPARKLE_X, DESTROY3A_SPARKLE_X);
    const GameValue dy = Game_Call(self, other, FN_random_range, -DESTROY3A_SPARKLE_Y, DESTROY3A_SPARKLE_Y);
    Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + dy,
              Game_Builtin(self, BV_depth) - DESTROY3A_SPARKLE_FRONT, OBJ_brell_star_effect);
}

// The arrival: the reward at the target, a last puff, the controls and the stage track back.
void Destroy3aArrive(CInstance* self, CInstance* other, const GameValue& cx, const GameValue& ty)
{
    Game_Var(self, VAR_out_true) = 1;
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
    Game_Global(VAR_music_play) = DESTROY3A_STAGE_TRACK;
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_wall_mode, 0);
    Game_Make(self, other, cx, ty, 0, OBJ_QVitem_0_95);
    Destroy3aMist(self, other);
    Game_Sound(self, other, DESTROY3A_PUFF_SOUND);
    Game_Script(psl_Script_window_shake, self, other, DESTROY3A_PUFF_SHAKE);
    Game_Sound(self, other, DESTROY3A_ARRIVAL_SOUND);
    Game_Call(self, other, FN_instance_destroy);
}

void Destroy3aFlight(CInstance* self, CInstance* other)
{
    if (!(Game_Var(self, VAR_message_count) <= GameValue(0))) return;
    const GameValue cx = (Game_Var(self, VAR_x_set_left) + Game_Var(self, VAR_x_set_right)) / 2;
    const GameValue ty = Game_Var(self, VAR_y_set_bottom) - DESTROY3A_TARGET_ABOVE;
    const GameValue x = Game_X(self), y = Game_Y(self);
    // The heading is worked in single precision; adding 90 turns it into the game's convention.
    const float heading =
        static_cast<float>(Game_Call(self, other, FN_point_direction, x, y, cx, ty).Real()) + 90.0f;
    const GameValue d = static_cast<double>(heading);
    const GameValue r = Game_Call(self, other, FN_point_distance, x, y, cx, ty);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (speed < r) speed += DESTROY3A_FLIGHT_GAIN;
    if (speed >= GameValue(DESTROY3A_FLIGHT_MAX)) speed = DESTROY3A_FLIGHT_MAX;
    if (speed >= r) speed = r;
    Game_Var(self, VAR_temp_x) += Game_Script(psl_Script_sin360, self, other, d) * speed;
    Game_Var(self, VAR_temp_y) += Game_Script(psl_Script_cos360, self, other, d) * speed;
    if (cx - DESTROY3A_ARRIVAL <= x && x <= cx + DESTROY3A_ARRIVAL && ty - DESTROY3A_ARRIVAL <= y &&
        y <= ty + DESTROY3A_ARRIVAL)
        Destroy3aArrive(self, other, cx, ty);
}

void Destroy3aTurnWings(CInstance* self)
{
    GameValue& turn = Game_Var(self, VAR_wing_dir);
    if (Game_Builtin(self, BV_image_xscale) == GameValue(1))
    {
        if (turn > GameValue(0)) turn -= DESTROY3A_WING_TURN;
    }
    else if (turn < GameValue(1))
        turn += DESTROY3A_WING_TURN;
}

GameValue Destroy3aHistory(CInstance* self, GameVariable history, int index)
{
    return Game_Element(Game_Var(self, history), index);
}

GameValue Destroy3aTrunc(const GameValue& value)
{
    return std::trunc(value.Real());
}

// One pair of wings drawn from a recorded step.
struct Destroy3aWings
{
    int history; // the recorded step they follow
    int sprite;
    double sway; // the turn's sideways reach
    double yscale;
    double spread; // each wing's distance to the side
    double below;  // how far below the recorded point
};
constexpr Destroy3aWings DESTROY3A_LOW_WINGS = {6, 671, 10, 1, 12, 15};
constexpr Destroy3aWings DESTROY3A_MIDDLE_WINGS = {4, 670, 11, 1, 20, 0};
constexpr Destroy3aWings DESTROY3A_HIGH_WINGS = {2, 671, 10, -1, 12, -15};
constexpr double DESTROY3A_WING_FRAMES = 2.9; // frames 0 to 2 for the first wing, 3 to 5 the second
constexpr double DESTROY3A_WING_TILT = 8;

void Destroy3aDrawWings(CInstance* self, CInstance* other, const Destroy3aWings& wings, const GameValue& tilt)
{
    const GameValue hx = Destroy3aHistory(self, VAR_afterarray_x, wings.history);
    const GameValue hy = Destroy3aHistory(self, VAR_afterarray_y, wings.history) + wings.below;
    const GameValue turn = Game_Var(self, VAR_wing_dir);
    const GameValue sway = Game_Script(psl_Script_cos360, self, other, turn * 180) * wings.sway;
    const GameValue frame = turn * DESTROY3A_WING_FRAMES;
    Game_Call(self, other, FN_draw_sprite_ext, wings.sprite, Destroy3aTrunc(frame), hx + wings.spread + sway,
              hy, -1, wings.yscale, tilt, DESTROY3A_WHITE, 1);
    Game_Call(self, other, FN_draw_sprite_ext, wings.sprite, Destroy3aTrunc(frame + 3),
              hx - wings.spread + sway, hy, -1, wings.yscale, -tilt, DESTROY3A_WHITE, 1);
}
} // namespace

GAME_PRECREATE_INHERITED(QVdestroy_0_3a)

void psl_Object_QVdestroy_0_3a_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_Create(self, other, DESTROY3A_ARENA, DESTROY3A_START_VALUES);
}

void psl_Object_QVdestroy_0_3a_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Defeat_Gate(self, other)) return;
    Defeat_Count(self);
    if (Game_Var(self, VAR_drop))
    {
        Game_SetBuiltin(self, BV_image_xscale, Game_X(self) < Player_X() ? -1 : 1);
        if (!Game_Var(self, VAR_landing)) DefeatHover_Fall(self, other);
    }
    else if (Game_Var(self, VAR_interval))
        Defeat_Pause(self, other, DESTROY3A_FALLING_SPRITE);
    else
        Defeat_Chain(self, other, DefeatBody::RestPoint, nullptr);
    DefeatHover_Rest(self, other, DESTROY3A_DIALOGUE);
    DefeatHover_Place(self, other);
    Destroy3aBreakUp(self, other);
    if (Game_Var(self, VAR_break_up))
    {
        Destroy3aSparkle(self, other);
        Destroy3aFlight(self, other);
    }
    Defeat_Caption(self, other, DESTROY3A_TITLE, Defeat_TitleShown(self));
    Defeat_MusicFade(self);
    Boss_RecordAfterImages(self, other);
    Destroy3aTurnWings(self);
}

void psl_Object_QVdestroy_0_3a_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_break_up) == GameValue(1)) return;
    const GameValue length = Game_Call(self, other, FN_array_length_1d, Game_Var(self, VAR_afterarray_x));
    const struct
    {
        int history;
        double alpha;
    } afterimages[] = {{12, 0.25}, {8, 0.5}, {4, 0.75}};
    for (const auto& after : afterimages)
    {
        if (!(length > GameValue(after.history))) continue;
        Game_Call(self, other, FN_draw_sprite_ext,
                  Destroy3aTrunc(Destroy3aHistory(self, VAR_afterarray_index, after.history)),
                  Destroy3aTrunc(Destroy3aHistory(self, VAR_afterarray_image, after.history)),
                  Destroy3aHistory(self, VAR_afterarray_x, after.history),
                  Destroy3aHistory(self, VAR_afterarray_y, after.history),
                  Destroy3aHistory(self, VAR_afterarray_xscale, after.history), 1, 0, DESTROY3A_WHITE,
                  after.alpha);
    }
    GameValue tilt = Game_Y(self);
    if (length > GameValue(DESTROY3A_LOW_WINGS.history))
    {
        tilt = (Game_Y(self) - Destroy3aHistory(self, VAR_afterarray_y, 2)) * DESTROY3A_WING_TILT;
        Destroy3aDrawWings(self, other, DESTROY3A_LOW_WINGS, tilt);
    }
    if (length > GameValue(DESTROY3A_MIDDLE_WINGS.history))
        Destroy3aDrawWings(self, other, DESTROY3A_MIDDLE_WINGS, tilt);
    if (length > GameValue(DESTROY3A_HIGH_WINGS.history))
        Destroy3aDrawWings(self, other, DESTROY3A_HIGH_WINGS, tilt);
    Game_Call(self, other, FN_draw_self);
}
