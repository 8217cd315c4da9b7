// The HUD's graze counter: when a graze popup ends it hands its kind and number to the HUD,
// which slides a label with the number in from the screen's left edge 96 pixels below the
// view's top, fading in over 10 steps, holds it until it has shown for 90 steps and slides it
// out again. It times itself in every step, paused or not.
#include "game/objects/hud/Gauge.h"

namespace
{
constexpr int GRAZE_SLIDE_STEPS = 10;
constexpr int GRAZE_SHOWN_STEPS = 90;
constexpr double GRAZE_ALPHA_RATE = 0.1;
// The label's place when hidden and its slide per step of `graze_count`; the digits stand
// 21 pixels right of and 4 above it, 7 pixels apart.
constexpr int GRAZE_LABEL_X = -18;
constexpr int GRAZE_LABEL_Y = 64;
constexpr double GRAZE_SLIDE = 6.4;
constexpr int GRAZE_DIGITS_X = 3;
constexpr int GRAZE_DIGITS_Y = 60;
constexpr int GRAZE_DIGIT_SPACING = 7;

// The two kinds: the label's subimage and the digits' sprite.
struct GrazeKind
{
    int vision;
    int labelFrame;
    int digitSprite;
};
constexpr GrazeKind GRAZE_KINDS[] = {{1, 0, 135}, {2, 1, 136}};

// The digit a one-character text spells, or -1 when it is no decimal digit.
int GrazeDigit(const GameValue& character)
{
    const char* text = character.Text();
    if (!text || text[0] < '0' || text[0] > '9' || text[1] != '\0') return -1;
    return text[0] - '0';
}

void GrazeLabel(CInstance* self, CInstance* other, const GrazeKind& kind, int labelSprite)
{
    const GameValue slide = Game_Var(self, VAR_graze_count) * GRAZE_SLIDE;
    const GameValue alpha = Game_Var(self, VAR_graze_count) * GRAZE_ALPHA_RATE;
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    Game_Call(self, other, FN_draw_sprite_ext, labelSprite, kind.labelFrame, x + GRAZE_LABEL_X + slide,
              y + GRAZE_LABEL_Y, 1, 1, 0, GAUGE_WHITE, alpha);
    const GameValue text = Game_Call(self, other, FN_string, Game_Var(self, VAR_graze_number));
    const int32_t length = Game_Call(self, other, FN_string_length, text).Int();
    for (int32_t i = 0; i < length; ++i)
    {
        const int digit = GrazeDigit(Game_Call(self, other, FN_string_char_at, text, i + 1));
        if (digit < 0) continue;
        Game_Call(self, other, FN_draw_sprite_ext, kind.digitSprite, digit,
                  x + GRAZE_DIGITS_X + slide + GameValue(GRAZE_DIGIT_SPACING * i), y + GRAZE_DIGITS_Y, 1, 1,
                  0, GAUGE_WHITE, alpha);
    }
}
} // namespace

// Slides in while it has shown for fewer than 90 steps, out after that, and switches off once
// it is out.
void Gauge_GrazeLifetime(CInstance* self, CInstance*)
{
    GameValue& life = Game_Var(self, VAR_graze_life);
    GameValue& count = Game_Var(self, VAR_graze_count);
    if (Game_Var(self, VAR_graze_vision) > 0) life += 1;
    if (life > 0 && life < GRAZE_SHOWN_STEPS)
    {
        if (count < GRAZE_SLIDE_STEPS) count += 1;
        return;
    }
    if (count > 0) count -= 1;
    if (count <= 0)
    {
        life = 0;
        Game_Var(self, VAR_graze_vision) = 0;
    }
}

// The label of the kind shown and the number's digits beside it, faded by the slide.
void Gauge_GrazeCounter(CInstance* self, CInstance* other, GaugeDraw& draw)
{
    for (const GrazeKind& kind : GRAZE_KINDS)
        if (Game_Var(self, VAR_graze_vision) == kind.vision) GrazeLabel(self, other, kind, draw.grazeSprite);
}
