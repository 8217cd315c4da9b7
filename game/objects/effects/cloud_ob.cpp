// A cloud of the sea of clouds behind stages 04 and 05: a strip of the view, 128 pixels wide,
// that comes toward the viewer in pseudo-3D, spreading away from the view's middle line while
// it stretches (upward for an upper cloud, downward at half pace for a lower one) and fades in,
// until it goes. It lives in view coordinates, so it keeps its place in the view as the view
// moves; the pause and the time stop hold its approach.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/HudViewCorner.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr double CLOUD_HALF_WIDTH = 64;
constexpr double CLOUD_MIDDLE = 320;
constexpr double CLOUD_SPREAD = 960;
constexpr double CLOUD_STEP = 0.5;
constexpr double CLOUD_LOWER_STEP = 0.25;
constexpr double CLOUD_NEAR_FROM = 10;
constexpr double CLOUD_GONE = 90;
constexpr double CLOUD_STRETCH = 1.3;
constexpr double CLOUD_UPPER_FAR_RISE = 192;
constexpr double CLOUD_LOWER_FAR_DROP = 64;
constexpr double CLOUD_NEAR_RISE = 96;
constexpr int CLOUD_UPPER_SPRITE = 788;
constexpr int CLOUD_LOWER_SPRITE = 789;

} // namespace

void psl_Object_cloud_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    const GameValue vx = Game_HudViewX();
    const GameValue vy = Game_HudViewY();
    Game_Var(self, VAR_start_x1) = Game_X(self) - vx - CLOUD_HALF_WIDTH;
    Game_Var(self, VAR_start_x2) = Game_X(self) - vx + CLOUD_HALF_WIDTH;
    Game_Var(self, VAR_start_y) = Game_Y(self) - vy;
    Game_Var(self, VAR_z_pos1) = 0;
    Game_Var(self, VAR_z_pos2) = 0;
    Game_Var(self, VAR_x_velo1) = Game_Var(self, VAR_start_x1) / CLOUD_MIDDLE - 1;
    Game_Var(self, VAR_x_velo2) = Game_Var(self, VAR_start_x2) / CLOUD_MIDDLE - 1;
    Game_Var(self, VAR_z_sc1) = 0;
    Game_Var(self, VAR_z_sc2) = 0;
    Game_Var(self, VAR_under_mode) = 0;
    Game_Var(self, VAR_xx) = vx;
    Game_Var(self, VAR_yy) = vy;
}

GAME_PRECREATE_INHERITED(cloud_ob)

void psl_Object_cloud_ob_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    bool stopped = false;
    if (Game_Script(psl_Script_pause_code, self, other)) stopped = true;
    if (Game_Script(psl_Script_theworld, self, other)) stopped = true;
    if (!stopped)
    {
        const GameValue pace = GameValue(Game_Var(self, VAR_under_mode) ? CLOUD_LOWER_STEP : CLOUD_STEP) *
                               Game_Global(VAR_slow_speed);
        Game_Var(self, VAR_z_pos1) += pace;
        if (Game_Var(self, VAR_z_pos1) >= GameValue(CLOUD_NEAR_FROM)) Game_Var(self, VAR_z_pos2) += pace;
    }
    Game_Var(self, VAR_z_sc1) =
        GameValue(1) - Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_z_pos1));
    Game_Var(self, VAR_z_sc2) =
        GameValue(1) - Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_z_pos2));
    if (Game_Var(self, VAR_z_pos2) >= GameValue(CLOUD_GONE)) Game_Call(self, other, FN_instance_destroy);
    Game_Var(self, VAR_xx) = Game_HudViewX();
    Game_Var(self, VAR_yy) = Game_HudViewY();
}

void psl_Object_cloud_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x1 = Game_Var(self, VAR_xx) + Game_Var(self, VAR_start_x1);
    const GameValue x2 = Game_Var(self, VAR_xx) + Game_Var(self, VAR_start_x2);
    const GameValue y = Game_Var(self, VAR_yy) + Game_Var(self, VAR_start_y);
    const GameValue far = Game_Var(self, VAR_z_sc1);
    const GameValue near = Game_Var(self, VAR_z_sc2);
    const GameValue spread1 = Game_Var(self, VAR_x_velo1) * CLOUD_SPREAD;
    const GameValue spread2 = Game_Var(self, VAR_x_velo2) * CLOUD_SPREAD;
    const bool lower = Game_Var(self, VAR_under_mode).Bool();
    // The top edge is the far one for an upper cloud, the near one for a lower cloud.
    const GameValue top = lower ? near : far;
    const GameValue bottom = lower ? far : near;
    const GameValue topY = lower ? y + near * CLOUD_LOWER_FAR_DROP * CLOUD_STRETCH
                                 : y - far * CLOUD_UPPER_FAR_RISE * CLOUD_STRETCH;
    const GameValue bottomY =
        lower ? y + far * CLOUD_NEAR_RISE * CLOUD_STRETCH : y - near * CLOUD_NEAR_RISE * CLOUD_STRETCH;
    Game_TimeStopTinted(self, other,
                        [&]
                        {
                            Game_Call(self, other, FN_draw_sprite_pos,
                                      lower ? CLOUD_LOWER_SPRITE : CLOUD_UPPER_SPRITE, 0, x1 + spread1 * top,
                                      topY, x2 + spread2 * top, topY, x2 + spread2 * bottom, bottomY,
                                      x1 + spread1 * bottom, bottomY, near);
                        });
}
