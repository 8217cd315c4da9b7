// Plain solids: the visible block that is always solid, the invisible one-way floor that the
// player can jump up through and drop down through, and the one-cell collision block that
// the cell filling makes (shaped by its image index; not itself a solid kind).
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/TimeStopTint.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Room 5 shows its blocks with its own sprite, behind the scenery in front.
constexpr int STAGE00_ROOM = 5;
constexpr int STAGE00_BLOCK_SPRITE = 740;
constexpr int STAGE00_BLOCK_DEPTH = 580;
// The one-way floor catches the player whose origin is more than 2 pixels above its top and
// lets go of one more than 5 pixels below it.
constexpr int ONE_WAY_ABOVE = 2;
constexpr int ONE_WAY_BELOW = 5;

constexpr GameStartValue ONE_WAY_START_VALUES[] = {
    {VAR_collision_on, 0},
    {VAR_down_through, 1},
};
} // namespace

void psl_Object_collision_static_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    if (Game_Builtin(self, BV_room) == STAGE00_ROOM)
    {
        Game_SetBuiltin(self, BV_sprite_index, STAGE00_BLOCK_SPRITE);
        Game_SetBuiltin(self, BV_depth, STAGE00_BLOCK_DEPTH);
    }
}

GAME_PRECREATE_INHERITED(collision_static)

void psl_Object_collision_static_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_TimeStopTinted(self, other, [&] { Game_Call(self, other, FN_draw_self); });
}

void psl_Object_collision_viewout_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, ONE_WAY_START_VALUES);
}

GAME_PRECREATE_INHERITED(collision_viewout)

// Every step, paused or not: solid once the player is clearly above the top edge, passable
// once it is clearly below; in between the flag keeps its value.
void psl_Object_collision_viewout_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    const GameValue top = Game_Builtin(self, BV_bbox_top);
    const GameValue py = Player_Y();
    GameValue& on = Game_Var(self, VAR_collision_on);
    if (top - ONE_WAY_ABOVE > py) on = 1;
    if (top + ONE_WAY_BELOW < py) on = 0;
}

// The one-way floor is never drawn.
void psl_Object_collision_viewout_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

GAME_PRECREATE_INHERITED(collision_one_ob)
