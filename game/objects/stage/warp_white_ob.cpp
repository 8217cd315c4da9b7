// The white warp gate, placed in rooms 5 and 10 and linking the two. It stays closed (frame 1,
// no reaction) until the ending has marked the saved progress; from then on it glows: a cycle
// whose phase `anim` runs from 50 past 100 at the slow-motion rate, starting a ring pulse each
// time it wraps, with a band of its glow picture sweeping up through it, a flash at two points
// of the pulse and a one-pixel white outline of itself that grows and fades. A player who stands
// at it on the ground and presses up is walked to its centre and carried through a white fade
// to the other room. It never pauses the game; its step stands while paused, far off or in a
// time stop. Room End frees its ring canvas.
#include <algorithm>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GateWalkIn.h"
#include "game/shapes/TimeStopTint.h"
#include "game/shapes/WhiteTransport.h"

namespace
{
constexpr int WHITE_GATE_DEPTH = 500;
// The saved progress entry the ending sets to "1": it opens the gate.
constexpr int WHITE_GATE_OPEN_ENTRY = 228;
// The gate's sprite frames: open, closed, and the picture the glow sweep shows a band of.
constexpr int WHITE_GATE_FRAME_OPEN = 0;
constexpr int WHITE_GATE_FRAME_CLOSED = 1;
constexpr int WHITE_GATE_FRAME_GLOW = 2;
// The two linked rooms and the arrival code the destination's controller recognises.
constexpr int WHITE_GATE_ROOM_A = 5;
constexpr int WHITE_GATE_ROOM_B = 10;
constexpr int WHITE_GATE_ARRIVAL = 6;
constexpr int WHITE_GATE_SOUND = 127;
// The glow cycle: it restarts at 50 once past 100, starting a ring pulse that runs to 50.
constexpr int GLOW_RESTART = 50;
constexpr int GLOW_WRAP = 100;
constexpr int PULSE_END = 50;
// The sweep runs while the phase is in [70, 100): the band moves over the 144 rows of the glow
// picture (72 about its middle), 160 wide, drawn from 40 above the origin at its middle row.
constexpr int SWEEP_FROM = 70;
constexpr double SWEEP_RATE = 0.05;
constexpr int SWEEP_HALF_HEIGHT = 72;
constexpr int SWEEP_HALF_TURN = 180;
constexpr int SWEEP_WIDTH = 160;
constexpr int SWEEP_HALF_WIDTH = 80;
constexpr int SWEEP_DROP = 40;
// The flash shows at these two points of the pulse, at quarter strength.
constexpr int FLASH_AT_A = 1;
constexpr int FLASH_AT_B = 6;
constexpr double FLASH_ALPHA = 0.25;
// The ring canvas: its size and centre, the outline's width; the ring grows by a hundredth of
// its size and fades from half strength by a hundredth per pulse step, drawn at a quarter of it.
constexpr int RING_SIZE = 256;
constexpr int RING_CENTRE = 128;
constexpr int RING_WIDTH = 1;
constexpr double RING_GROWTH = 0.01;
constexpr double RING_ALPHA = 0.5;
constexpr double RING_FADE = 0.01;
constexpr double RING_STRENGTH = 0.25;
// Drawn up to 128 pixels outside the view.
constexpr int WHITE_GATE_DRAW_MARGIN = 128;
constexpr int WHITE = 16777215;
constexpr int BLACK = 0;
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;

GameValue WhiteGateNewRing(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_surface_create, RING_SIZE, RING_SIZE);
}
GameValue WhiteGateWhite(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_make_colour_rgb, 255, 255, 255);
}

constexpr GameStartValue WHITE_GATE_START_VALUES[] = {
    {VAR_anim, GLOW_RESTART},
    {VAR_outline_true, 0},
    {VAR_outline, 0},
    {VAR_outline_surf2, 0, GameStartKind::Computed, WhiteGateNewRing},
    {VAR_make_colors, 0, GameStartKind::Computed, WhiteGateWhite},
    {VAR_kidou_on, 0},
    {VAR_transport, 0},
    {VAR_trans_count, 0},
    {VAR_trans_inval, 0},
};

