// The defeat of boss 0_46: the shared explosion chain, big explosion and pause; then the body
// hops and falls, drifting away from the side it faces until a wall or the view's edge is
// near, and lands on the first solid ground 32 pixels below it. On the 120th step of its rest
// the first dialogue opens with the event track. When that ends a scene runs on its own timer:
// the music fades, particles burst from the body's front, the whole view fades to the drawing
// colour and back, and the second dialogue opens with a marker between the player and the
// body. When that ends the body vanishes row by row from the top while eleven bats fly out of
// it; 61 steps after it is gone the last dialogue opens, and its end closes the fight. The
// body is kept 96 pixels inside the arena throughout. The stage-3 controller follows it with
// the camera, walks the player beside it and changes its sprite during the first dialogue.
#include "game/shapes/DefeatSequence.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr DefeatArena DESTROY46_ARENA = {672, 1888, 1408};
constexpr const char* DESTROY46_TITLE = "#t36";
constexpr const char* DESTROY46_FIRST = "#s37";
constexpr const char* DESTROY46_SECOND = "#s38";
constexpr const char* DESTROY46_LAST = "#s39";
constexpr const char* DESTROY46_ACHIEVEMENT = "morvane_06";
constexpr const char* DESTROY46_EVENT_TRACK = "ivent05";
constexpr const char* DESTROY46_STAGE_TRACK = "bgm03";

constexpr int DESTROY46_FALLING = 456, DESTROY46_LANDING = 457, DESTROY46_RESTING = 458, DESTROY46_OPEN = 460;
// The fall: 3 pixels a step backwards while 16 pixels ahead is clear and the body stays 96
// pixels inside the view's left edge or 64 inside its right (the HUD's x is the left edge + 32).
constexpr double DESTROY46_DRIFT = 3, DESTROY46_AHEAD = 16;
constexpr double DESTROY46_DRIFT_LEFT = 96, DESTROY46_DRIFT_RIGHT = 544;
constexpr double DESTROY46_GRAVITY = 0.3, DESTROY46_FALL_MAX = 8;
constexpr double DESTROY46_FEET = 32;
constexpr int DESTROY46_LIFTS = 8;
constexpr int DESTROY46_LANDING_SOUND = 14;
constexpr int DESTROY46_REST_STEPS = 120;

// The scene's timer.
constexpr int DESTROY46_BURST_STEP = 100, DESTROY46_FADE_STEP = 150, DESTROY46_SECOND_STEP = 750;
constexpr int DESTROY46_PARTICLES = 7;
constexpr double DESTROY46_FRONT = 16, DESTROY46_MOUTH = 5;
constexpr int DESTROY46_BURST_SOUND = 140, DESTROY46_FADE_SOUND = 127;
constexpr double DESTROY46_MARKER_ABOVE = 96;
constexpr int DESTROY46_IN_FRONT = 5;

// The dissolve: half a row a step down the 64 rows of the picture, then 61 steps to the last
// dialogue.
constexpr int DESTROY46_DISSOLVE_SOUND = 136;
constexpr double DESTROY46_DISSOLVE_RATE = 0.5, DESTROY46_ROWS = 64;
constexpr double DESTROY46_BAT_LAG = 20; // a bat leaves once the row 20 above its place is gone
constexpr int DESTROY46_LAST_AFTER = 60;
constexpr double DESTROY46_BATS[] = {0, -20, -9, -14, 4,  -9,  15, -2, -3, 2,  -3,
                                     9, 18,  10, 24,  17, -11, 18, 9,  22, -4, 28};

// The picture drawn from the dissolve row down: 128 by 64 pixels around the body.
constexpr double DESTROY46_WIDTH = 128, DESTROY46_HEIGHT = 64;
constexpr int DESTROY46_WHITE = 16777215;

GameValue Destroy46Bats(CInstance* self, CInstance* other)
{
    const auto& b = DESTROY46_BATS;
    return Game_Array(self, other, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                      b[12], b[13], b[14], b[15], b[16], b[17], b[18], b[19], b[20], b[21]);
}

const GameStartValue DESTROY46_START_VALUES[] = {
    {VAR_ivent00, 0},
    {VAR_ivent01, 0},
    {VAR_ivent02, 0},
    {VAR_bat_count, 0},
    {VAR_bat_array, 0, GameStartKind::Computed, Destroy46Bats},
    {VAR_not_fighting, 0},
};

