// The HUD's time-stop gauge: the stock of stopped time drains while the player holds the world
// (after the stop's first 40 steps), is charged the costs of actions taken meanwhile, refills
// otherwise and announces the moment it is full again. Markers drop from the MP bar and the
// dial as MP and stock are spent. The draw shows the mode indicator (normal, slow, stopped)
// and, once time stop is available, the dial with its marker and number.
#include "game/objects/hud/Gauge.h"

namespace
{
constexpr int STOCK_BASE = 85;
constexpr int STOCK_PER_ITEM = 15;
constexpr double INDICATOR_STEP = 0.5;
constexpr int INDICATOR_TURN = 24;
constexpr int INDICATOR_SLOW = 8;
constexpr int INDICATOR_NORMAL = 16;
constexpr double MARKER_STEP = 0.5;
constexpr int MARKER_INTERVAL = -4; // a marker every 5 steps while spending lasts
constexpr int MARKER_DEPTH_BELOW = 100;
constexpr int MP_MARKER_SPRITE = 154, STOCK_MARKER_SPRITE = 153;
constexpr int DRAIN_FREE_STEPS = 40;
constexpr double DRAIN = 0.1;
constexpr double REFILL = 0.1;
constexpr double REFILL_PER_GEM = 0.00003;
constexpr int NUMBER_ITERATIONS = 10;
constexpr double NUMBER_STEP = 0.1;
constexpr int SOUND_TICK = 95;
constexpr int SOUND_FULL = 35, SOUND_FULL_CHIME = 163;
constexpr int FULL_POPUP_RISE = 80;
constexpr int FULL_POPUP_DEPTH = -500;
constexpr int FULL_POPUP_INDEX = 10;
constexpr int INDICATOR_SPRITE = 97, INDICATOR_SPRITE_CHINESE = 98;
constexpr int DIAL_MARKER_SPRITE = 100, DIAL_CAP_SPRITE = 101;
constexpr int DIAL_X = 288, DIAL_Y = 28, DIAL_RADIUS = 28;
constexpr int CHINESE_FACE = 19;

GameValue FullStock()
{
    return GameValue(STOCK_BASE) + GameValue(STOCK_PER_ITEM) * Game_Global(VAR_exitem_B);
}

// One marker rule: a pending amount falls by 0.5 a step and drops a marker at once and every
// 5 steps after, until less than 1 is left.
void Markers(CInstance* self, CInstance* other, GameVariable pending, GameVariable interval, int dx, int dy,
             int sprite)
{
    if (!(Game_Var(self, pending) > 0)) return;
    Game_Var(self, pending) -= MARKER_STEP;
    Game_Var(self, interval) += 1;
    if (Game_Var(self, interval) >= 1)
    {
        const GameValue depth = Game_Builtin(self, BV_depth) - MARKER_DEPTH_BELOW;
        const int32_t marker =
            Game_Make(self, other, Gauge_X(self) + dx, Gauge_Y(self) + dy, depth, OBJ_gauge_down_ob);
        Game_SetBuiltinOn(marker, BV_sprite_index, sprite);
        Game_Var(self, interval) = MARKER_INTERVAL;
    }
    if (Game_Var(self, pending) < 1)
    {
        Game_Var(self, pending) = 0;
        Game_Var(self, interval) = 0;
    }
}

void ActionCosts(CInstance* self, CInstance*)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue cost = Game_VarOf(player, VAR_time_decrease);
    if (Gauge_Player(VAR_pause))
    {
        if (cost > 0)
        {
            if (cost > 1) Game_Var(self, VAR_time_consume) += cost;
            Game_Var(self, VAR_time_stop_count) -= cost;
            Game_SetVarOn(player, VAR_time_decrease, 0);
        }
    }
    else
        Game_SetVarOn(player, VAR_time_decrease, 0);
}

