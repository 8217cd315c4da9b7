// The fifth stage's fire talisman: a line of 32-pixel cells from its head cell, to the right
// (`xscale`) or downward (`yscale`), spanned by two writhing streams of one-frame flames, one
// from each end, with blocks on its end cells and a hitbox over its middle cells. While its
// gate cell (`shutter`) is solid the streams are cut short there and the hitbox takes its cut
// state; once item 95 is collected the hitbox goes for good and the flames bend around the
// player. The nearest talisman sets the loudness of the looping fire sound.
#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/Travel.h"

namespace
{
// Builds two streams of short-lived flames anew in each processed begin step and lets a second
// object place, spark and remove them. The begin step runs one-time setup first, then the item
// check, then one stream pass per direction longer than a cell, and last the timers and the sound
// request. The passes share the spark timer, the spark turn and the cut length through instance
// variables, so the timer may be reset only after both have run. Drawing makes no flames: it reads
// the same animation clock for the glow of the end pieces.
constexpr int CELL = 32, HALF_CELL = 16;
constexpr int TALISMAN_DEPTH = 150;
constexpr int MADE_DEPTH = 0;
constexpr int NONE = -1;
constexpr int WORK_MARGIN_X = 320, WORK_MARGIN_Y = 180;
// Item 95's element of the saved progress, and the text the player writes there.
constexpr int ITEM_95 = 95;
constexpr const char* ITEM_95_TAKEN = "95";
// The spark timer cycles from -4 to 4.
constexpr double SPARK_AT = 4, SPARK_RESTART = -4;
// Flame slots: six a middle cell, 5.3 pixels apart.
constexpr int SLOTS_PER_CELL = 6;
// Six slots span 31.8 pixels, just under one cell, so slot counts and cell counts can stand for
// each other when the stream is cut at the gate.
constexpr double SLOT_STEP = 5.3;
constexpr int HITBOX_WHOLE = 3, HITBOX_CUT = 2;
constexpr int VIEW_HALF_W = 320, VIEW_HALF_H = 180;
constexpr double FULL_VOLUME = 100;
constexpr int END_SPRITE = 814;
constexpr int END_FRAME = 0, FRONT_GLOW_FRAME = 1, BACK_GLOW_FRAME = 2;
constexpr int WHITE = 16777215;
constexpr int TIME_STOP_SHADER = 1;

constexpr GameStartValue TALISMAN_START_VALUES[] = {
    {VAR_xscale, 1},      {VAR_yscale, 1},
    {VAR_first_on, 0},    {VAR_end_piece, 1},
    {VAR_anim, 0},        {VAR_fire_count, 0},
    {VAR_fire_count2, 0}, {VAR_shutter, 0},
    {VAR_sht, 0},         {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_repel, 0},       {VAR_atk_ob, NONE},
};

// A point given along and across the line: (along, across) is (x, y) on a horizontal line and
// (y, x) on a vertical one.
struct Line
{
    bool horizontal;
    GameValue Along(CInstance* self) const { return horizontal ? Game_X(self) : Game_Y(self); }
    GameValue Across(CInstance* self) const { return horizontal ? Game_Y(self) : Game_X(self); }
    // Names the variable on the flame, not on the talisman, that receives the coordinate along the
    // line. Together with EndAcross it lets one stream routine serve both directions.
    GameVariable EndAlong() const { return horizontal ? VAR_end_x : VAR_end_y; }
    GameVariable EndAcross() const { return horizontal ? VAR_end_y : VAR_end_x; }
    GameValue X(const GameValue& along, const GameValue& across) const { return horizontal ? along : across; }
    GameValue Y(const GameValue& along, const GameValue& across) const { return horizontal ? across : along; }
};

// The flame that carries the spark of this stream, if any: the large one first, then the small.
void MaybeSpark(CInstance* self, int32_t flame, int i, const GameValue& carrier)
{
    // A reference into the instance, so the turn outlives the call and is shared by both streams:
    // 0 gives the next spark to the large kind, 1 to the small one, and 2 wraps to 0.
    GameValue& next = Game_Var(self, VAR_fire_count2);
    if (GameValue(i) == carrier && Game_Var(self, VAR_fire_count) >= SPARK_AT)
    {
        Game_SetVarOn(flame, next == 0 ? VAR_fire_on : VAR_fire_on_mini, 1);
        next += GameValue(1);
    }
    if (next >= 2) next = 0;
}

// Makes one generation of flames for one direction. `cells` is the full length including both end
// cells, so a length of 7 has 5 middle cells.
void Stream(CInstance* self, CInstance* other, const Line& line, const GameValue& cells)
{
    // A line of two cells has no middle cell to carry a stream (its slot angle would divide by 0).
    if (cells <= 2) return;
    // The sway of the near stream grows with the length but stays within 8 to 16 pixels: 5 cells
    // give 8, 7 give 11.2, 10 or more give 16. The far stream below does the same within 6 to 12,
    // so 7 cells give 8.4.
    const GameValue near = GameValue(16) * (cells / GameValue(10));
    GameValue an = near >= 16 ? GameValue(16) : near;
    if (an <= 8) an = 8;
    const GameValue farAmp = GameValue(12) * (cells / GameValue(10));
    GameValue af = farAmp >= 12 ? GameValue(12) : farAmp;
    if (af <= 6) af = 6;

    const GameValue along = line.Along(self), across = line.Across(self);
    // The position is the centre of the head cell, so the streams start at the inner edges of the
    // two end cells. With 7 cells they start 16 and 176 pixels along, with 160 pixels of middle
    // cells between them.
    const GameValue nearStart = along + GameValue(HALF_CELL);
    const GameValue farStart = along + GameValue(CELL) * (cells - GameValue(1)) - GameValue(HALF_CELL);
    // One reference point serves both streams. Each far flame faces the near flame just placed,
    // and each later near flame faces the far flame of the slot before, so the order of the two
    // halves of the loop matters.
    GameValue refAlong = nearStart, refAcross = across;

    // The cut shrinks by up to two slots a call and stops at 0, so a stream grows back gradually
    // once the gate opens. A cut of 15 is gone after eight calls. While the gate stays closed, the
    // assignment below restores the full cut.
    GameValue& cut = Game_Var(self, VAR_sht);
    for (int twice = 0; twice < 2; ++twice)
        if (cut > 0) cut -= GameValue(1);

    const GameValue shutter = Game_Var(self, VAR_shutter);
    // A `shutter` of 0 means there is no gate, and the hitbox state is then left alone. Otherwise
    // it counts cells from the head: 3 tests the point 96 pixels along.
    if (shutter > 0)
    {
        const GameValue gateAlong = along + GameValue(CELL) * shutter;
        const bool closed = Game_Script(psl_Script_TestCollision, self, other, line.X(gateAlong, across),
                                        line.Y(gateAlong, across))
                                .Bool();
        // Leaves 6 * shutter - 3 slots. With 7 cells and the gate at 3, the cut is 15 of 30 slots,
        // and slot 15 lies 16 + 79.5 = 95.5 pixels along, at the middle of the gate cell. This
        // must precede the computation of `last` to take effect in the same step.
        if (closed)
            Game_Var(self, VAR_sht) =
                GameValue(SLOTS_PER_CELL) * (cells - GameValue(2) - shutter) + GameValue(3);
        const GameValue hitbox = Game_Var(self, VAR_atk_ob);
        if (hitbox != NONE)
            Game_SetVarOn(Game_Target(hitbox), VAR_invincible, closed ? HITBOX_CUT : HITBOX_WHOLE);
    }

    const GameValue slots = GameValue(SLOTS_PER_CELL) * (cells - GameValue(2));
    const GameValue last = slots - Game_Var(self, VAR_sht);
    // Each stream picks one random slot as its spark carrier. Rounding matters, because the slot
    // is compared for equality with the whole loop index.
    const GameValue r1 = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, last));
    const GameValue r2 = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, last));
    // The angle runs from 0 to 180 over the uncut length, not over `last`. A closed gate therefore
    // chops the stream off without squeezing its shape. With 30 slots the step is 6 degrees.
    const GameValue theta = GameValue(180) / slots;
    const GameValue anim = Game_Var(self, VAR_anim);
    const GameValue repel = Game_Var(self, VAR_repel);
    // Near flames go one deeper than the talisman and far flames two deeper, so the end pieces
    // cover both and the near stream covers the far one.
    const GameValue depth = Game_Builtin(self, BV_depth);
    const GameValue farBlend = Game_Call(self, other, FN_make_colour_rgb, 255, 227, 96);

    // The bound is inclusive: an uncut line of 7 cells makes 31 flames per stream, 62 in each
    // processed step.
    for (int i = 0; GameValue(i) <= last; ++i)
    {
        const GameValue it = GameValue(i) * theta;
        // Zero at both ends of the full line and 1 in its middle. It scales the sway, which pins
        // the stream to its end cells and lets it bulge between them.
        const GameValue swing = Game_Sin360(self, other, it);

        // The near flame, from the head end.
        const int32_t nearFlame = Game_Make(self, other, line.X(nearStart, across), line.Y(nearStart, across),
                                            depth + GameValue(1), OBJ_fire_ohuda_par);
        const GameValue nearAlong = nearStart + GameValue(SLOT_STEP) * GameValue(i);
        // Two waves of different speed are added, so the sway can reach twice `an` at mid-line, up
        // to 32 pixels. `anim` shifts their phases, which makes the stream writhe from step to
        // step.
        const GameValue nearAcross = across +
                                     Game_Sin360(self, other, it + GameValue(3) * anim) * (an * swing) +
                                     Game_Cos360(self, other, GameValue(2) * it - anim) * (an * swing);
        // The flame is created at the start of the stream and only told its goal here; its own
        // step moves it. These writes must follow the creation, since the flame's create event
        // fills the same variables with defaults.
        Game_SetVarOn(nearFlame, line.EndAlong(), nearAlong);
        Game_SetVarOn(nearFlame, line.EndAcross(), nearAcross);
        // Ranges from 0.5 to 1.1 at the ends and from 1 to 1.6 in the middle. The flame draws
        // itself at a quarter of this.
        const GameValue nearSize =
            GameValue(0.5) + GameValue(0.5) * swing + GameValue(0.3) +
            GameValue(0.3) * Game_Cos360(self, other, GameValue(5) * it - GameValue(5) * anim);
        Game_SetVarOn(nearFlame, VAR_xscale, nearSize);
        Game_SetVarOn(nearFlame, VAR_yscale, nearSize);
        Game_SetBuiltinOn(nearFlame, BV_image_angle,
                          Game_Call(self, other, FN_point_direction, line.X(nearStart, across),
                                    line.Y(nearStart, across), line.X(refAlong, refAcross),
                                    line.Y(refAlong, refAcross)));
        Game_SetVarOn(nearFlame, VAR_player_repel, repel);
        refAlong = nearAlong;
        refAcross = nearAcross;
        // Swings between frames 0 and 12. The flame's own animation speed is 0, so it keeps the
        // frame given here.
        Game_SetBuiltinOn(
            nearFlame, BV_image_index,
            GameValue(6) + GameValue(6) * Game_Cos360(self, other, GameValue(7) * it + GameValue(7) * anim));
        MaybeSpark(self, nearFlame, i, r1);

        // The far flame, from the end cell back, mirrored across the line.
        const int32_t farFlame = Game_Make(self, other, line.X(farStart, across), line.Y(farStart, across),
                                           depth + GameValue(2), OBJ_fire_ohuda_par);
        const GameValue farAlong = farStart - GameValue(SLOT_STEP) * GameValue(i);
        // Only the sine wave changes sign against the near stream. The cosine keeps its sign but
        // runs 1.5 times as fast, so the two streams do not move as exact mirror images.
        const GameValue farAcross =
            across - Game_Sin360(self, other, it + GameValue(3) * anim) * (af * swing) +
            Game_Cos360(self, other, GameValue(2) * it - GameValue(1.5) * anim) * (af * swing);
        Game_SetVarOn(farFlame, line.EndAlong(), farAlong);
        Game_SetVarOn(farFlame, line.EndAcross(), farAcross);
        const GameValue farSize =
            GameValue(0.75) *
            (GameValue(0.5) + GameValue(0.5) * swing + GameValue(0.3) +
             GameValue(0.3) * Game_Cos360(self, other, GameValue(4) * it - GameValue(5) * anim));
        Game_SetVarOn(farFlame, VAR_xscale, farSize);
        Game_SetVarOn(farFlame, VAR_yscale, farSize);
        Game_SetBuiltinOn(farFlame, BV_image_angle,
                          Game_Call(self, other, FN_point_direction, line.X(farStart, across),
                                    line.Y(farStart, across), line.X(refAlong, refAcross),
                                    line.Y(refAlong, refAcross)));
        Game_SetBuiltinOn(farFlame, BV_image_blend, farBlend);
        Game_SetVarOn(farFlame, VAR_player_repel, repel);
        refAlong = farAlong;
        refAcross = farAcross;
        Game_SetBuiltinOn(
            farFlame, BV_image_index,
            GameValue(6) + GameValue(6) * Game_Cos360(self, other, GameValue(6) * it + GameValue(7) * anim));
        MaybeSpark(self, farFlame, i, r2);
    }
}

