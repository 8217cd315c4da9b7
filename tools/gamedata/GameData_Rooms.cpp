// The rooms chunk writers.
#include "tools/gamedata/GameData_Rooms.h"

#include "tools/gamedata/GameData_Image.h"

namespace gdw
{
void WriteRooms(Image&, const GameDataDescription&) {}
} // namespace gdw
