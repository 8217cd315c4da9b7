// The gem placement-code writer: the enemy writer's machine for the stage-5 gems, each written
// with the two lines that give the new gem the point 48 pixels from it towards (3832, 1590)
// to circle.
#include "game/shapes/PlacementCodeWriter.h"

namespace
{
constexpr double GEM_TARGET_X = 3832, GEM_TARGET_Y = 1590;
constexpr double GEM_REACH = 48;

bool SelectsGems(CInstance*, CInstance*, const GameValue& name)
{
    return name == GameValue("stage05_out_juel");
}

void GemLines(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y,
              const GameValue& name, std::vector<GameValue>* out)
{
    out->push_back(GameValue("var a=") + Game_PlacementCodeCreateLine(self, other, x, y, name));
    // The direction is single precision, and so is the quarter turn added to it.
    const float direction =
        static_cast<float>(
            Game_Call(self, other, FN_point_direction, x, y, GEM_TARGET_X, GEM_TARGET_Y).Real()) +
        90.0f;
    const GameValue d = static_cast<double>(direction);
    const GameValue dx =
        Game_Call(self, other, FN_round, Game_Script(psl_Script_sin360, self, other, d) * GEM_REACH);
    const GameValue dy =
        Game_Call(self, other, FN_round, Game_Script(psl_Script_cos360, self, other, d) * GEM_REACH);
    out->push_back(GameValue("a.pos_x=a.x+") + Game_Call(self, other, FN_string, dx));
    out->push_back(GameValue("a.pos_y=a.y+") + Game_Call(self, other, FN_string, dy));
}

constexpr PlacementCodeKind GEM_CODE = {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+%", SelectsGems,
                                        GemLines};
} // namespace

void psl_Object_juel_effect_list_create_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_PlacementCodeCreate(self, other, GEM_CODE);
}

void psl_Object_juel_effect_list_create_Step_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_juel_effect_list_create_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_PlacementCodeDraw(self, other);
}

GAME_PRECREATE_INHERITED(juel_effect_list_create)
