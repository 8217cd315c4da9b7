// A corner of the cloud vortex's tunnel (see boss_cloud_ob): it flies out from the centre along
// its direction, ever faster, moves with the centre's parallax, and draws the quad whose corners
// are itself, its neighbour on the ring and the two points it is linked to on the ring before,
// tinted red with the throne and through the time-stop picture while time is stopped. It goes
// 1100 pixels from the centre, or as soon as its centre is gone.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr double START_SPEED = 0.5;
// The growth phase stops rising here: at 90 degrees 1 - cos is 1, so a step adds about 1 to the
// speed at most.
constexpr double PHASE_END = 90;
constexpr double PHASE_STEP = 0.1;
constexpr double RANGE = 1100;
constexpr int LAST_SHOWN_COLUMN = 21;
constexpr int LAST_SHOWN_ROW = 1;
constexpr int SPRITE_STOPPED = 802;
constexpr int SPRITE_RED = 803;
constexpr int SPRITE_PLAIN = 793;

// The links start at -1, meaning no point, so that value is turned down before the target is
// looked up.
bool Present(CInstance* self, CInstance* other, const GameValue& target)
{
    return target != GameValue(-1) && Game_ExistsTarget(self, other, target);
}
} // namespace

void psl_Object_boss_cloud_point_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_set_dir) = 0;
    Game_Var(self, VAR_image) = 0;
    // The centre fills in these links after creation. Points of the first ring keep -1 in both
    // bottom links and so never draw a quad.
    Game_Var(self, VAR_master_ob) = -1;
    Game_Var(self, VAR_ob_left) = -1;
    Game_Var(self, VAR_ob_right_bottom) = -1;
    Game_Var(self, VAR_ob_left_bottom) = -1;
    Game_Var(self, VAR_set_speed) = START_SPEED;
    Game_Var(self, VAR_speed_rot) = 0;
    Game_Var(self, VAR_temp_x) = 0;
    Game_Var(self, VAR_temp_y) = 0;
}

GAME_PRECREATE_INHERITED(boss_cloud_point)

void psl_Object_boss_cloud_point_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const GameValue master = Game_Var(self, VAR_master_ob);
    if (Game_Script(psl_Script_theworld, self, other))
    {
        // The stored offset stays frozen while time is stopped, but it is still added to the
        // centre's place, so the tunnel keeps moving with the parallax.
        if (Game_ExistsTarget(self, other, master))
        {
            const int32_t centre = Game_Target(master);
            Game_SetBuiltin(self, BV_x, Game_BuiltinOf(centre, BV_x) + Game_Var(self, VAR_temp_x));
            Game_SetBuiltin(self, BV_y, Game_BuiltinOf(centre, BV_y) + Game_Var(self, VAR_temp_y));
        }
        return;
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue dir = Game_Var(self, VAR_set_dir);
    const GameValue speed = Game_Var(self, VAR_set_speed);
    // The flight adds up in an offset from the centre, not in x and y, so that the centre's own
    // movement carries the point along.
    Game_Var(self, VAR_temp_x) += Game_Script(psl_Script_sin360, self, other, dir) * speed * slow;
    Game_Var(self, VAR_temp_y) += Game_Script(psl_Script_cos360, self, other, dir) * speed * slow;
    // This must come before the centre's position and speed are read below.
    if (!Present(self, other, master))
    {
        Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const int32_t centre = Game_Target(master);
    // At a `master_speed` of 10 and a slow factor of 1 the phase gains 1 a step and takes 90 steps
    // to fill; at 1 it takes 900.
    if (Game_Var(self, VAR_speed_rot) < GameValue(PHASE_END))
        Game_Var(self, VAR_speed_rot) += PHASE_STEP * Game_VarOf(centre, VAR_master_speed) * slow;
    // Squaring makes the start gentle: phase 60 gives k = 0.5 and adds 0.25 to the speed, phase 90
    // adds 1. The new speed counts from the next step's move.
    const GameValue k = GameValue(1) - Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_speed_rot));
    Game_Var(self, VAR_set_speed) += k * k;

    // The range is tested where the point stood before this step's move.
    const GameValue cx = Game_BuiltinOf(centre, BV_x), cy = Game_BuiltinOf(centre, BV_y);
    const GameValue x = Game_X(self), y = Game_Y(self);
    // The limits form a square around the centre, so a point flying diagonally gets further than
    // 1100 before it goes.
    if (x >= cx + RANGE) Game_Call(self, other, FN_instance_destroy);
    if (x <= cx - RANGE) Game_Call(self, other, FN_instance_destroy);
    if (y >= cy + RANGE) Game_Call(self, other, FN_instance_destroy);
    if (y <= cy - RANGE) Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_x, cx + Game_Var(self, VAR_temp_x));
    Game_SetBuiltin(self, BV_y, cy + Game_Var(self, VAR_temp_y));
}

void psl_Object_boss_cloud_point_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Without a pause-map object both cells read 0, which passes the test.
    const bool inCells = Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0) <= GameValue(LAST_SHOWN_COLUMN) &&
                         Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0) <= GameValue(LAST_SHOWN_ROW);
    const GameValue master = Game_Var(self, VAR_master_ob);
    if (!inCells || !Game_ExistsTarget(self, other, master)) return;
    const int32_t centre = Game_Target(master);
    if (!Game_VarOf(centre, VAR_move_on)) return;
    const GameValue left = Game_Var(self, VAR_ob_left);
    const GameValue rightBottom = Game_Var(self, VAR_ob_right_bottom);
    const GameValue leftBottom = Game_Var(self, VAR_ob_left_bottom);
    // A quad needs all four corners, so a point also stops drawing once one it links to has gone.
    if (!Present(self, other, left) || !Present(self, other, rightBottom) || !Present(self, other, leftBottom))
        return;
    // The corners run around the quad: this point, its ring neighbour, the point behind that
    // neighbour, the point behind this one. Point 19 closes the ring: its neighbour is point 0,
    // and behind that lies the earlier ring's point 20, at 360 degrees.
    const int32_t topRight = Game_Target(left), bottomRight = Game_Target(leftBottom),
                  bottomLeft = Game_Target(rightBottom);
    const GameValue image = Game_Var(self, VAR_image);
    const GameValue alpha = Game_VarOf(centre, VAR_alpha);
    auto quad = [&](int sprite, const GameValue& a)
    {
        Game_Call(self, other, FN_draw_sprite_pos, sprite, image, Game_X(self), Game_Y(self),
                  Game_BuiltinOf(topRight, BV_x), Game_BuiltinOf(topRight, BV_y), Game_BuiltinOf(bottomRight, BV_x),
                  Game_BuiltinOf(bottomRight, BV_y), Game_BuiltinOf(bottomLeft, BV_x),
                  Game_BuiltinOf(bottomLeft, BV_y), a);
    };
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool())
    {
        quad(SPRITE_STOPPED, alpha);
        return;
    }
    // The red picture goes down first and the plain one over it: at 0.4 red has 0.4 of the shared
    // opacity and plain all of it, and from 1 only red is drawn. With no throne only plain is
    // drawn.
    const GameValue red = Game_FirstVarOr(OBJ_stone_gyokuza_ob, VAR_red_count, 0);
    if (red > GameValue(0)) quad(SPRITE_RED, alpha * red);
    if (red < GameValue(1)) quad(SPRITE_PLAIN, alpha);
}
