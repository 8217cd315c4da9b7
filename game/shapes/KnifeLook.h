// What the thrown knife and the knives it leaves in the scenery share: the upgraded look
// and the collision tile map their walls are tested against.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The upgraded knife's sprite, and the extra action from which knives show it.
constexpr int KNIFE_SPRITE_UPGRADED = 12;
constexpr int KNIFE_EXACTION_UPGRADED = 3;

// The id of the room's "Collision_map" tile map.
inline GameValue Game_KnifeCollisionMap(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_layer_tilemap_get_id, "Collision_map");
}

// Shows the upgraded look once the upgraded knife's extra action is reached.
inline void Game_TakeUpgradedKnifeLook(CInstance* self)
{
    if (Game_Global(VAR_exaction) >= KNIFE_EXACTION_UPGRADED)
        Game_SetBuiltin(self, BV_sprite_index, KNIFE_SPRITE_UPGRADED);
}
