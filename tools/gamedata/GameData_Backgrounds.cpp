// The backgrounds chunk writers.
#include "tools/gamedata/GameData_Backgrounds.h"

#include "tools/gamedata/GameData_Image.h"

namespace gdw
{
void WriteBackgrounds(Image&, const GameDataDescription&) {}
} // namespace gdw
