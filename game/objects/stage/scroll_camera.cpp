// The pause-map object's camera: a target point eased after the player (or to a fixed point),
// held inside the current map room, a short freeze under a black veil when the map room
// changes, the camera point, the decaying vertical shake, the stage-05 sway, and view 0.
#include "game/objects/stage/Scroll.h"
#include "game/shapes/GameConstants.h"

namespace
{
// The target closes this share of its distance each step.
constexpr double CAMERA_EASE = 0.1;
// The player's point the target follows lies this far above the player.
constexpr int CAMERA_LOOK_ABOVE = 32;
// The veil's opacity changes by this much a step.
constexpr double VEIL_STEP = 0.25;
// A change of map room is shown only after this many steps of the room.
constexpr int VEIL_WARM_UP = 5;
// Each flip of the shake keeps this share of its size; below the limit it ends.
constexpr double SHAKE_KEEP = 0.85;
constexpr double SHAKE_END = 0.1;
// The view moves only while the camera point is this far inside the map's edges.
constexpr int VIEW_EDGE_X = 960;
constexpr int VIEW_EDGE_Y = 540;
// The stage room that sways, and the sway's size in pixels.
constexpr int SWAY_ROOM = 10;
constexpr int SWAY_SIZE = 5;

// One axis of the map-room bound: the target where the neighbour on its side carries the
// current cell's character, the current cell's centre where it does not. When the target
// is on neither side (it is not a number) it stays as it is.
GameValue Bound(CInstance* self, CInstance* other, const GameValue& maps, const GameValue& target,
                const GameValue& centre, const GameValue& here, const GameValue& column, const GameValue& row,
                int stepColumn, int stepRow)
{
    GameValue camera = target;
    if (target >= centre)
        camera = Scroll_MapChar(self, other, maps, column + stepColumn, row + stepRow) == here ? target : centre;
    if (target <= centre)
        camera = Scroll_MapChar(self, other, maps, column - stepColumn, row - stepRow) == here ? target : centre;
    return camera;
}
} // namespace

void Scroll_Shake(CInstance* self)
{
    // The shake flips sign and loses 15 % every second step, and ends once it is small.
    GameValue& shake = Game_Var(self, VAR_vertical_shake);
    GameValue& phase = Game_Var(self, VAR_shake_count);
    if (shake > 0 || shake < 0) phase += 1;
    if ((shake > 0 && phase == 1) || (shake < 0 && phase == 1))
    {
        shake = -(shake * SHAKE_KEEP);
        phase = -1;
    }
    if (shake > -SHAKE_END && shake < SHAKE_END) shake = 0;
}

void Scroll_Camera(CInstance* self, CInstance* other, const ScrollCell& cell)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue playerX = Game_BuiltinOf(player, BV_x);
    const GameValue playerY = Game_BuiltinOf(player, BV_y);
    GameValue& targetX = Game_Var(self, VAR_destination_x);
    GameValue& targetY = Game_Var(self, VAR_destination_y);
    const bool following = Game_Var(self, VAR_scroll_mode) == 0;

    if (following)
    {
        targetX += (playerX - targetX) * CAMERA_EASE;
        targetY += (playerY - CAMERA_LOOK_ABOVE - targetY) * CAMERA_EASE;
    }
    else
    {
        targetX += (Game_Var(self, VAR_v_scrollx) - targetX) * CAMERA_EASE;
        targetY += (Game_Var(self, VAR_v_scrolly) - targetY) * CAMERA_EASE;
    }
    // A target a screen or more away from the player jumps to it, in either mode.
    if (targetX >= playerX + GAME_VIEW_WIDTH || targetX <= playerX - GAME_VIEW_WIDTH ||
        targetY >= playerY + GAME_VIEW_HEIGHT || targetY <= playerY - GAME_VIEW_HEIGHT)
    {
        targetX = playerX;
        targetY = playerY - CAMERA_LOOK_ABOVE;
    }

    const GameValue maps = Game_Var(self, VAR_maps);
    const GameValue here = Scroll_MapChar(self, other, maps, cell.column, cell.row);
    const GameValue centreX = cell.localColumn * GAME_VIEW_WIDTH + GAME_VIEW_WIDTH / 2;
    const GameValue centreY = cell.localRow * GAME_VIEW_HEIGHT + GAME_VIEW_HEIGHT / 2;
    const GameValue cameraX = Bound(self, other, maps, targetX, centreX, here, cell.column, cell.row, 1, 0);
    const GameValue cameraY = Bound(self, other, maps, targetY, centreY, here, cell.column, cell.row, 0, 1);

    // A change of map room (the last step's character differs) freezes the view while the
    // veil darkens, then lets it clear.
    GameValue& moving = Game_Var(self, VAR_area_move);
    GameValue& veil = Game_Var(self, VAR_area_move_count);
    if (Game_Var(self, VAR_map_string) != here && Game_Var(self, VAR_count) > VEIL_WARM_UP) moving = 1;
    if (moving)
    {
        if (veil < 1) veil += VEIL_STEP;
        if (veil >= 1) moving = 0;
    }
    else if (veil > 0)
    {
        veil -= VEIL_STEP;
    }

    // The camera point is the instance's position (held as the engine holds x and y).
    Game_SetBuiltin(self, BV_x, cameraX);
    Game_SetBuiltin(self, BV_y, cameraY);
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    // While following, the fixed target keeps the current view, so a switch of mode starts there.
    if (following)
    {
        Game_Var(self, VAR_v_scrollx) = x;
        Game_Var(self, VAR_v_scrolly) = y;
    }

    Scroll_Shake(self);
    const GameValue shake = Game_Var(self, VAR_vertical_shake);

    // View 0 follows the camera point only well inside the map and not while the veil holds it.
    const GameValue width = cell.width;
    const GameValue height = Game_Call(self, other, FN_array_length_1d, maps) - 2;
    if (x >= VIEW_EDGE_X && y >= VIEW_EDGE_Y && x <= width * GAME_VIEW_WIDTH - VIEW_EDGE_X &&
        y <= height * GAME_VIEW_HEIGHT - VIEW_EDGE_Y && !moving)
    {
        GameValue sway = 0;
        if (Game_Builtin(self, BV_room) == SWAY_ROOM)
        {
            const GameValue counter = Game_FirstVarOr(OBJ_stage05_task, VAR_stage05_round, 0);
            sway = Game_Script(psl_Script_sin360, self, other, counter * 2) * SWAY_SIZE;
        }
        Game_Call(self, other, FN_camera_set_view_pos, Game_Builtin(self, BV_view_camera, 0),
                  Game_Call(self, other, FN_round, x - GAME_VIEW_WIDTH / 2),
                  Game_Call(self, other, FN_round, y - GAME_VIEW_HEIGHT / 2 + shake + sway));
    }
}
