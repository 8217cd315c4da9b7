// The options chunk writers.
#include "tools/gamedata/GameData_Options.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
void WriteOptions(Image&, const GameDataDescription&) {}
void WriteLanguages(Image&, const GameDataDescription&) {}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
bool ReadOptions(Reader&, const JsonValue&, GameDataDescription*) { return true; }
} // namespace gdj
