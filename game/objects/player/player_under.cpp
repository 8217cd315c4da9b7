// The platform carrier: an invisible box at the player's feet. At the end of every step it
// moves to the player, carries a standing player along with every moving platform under it,
// and marks the platforms that can be dropped through (switching them off while the player
// drops).
#include "game/runtime/Game_Runtime.h"

void psl_Object_player_under_Create_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

GAME_PRECREATE_INHERITED(player_under)

void psl_Object_player_under_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_player_under_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

// End Step: nothing while the pause menu holds the game.
void psl_Object_player_under_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;

    // The box stands at the player's origin (a missing player is the read's runtime error).
    const int32_t player = Game_Object(OBJ_player);
    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(player, BV_x));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(player, BV_y));

    const GameValue kinds = Game_Global(VAR_collision_array);
    for (GameValue i = 0; i < Game_Call(self, other, FN_array_length_1d, kinds); i += 1)
    {
        const GameValue kind = Game_Element(kinds, i.Int());
        auto box = [&](GameBuiltinVariable edge) { return Game_Builtin(self, edge); };
        if (Game_Call(self, other, FN_collision_rectangle, box(BV_bbox_left), box(BV_bbox_top),
                      box(BV_bbox_right), box(BV_bbox_bottom), kind, true, true) == TARGET_NOONE)
            continue;
        GameValue list = Game_Script(psl_Script_collision_r, self, other, box(BV_bbox_left), box(BV_bbox_top),
                                     box(BV_bbox_right), box(BV_bbox_bottom), kind, 1, 1);
        GameValue through = 0;
        for (GameValue j = 0; j < Game_Call(self, other, FN_ds_list_size, list); j += 1)
        {
            const GameValue found = Game_Call(self, other, FN_ds_list_find_value, list, j);
            const int32_t instance = Game_Target(found);
            // A platform that can be dropped through: switched off while the player drops.
            if (Game_Call(self, other, FN_variable_instance_exists, found, "down_through") &&
                Game_VarOf(instance, VAR_down_through))
            {
                if (Game_VarOf(player, VAR_sliding_or_through) == 2)
                    Game_SetVarOn(instance, VAR_collision_on, 0);
                through = 1;
            }
            // A solid moving platform carries a standing player by its move of this step.
            if (Game_Call(self, other, FN_variable_instance_exists, found, "platform_move") &&
                Game_Call(self, other, FN_variable_instance_exists, found, "collision_on") &&
                Game_VarOf(instance, VAR_collision_on) && Game_VarOf(player, VAR_ground_D) == 0)
            {
                Game_SetVarOn(instance, VAR_platform_move, 0);
                Game_SetBuiltinOn(player, BV_x,
                                  Game_BuiltinOf(player, BV_x) + Game_VarOf(instance, VAR_x_move));
                Game_SetBuiltinOn(player, BV_y,
                                  Game_BuiltinOf(player, BV_y) + Game_VarOf(instance, VAR_y_move));
                Game_SetVarOn(player, VAR_platform_move, 1);
            }
        }
        if (through == 1) Game_SetVarOn(player, VAR_sliding_or_through, 1);
        Game_Call(self, other, FN_ds_list_destroy, list);
        list = TARGET_NOONE;
    }
}
