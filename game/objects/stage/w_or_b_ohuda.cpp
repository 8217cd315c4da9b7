// The fifth stage's talisman gate: a row or column of 32-pixel cells whose colour decides in
// which gate state it is closed. It keeps permanent blocks on its head and end cells and,
// while closed, one block over its middle cells, made and removed at once when the state
// changes; its picture follows over 20 steps, the papers unfolding from the head cell across
// the gate (closing) or folding back into it (opening), with shakes and sounds while in view.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/SoundRequests.h"

namespace
{
// The gate's origin is the centre of its head cell, so the half cell turns it into the cell's left
// or top edge, where the blocks are placed.
constexpr int CELL = 32, HALF_CELL = 16;
constexpr int VIEW_W = 640, VIEW_H = 360;
constexpr int GATE_DEPTH = 150;
constexpr int BLOCK_DEPTH = 0;
constexpr int COLOUR_1_FRAME = 4;
constexpr int NO_BLOCK = -1;
// Picture progress runs from 0 (open) to CLOSED. The papers move only between HALF and CLOSED;
// below HALF they lie folded at the head cell.
constexpr double CLOSED = 20, HALF = 10;
constexpr int SHAKE_START = 1, SHAKE_END = 3;
constexpr int PAPER_SPRITE = 811, GLOW_SPRITE = 812;
constexpr int BEAM_SPRITE_0 = 472, BEAM_SPRITE_1 = 813;
constexpr int PULSE_FRAME = 8;
// A beam frame 53 pixels long spans the 32 pixels of a middle cell.
constexpr double BEAM_PER_CELL = 0.60377358490566;
constexpr int WHITE = 16777215;
constexpr int TIME_STOP_SHADER = 1;

// Whether the gate wants to be closed: colour 0 in states 0 and 3 (state 0 pending the time
// stop's state 1), any other colour in states 1 and 2.
bool WantsClosed(CInstance* self)
{
    // The values 2 and 3 count as the state that was in force before the switch. If an orb flips 0
    // to 1 during a time stop it writes 3, and colour 0 stays closed until an orb settles it to 1.
    const GameValue state = Game_Global(VAR_w_or_b);
    if (Game_Var(self, VAR_color) == 0) return state == 0 || state == 3;
    return state == 1 || state == 2;
}

// Tests the whole gate's rectangle against the view, edges included: with `xscale` 5, w is 128 and
// the gate covers x - 16 to x + 144. It decides only shakes and sounds; blocks, spray and progress
// go on out of view.
bool InView(CInstance* self)
{
    const GameValue vx = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue vy = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue w = GameValue(CELL) * (Game_Var(self, VAR_xscale) - GameValue(1));
    const GameValue h = GameValue(CELL) * (Game_Var(self, VAR_yscale) - GameValue(1));
    return x - GameValue(HALF_CELL) <= vx + GameValue(VIEW_W) && x + GameValue(HALF_CELL) + w >= vx &&
           y - GameValue(HALF_CELL) <= vy + GameValue(VIEW_H) && y + GameValue(HALF_CELL) + h >= vy;
}

void Shake(CInstance* self, CInstance* other, int strength)
{
    Game_Script(psl_Script_window_shake, self, other, strength);
}

// The blocks of the first active step: the head cell's and, with `end_piece`, the end cell's.
void MakeEndBlocks(CInstance* self, CInstance* other)
{
    // The handles of these blocks are not kept, so no later step here removes them. A row of 5
    // gets its end block at left + 128.
    const GameValue left = Game_X(self) - GameValue(HALF_CELL), top = Game_Y(self) - GameValue(HALF_CELL);
    Game_Make(self, other, left, top, BLOCK_DEPTH, OBJ_w_or_b_col);
    if (!Game_Var(self, VAR_end_piece)) return;
    if (Game_Var(self, VAR_xscale) > 1)
        Game_Make(self, other, left + GameValue(CELL) * (Game_Var(self, VAR_xscale) - GameValue(1)), top,
                  BLOCK_DEPTH, OBJ_w_or_b_col);
    if (Game_Var(self, VAR_yscale) > 1)
        Game_Make(self, other, left, top + GameValue(CELL) * (Game_Var(self, VAR_yscale) - GameValue(1)),
                  BLOCK_DEPTH, OBJ_w_or_b_col);
}

// The middle block, over cells 1 to n - 2; none for a gate of two cells or fewer.
void MakeMiddleBlock(CInstance* self, CInstance* other)
{
    const GameValue left = Game_X(self) - GameValue(HALF_CELL), top = Game_Y(self) - GameValue(HALF_CELL);
    if (Game_Var(self, VAR_xscale) > 2)
    {
        // `collision_ob` holds a single handle, so the gate relies on no more than one of `xscale`
        // and `yscale` exceeding 2. A row of 5 gets a block from x + 16, stretched to three cells.
        const int32_t block =
            Game_Make(self, other, left + GameValue(CELL), top, BLOCK_DEPTH, OBJ_w_or_b_col);
        Game_Var(self, VAR_collision_ob) = block;
        Game_SetBuiltinOn(block, BV_image_xscale, Game_Var(self, VAR_xscale) - GameValue(2));
    }
    if (Game_Var(self, VAR_yscale) > 2)
    {
        const int32_t block =
            Game_Make(self, other, left, top + GameValue(CELL), BLOCK_DEPTH, OBJ_w_or_b_col);
        Game_Var(self, VAR_collision_ob) = block;
        Game_SetBuiltinOn(block, BV_image_yscale, Game_Var(self, VAR_yscale) - GameValue(2));
    }
    // From here on the step runs Closing instead of Opening.
    Game_Var(self, VAR_collision_on) = 1;
}

// The spray at the far end of the middle cells when a closing completes.
void Spray(CInstance* self, CInstance* other)
{
    // The spray starts where the end cell begins: for a row of 5, x + 16 + 96 = x + 112.
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (Game_Var(self, VAR_xscale) > 2)
        Game_Make(self, other,
                  x + GameValue(HALF_CELL) + GameValue(CELL) * (Game_Var(self, VAR_xscale) - GameValue(2)), y,
                  BLOCK_DEPTH, OBJ_mizusibuki_maker);
    if (Game_Var(self, VAR_yscale) > 2)
        Game_Make(self, other, x,
                  y + GameValue(HALF_CELL) + GameValue(CELL) * (Game_Var(self, VAR_yscale) - GameValue(2)),
                  BLOCK_DEPTH, OBJ_mizusibuki_maker);
}

// Runs each step while `collision_on` is set, also long after the gate has closed. `open` marks an
// unfolding in progress: it makes the finishing effects happen once and tells the draw to show the
// beam.
void Closing(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& progress = Game_Var(self, VAR_col_anim);
    if (progress < CLOSED)
    {
        // Only a closing that starts from fully open gets the opening shake and sound; one that
        // turns round halfway through an opening skips them.
        if (progress <= 0 && InView(self))
        {
            Shake(self, other, SHAKE_START);
            Game_RequestSound(VAR_loop_audio_18a);
        }
        progress += slow;
        Game_Var(self, VAR_open) = 1;
        Game_Var(self, VAR_close) = 0;
    }
    if (Game_Var(self, VAR_col_anim) >= CLOSED)
    {
        // A fractional `slow` can overshoot, for instance 19.6 + 0.7, so the value is pinned to
        // 20. The draw then gets a t of exactly 1 and the papers meet the end cell.
        Game_Var(self, VAR_col_anim) = CLOSED;
        if (Game_Var(self, VAR_open))
        {
            if (InView(self))
            {
                Shake(self, other, SHAKE_END);
                Game_RequestSound(VAR_loop_audio_201);
            }
            Spray(self, other);
            Game_Var(self, VAR_open) = 0;
        }
    }
}

// The mirror of Closing, also run each step while the gate rests open. Clearing `open` takes the
// beam away at once if a closing is interrupted.
void Opening(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& progress = Game_Var(self, VAR_col_anim);
    if (progress > 0)
    {
        if (progress >= CLOSED && InView(self)) Shake(self, other, SHAKE_START);
        progress -= slow;
        Game_Var(self, VAR_close) = 1;
        Game_Var(self, VAR_open) = 0;
        // At HALF the drawn papers have just reached the head cell, so the heavy shake and the
        // sound belong here and not at 0. `close_sound` keeps them from repeating over the
        // remaining steps.
        if (Game_Var(self, VAR_col_anim) <= HALF && !Game_Var(self, VAR_close_sound))
        {
            Game_Var(self, VAR_close_sound) = 1;
            if (InView(self))
            {
                Shake(self, other, SHAKE_END);
                Game_RequestSound(VAR_loop_audio_118);
            }
        }
    }
    if (Game_Var(self, VAR_col_anim) <= 0)
    {
        Game_Var(self, VAR_col_anim) = 0;
        Game_Var(self, VAR_close) = 0;
        Game_Var(self, VAR_close_sound) = 0;
    }
}

// One paper of a middle cell, or the end cell's paper with its pulse; f is the colour's first
// frame, g the glow's alpha and q the pulse's.
void DrawMiddle(CInstance* self, CInstance* other, int frame, const GameValue& x, const GameValue& y,
                const GameValue& xs, const GameValue& ys, const GameValue& g)
{
    // The glow goes first, so that the paper covers it; both take the same scale and fold
    // together.
    Game_Call(self, other, FN_draw_sprite_ext, GLOW_SPRITE, frame, x, y, xs, ys, 0, WHITE, g);
    Game_Call(self, other, FN_draw_sprite_ext, PAPER_SPRITE, frame, x, y, xs, ys, 0, WHITE, 1);
}
void DrawEnd(CInstance* self, CInstance* other, int frame, const GameValue& x, const GameValue& y,
             const GameValue& g, const GameValue& q)
{
    Game_Call(self, other, FN_draw_sprite_ext, GLOW_SPRITE, frame, x, y, 1, 1, 0, WHITE, g);
    Game_Call(self, other, FN_draw_sprite, PAPER_SPRITE, frame, x, y);
    Game_Call(self, other, FN_draw_sprite_ext, PAPER_SPRITE,
              GameValue(PULSE_FRAME) + Game_Var(self, VAR_color), x, y, 1, 1, 0, WHITE, q);
}
} // namespace

