// The shop delivery: a character who comes down from above the view to hover beside the player
// while the world is held still, turns, opens the shop, waits for it to close and then flies up
// and away, removing itself once it is well above the view. It consults no pause gate, time stop
// or view test: it acts in every step, also in the frozen ones it causes. It has no Draw of its
// own, so the engine draws its sprite.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Arrival: the start height above the player, the home beside the player, and the glide in
// from further out on the side of the nearer view edge, shrinking by the easing each step.
constexpr int DELIVERY_START_ABOVE = 360;
constexpr int DELIVERY_HOME_SIDE = 64;
constexpr int DELIVERY_GLIDE = 192;
constexpr double DELIVERY_GLIDE_EASING = 0.95;
// Hover 56 pixels above the player (48 + 8), eased in by a tenth of the distance a step, never
// faster than 4 pixels; the shop opens within 2 pixels of that height.
constexpr int DELIVERY_HOVER_ABOVE = 48 + 8;
constexpr double DELIVERY_DESCENT_EASING = 0.1;
constexpr int DELIVERY_DESCENT_MAX = 4;
constexpr int DELIVERY_OPEN_ABOVE = 48 + 10;
// The step of the arrival sounds and of the first turn.
constexpr int DELIVERY_SOUND_STEP = 5;
constexpr int DELIVERY_TURN_STEP = 30;
// Departure: upward speed gained a step and its cap, the departure step of the second turn and
// the sideways drift that starts with it, and the margin above the view's top at which it is gone.
constexpr double DELIVERY_RISE_GAIN = 0.25;
constexpr int DELIVERY_RISE_MAX = 8;
constexpr int DELIVERY_SECOND_TURN = 5;
constexpr double DELIVERY_DRIFT_GAIN = 0.1;
constexpr int DELIVERY_GONE_ABOVE = 48;
// Its sounds, always played together, and its sprites: the turn (played once each turn) and the
// one kept after a turn.
constexpr int DELIVERY_SOUND_A = 41;
constexpr int DELIVERY_SOUND_B = 54;
constexpr int DELIVERY_SPRITE_TURN = 828;
constexpr int DELIVERY_SPRITE_AFTER_TURN = 827;

constexpr GameStartValue DELIVERY_POSITION_START_VALUES[] = {
    {VAR_pos_x, 0},
    {VAR_pos_y, 0},
    {VAR_y_speed, 0},
};
constexpr GameStartValue DELIVERY_STATE_START_VALUES[] = {
    {VAR_count, 0},       {VAR_break_up, 0},      {VAR_break_count, 0}, {VAR_break_x_move, 0},
    {VAR_purchase_on, 0}, {VAR_break_up_velo, 0}, {VAR_dir, 0},         {VAR_x_span, 0},
};

void DeliverySounds(CInstance* self, CInstance* other)
{
    Game_Sound(self, other, DELIVERY_SOUND_A);
    Game_Sound(self, other, DELIVERY_SOUND_B);
}

// The turn: the turn animation from its first frame, facing the other way.
void DeliveryTurn(CInstance* self)
{
    Game_SetBuiltin(self, BV_sprite_index, DELIVERY_SPRITE_TURN);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_image_xscale, -Game_Builtin(self, BV_image_xscale));
}
// Once the turn animation has reached its last frame, the sprite kept after it.
void DeliveryEndTurn(CInstance* self)
{
    if (Game_Builtin(self, BV_sprite_index) == DELIVERY_SPRITE_TURN &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 0.5)
    {
        Game_SetBuiltin(self, BV_sprite_index, DELIVERY_SPRITE_AFTER_TURN);
        Game_SetBuiltin(self, BV_image_index, 0);
    }
}

bool DeliveryShopOpen(CInstance* self, CInstance* other)
{
    return Game_Exists(self, other, OBJ_purchase);
}

// Arrival and service: the eased descent toward the hover height over the player's present y,
// the sounds and the turn, then either holding the world and opening the shop at the height, or
// noticing that the shop is closed and starting the departure.
void DeliveryServe(CInstance* self, CInstance* other, const GameValue& playerY)
{
    GameValue& posY = Game_Var(self, VAR_pos_y);
    GameValue& speed = Game_Var(self, VAR_y_speed);
    speed = (playerY - DELIVERY_HOVER_ABOVE - posY) * DELIVERY_DESCENT_EASING;
    posY += Game_Call(self, other, FN_min, speed, DELIVERY_DESCENT_MAX);

    const GameValue& count = Game_Var(self, VAR_count);
    if (count == DELIVERY_SOUND_STEP) DeliverySounds(self, other);
    if (count == DELIVERY_TURN_STEP) DeliveryTurn(self);
    DeliveryEndTurn(self);

    if (!Game_Var(self, VAR_purchase_on).Bool())
    {
        const int32_t input = Game_Object(OBJ_input_task);
        if (!Game_FirstVarOr(input, VAR_outpause, 0).Bool()) Game_SetVarOn(input, VAR_outpause, 1);
        if (Game_Var(self, VAR_pos_y) >= playerY - DELIVERY_OPEN_ABOVE && !DeliveryShopOpen(self, other))
        {
            Game_Make(self, other, 0, 0, 0, OBJ_purchase);
            Game_Var(self, VAR_purchase_on) = 1;
        }
    }
    else if (!DeliveryShopOpen(self, other))
    {
        Game_Var(self, VAR_break_up) = 1;
        DeliverySounds(self, other);
    }
}

