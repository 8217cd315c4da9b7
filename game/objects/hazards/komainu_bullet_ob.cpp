// The guardian's crawling shot: an invisible point that runs along floors, walls and
// ceilings, keeping its surface on the side its creator chose, and throws off a flame every
// sixth step away from that surface. Created inside solid ground it first searches outward
// for a clear place. Far outside the view it freezes; wholly outside the view, stuck in place
// or at the end of its life it is gone. Only the first 40 steps of a time stop hold it.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/Travel.h"
#include "game/shapes/WallCrawl.h"

namespace
{
// The probe: the four points 5 pixels below, right of, above and left of a point.
constexpr GameWallCrawl PROBE = {.probePoints = 4};
// The side scan's farthest offset toward the surface.
constexpr int PROBE_REACH = 5;
// The unstick search: 25 places, from 5 pixels out and each 4 pixels farther, turning a
// quarter each time.
constexpr int UNSTICK_TRIES = 25;
constexpr double UNSTICK_TURN = 90;
constexpr double UNSTICK_GROWTH = 4;
// The side scan runs from 5 pixels toward the surface to 5 pixels away from it.
constexpr int SCAN_OFFSETS = 11;
// More wall-lost scans in a row than this and it flies straight on.
constexpr int TURNS_IN_AIR = 4;
constexpr int FROZEN_MARGIN_X = 320;
constexpr int FROZEN_MARGIN_Y = 180;
constexpr int STOP_OPENING = 40;
constexpr int HISTORY_LAST = 10;
// The game's own factor from radians to degrees.
constexpr double AIM_DEGREES = 57.324840764;
constexpr int AIM_TURN = 9;
constexpr int FLAME_PAUSE = -5;
constexpr int FLAME_SPREAD = 15;
constexpr int STUCK_BACK = 9;
constexpr int STUCK_NEAR = 3;
constexpr int GRAZE_RADIUS = 48;

constexpr GameStartValue CRAWLER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 1},
    {VAR_move_dir, 0},
    {VAR_move_speed, 2},
    {VAR_not_collision, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_angle, 0},
    {VAR_angle2, 0},
    {VAR_kabe_out, 0},
    {VAR_bullet_count, 0},
    {VAR_life, 300},
};

void MoveTo(CInstance* self, const GameValue& x, const GameValue& y)
{
    Game_SetBuiltin(self, BV_x, x);
    Game_SetBuiltin(self, BV_y, y);
}

// Inside solid ground: the first clear place of the search, or the last one tried.
void Unstick(CInstance* self, CInstance* other)
{
    if (Game_WallCrawlEscape(self, other, PROBE, UNSTICK_TRIES, UNSTICK_TURN, UNSTICK_GROWTH))
        Game_Var(self, VAR_kabe_out) = 1;
}

enum class Scan
{
    WallLost,
    WallFollowed,
    Blocked,
};

// From 5 pixels toward the surface side to 5 pixels away from it, from the moved place.
Scan SideScan(CInstance* self, CInstance* other, const GameValue& bx, const GameValue& by)
{
    const GameValue dir = Game_Var(self, VAR_move_dir);
    const GameValue side = Game_Var(self, VAR_set_dir) == 0 ? dir - 90 : dir + 90;
    const GameValue sx = Game_Sin360(self, other, side), sy = Game_Cos360(self, other, side);
    for (int i = 0; i < SCAN_OFFSETS; ++i)
    {
        const GameValue offset = GameValue(PROBE_REACH - i);
        MoveTo(self, bx + sx * offset, by + sy * offset);
        const bool contact = Game_WallCrawlProbe(self, other, PROBE, Game_X(self), Game_Y(self));
        if (i == 0)
        {
            if (contact) continue;
            Game_Var(self, VAR_not_collision) += 1;
            MoveTo(self, bx, by);
            return Scan::WallLost;
        }
        Game_Var(self, VAR_not_collision) = 0;
        if (!contact) return Scan::WallFollowed;
    }
    MoveTo(self, bx, by);
    return Scan::Blocked;
}

void PushHistory(CInstance* self, CInstance* other, GameVariable var, const GameValue& value)
{
    GameValue& history = Game_Var(self, var);
    history = Game_Script(psl_Script_array_shift, self, other, history, 0, HISTORY_LAST);
    Game_SetElement(history, 0, value);
}
} // namespace

