// The heading move and the tile look-ahead along a heading.
#include "game/shapes/HeadingMove.h"

// The rate scales the distance only: heading 90 at speed 4 and rate 0.5 moves the body 2 pixels
// right.
void Game_HeadingMove(CInstance* self, CInstance* other, const GameValue& heading, const GameValue& speed,
                      const GameValue& rate)
{
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Sin360(self, other, heading) * speed * rate);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Cos360(self, other, heading) * speed * rate);
}

bool Game_HeadingTileAhead(CInstance* self, CInstance* other, const GameValue& tiles,
                           const GameValue& heading, const GameValue& reach)
{
    const GameValue x = Game_X(self) + Game_Sin360(self, other, heading) * reach;
    const GameValue y = Game_Y(self) + Game_Cos360(self, other, heading) * reach;
    // Only the single point at `reach` is tested, so a set tile nearer than that goes unnoticed;
    // an empty cell reads 0 and gives false.
    return Game_Call(self, other, FN_tilemap_get_at_pixel, tiles, x, y) > 0.5;
}
