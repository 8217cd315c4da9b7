// The sprites chunk writers.
#include "tools/gamedata/GameData_Sprites.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
void WriteSprites(Image&, const GameDataDescription&) {}
void WriteFonts(Image&, const GameDataDescription&) {}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
bool ReadSprites(Reader&, const JsonValue&, GameDataDescription*) { return true; }
bool ReadFonts(Reader&, const JsonValue&, GameDataDescription*) { return true; }
} // namespace gdj