bool Destroy46Solid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}

// The fall, backwards from the side it faces, and the landing on the ground below its feet.
void Destroy46Fall(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_landing))
    {
        const GameValue viewX = Game_BuiltinOf(Game_Object(OBJ_gauge), BV_x);
        const GameValue x = Game_X(self), y = Game_Y(self);
        if (Game_Builtin(self, BV_image_xscale) != GameValue(1))
        {
            if (x >= viewX + DESTROY46_DRIFT_LEFT && !Destroy46Solid(self, other, x - DESTROY46_AHEAD, y))
                Game_SetBuiltin(self, BV_x, x - DESTROY46_DRIFT);
        }
        else if (x <= viewX + DESTROY46_DRIFT_RIGHT && !Destroy46Solid(self, other, x + DESTROY46_AHEAD, y))
            Game_SetBuiltin(self, BV_x, x + DESTROY46_DRIFT);
        GameValue& speed = Game_Var(self, VAR_gravity_C);
        if (speed < GameValue(DESTROY46_FALL_MAX)) speed += DESTROY46_GRAVITY;
        Game_SetBuiltin(self, BV_y, Game_Y(self) + speed);
    }
    if (!Destroy46Solid(self, other, Game_X(self), Game_Y(self) + DESTROY46_FEET)) return;
    if (!Game_Var(self, VAR_landing)) Game_Sound(self, other, DESTROY46_LANDING_SOUND);
    Game_Var(self, VAR_landing) = 1;
    Game_Var(self, VAR_gravity_C) = 0;
    for (int i = 0; i < DESTROY46_LIFTS; ++i)
        if (Destroy46Solid(self, other, Game_X(self), Game_Y(self) + DESTROY46_FEET))
            Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)) - 1);
    Game_SetBuiltin(self, BV_sprite_index, DESTROY46_LANDING);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_image_speed, 1);
    Game_Script(psl_Script_enemy_direction, self, other);
}

void Destroy46Rest(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_landing)) return;
    Game_Var(self, VAR_landing_count) += 1;
    if (Game_Builtin(self, BV_sprite_index) == GameValue(DESTROY46_LANDING) &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
        Game_SetBuiltin(self, BV_sprite_index, DESTROY46_RESTING);
    if (Game_Var(self, VAR_landing_count) != GameValue(DESTROY46_REST_STEPS)) return;
    Game_Script(psl_Script_message_create, self, other, DESTROY46_FIRST);
    Game_Global(VAR_music_play) = DESTROY46_EVENT_TRACK;
    Game_SetVarOn(Game_Object(OBJ_player), VAR_player_dir, Player_X() < Game_X(self) ? 1 : -1);
}

void Destroy46Scene(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_ivent00)) return;
    GameValue& scene = Game_Var(self, VAR_ivent01);
    scene += 1;
    if (scene == GameValue(1)) Game_Global(VAR_music_play) = "0";
    if (scene == GameValue(DESTROY46_BURST_STEP))
    {
        const GameValue xscale = Game_Builtin(self, BV_image_xscale);
        for (int i = 0; i < DESTROY46_PARTICLES; ++i)
        {
            const int32_t particle = Game_Make(
                self, other, Game_X(self) - xscale * DESTROY46_FRONT, Game_Y(self) - DESTROY46_MOUTH,
                Game_Builtin(self, BV_depth) - DESTROY46_IN_FRONT, OBJ_particle_straight);
            Game_SetVarOn(particle, VAR_x_velo, xscale * Game_Call(self, other, FN_random_range, -6, -1));
            Game_SetVarOn(particle, VAR_y_velo, Game_Call(self, other, FN_random_range, -4, 4));
        }
        Game_SetBuiltin(self, BV_sprite_index, DESTROY46_OPEN);
        Game_Sound(self, other, DESTROY46_BURST_SOUND);
    }
    if (scene == GameValue(DESTROY46_FADE_STEP)) Game_Sound(self, other, DESTROY46_FADE_SOUND);
    if (scene == GameValue(DESTROY46_SECOND_STEP))
    {
        Game_Script(psl_Script_message_create, self, other, DESTROY46_SECOND);
        Game_Make(self, other, (Game_X(self) + Player_X()) / 2,
                  Game_Y(self) - DESTROY46_MARKER_ABOVE, 0, OBJ_mark00);
        Game_SetBuiltin(self, BV_sprite_index, DESTROY46_RESTING);
    }
}