// The first processed step: the blocks on the head cell and, with `end_piece`, the end
// cell(s); the hitbox over the middle cells (the vertical one is kept when both are made).
void SetUp(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_first_on) = 1;
    // Blocks and hitboxes are placed by their top left corner, while the talisman's position is
    // the centre of its head cell, hence the half cell taken off.
    const GameValue left = Game_X(self) - GameValue(HALF_CELL), top = Game_Y(self) - GameValue(HALF_CELL);
    const GameValue xscale = Game_Var(self, VAR_xscale), yscale = Game_Var(self, VAR_yscale);
    Game_Make(self, other, left, top, MADE_DEPTH, OBJ_w_or_b_col);
    if (Game_Var(self, VAR_end_piece))
    {
        if (xscale > 1)
            Game_Make(self, other, left + GameValue(CELL) * (xscale - GameValue(1)), top, MADE_DEPTH,
                      OBJ_w_or_b_col);
        if (yscale > 1)
            Game_Make(self, other, left, top + GameValue(CELL) * (yscale - GameValue(1)), MADE_DEPTH,
                      OBJ_w_or_b_col);
    }
    // Lines of one or two cells have no middle and get no hitbox, so the handle stays NONE. For 7
    // cells the hitbox starts 16 pixels right of the centre and is stretched five times, covering
    // the same stretch as the streams.
    if (xscale > 2)
    {
        const int32_t hitbox =
            Game_Make(self, other, Game_X(self) + GameValue(HALF_CELL), top, MADE_DEPTH, OBJ_QVenemy_a_05);
        Game_SetBuiltinOn(hitbox, BV_image_xscale, xscale - GameValue(2));
        Game_Var(self, VAR_atk_ob) = hitbox;
    }
    if (yscale > 2)
    {
        const int32_t hitbox =
            Game_Make(self, other, left, Game_Y(self) + GameValue(HALF_CELL), MADE_DEPTH, OBJ_QVenemy_a_05);
        Game_SetBuiltinOn(hitbox, BV_image_yscale, yscale - GameValue(2));
        Game_Var(self, VAR_atk_ob) = hitbox;
    }
}