void MpMarkers(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_mps) > 1)
        Game_Var(self, VAR_mps_consume) += Game_Var(self, VAR_mps) - Game_Global(VAR_mp);
    Game_Var(self, VAR_mps) = Game_Global(VAR_mp);
    Markers(self, other, VAR_mps_consume, VAR_mps_consume_int, 118, 22, MP_MARKER_SPRITE);
    if (Game_Var(self, VAR_mps_consume) < 0) Game_Var(self, VAR_mps_consume) = 0;
}

void DrainAndRefill(CInstance* self, CInstance* other)
{
    GameValue& stock = Game_Var(self, VAR_time_stop_count);
    if (Gauge_Player(VAR_pause))
    {
        if (Gauge_Player(VAR_pause_ivent_count) >= DRAIN_FREE_STEPS) stock -= DRAIN;
        if (Game_Var(self, VAR_time_stop_count) <= 0) Game_Var(self, VAR_time_stop_count) = 0;
        return;
    }
    // Locked input, a dialogue box or a time paralysis holds the refill, not the cap: a stock
    // that an MP orb lifted past the maximum comes back to it all the same.
    const bool held =
        Gauge_Input(VAR_ignore_A) || Game_Exists(self, other, OBJ_textbox) || Gauge_Player(VAR_time_paralyze);
    if (!held) stock += GameValue(REFILL) + GameValue(REFILL_PER_GEM) * Game_Global(VAR_juel02);
    if (Game_Var(self, VAR_time_stop_count) >= Game_Var(self, VAR_maxstop))
        Game_Var(self, VAR_time_stop_count) = Game_Var(self, VAR_maxstop);
}

// The number shown moves toward the stock by at most 1 a step.
void DisplayedNumber(CInstance* self, CInstance*)
{
    GameValue& number = Game_Var(self, VAR_time_stop_number);
    for (int i = 0; i < NUMBER_ITERATIONS; ++i)
    {
        if (number > Game_Var(self, VAR_time_stop_count)) number -= NUMBER_STEP;
        if (number < Game_Var(self, VAR_time_stop_count)) number += NUMBER_STEP;
    }
}

// A tick for every whole unit spent; rises are followed silently.
void Tick(CInstance* self, CInstance* other)
{
    GameValue& follower = Game_Var(self, VAR_time_sound);
    if (follower >= Game_Var(self, VAR_time_stop_count) + 1)
    {
        follower -= 1;
        if (!Game_Call(self, other, FN_audio_is_playing, SOUND_TICK)) Game_Sound(self, other, SOUND_TICK);
    }
    if (Game_Var(self, VAR_time_sound) < Game_Var(self, VAR_time_stop_count) - 1)
        Game_Var(self, VAR_time_sound) = Game_Var(self, VAR_time_stop_count);
}

void ChineseIndicator(CInstance* self, CInstance* other)
{
    // Each third of the turn shows one face and wipes the next in from the top.
    struct Faces
    {
        int full;
        int wiped;
        int from;
    };
    constexpr Faces FACES[] = {{2, 1, 0}, {1, 0, INDICATOR_SLOW}, {0, 2, INDICATOR_NORMAL}};
    const GameValue v = Game_Var(self, VAR_time_stop_vision);
    const Faces& faces = v < INDICATOR_SLOW ? FACES[0] : v < INDICATOR_NORMAL ? FACES[1] : FACES[2];
    const GameValue x = Gauge_X(self) + 208;
    const GameValue y = Gauge_Y(self) + 13;
    Game_Call(self, other, FN_draw_sprite, INDICATOR_SPRITE_CHINESE, faces.full, x, y);
    Game_Call(self, other, FN_draw_sprite_part, INDICATOR_SPRITE_CHINESE, faces.wiped, 0, 0, CHINESE_FACE,
              GameValue(CHINESE_FACE) * (v - faces.from) / INDICATOR_SLOW, x, y);
}

