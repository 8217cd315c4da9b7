// The HUD's music-title banner: when game code asks for a track whose title is to be shown,
// the HUD looks the title up once, on the line after the track's name in the text table, and
// slides a banner stretched to the title up from the screen's bottom-left corner for 240
// steps. Its timer stands still while the game is paused.
#include "game/objects/hud/Gauge.h"
#include "game/shapes/KeyedLines.h"

namespace
{
constexpr int BANNER_SHOWN_STEPS = 240;
// It rises 2 pixels a step for 10 steps and sinks back from step 230 on.
constexpr int BANNER_RISE_STEPS = 10;
constexpr int BANNER_SINK_FROM = 230;
constexpr int BANNER_RISE_RATE = 2;
constexpr int BANNER_SPRITE = 150;
constexpr int BANNER_LEFT_X = -32;
constexpr int BANNER_Y = 328;
constexpr int BANNER_TEXT_X = 10;
constexpr int BANNER_TEXT_Y = 333;
// The body is stretched to the title's width in the sprite's 32-pixel widths, and a little more.
constexpr int BANNER_BODY_WIDTH = 32;
constexpr double BANNER_BODY_EXTRA = 0.625;

bool BannerShown(CInstance* self)
{
    return Game_Var(self, VAR_audio_name_true) == 1;
}

GameValue BannerRise(CInstance* self)
{
    const GameValue count = Game_Var(self, VAR_audio_name_count);
    if (count >= BANNER_SINK_FROM) return GameValue(BANNER_RISE_STEPS) - (count - BANNER_SINK_FROM);
    if (count >= BANNER_RISE_STEPS) return BANNER_RISE_STEPS;
    return count;
}
} // namespace

// The title is looked up in the showing's first step; the showing ends once its count passes
// 240.
void Gauge_MusicTitleTimer(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_audio_name_count);
    if (BannerShown(self))
    {
        if (count == 0)
        {
            const GameValue key = Game_TextKeyLine(self, other, Game_Global(VAR_music_play));
            Game_Var(self, VAR_audio_name) = Game_TextLine(self, other, key + 1);
        }
        count += 1;
    }
    if (count > BANNER_SHOWN_STEPS)
    {
        count = 0;
        Game_Var(self, VAR_audio_name_true) = 0;
    }
}

// The banner's left end at the view's edge, its body stretched to the title, and the title.
void Gauge_MusicTitle(CInstance* self, CInstance* other, GaugeDraw&)
{
    if (!BannerShown(self)) return;
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font0x));
    const GameValue& title = Game_Var(self, VAR_audio_name);
    const GameValue stretch = Game_Call(self, other, FN_string_width, title) / GameValue(BANNER_BODY_WIDTH);
    const GameValue lift = BannerRise(self) * BANNER_RISE_RATE;
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    Game_Call(self, other, FN_draw_sprite, BANNER_SPRITE, 0, x + BANNER_LEFT_X, y + BANNER_Y - lift);
    Game_Call(self, other, FN_draw_sprite_ext, BANNER_SPRITE, 1, x, y + BANNER_Y - lift,
              stretch + BANNER_BODY_EXTRA, 1, 0, GAUGE_WHITE, 1);
    Game_Call(self, other, FN_draw_text, x + BANNER_TEXT_X, y + BANNER_TEXT_Y - lift, title);
}
