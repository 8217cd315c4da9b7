// The enemy placement-code writer: it writes the room's enemies, poison hazards and view-out
// markers as per-area creation code to "enemy_code.txt" and lists it on screen.
#include "game/shapes/PlacementCodeWriter.h"

namespace
{
bool SelectsEnemies(CInstance* self, CInstance* other, const GameValue& name)
{
    return Game_Script(psl_Script_string_left, self, other, name, 9) == GameValue("QVenemy_0") ||
           Game_Script(psl_Script_string_left, self, other, name, 10) == GameValue("QVpoison_0") ||
           name == GameValue("collision_viewout");
}

void CreateLine(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
                const GameValue& name, std::vector<GameValue>* out)
{
    out->push_back(Game_PlacementCodeCreateLine(self, other, x, y, name));
}

constexpr PlacementCodeKind ENEMY_CODE = {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                          SelectsEnemies, CreateLine};
} // namespace

void psl_Object_enemy_list_create_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_PlacementCodeCreate(self, other, ENEMY_CODE);
}

void psl_Object_enemy_list_create_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_PlacementCodeDraw(self, other);
}

GAME_PRECREATE_INHERITED(enemy_list_create)