// The defaults describe a single cell of colour 0. Blocks wait for the first active step, so size,
// colour and `end_piece` may still be set after creation.
void psl_Object_w_or_b_ohuda_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_xscale) = 1;
    Game_Var(self, VAR_yscale) = 1;
    Game_Var(self, VAR_color) = 0;
    Game_Var(self, VAR_first_on) = 0;
    Game_Var(self, VAR_collision_ob) = NO_BLOCK;
    Game_Var(self, VAR_collision_on) = 0;
    Game_Var(self, VAR_col_anim) = 0;
    Game_Var(self, VAR_open) = 0;
    Game_Var(self, VAR_close) = 0;
    Game_Var(self, VAR_close_sound) = 0;
    Game_Var(self, VAR_anim) = 0;
    Game_Var(self, VAR_end_piece) = 1;
}

GAME_PRECREATE_INHERITED(w_or_b_ohuda)

void psl_Object_w_or_b_ohuda_Step_1(CInstance* self, CInstance* other)
{
    // This is the begin step, which runs before the normal steps. Orbs write `w_or_b` in their
    // normal step, so the gate answers a switch one step later.
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, GATE_DEPTH);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_color) == 0 ? 0 : COLOUR_1_FRAME);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    // A time stop does not hold the very first step, so a gate created during one still gets its
    // blocks and its settled picture.
    if (Game_Var(self, VAR_first_on) && Game_Script(psl_Script_theworld, self, other)) return;

    if (!Game_Var(self, VAR_first_on))
    {
        Game_Var(self, VAR_first_on) = 1;
        MakeEndBlocks(self, other);
        if (WantsClosed(self))
        {
            // The picture starts fully closed with `open` still 0, so Closing finds nothing to
            // finish and plays no sound, shake or spray.
            Game_Var(self, VAR_col_anim) = CLOSED;
            Game_Var(self, VAR_collision_on) = 1;
        }
        else
            Game_Var(self, VAR_col_anim) = 0;
    }

    if (WantsClosed(self))
    {
        // The handle check keeps a standing block from being made again on each step of the closed
        // state.
        if (Game_Var(self, VAR_collision_ob) == NO_BLOCK) MakeMiddleBlock(self, other);
    }
    else if (Game_Var(self, VAR_collision_ob) != NO_BLOCK)
    {
        Game_Call(self, other, FN_instance_destroy, Game_Var(self, VAR_collision_ob));
        // Forgetting the handle prevents a second destroy and lets the next closing make a new
        // block. Clearing `collision_on` sends the picture into Opening.
        Game_Var(self, VAR_collision_ob) = NO_BLOCK;
        Game_Var(self, VAR_collision_on) = 0;
    }

    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_collision_on))
        Closing(self, other, slow);
    else
        Opening(self, other, slow);
    // This clock drives the glow, the pulse and the beam frames. It stands still during a pause or
    // time stop because the step has returned by then.
    Game_Var(self, VAR_anim) += slow;
}