void psl_Object_komainu_bullet_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, CRAWLER_START_VALUES);
}

GAME_PRECREATE_INHERITED(komainu_bullet_ob)

void psl_Object_komainu_bullet_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_kabe_out) == 0) Unstick(self, other);
    if (Game_Script(psl_Script_frameout, self, other, FROZEN_MARGIN_X, FROZEN_MARGIN_Y)) return;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Exists(self, other, OBJ_input_task) && Game_FirstVarOr(OBJ_input_task, VAR_ignore_A, 0)) return;
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0) &&
        Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < STOP_OPENING)
    {
        Game_SetBuiltin(self, BV_image_speed, 0);
        return;
    }
    Game_Script(psl_Script_slow_motion, self, other);

    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue speed = Game_Var(self, VAR_move_speed);
    const GameValue dir = Game_Var(self, VAR_move_dir);
    MoveTo(self, Game_X(self) + Game_Sin360(self, other, dir) * speed * slow,
           Game_Y(self) + Game_Cos360(self, other, dir) * speed * slow);
    const Scan scan = SideScan(self, other, Game_X(self), Game_Y(self));

    if (Game_Var(self, VAR_not_collision) <= TURNS_IN_AIR && scan != Scan::WallFollowed)
    {
        MoveTo(self, Game_X(self) - Game_Sin360(self, other, dir) * speed * slow,
               Game_Y(self) - Game_Cos360(self, other, dir) * speed * slow);
        // Blocked: away from the surface side; wall lost: toward it.
        const bool toward = scan == Scan::WallLost;
        const bool surfaceAtMinus = Game_Var(self, VAR_set_dir) == 0;
        Game_Var(self, VAR_move_dir) += GameValue(surfaceAtMinus == toward ? -90 : 90);
    }

    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue historyX = Game_Var(self, VAR_afterarray_x);
    if (Game_Call(self, other, FN_array_length_1d, historyX) >= 2)
    {
        const GameValue back = Game_Call(self, other, FN_arctan2, Game_Element(historyX, 1) - x,
                                         Game_Element(Game_Var(self, VAR_afterarray_y), 1) - y) *
                               AIM_DEGREES;
        Game_Var(self, VAR_angle) = Game_Var(self, VAR_set_dir) == 0 ? back + 90 : back - 90;
        Game_Var(self, VAR_angle2) =
            Game_Script(psl_Script_homing360, self, other, Game_Var(self, VAR_angle2),
                        Game_Var(self, VAR_angle), AIM_TURN);
    }
    // Gone once wholly outside the view; the step runs on.
    if (Game_Script(psl_Script_frameout, self, other, 0, 0))
        Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);

    PushHistory(self, other, VAR_afterarray_x, x);
    PushHistory(self, other, VAR_afterarray_y, y);

    GameValue& flameCount = Game_Var(self, VAR_bullet_count);
    flameCount += slow;
    if (flameCount >= 1)
    {
        flameCount = FLAME_PAUSE;
        const int32_t flame =
            Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - 1, OBJ_QVenemy_0_2e);
        Game_SetVarOn(flame, VAR_set_dir,
                      Game_Var(self, VAR_angle2) - 180 +
                          Game_Call(self, other, FN_random_range, -FLAME_SPREAD, FLAME_SPREAD));
    }

    const GameValue pastX = Game_Var(self, VAR_afterarray_x);
    if (Game_Call(self, other, FN_array_length_1d, pastX) >= STUCK_BACK + 1 &&
        Game_Call(self, other, FN_point_distance, x, y, Game_Element(pastX, STUCK_BACK),
                  Game_Element(Game_Var(self, VAR_afterarray_y), STUCK_BACK)) <= STUCK_NEAR)
        Game_Call(self, other, FN_instance_destroy);

    GameValue& life = Game_Var(self, VAR_life);
    if (life > 0)
        life -= slow;
    else
        Game_Call(self, other, FN_instance_destroy);
}

// Only the graze test, which passes over a shot without magic: the crawler is never drawn.
void psl_Object_komainu_bullet_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Script(psl_Script_mp_sweeper, self, other, GRAZE_RADIUS);
}

// Lets go of the position history.
void psl_Object_komainu_bullet_ob_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_afterarray_x) = 0;
    Game_Var(self, VAR_afterarray_y) = 0;
}
