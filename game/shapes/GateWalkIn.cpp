// The gate walk-in: the contact circle, the up prompt, the activation on the ground and the
// walk to the gate's centre by the virtual buttons.
#include "game/shapes/GateWalkIn.h"

#include "game/runtime/Game_Runtime.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The contact circle: its radius and how far below the gate's origin its centre lies.
constexpr int GATE_CONTACT_RADIUS = 32;
constexpr int GATE_CONTACT_DROP = 24;
// The walk-in ends within this many pixels of the gate's x.
constexpr int GATE_ARRIVAL_REACH = 5;

void SetInput(GameVariable var, const GameValue& value)
{
    Game_SetVarOn(Game_Object(OBJ_input_task), var, value);
}
} // namespace

bool Game_GateContact(CInstance* self, CInstance* other)
{
    const GameValue found =
        Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self) + GATE_CONTACT_DROP,
                  GATE_CONTACT_RADIUS, Game_Object(OBJ_player), false, false);
    return Game_Target(found) != TARGET_NOONE;
}

void Game_GateApproach(CInstance* self, CInstance*, bool contact)
{
    if (!contact) return;
    if (Game_Var(self, VAR_kidou_on) == 0 && Game_Var(self, VAR_transport) == 0)
        Game_SetVarOn(Game_Object(OBJ_player), VAR_up_vision_on, 1);
    if (Game_FirstVarOr(OBJ_player, VAR_ground_D, 0) == 0 &&
        Game_FirstVarOr(OBJ_input_task, VAR_button_up_count, 0) == 1)
    {
        Game_Var(self, VAR_kidou_on) = 1;
        SetInput(VAR_ignore_A, 1);
    }
}

bool Game_GateWalkIn(CInstance* self, CInstance* other)
{
    const GameValue px = Player_XOrZero(self, other);
    const GameValue x = Game_X(self);
    if (px < x - GATE_ARRIVAL_REACH) SetInput(VAR_v_button_right, 1);
    if (px > x + GATE_ARRIVAL_REACH) SetInput(VAR_v_button_left, 1);
    return px >= x - GATE_ARRIVAL_REACH && px <= x + GATE_ARRIVAL_REACH;
}