void psl_Object_w_or_b_ohuda_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    if (stopped) Game_Call(self, other, FN_shader_set, TIME_STOP_SHADER);

    const GameValue color = Game_Var(self, VAR_color);
    // Each colour has four paper frames from f: f for head and end, f + 1 for a row's first middle
    // cell, f + 2 for its other middle cells, f + 3 for a column's middle cells.
    const int f = color == 0 ? 0 : COLOUR_1_FRAME;
    const GameValue progress = Game_Var(self, VAR_col_anim);
    // t is the unfolded share of the papers: progress 10 or less gives 0, 15 gives 0.5 and 20
    // gives 1.
    const GameValue t = progress >= HALF ? (progress - GameValue(HALF)) * GameValue(0.1) : GameValue(0);
    const int beam = color == 1 ? BEAM_SPRITE_1 : BEAM_SPRITE_0;
    const GameValue anim = Game_Var(self, VAR_anim);
    // The glow's alpha swings between 0 and 0.75, while the pulse below swings between 0 and 1 at
    // a slower rate.
    const GameValue g = GameValue(0.375) +
                        GameValue(0.375) * Game_Script(psl_Script_sin360, self, other, GameValue(5) * anim);
    const GameValue q =
        GameValue(0.5) + GameValue(0.5) * Game_Script(psl_Script_sin360, self, other, GameValue(2) * anim);
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue xscale = Game_Var(self, VAR_xscale), yscale = Game_Var(self, VAR_yscale);
    const GameValue one(1);

    if (Game_Var(self, VAR_open))
    {
        const GameValue beamFrame = std::trunc((anim * GameValue(0.5)).Real());
        // The beam covers what the papers have not reached yet. For a row of 5 it runs from x + 16
        // over 96 pixels at t 0, and from x + 64 over 48 pixels at t 0.5, so its far end stays at
        // x + 112. The sprite is upright, hence the 90 degree turn for a row.
        if (xscale > 2)
            Game_Call(self, other, FN_draw_sprite_ext, beam, beamFrame,
                      x + GameValue(HALF_CELL) + GameValue(CELL) * (xscale - GameValue(2)) * t, y, 1,
                      (xscale - GameValue(2)) * GameValue(BEAM_PER_CELL) * (one - t), 90, WHITE, 1);
        if (yscale > 2)
            Game_Call(self, other, FN_draw_sprite_ext, beam, beamFrame, x,
                      y + GameValue(HALF_CELL) + GameValue(CELL) * (yscale - GameValue(2)) * t, 1,
                      (yscale - GameValue(2)) * GameValue(BEAM_PER_CELL) * (one - t), 0, WHITE, 1);
    }

    const bool endPiece = Game_Var(self, VAR_end_piece).Bool();
    if (xscale > 1)
    {
        const int n = xscale.Int();
        // Cell 0 is the head, drawn last. Middle papers scale and spread by the same t, so they
        // stay edge to edge: at t 0.5 they are half as wide and 16 pixels apart. The end cell
        // keeps its place whatever t is.
        for (int k = 1; k <= n - 1; ++k)
        {
            if (k < n - 1)
                DrawMiddle(self, other, k == 1 ? f + 1 : f + 2, x + GameValue(CELL) * t * GameValue(k), y, t,
                           1, g);
            else if (endPiece)
                DrawEnd(self, other, f, x + GameValue(CELL * k), y, g, q);
        }
    }
    if (yscale > 1)
    {
        const int n = yscale.Int();
        for (int k = 1; k <= n - 1; ++k)
        {
            // A column works like a row, but folds in y and uses one frame for all its middle
            // cells.
            if (k < n - 1)
                DrawMiddle(self, other, f + 3, x, y + GameValue(CELL) * t * GameValue(k), 1, t, g);
            else if (endPiece)
                DrawEnd(self, other, f, x, y + GameValue(CELL * k), g, q);
        }
    }

    // The head cell comes after the papers, so that it lies over them while they are folded into
    // it.
    Game_Call(self, other, FN_draw_sprite_ext, GLOW_SPRITE, Game_Builtin(self, BV_image_index), x, y, 1, 1, 0,
              WHITE, g);
    Game_Call(self, other, FN_draw_self);
    Game_Call(self, other, FN_draw_sprite_ext, PAPER_SPRITE, GameValue(PULSE_FRAME) + color, x, y, 1, 1, 0,
              WHITE, q);
    // Uses the flag read at the start, so the shader is reset exactly when it was set and does not
    // reach later draws.
    if (stopped) Game_Call(self, other, FN_shader_reset);
}