bool WhiteGateOpen()
{
    return Game_Element(Game_Global(VAR_save_temp), WHITE_GATE_OPEN_ENTRY) == GameValue("1");
}

// The other room of the pair (0 for a gate in neither).
int WhiteGateDestination(CInstance* self)
{
    const GameValue room = Game_Builtin(self, BV_room);
    if (room == WHITE_GATE_ROOM_A) return WHITE_GATE_ROOM_B;
    if (room == WHITE_GATE_ROOM_B) return WHITE_GATE_ROOM_A;
    return 0;
}

// The phase and the pulse advance by the slow-motion rate.
void WhiteGateGlow(CInstance* self)
{
    const GameValue rate = Game_Global(VAR_slow_speed);
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += rate;
    if (anim > GLOW_WRAP)
    {
        anim = GLOW_RESTART;
        Game_Var(self, VAR_outline_true) = 1;
    }
    if (Game_Var(self, VAR_outline_true) == 1)
    {
        GameValue& pulse = Game_Var(self, VAR_outline);
        pulse += rate;
        if (pulse > PULSE_END)
        {
            pulse = 0;
            Game_Var(self, VAR_outline_true) = 0;
        }
    }
}

// The gate's own sprite and frame at (x, y) with its scale, white, at the alpha and angle.
void WhiteGateSprite(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                     const GameValue& angle, double alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), x, y, Game_Builtin(self, BV_image_xscale),
              Game_Builtin(self, BV_image_yscale), angle, WHITE, alpha);
}

void WhiteGateFog(CInstance* self, CInstance* other, const GameValue& colour)
{
    Game_Call(self, other, FN_gpu_set_fog, true, colour, 0, 1);
}
void WhiteGateFogOff(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_gpu_set_fog, false, WHITE, 0, 0);
}

// One band of the glow picture: as the phase runs from 70 to 90 the band moves from the
// picture's bottom row to its top, as tall as it moved since the previous step.
void WhiteGateSweep(CInstance* self, CInstance* other)
{
    const double anim = Game_Var(self, VAR_anim).Real();
    const double t1 = std::clamp((anim - SWEEP_FROM) * SWEEP_RATE, 0.0, 1.0);
    const double t2 = std::clamp((anim - SWEEP_FROM - 1) * SWEEP_RATE, 0.0, 1.0);
    const GameValue a =
        GameValue(SWEEP_HALF_HEIGHT) *
        Game_Script(psl_Script_cos360, self, other, GameValue(SWEEP_HALF_TURN) * GameValue(t1));
    const GameValue b =
        GameValue(SWEEP_HALF_HEIGHT) *
        Game_Script(psl_Script_cos360, self, other, GameValue(SWEEP_HALF_TURN) * GameValue(t2));
    const GameValue xscale = Game_Builtin(self, BV_image_xscale);
    Game_Call(self, other, FN_draw_sprite_part_ext, Game_Builtin(self, BV_sprite_index),
              WHITE_GATE_FRAME_GLOW, 0, GameValue(SWEEP_HALF_HEIGHT) + a, SWEEP_WIDTH, b - a,
              Game_X(self) - GameValue(SWEEP_HALF_WIDTH) * xscale, Game_Y(self) - SWEEP_DROP + a, xscale, 1,
              WHITE, 1);
}

