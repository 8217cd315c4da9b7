// The paths chunk writers.
#include "tools/gamedata/GameData_Paths.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
void WritePaths(Image&, const GameDataDescription&) {}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
bool ReadPaths(Reader&, const JsonValue&, GameDataDescription*) { return true; }
} // namespace gdj
