// The boss-rush stage's backdrop and record line. Behind the stage's layers it fills twice
// the view with a pulsing rectangle, white in the start area and dark grey in the arenas; at
// the bottom of the view it writes one half-transparent black line: the running time in the
// arenas, the best record with that record's rank letter in the start area (nothing before a
// first record). The pulse counter stops while the game is paused, and the line is left out
// then; the backdrop is drawn every frame.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/BossRushRecord.h"
#include "game/shapes/HudViewCorner.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int DEPTH = 730;
constexpr int WHITE = 16777215, BLACK = 0;
constexpr int GREY = 64;
constexpr double BACKDROP_ALPHA = 0.8, BACKDROP_SWING = 0.18;
constexpr double LINE_ALPHA = 0.5, LINE_SWING = 0.1;
// The backdrop reaches half a view past the view on every side.
constexpr double BACKDROP_LEFT = -320, BACKDROP_TOP = -180, BACKDROP_RIGHT = 960, BACKDROP_BOTTOM = 540;
constexpr double LINE_X = 320, LINE_Y = 330;
constexpr int CENTRE = 1;

// Whether the player is in one of the arenas (the controller's arena number 1 or more).
bool InArena()
{
    return Game_FirstVarOr(OBJ_stage06_task, VAR_frame_x, 0) >= 1;
}

void DrawLine(CInstance* self, CInstance* other, const GameValue& text)
{
    Game_Call(self, other, FN_draw_set_colour, BLACK);
    Game_Call(self, other, FN_draw_text, Game_HudViewX() + GameValue(LINE_X),
              Game_HudViewY() + GameValue(LINE_Y), text);
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

void DrawRecordLine(CInstance* self, CInstance* other)
{
    const bool chinese = Game_Global(VAR_steam_china).Bool();
    if (InArena())
    {
        const GameValue time =
            BossRush_TimeText(self, other, Game_FirstVarOr(OBJ_stage06_task, VAR_time_count, 0));
        DrawLine(self, other, (chinese ? GameValue("时间=") : GameValue("TIME = ")) + time);
        return;
    }
    const GameValue best = BossRush_BestTime(self, other);
    const GameValue bestText = BossRush_TimeText(self, other, best);
    const GameValue rank = Game_Script(psl_Script_rank_judgment, self, other, best);
    if (best == 0) return;
    const GameValue letter =
        Game_Call(self, other, FN_string_char_at, chinese ? "超甲乙丙丁戊己庚" : "SABCDEFG", rank + 1);
    DrawLine(self, other,
             chinese ? GameValue("最佳成绩=") + bestText + GameValue(" 排名=") + letter
                     : GameValue("BEST RECORD = ") + bestText + GameValue(" RANK = ") + letter);
}
} // namespace

GAME_PRECREATE_INHERITED(stage06_back_white)

void psl_Object_stage06_back_white_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_alpha) = 0;
}

void psl_Object_stage06_back_white_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_SetBuiltin(self, BV_depth, DEPTH);
    Game_Var(self, VAR_alpha) += 1;
}

void psl_Object_stage06_back_white_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue colour =
        InArena() ? Game_Call(self, other, FN_make_colour_rgb, GREY, GREY, GREY) : GameValue(WHITE);
    Game_Call(self, other, FN_draw_set_colour, colour);
    Game_Call(self, other, FN_draw_set_alpha,
              GameValue(BACKDROP_ALPHA) +
                  GameValue(BACKDROP_SWING) * Game_Sin360(self, other, Game_Var(self, VAR_alpha)));
    const GameValue vx = Game_HudViewX(), vy = Game_HudViewY();
    Game_Call(self, other, FN_draw_rectangle, vx + GameValue(BACKDROP_LEFT), vy + GameValue(BACKDROP_TOP),
              vx + GameValue(BACKDROP_RIGHT), vy + GameValue(BACKDROP_BOTTOM), false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour, WHITE);
}

void psl_Object_stage06_back_white_Draw_72(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage06_back_white_Draw_73(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, CENTRE);
    Game_Call(self, other, FN_draw_set_alpha,
              GameValue(LINE_ALPHA) + GameValue(LINE_SWING) * Game_Cos360(self, other, Game_Var(self, VAR_alpha)));
    if (!Game_FirstVarOr(OBJ_input_task, VAR_pause, 0)) DrawRecordLine(self, other);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}
