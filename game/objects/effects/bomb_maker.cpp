// The explosion a defeated enemy leaves: a short chain of explosion sprites (eight small ones
// two steps apart, or for the large form three large ones at each of seven bursts after an
// opening pair of sounds), white-to-orange sparks at the full graphics level, and requests of
// the sound manager's shared explosion sound. It runs on while time is stopped. The extra
// ending's crash leaves a silent one that runs through the pause too and makes the ending's
// own large explosions.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr GameStartValue BOMB_MAKER_START_VALUES[] = {
    {VAR_bomb_count, 0}, {VAR_bomb_count2, 0}, {VAR_bomb_count3, 0}, {VAR_is_big, 0}, {VAR_is_big_onetime, 0},
};

// Sparks: three at creation unless more than this many are alive, six at the large form's
// opening; within 32 pixels either way; white heads fading to orange, 2 pixels wide.
constexpr int BOMB_SPARKS_ALIVE_MAX = 15;
constexpr int BOMB_CREATE_SPARKS = 3;
constexpr int BOMB_OPENING_SPARKS = 6;
constexpr int BOMB_SPARK_SPREAD = 32;
constexpr int BOMB_SPARK_WIDTH = 2;
// The explosions' depth; small ones land in the 64-pixel square around the maker, large ones
// up to 128 pixels across and 96 up or down.
constexpr int BOMB_DEPTH = -50;
constexpr int BOMB_SMALL_SQUARE = 64;
constexpr int BOMB_SMALL_HALF = 32;
constexpr int BOMB_BIG_PER_BURST = 3;
constexpr int BOMB_BIG_REACH_X = 128;
constexpr int BOMB_BIG_REACH_Y = 96;
// Bursts before the end: more than 7 small, more than 6 large.
constexpr int BOMB_SMALL_BURSTS = 7;
constexpr int BOMB_BIG_BURSTS = 6;
// The opening's sounds.
constexpr int BOMB_OPENING_SOUND_A = 119;
constexpr int BOMB_OPENING_SOUND_B = 16;
// After a request, the sound timer waits from this.
constexpr int BOMB_SOUND_REST = -10;

GameValue Random(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}

void BombSparks(CInstance* self, CInstance* other, int count)
{
    const GameValue head = Game_Call(self, other, FN_make_colour_rgb, 255, 255, 255);
    const GameValue tail = Game_Call(self, other, FN_make_colour_rgb, 255, 174, 0);
    for (int i = 0; i < count; ++i)
    {
        const GameValue x = Game_Builtin(self, BV_x) + Random(self, other, -BOMB_SPARK_SPREAD, BOMB_SPARK_SPREAD);
        const GameValue y = Game_Builtin(self, BV_y) + Random(self, other, -BOMB_SPARK_SPREAD, BOMB_SPARK_SPREAD);
        const int32_t spark = Game_Make(self, other, x, y, Game_Builtin(self, BV_depth), OBJ_particle);
        Game_SetVarOn(spark, VAR_set_color1, head);
        Game_SetVarOn(spark, VAR_set_color2, tail);
        Game_SetVarOn(spark, VAR_set_wide, BOMB_SPARK_WIDTH);
    }
}

bool FullGraphics()
{
    return Game_Global(VAR_graphic_level) == 0;
}

// How the two makers differ.
struct BombMakerKind
{
    bool pauseGate, sounds;
    GameObject bigBomb;
};
constexpr BombMakerKind BOMB_MAKER{true, true, OBJ_big_bomb};
constexpr BombMakerKind END_BOMB_MAKER{false, false, OBJ_end_big_bomb};

void Burst(CInstance* self, CInstance* other, bool big, GameObject bigBomb)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    if (big)
    {
        for (int i = 0; i < BOMB_BIG_PER_BURST; ++i)
        {
            const GameValue a = Random(self, other, 0, 360);
            const GameValue r = Random(self, other, 0, BOMB_BIG_REACH_X);
            const GameValue b = Random(self, other, 0, 360);
            const GameValue s = Random(self, other, 0, BOMB_BIG_REACH_Y);
            Game_Make(self, other, x + Game_Script(psl_Script_sin360, self, other, a) * r,
                      y + Game_Script(psl_Script_cos360, self, other, b) * s, BOMB_DEPTH, bigBomb);
        }
        return;
    }
    const GameValue bx = x + Random(self, other, 0, BOMB_SMALL_SQUARE) - BOMB_SMALL_HALF;
    const GameValue by = y + Random(self, other, 0, BOMB_SMALL_SQUARE) - BOMB_SMALL_HALF;
    Game_Make(self, other, bx, by, BOMB_DEPTH, OBJ_bomb);
}

void BombMakerCreate(CInstance* self, CInstance* other)
{
    Game_SetStartValues(self, other, BOMB_MAKER_START_VALUES);
    if (Game_Call(self, other, FN_instance_number, Game_Object(OBJ_particle)) <= BOMB_SPARKS_ALIVE_MAX &&
        FullGraphics())
        BombSparks(self, other, BOMB_CREATE_SPARKS);
}

void BombMakerStep(CInstance* self, CInstance* other, const BombMakerKind& kind)
{
    if (kind.pauseGate && Game_Script(psl_Script_pause_code, self, other)) return;
    const GameValue& slow = Game_Global(VAR_slow_speed);
    GameValue& burstTimer = Game_Var(self, VAR_bomb_count);
    GameValue& soundTimer = Game_Var(self, VAR_bomb_count3);
    burstTimer += GameValue(1) * slow;
    if (kind.sounds) soundTimer += GameValue(1) * slow;
    const bool big = Game_Var(self, VAR_is_big).Bool();
    if (big) Game_Var(self, VAR_is_big_onetime) += 1;
    if (Game_Var(self, VAR_is_big_onetime) == 1)
    {
        if (kind.sounds)
        {
            Game_Sound(self, other, BOMB_OPENING_SOUND_A);
            Game_Sound(self, other, BOMB_OPENING_SOUND_B);
        }
        if (FullGraphics()) BombSparks(self, other, BOMB_OPENING_SPARKS);
    }
    if (burstTimer > 1)
    {
        Game_Var(self, VAR_bomb_count2) += 1;
        burstTimer = 0;
        Burst(self, other, big, kind.bigBomb);
    }
    if (Game_Var(self, VAR_bomb_count2) > (big ? BOMB_BIG_BURSTS : BOMB_SMALL_BURSTS))
        Game_Call(self, other, FN_instance_destroy);
    if (kind.sounds && soundTimer > 1)
    {
        Game_RequestSound(VAR_loop_audio_16);
        soundTimer = BOMB_SOUND_REST;
    }
}
} // namespace

void psl_Object_bomb_maker_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BombMakerCreate(self, other);
}

GAME_PRECREATE_INHERITED(bomb_maker)

void psl_Object_bomb_maker_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BombMakerStep(self, other, BOMB_MAKER);
}

void psl_Object_end_bomb_maker_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BombMakerCreate(self, other);
}

GAME_PRECREATE_INHERITED(end_bomb_maker)

void psl_Object_end_bomb_maker_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BombMakerStep(self, other, END_BOMB_MAKER);
}
