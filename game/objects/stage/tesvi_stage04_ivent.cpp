// Stage 04's transformation scene: the workshop character beside the wreck of the robot boss.
// The boss's defeat sequence makes her, starts her transformation (`hensin`: sprite 541, then
// 540 seven pixels further back, ending in 536), waits for its end (`anim_stop0`), gives her the
// poses 559, 560 and 561 and finally hides her (`ostel_on`) when the next boss takes her place.
// A bag drops out of her at frame 13 of the transformation, falls for three steps and lands
// with a sound; the transformation's last frame stays drawn behind her. Her step has no pause
// or time-stop gate, and every step snaps her to whole pixels.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int POSE_START = 541;     // the transformation's first part
constexpr int POSE_TRANSFORM = 540; // the transformation proper
constexpr int POSE_TRANSFORMED = 536;
constexpr int POSE_FIRST = 559;   // held on its frame 8 once played through
constexpr int POSE_SECOND = 560;  // the same
constexpr int POSE_LOOPING = 561; // its last two frames loop
constexpr double STEP_BACK = 7;
constexpr int HELD_FRAME = 8;
constexpr int LOOPED_FRAMES = 2;

// The transformation's sounds, each once, from their frames on.
struct TransformSound
{
    double frame;
    GameVariable played;
    int sound;
};
constexpr TransformSound TRANSFORM_SOUNDS[] = {
    {10, VAR_sound2, 79},
    {21, VAR_sound4, 156},
    {34, VAR_sound3, 2},
};
constexpr double BAG_OUT_FRAME = 13;
constexpr double TRANSFORM_ENDS_BEFORE_LAST = 1.5;

// The bag: it falls 6 pixels a step to 18 below its start, then lies there.
constexpr int BAG_SPRITE = 542;
constexpr double BAG_FALL = 6;
constexpr double BAG_GROUND = 18;
constexpr int BAG_SOUND = 49;
constexpr double BAG_BEHIND = 8;
constexpr double BAG_ABOVE = 2;
// What the transformation leaves behind: its last frame.
constexpr int LEFTOVER_FRAME = 38;
constexpr int WHITE = 16777215;

GameValue Frame(CInstance* self)
{
    return Game_Builtin(self, BV_image_index);
}
GameValue Frames(CInstance* self)
{
    return Game_Builtin(self, BV_image_number);
}
bool Shows(CInstance* self, int sprite)
{
    return Game_Builtin(self, BV_sprite_index) == sprite;
}

void Show(CInstance* self, int sprite)
{
    Game_SetBuiltin(self, BV_sprite_index, sprite);
    Game_SetBuiltin(self, BV_image_index, 0);
}

// The transformation proper, on its frame: the sounds, the bag and its end in pose 536.
void Transform(CInstance* self, CInstance* other)
{
    for (const TransformSound& cue : TRANSFORM_SOUNDS)
        if (Frame(self) >= cue.frame && !Game_Var(self, cue.played))
        {
            Game_Var(self, cue.played) = 1;
            Game_Sound(self, other, cue.sound);
        }
    if (Frame(self) >= BAG_OUT_FRAME) Game_Var(self, VAR_bag) = 1;
    if (Frame(self) >= Frames(self) - TRANSFORM_ENDS_BEFORE_LAST)
    {
        Show(self, POSE_TRANSFORMED);
        if (!Game_Var(self, VAR_anim_stop0)) Game_Var(self, VAR_anim_stop0) = 1;
    }
}

// A pose played once through and then held on frame 8 for good (its flag is never cleared).
void Hold(CInstance* self, int sprite, GameVariable held)
{
    if (!Shows(self, sprite)) return;
    if (Frame(self) >= Frames(self) - 1) Game_Var(self, held) = 1;
    if (Game_Var(self, held)) Game_SetBuiltin(self, BV_image_index, HELD_FRAME);
}

void Bag(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_bag)) return;
    GameValue& fall = Game_Var(self, VAR_bag_pos_y);
    if (fall < BAG_GROUND)
        fall += BAG_FALL;
    else if (!Game_Var(self, VAR_sound1))
    {
        Game_Var(self, VAR_sound1) = 1;
        Game_Sound(self, other, BAG_SOUND);
    }
}

void Cues(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_hensin_count);
    count += 1;
    if (count == 1) Show(self, POSE_START);
    if (Shows(self, POSE_START) && Frame(self) >= Frames(self) - 0.5)
    {
        Game_SetBuiltin(self, BV_sprite_index, POSE_TRANSFORM);
        Game_SetBuiltin(self, BV_x, Game_X(self) - STEP_BACK * Game_Builtin(self, BV_image_xscale));
        Game_SetBuiltin(self, BV_image_index, 0);
    }
    if (Shows(self, POSE_TRANSFORM)) Transform(self, other);
    Hold(self, POSE_FIRST, VAR_anim_stop1);
    Hold(self, POSE_SECOND, VAR_anim_stop2);
    if (Shows(self, POSE_LOOPING) && Frame(self) >= Frames(self) - 1)
        Game_SetBuiltin(self, BV_image_index, Frame(self) - LOOPED_FRAMES);
    Bag(self, other);
}

GameValue Round(CInstance* self, CInstance* other, const GameValue& value)
{
    return Game_Call(self, other, FN_round, value);
}

void DrawSprite(CInstance* self, CInstance* other, const GameValue& sprite, const GameValue& frame,
                const GameValue& x, const GameValue& y, const GameValue& xscale, const GameValue& yscale,
                const GameValue& angle, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, x, y, xscale, yscale, angle, WHITE, alpha);
}
} // namespace

GAME_PRECREATE_INHERITED(tesvi_stage04_ivent)

void psl_Object_tesvi_stage04_ivent_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    for (GameVariable var :
         {VAR_hensin, VAR_hensin_count, VAR_bag, VAR_bag_pos_y, VAR_anim_stop0, VAR_anim_stop1,
          VAR_anim_stop2, VAR_sound1, VAR_sound2, VAR_sound3, VAR_sound4, VAR_ostel_on})
        Game_Var(self, var) = 0;
}

void psl_Object_tesvi_stage04_ivent_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_hensin)) Cues(self, other);
    Game_SetBuiltin(self, BV_y, Round(self, other, Game_Y(self)));
    Game_SetBuiltin(self, BV_x, Round(self, other, Game_X(self)));
}

// The bag (falling, then lying), the transformation's leftover, then the character unless the
// next boss has taken her place.
void psl_Object_tesvi_stage04_ivent_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    if (Game_Var(self, VAR_bag))
    {
        const GameValue fall = Game_Var(self, VAR_bag_pos_y);
        DrawSprite(self, other, BAG_SPRITE, fall < BAG_GROUND ? 0 : 1,
                   Round(self, other, Game_X(self) - BAG_BEHIND * xscale), Game_Y(self) - BAG_ABOVE + fall,
                   xscale, 1, 0, 1);
    }
    if (Game_Var(self, VAR_anim_stop0))
        DrawSprite(self, other, POSE_TRANSFORM, LEFTOVER_FRAME, Round(self, other, Game_X(self)),
                   Game_Y(self), xscale, 1, 0, 1);
    if (!Game_Var(self, VAR_ostel_on))
        DrawSprite(self, other, Game_Builtin(self, BV_sprite_index), Frame(self),
                   Round(self, other, Game_X(self)), Round(self, other, Game_Y(self)), xscale,
                   Game_Builtin(self, BV_image_yscale), Game_Builtin(self, BV_image_angle),
                   Game_Builtin(self, BV_image_alpha));
}
