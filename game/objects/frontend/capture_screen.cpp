// The frozen stage picture of the game over: on request it draws view 0 once into a surface of
// its own and from then on shows that surface on the GUI layer; it goes along into the
// game-over room (it is persistent), darkens the picture there while a two-piece shutter closes
// over it, then hands over to the game-over menu and goes, freeing the surface.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/ScreenVeil.h"

namespace
{
constexpr int CAPTURE_GAMEOVER_ROOM = 4;
// The normal target of a view.
constexpr int CAPTURE_SCREEN_TARGET = -1;
// The shutter: its sprite in both editions (frame 0 the upper half, frame 1 the lower half),
// the steps it takes to close and the height of one half.
constexpr int CAPTURE_SHUTTER_SPRITE = 127;
constexpr int CAPTURE_SHUTTER_SPRITE_CHINA = 128;
constexpr int CAPTURE_SHUTTER_STEPS = 20;
constexpr int CAPTURE_SHUTTER_HALF = GAME_VIEW_HEIGHT / 2;
constexpr int CAPTURE_SHUTTER_PACE = CAPTURE_SHUTTER_HALF / CAPTURE_SHUTTER_STEPS;
// The darkening reaches black as the shutter closes: veil strength per shutter step.
constexpr int CAPTURE_DARKEN_PACE = 100 / CAPTURE_SHUTTER_STEPS;

bool CaptureSurfaceExists(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_capture_s)).Bool();
}

void CapturePointView(CInstance* self, const GameValue& surface)
{
    Game_SetBuiltin(self, BV_view_surface_id, surface, 0);
}
} // namespace

void psl_Object_capture_screen_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Game_Var(self, VAR_capture_s) = -1;
    Game_Var(self, VAR_draw_on) = 0;
    Game_Var(self, VAR_gameover_on) = 0;
    Game_Var(self, VAR_shutter_count) = 0;
}

// The view takes its target when its drawing begins, so what is set here counts from the next
// step: the step of the request makes the surface and points view 0 at it, the next one draws
// the room into it and points view 0 back at the screen. A surface lost while the picture is
// kept is taken again the same way.
void psl_Object_capture_screen_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Builtin(self, BV_room) == CAPTURE_GAMEOVER_ROOM)
    {
        Game_Var(self, VAR_draw_on) = 1;
        CapturePointView(self, CAPTURE_SCREEN_TARGET);
        Game_Var(self, VAR_gameover_on) = 1;
    }
    if (!Game_Var(self, VAR_draw_on)) return;
    if (CaptureSurfaceExists(self, other)) CapturePointView(self, CAPTURE_SCREEN_TARGET);
    if (!CaptureSurfaceExists(self, other))
    {
        Game_Var(self, VAR_capture_s) =
            Game_Call(self, other, FN_surface_create, GAME_VIEW_WIDTH, GAME_VIEW_HEIGHT);
        CapturePointView(self, Game_Var(self, VAR_capture_s));
    }
}

// The frozen picture over the whole GUI, also in the step in which view 0 draws into it; in
// the game-over room the darkening and the closing shutter over it. Once closed, the menu
// takes over (it draws the closed shutter from then on) and this instance goes with its
// surface; without a menu it keeps drawing the black screen and the closed shutter.
void psl_Object_capture_screen_Draw_64(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_draw_on) && CaptureSurfaceExists(self, other))
        Game_Call(self, other, FN_draw_surface_stretched, Game_Var(self, VAR_capture_s), 0, 0,
                  GAME_VIEW_WIDTH, GAME_VIEW_HEIGHT);
    if (!Game_Var(self, VAR_gameover_on)) return;

    GameValue& count = Game_Var(self, VAR_shutter_count);
    if (count < CAPTURE_SHUTTER_STEPS) count += 1;
    const GameValue shown = count;
    Game_DrawBlackVeil(self, other, shown * CAPTURE_DARKEN_PACE);
    const int sprite = Game_Global(VAR_steam_china) ? CAPTURE_SHUTTER_SPRITE_CHINA : CAPTURE_SHUTTER_SPRITE;
    const GameValue travel = shown * CAPTURE_SHUTTER_PACE;
    Game_Call(self, other, FN_draw_sprite_stretched, sprite, 1, 0, GameValue(GAME_VIEW_HEIGHT) - travel,
              GAME_VIEW_WIDTH, CAPTURE_SHUTTER_HALF);
    Game_Call(self, other, FN_draw_sprite_stretched, sprite, 0, 0, travel - CAPTURE_SHUTTER_HALF,
              GAME_VIEW_WIDTH, CAPTURE_SHUTTER_HALF);

    if (shown >= CAPTURE_SHUTTER_STEPS && Game_Exists(self, other, OBJ_gameover_system))
    {
        Game_SetVarOn(Game_Object(OBJ_gameover_system), VAR_this_on, 1);
        const GameValue surface = Game_Var(self, VAR_capture_s);
        Game_Call(self, other, FN_instance_destroy);
        Game_Call(self, other, FN_surface_free, surface);
        CapturePointView(self, CAPTURE_SCREEN_TARGET);
    }
}

GAME_PRECREATE_INHERITED(capture_screen)