void Dial(CInstance* self, CInstance* other)
{
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    const GameValue max = Game_Var(self, VAR_maxstop);
    GameValue n = Game_Var(self, VAR_time_stop_number);
    if (n >= max) n = max;
    const GameValue angle = n / max * 360 + 180;
    const GameValue px = x + DIAL_X + GameValue(DIAL_RADIUS) * Game_Script(psl_Script_sin360, self, other, angle);
    const GameValue py = y + DIAL_Y + GameValue(DIAL_RADIUS) * Game_Script(psl_Script_cos360, self, other, angle);
    Game_Call(self, other, FN_draw_sprite_ext, DIAL_MARKER_SPRITE, 0, px, py, 1, 1, n * 360 / max, GAUGE_WHITE, 1);
    Game_Call(self, other, FN_draw_sprite, DIAL_CAP_SPRITE, 0, px, py);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font2c));
    Game_Call(self, other, FN_draw_set_halign, 1);
    // The pause screen covers the number.
    if (Game_VarOf(Game_Object(OBJ_scroll), VAR_pause_count) <= 0)
        Game_Call(self, other, FN_draw_text, x + 294, y + 28,
                  Game_Call(self, other, FN_string,
                            Game_Call(self, other, FN_round, Game_Var(self, VAR_time_stop_number))));
}
} // namespace

GameValue Gauge_StartTimeStock(CInstance*, CInstance*)
{
    return FullStock();
}

void Gauge_TimeStockMaximum(CInstance* self, CInstance*)
{
    Game_Var(self, VAR_maxstop) = FullStock();
}

// The indicator only turns forward, half a frame a step, and rests at 0 while time is
// stopped, 8 in slow mode and 16 in normal time.
void Gauge_TimeIndicator(CInstance* self, CInstance*)
{
    GameValue& phase = Game_Var(self, VAR_time_stop_vision);
    if (Gauge_Player(VAR_pause))
    {
        if (phase > 0 && phase < INDICATOR_TURN) phase += INDICATOR_STEP;
    }
    else if (Gauge_Player(VAR_slow))
    {
        if (phase != INDICATOR_SLOW) phase += INDICATOR_STEP;
    }
    else if (phase != INDICATOR_NORMAL)
        phase += INDICATOR_STEP;
    if (Game_Var(self, VAR_time_stop_vision) >= INDICATOR_TURN)
        Game_Var(self, VAR_time_stop_vision) -= INDICATOR_TURN;
}

void Gauge_TimeStockConsumption(CInstance* self, CInstance* other)
{
    ActionCosts(self, other);
    MpMarkers(self, other);
    Markers(self, other, VAR_time_consume, VAR_time_consume_int, DIAL_X, DIAL_Y, STOCK_MARKER_SPRITE);
    DrainAndRefill(self, other);
    DisplayedNumber(self, other);
    Tick(self, other);
}

void Gauge_TimeStockFull(CInstance* self, CInstance* other)
{
    if (FullStock() <= Game_Var(self, VAR_time_stop_count) && Game_Var(self, VAR_time_max) == 0)
    {
        const int32_t player = Game_Object(OBJ_player);
        const int32_t popup = Game_Make(self, other, Game_BuiltinOf(player, BV_x),
                                        Game_BuiltinOf(player, BV_y) - FULL_POPUP_RISE, FULL_POPUP_DEPTH,
                                        OBJ_mini_status);
        Game_SetVarOn(popup, VAR_set_index, FULL_POPUP_INDEX);
        Game_Var(self, VAR_time_max) = 1;
        Game_Sound(self, other, SOUND_FULL);
        Game_Sound(self, other, SOUND_FULL_CHIME);
    }
    if (FullStock() > Game_Var(self, VAR_time_stop_count)) Game_Var(self, VAR_time_max) = 0;
}

void Gauge_TimeStopGauge(CInstance* self, CInstance* other, GaugeDraw&)
{
    if (Game_Global(VAR_steam_china))
        ChineseIndicator(self, other);
    else
        Game_Call(self, other, FN_draw_sprite, INDICATOR_SPRITE,
                  Game_Call(self, other, FN_floor, Game_Var(self, VAR_time_stop_vision)), Gauge_X(self) + 202,
                  Gauge_Y(self) + 19);
    if (Game_Global(VAR_exitem_B) != 0) Dial(self, other);
}