bool Item95Taken()
{
    // The lookup can yield null, so the pointer is tested before it is read. The entry is compared
    // with the text "95", not with the number.
    const GameValue* entry = Game_ElementIn(Game_Global(VAR_save_temp), ITEM_95);
    return entry && Game_Equal(*entry, GameValue(ITEM_95_TAKEN));
}

// The fire sound's loudness: 200 less half the distance from the middle of the line to the
// view's centre, within 0 to 100; the nearest talisman's request wins.
void RequestFireSound(CInstance* self, CInstance* other)
{
    // Half a cell for each cell after the first: a width of 7 gives 96 pixels, the centre of the
    // fourth cell. A scale of 1 adds nothing.
    const GameValue midX = Game_X(self) + GameValue(HALF_CELL) * (Game_Var(self, VAR_xscale) - GameValue(1));
    const GameValue midY = Game_Y(self) + GameValue(HALF_CELL) * (Game_Var(self, VAR_yscale) - GameValue(1));
    const GameValue cx = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + GameValue(VIEW_HALF_W);
    const GameValue cy = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + GameValue(VIEW_HALF_H);
    // Full loudness holds up to a distance of 200 pixels, 300 gives 50, and from 400 on the result
    // is 0.
    GameValue v = GameValue(FULL_VOLUME) -
                  (GameValue(0.5) * Game_Call(self, other, FN_point_distance, midX, midY, cx, cy) -
                   GameValue(FULL_VOLUME));
    if (v <= 0) v = 0;
    if (v >= FULL_VOLUME) v = FULL_VOLUME;
    // The request is written only when it is louder than the one already there, so the order in
    // which several talismans run does not change the result.
    if (Game_FirstVarOr(OBJ_audio_task, VAR_volume_1035, 0) < v)
        Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_volume_1035, v);
}

