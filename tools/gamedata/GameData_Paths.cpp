// The paths chunk writers.
#include "tools/gamedata/GameData_Paths.h"

#include "tools/gamedata/GameData_Image.h"

namespace gdw
{
void WritePaths(Image&, const GameDataDescription&) {}
} // namespace gdw