// The bat whose place the vanishing rows have reached, one a step at most.
void Destroy46ReleaseBat(CInstance* self, CInstance* other)
{
    const GameValue& bats = Game_Var(self, VAR_bat_array);
    const GameValue count = Game_Call(self, other, FN_array_length_1d, bats) / 2;
    GameValue& released = Game_Var(self, VAR_bat_count);
    if (!(released < count)) return;
    const int32_t k = released.Int();
    const GameValue dy = Game_Element(bats, 2 * k + 1);
    if (!(dy <= Game_Var(self, VAR_ivent02) - DESTROY46_BAT_LAG)) return;
    int colour = 0;
    if (k == 2) colour = 2;
    if (k == 3 || k == 6 || k == 7) colour = 1;
    const int32_t bat =
        Game_Make(self, other, Game_X(self) + Game_Element(bats, 2 * k) * Game_Builtin(self, BV_image_xscale),
                  Game_Y(self) + dy, Game_Builtin(self, BV_depth) - DESTROY46_IN_FRONT, OBJ_drusk_bat_end);
    Game_SetVarOn(bat, VAR_color, colour);
    released += 1;
}

void Destroy46Dissolve(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_break_up)) return;
    GameValue& rows = Game_Var(self, VAR_ivent02);
    if (rows < GameValue(DESTROY46_ROWS))
        rows += DESTROY46_DISSOLVE_RATE;
    else
        Game_Var(self, VAR_out_true) = 1;
    Destroy46ReleaseBat(self, other);
    if (!Game_Var(self, VAR_out_true)) return;
    Game_Var(self, VAR_message_count) += 1;
    if (Game_Var(self, VAR_message_count) > GameValue(DESTROY46_LAST_AFTER) &&
        !Game_Var(self, VAR_message_true))
    {
        Game_Script(psl_Script_message_create, self, other, DESTROY46_LAST);
        Game_Var(self, VAR_message_true) = 1;
    }
}
} // namespace

GAME_PRECREATE_INHERITED(QVdestroy_0_46)

void psl_Object_QVdestroy_0_46_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_Create(self, other, DESTROY46_ARENA, DESTROY46_START_VALUES);
}

void psl_Object_QVdestroy_0_46_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Defeat_Gate(self, other)) return;
    Defeat_Count(self);
    if (!Game_Var(self, VAR_drop))
    {
        if (!Game_Var(self, VAR_interval))
            Defeat_Chain(self, other, DefeatBody::Position, DESTROY46_ACHIEVEMENT);
        else
            Defeat_Pause(self, other, DESTROY46_FALLING);
    }
    else
        Destroy46Fall(self, other);
    Destroy46Rest(self, other);
    if (Game_Script(psl_Script_message_end, self, other, DESTROY46_FIRST)) Game_Var(self, VAR_ivent00) = 1;
    Destroy46Scene(self, other);
    if (Game_Script(psl_Script_message_end, self, other, DESTROY46_SECOND) && !Game_Var(self, VAR_break_up))
    {
        Game_Var(self, VAR_break_up) = 1;
        Game_Sound(self, other, DESTROY46_DISSOLVE_SOUND);
    }
    Destroy46Dissolve(self, other);
    Defeat_Caption(self, other, DESTROY46_TITLE, Defeat_TitleShown(self));
    Defeat_MusicFade(self);
    if (Game_Script(psl_Script_message_end, self, other, DESTROY46_LAST))
    {
        Defeat_Close(self, other, DESTROY46_STAGE_TRACK, true);
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_mark00));
    }
    Defeat_KeepInside(self);
}

void psl_Object_QVdestroy_0_46_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue rows = Game_Var(self, VAR_ivent02);
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    Game_Call(self, other, FN_draw_sprite_part_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), 0, rows, DESTROY46_WIDTH, DESTROY46_HEIGHT,
              Game_X(self) - xscale * (DESTROY46_WIDTH / 2), Game_Y(self) - DESTROY46_HEIGHT / 2 + rows + 1,
              xscale, 1, DESTROY46_WHITE, 1);
}

void psl_Object_QVdestroy_0_46_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Defeat_DrawFade(self, other);
}
