// The veils drawn over the whole screen on the GUI layer: a rectangle one pixel past every edge
// of the 640 x 360 GUI in black (the fade of a room and of the title and slot screens) or in
// white (the warp flash), its strength 0 (none) to 100 (opaque).
#pragma once

class CInstance;
class GameValue;

// The black veil at strength x 0.01, limited to 0 to 1; nothing is drawn at 0. The draw
// colour is white and the draw alpha 1 afterwards.
void Game_DrawBlackVeil(CInstance* self, CInstance* other, const GameValue& strength);
// The white veil at strength x 0.01, drawn at every strength; the draw alpha is 1 afterwards.
void Game_DrawWhiteVeil(CInstance* self, CInstance* other, const GameValue& strength);