// One departure step's count: the second turn, the sideways drift toward the side it glided in
// from, and removal once it is more than 48 pixels above the view's top as the HUD last saw it.
void DeliveryDepart(CInstance* self, CInstance* other)
{
    GameValue& steps = Game_Var(self, VAR_break_count);
    steps += 1;
    if (steps == DELIVERY_SECOND_TURN) DeliveryTurn(self);
    if (Game_Var(self, VAR_break_count) >= DELIVERY_SECOND_TURN)
    {
        GameValue& drift = Game_Var(self, VAR_break_x_move);
        if (Game_Var(self, VAR_dir) == 0) drift -= DELIVERY_DRIFT_GAIN;
        if (Game_Var(self, VAR_dir) == 1) drift += DELIVERY_DRIFT_GAIN;
        DeliveryEndTurn(self);
    }
    Game_Var(self, VAR_pos_x) += Game_Var(self, VAR_break_x_move);
    if (Game_Y(self) < Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) - DELIVERY_GONE_ABOVE)
        Game_Call(self, other, FN_instance_destroy);
}
} // namespace

void psl_Object_tesvi_delivery_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, DELIVERY_POSITION_START_VALUES);
    Game_Var(self, VAR_window_x) =
        Game_Call(self, other, FN_camera_get_view_x, Game_Builtin(self, BV_view_camera, 0));
    Game_SetStartValues(self, other, DELIVERY_STATE_START_VALUES);

    if (Game_Exists(self, other, OBJ_player))
    {
        // The side of the view's middle the player stands on picks the side of arrival; the
        // middle itself counts as the right half.
        const int32_t player = Game_Object(OBJ_player);
        const GameValue playerX = Game_BuiltinOf(player, BV_x);
        const GameValue middle = Game_Var(self, VAR_window_x) + GAME_VIEW_WIDTH / 2;
        if (playerX >= middle)
        {
            Game_Var(self, VAR_pos_x) = playerX - DELIVERY_HOME_SIDE;
            Game_SetBuiltin(self, BV_image_xscale, 1);
            Game_Var(self, VAR_dir) = 0;
        }
        if (playerX < middle)
        {
            Game_Var(self, VAR_pos_x) = playerX + DELIVERY_HOME_SIDE;
            Game_SetBuiltin(self, BV_image_xscale, -1);
            Game_Var(self, VAR_dir) = 1;
        }
        Game_Var(self, VAR_pos_y) = Game_BuiltinOf(player, BV_y) - DELIVERY_START_ABOVE;
    }
    if (Game_Var(self, VAR_dir) == 0) Game_Var(self, VAR_x_span) = DELIVERY_GLIDE;
    if (Game_Var(self, VAR_dir) == 1) Game_Var(self, VAR_x_span) = -DELIVERY_GLIDE;

    if (Game_Exists(self, other, OBJ_input_task))
    {
        const int32_t input = Game_Object(OBJ_input_task);
        if (!Game_VarOf(input, VAR_pause).Bool() && !Game_VarOf(input, VAR_outpause).Bool())
        {
            Game_SetVarOn(input, VAR_outpause, 1);
            Game_SetVarOn(input, VAR_outpause_count, 0);
        }
    }
}

void psl_Object_tesvi_delivery_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_count) += 1;
    if (Game_Exists(self, other, OBJ_player))
    {
        if (!Game_Var(self, VAR_break_up).Bool())
            DeliveryServe(self, other, Player_Y());
        else
        {
            GameValue& rise = Game_Var(self, VAR_break_up_velo);
            if (rise < DELIVERY_RISE_MAX) rise += DELIVERY_RISE_GAIN;
            Game_Var(self, VAR_pos_y) -= Game_Var(self, VAR_break_up_velo);
        }
    }
    GameValue& span = Game_Var(self, VAR_x_span);
    span = span * DELIVERY_GLIDE_EASING;
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_pos_x) + span);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_pos_y));
    if (Game_Var(self, VAR_break_up).Bool()) DeliveryDepart(self, other);
}

GAME_PRECREATE_INHERITED(tesvi_delivery)
