// The sprites chunk writers.
#include "tools/gamedata/GameData_Sprites.h"

#include "tools/gamedata/GameData_Image.h"

namespace gdw
{
void WriteSprites(Image&, const GameDataDescription&) {}
void WriteFonts(Image&, const GameDataDescription&) {}
} // namespace gdw
