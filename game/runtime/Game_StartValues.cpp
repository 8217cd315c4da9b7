// Start-value tables applied to an instance.
#include "game/runtime/Game_StartValues.h"

// Applies a table of first values to self row by row, each written before the next is made, so row
// order matters; the functions after it match the signature of a row's compute pointer.
void Game_SetStartValues(CInstance* self, CInstance* other, std::span<const GameStartValue> values)
{
    for (const GameStartValue& start : values)
    {
        switch (start.kind)
        {
        case GameStartKind::Number:
            Game_Var(self, start.var) = start.number;
            break;
        case GameStartKind::Array:
            Game_Var(self, start.var) = Game_Array(self, other, start.number);
            break;
        case GameStartKind::Computed: // the function may read the rows set before it
            // The pointer defaults to nullptr and is called unchecked, so a Computed row must name
            // a function; its number is ignored.
            Game_Var(self, start.var) = start.compute(self, other);
            break;
        }
    }
}

GameValue Game_StartCollisionMap(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_layer_tilemap_get_id, "collision_map");
}

GameValue Game_StartArrayOfX(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, Game_X(self));
}

GameValue Game_StartArrayOfY(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, Game_Y(self));
}

GameValue Game_StartX(CInstance* self, CInstance*)
{
    return Game_X(self);
}

GameValue Game_StartY(CInstance* self, CInstance*)
{
    return Game_Y(self);
}

GameValue Game_StartRandomAngle(CInstance* self, CInstance* other)
{
    // Each call draws from the engine's shared random sequence, so reordering such rows changes
    // which draw each variable gets.
    return Game_Call(self, other, FN_random_range, 0, 360);
}
