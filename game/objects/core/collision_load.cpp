// A one-frame room: the first time its holder is drawn, the game moves on to the next room.
#include "game/runtime/Game_Runtime.h"

void psl_Object_collision_load_Create_0(CInstance*, CInstance*)
{
    GameFrame frame("psl_Object_collision_load_Create_0");
}

void psl_Object_collision_load_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame("psl_Object_collision_load_Draw_0");
    Game_Call(self, other, FN_room_goto_next);
}

void psl_Object_collision_load_PreCreate_0(CInstance* self, CInstance* other)
{
    GameFrame frame("psl_Object_collision_load_PreCreate_0");
    Game_Inherited(self, other);
}
