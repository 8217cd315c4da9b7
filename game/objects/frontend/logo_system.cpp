// The start-up logos: two logos in turn on a white screen, each fading in from black,
// animating with its jingle and fading out, the confirm button cutting either short; then the
// title room. The master gain follows the volume setting in every step.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int LOGO_TITLE_ROOM = 2;
constexpr int LOGO_FIRST_SPRITE = 685;
constexpr int LOGO_FIRST_SPRITE_CHINESE = 686;
constexpr int LOGO_SECOND_STILL = 682;
constexpr int LOGO_SECOND_ANIMATION = 683;
constexpr int LOGO_SECOND_CHINESE = 684;
constexpr int LOGO_FIRST_JINGLE = 159;
constexpr int LOGO_SECOND_JINGLE = 158;
// The first logo's last frame, and the span of the second logo's animation in its steps.
constexpr int LOGO_FIRST_LAST_FRAME = 74;
constexpr int LOGO_SECOND_FROM = 60;
constexpr int LOGO_SECOND_TO = 192;
constexpr int LOGO_WHITE = 16777215;

// While the cover is fading out, the logo's jingle fades to silence.
void LogoFadeJingle(CInstance* self, CInstance* other, int jingle)
{
    if (Game_Var(self, VAR_black_fade) == 0) Game_Call(self, other, FN_audio_sound_gain, jingle, 0, 60);
}
} // namespace

void psl_Object_logo_system_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    for (GameVariable var : {VAR_count, VAR_black_fade, VAR_black_alpha, VAR_black_on, VAR_loco_count, VAR_logo1,
                             VAR_logo1_count, VAR_logo1_anim, VAR_logo2, VAR_logo2_count, VAR_logo2_anim})
        Game_Var(self, var) = 0;
}

void psl_Object_logo_system_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& count = Game_Var(self, VAR_count);
    GameValue& fade = Game_Var(self, VAR_black_fade);
    GameValue& alpha = Game_Var(self, VAR_black_alpha);
    GameValue& turn = Game_Var(self, VAR_loco_count);
    count += 1;
    if (count == 20) fade = 1;

    if (fade)
    {
        if (alpha < 100)
        {
            alpha += 1;
            Game_Var(self, VAR_black_on) = 1;
        }
        if (turn == 0 && alpha == 50) Game_Var(self, VAR_logo1) = 1;
        if (turn == 1 && alpha == 20) Game_Var(self, VAR_logo2) = 1;
    }
    else
    {
        if (alpha > 0) alpha -= 1;
        if (alpha <= 0 && Game_Var(self, VAR_black_on))
        {
            Game_Var(self, VAR_black_on) = 0;
            turn += 1;
            fade = 1;
        }
    }

    if (turn >= 2) Game_Call(self, other, FN_room_goto, LOGO_TITLE_ROOM);

    // The confirm button skips a logo once the picture shows through a little.
    if (Game_Exists(self, other, OBJ_input_task) && fade && alpha > 20 &&
        Game_VarOf(Game_Object(OBJ_input_task), VAR_button05_count) == 1)
        fade = 0;

    if (Game_Var(self, VAR_logo1))
    {
        GameValue& steps = Game_Var(self, VAR_logo1_count);
        GameValue& anim = Game_Var(self, VAR_logo1_anim);
        steps += 1;
        if (steps >= 1 && anim < LOGO_FIRST_LAST_FRAME) anim += 0.5;
        if (steps == 20) Game_Sound(self, other, LOGO_FIRST_JINGLE);
        if (turn == 0 && steps == 280) fade = 0;
        LogoFadeJingle(self, other, LOGO_FIRST_JINGLE);
    }

    if (Game_Var(self, VAR_logo2))
    {
        GameValue& steps = Game_Var(self, VAR_logo2_count);
        steps += 1;
        if (steps == 40) Game_Sound(self, other, LOGO_SECOND_JINGLE);
        if (steps >= LOGO_SECOND_FROM && steps <= LOGO_SECOND_TO) Game_Var(self, VAR_logo2_anim) = steps;
        if (turn == 1 && steps == 270) fade = 0;
        LogoFadeJingle(self, other, LOGO_SECOND_JINGLE);
    }

    Game_Call(self, other, FN_audio_master_gain, Game_Global(VAR_sound) * GameValue(0.01));
}

void psl_Object_logo_system_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool chinese = Game_Global(VAR_steam_china).Bool();
    const GameValue turn = Game_Var(self, VAR_loco_count);
    Game_Call(self, other, FN_draw_set_colour, Game_Call(self, other, FN_make_colour_rgb, 255, 255, 255));
    Game_Call(self, other, FN_draw_rectangle, -1, -1, 642, 362, false);

    if (turn == 0)
        Game_Call(self, other, FN_draw_sprite, chinese ? LOGO_FIRST_SPRITE_CHINESE : LOGO_FIRST_SPRITE,
                  Game_Var(self, VAR_logo1_anim).Int(), 320, 180);

    const GameValue anim = Game_Var(self, VAR_logo2_anim);
    if (turn == 1 && anim > 0)
    {
        const GameValue steps = Game_Var(self, VAR_logo2_count);
        if (chinese)
            Game_Call(self, other, FN_draw_sprite, LOGO_SECOND_CHINESE, (anim - 1).Int(), 320, 180);
        else
        {
            if (steps >= LOGO_SECOND_FROM) Game_Call(self, other, FN_draw_sprite, LOGO_SECOND_STILL, 0, 320, 180);
            if (steps >= LOGO_SECOND_FROM && steps <= LOGO_SECOND_TO)
                Game_Call(self, other, FN_draw_sprite, LOGO_SECOND_ANIMATION, ((anim - LOGO_SECOND_FROM) / 2).Int(),
                          320, 180);
        }
    }

    // The black cover over everything, as strong as the picture is hidden.
    Game_Call(self, other, FN_draw_set_alpha, GameValue(1) - Game_Var(self, VAR_black_alpha) * GameValue(0.01));
    Game_Call(self, other, FN_draw_set_colour, 0);
    Game_Call(self, other, FN_draw_rectangle, -1, -1, 642, 362, false);
    Game_Call(self, other, FN_draw_set_colour, LOGO_WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

GAME_PRECREATE_INHERITED(logo_system)