// The ring: a one-pixel white outline of the gate drawn on its canvas (re-made when it has
// been lost), then the canvas added over the gate, grown and faded by the pulse's progress.
void WhiteGateRing(CInstance* self, CInstance* other)
{
    GameValue& ring = Game_Var(self, VAR_outline_surf2);
    if (!Game_Call(self, other, FN_surface_exists, ring).Bool())
        ring = Game_Call(self, other, FN_surface_create, RING_SIZE, RING_SIZE);
    const GameValue canvas = ring;
    Game_Call(self, other, FN_surface_set_target, canvas);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour, BLACK);
    Game_Call(self, other, FN_draw_rectangle, 0, 0, RING_SIZE, RING_SIZE, false);
    Game_Call(self, other, FN_draw_set_colour, WHITE);

    // White copies at the eight places one outline width around the centre, in four runs
    // along the sides, then a black copy on the centre over them.
    constexpr int w = RING_WIDTH, c = RING_CENTRE;
    WhiteGateFog(self, other, Game_Var(self, VAR_make_colors));
    for (int i = 0; i <= w; ++i)
        WhiteGateSprite(self, other, c - w + i, c - w, 0, 1);
    for (int i = 0; i <= w; ++i)
        WhiteGateSprite(self, other, c + w, c - w + i, 0, 1);
    for (int i = 0; i <= w; ++i)
        WhiteGateSprite(self, other, c + w - i, c + w, 0, 1);
    for (int i = 0; i <= w; ++i)
        WhiteGateSprite(self, other, c - w, c + w - i, 0, 1);
    WhiteGateFog(self, other, BLACK);
    WhiteGateSprite(self, other, c, c, 0, 1);
    Game_Call(self, other, FN_surface_reset_target);
    WhiteGateFogOff(self, other);

    const GameValue pulse = Game_Var(self, VAR_outline);
    const GameValue scale = GameValue(1) + pulse * RING_GROWTH;
    const GameValue alpha = (GameValue(RING_ALPHA) - pulse * RING_FADE) * RING_STRENGTH;
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    Game_Call(self, other, FN_draw_surface_ext, canvas, Game_X(self) - GameValue(RING_CENTRE) * scale,
              Game_Y(self) - GameValue(RING_CENTRE) * scale, scale, scale, 0, WHITE, alpha);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}
} // namespace

void psl_Object_warp_white_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, WHITE_GATE_DEPTH);
    Game_SetStartValues(self, other, WHITE_GATE_START_VALUES);
}

void psl_Object_warp_white_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Script(psl_Script_frameout, self, other, 0, 0)) return;
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (!WhiteGateOpen())
    {
        Game_SetBuiltin(self, BV_image_index, WHITE_GATE_FRAME_CLOSED);
        return;
    }
    Game_SetBuiltin(self, BV_image_index, WHITE_GATE_FRAME_OPEN);
    WhiteGateGlow(self);

    Game_GateApproach(self, other, Game_GateContact(self, other));
    if (Game_Var(self, VAR_kidou_on) == 1 && Game_Var(self, VAR_transport) == 0 &&
        Game_GateWalkIn(self, other))
    {
        Game_Var(self, VAR_transport) = 1;
        Game_Sound(self, other, WHITE_GATE_SOUND);
    }
    if (Game_Var(self, VAR_transport) == 1)
    {
        // Only the two linked rooms have a destination; a gate elsewhere carries nowhere.
        const int destination = WhiteGateDestination(self);
        if (destination != 0) Game_TransportStep(self, other, destination, WHITE_GATE_ARRIVAL);
    }
}

void psl_Object_warp_white_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, WHITE_GATE_DRAW_MARGIN, WHITE_GATE_DRAW_MARGIN)) return;
    Game_TimeStopTinted(
        self, other,
        [&]
        { WhiteGateSprite(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_image_angle), 1); });
    if (!WhiteGateOpen()) return;

    const GameValue anim = Game_Var(self, VAR_anim);
    if (anim >= SWEEP_FROM && anim < GLOW_WRAP) WhiteGateSweep(self, other);
    const GameValue pulse = Game_Var(self, VAR_outline);
    if (pulse == FLASH_AT_A || pulse == FLASH_AT_B)
    {
        WhiteGateFog(self, other, Game_Var(self, VAR_make_colors));
        WhiteGateSprite(self, other, Game_X(self), Game_Y(self), 0, FLASH_ALPHA);
        WhiteGateFogOff(self, other);
    }
    if (pulse > 0) WhiteGateRing(self, other);
}

void psl_Object_warp_white_ob_Draw_75(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawTransport(self, other);
}

// Room End: the ring canvas is the gate's own, and goes with its room.
void psl_Object_warp_white_ob_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue ring = Game_Var(self, VAR_outline_surf2);
    if (Game_Call(self, other, FN_surface_exists, ring).Bool()) Game_Call(self, other, FN_surface_free, ring);
}

GAME_PRECREATE_INHERITED(warp_white_ob)