// Draws a piece between its two glows, so the order of the three calls is the layering. `own`
// draws the instance itself, used for the head; otherwise the end sprite is drawn at the given
// point.
void DrawPiece(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
               const GameValue& back, const GameValue& front, bool own)
{
    Game_Call(self, other, FN_draw_sprite_ext, END_SPRITE, BACK_GLOW_FRAME, x, y, 1, 1, 0, WHITE, back);
    if (own)
        Game_Call(self, other, FN_draw_self);
    else
        Game_Call(self, other, FN_draw_sprite, END_SPRITE, END_FRAME, x, y);
    Game_Call(self, other, FN_draw_sprite_ext, END_SPRITE, FRONT_GLOW_FRAME, x, y, 1, 1, 0, WHITE, front);
}
} // namespace

void psl_Object_fire_ohuda_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, TALISMAN_START_VALUES);
}

GAME_PRECREATE_INHERITED(fire_ohuda)

void psl_Object_fire_ohuda_Step_1(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Set ahead of the early returns so that they hold in skipped steps too. The streams read this
    // depth back, which puts the flames at 151 and 152.
    Game_SetBuiltin(self, BV_depth, TALISMAN_DEPTH);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, 0);
    // The flames make the same held check in their own step, so the last generation stays in
    // place, neither replaced nor removed, while both are held.
    if (Game_StepHeld(self, other)) return;
    if (Game_Script(psl_Script_frameout, self, other, WORK_MARGIN_X, WORK_MARGIN_Y)) return;

    // Runs in the first step that gets past both returns, not at creation. It comes before the
    // item check, so a hitbox made here is destroyed in the same step when the item is already
    // owned.
    if (Game_Var(self, VAR_first_on) == 0) SetUp(self, other);
    if (Item95Taken())
    {
        Game_Var(self, VAR_repel) = 1;
        const GameValue hitbox = Game_Var(self, VAR_atk_ob);
        if (hitbox != NONE)
        {
            Game_Call(self, other, FN_instance_destroy, hitbox);
            // Clearing the handle keeps later steps from destroying the hitbox again and keeps the
            // streams from writing to it.
            Game_Var(self, VAR_atk_ob) = NONE;
        }
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_fire_count) += slow;
    const GameValue xscale = Game_Var(self, VAR_xscale), yscale = Game_Var(self, VAR_yscale);
    if (xscale > 1) Stream(self, other, Line{true}, xscale);
    if (yscale > 1) Stream(self, other, Line{false}, yscale);
    // Reset only after both passes, so that each of them can see the timer at its peak. At a
    // `slow_speed` of 1 this gives a round of sparks every eight processed steps.
    if (Game_Var(self, VAR_fire_count) >= SPARK_AT) Game_Var(self, VAR_fire_count) = SPARK_RESTART;
    Game_Var(self, VAR_anim) += slow;
    RequestFireSound(self, other);
}

