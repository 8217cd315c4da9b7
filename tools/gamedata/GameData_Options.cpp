// The options chunk writers.
#include "tools/gamedata/GameData_Options.h"

#include "tools/gamedata/GameData_Image.h"

namespace gdw
{
void WriteOptions(Image&, const GameDataDescription&) {}
void WriteLanguages(Image&, const GameDataDescription&) {}
} // namespace gdw
