// The backgrounds chunk writers.
#include "tools/gamedata/GameData_Backgrounds.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
void WriteBackgrounds(Image&, const GameDataDescription&) {}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
bool ReadBackgrounds(Reader&, const JsonValue&, GameDataDescription*) { return true; }
} // namespace gdj
