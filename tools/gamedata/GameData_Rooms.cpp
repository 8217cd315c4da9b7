// The rooms chunk writers.
#include "tools/gamedata/GameData_Rooms.h"

#include "tools/gamedata/GameData_Image.h"
#include "tools/gamedata/GameData_JsonReader.h"

namespace gdw
{
void WriteRooms(Image&, const GameDataDescription&) {}
} // namespace gdw

// The JSON form (see tools/gamedata/README.md), called by GameData_ReadDescription.
namespace gdj
{
bool ReadRooms(Reader&, const JsonValue&, GameDataDescription*) { return true; }
} // namespace gdj