void psl_Object_fire_ohuda_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool stopped = Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
    if (stopped) Game_Call(self, other, FN_shader_set, TIME_STOP_SHADER);
    const GameValue anim = Game_Var(self, VAR_anim);
    // The back glow pulses between 0 and 0.75 opacity once per 72 units of `anim`, the front glow
    // between 0 and 1 once per 180. `anim` stands still in skipped steps, so the glow freezes as
    // well.
    const GameValue back =
        GameValue(0.375) + GameValue(0.375) * Game_Sin360(self, other, GameValue(5) * anim);
    const GameValue front = GameValue(0.5) + GameValue(0.5) * Game_Sin360(self, other, GameValue(2) * anim);
    const GameValue x = Game_X(self), y = Game_Y(self);
    if (Game_Var(self, VAR_end_piece))
    {
        const GameValue xscale = Game_Var(self, VAR_xscale);
        // One end piece is drawn at most, and a horizontal line takes precedence over a vertical
        // one.
        if (xscale > 1)
            DrawPiece(self, other, x + GameValue(CELL) * (xscale - GameValue(1)), y, back, front, false);
        else
            DrawPiece(self, other, x, y + GameValue(CELL) * (Game_Var(self, VAR_yscale) - GameValue(1)), back,
                      front, false);
    }
    DrawPiece(self, other, x, y, back, front, true);
    // Uses the flag read at the start, so the shader is reset exactly when it was set and does not
    // carry over to whatever is drawn next.
    if (stopped) Game_Call(self, other, FN_shader_reset);
}
