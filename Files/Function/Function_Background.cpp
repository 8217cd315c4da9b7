// Function_Background: the background drawing built-ins.
#include "Files/Function/Function_Background.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"

namespace
{
// Passed as the colour by the forms that take none, together with the current draw alpha: all
// three 8-bit channels are 255.
constexpr int32_t WHITE = 0xFFFFFF;

// What argument 0 names: a sprite whose frame 0 is drawn (version-2 game data) or a
// background. Both are null, after the report, when nothing has the index.
struct Drawable
{
    // At most one of the two pointers is set, chosen by Runner.version2Data. The drawing code
    // tests sprite and otherwise dereferences background, so a Drawable must test true before it
    // is drawn.
    CSprite* sprite = nullptr;
    CBackground* background = nullptr;
    // Kept so that Again can repeat the lookup without converting argument 0 a second time.
    int32_t index = -1;
    explicit operator bool() const { return sprite || background; }
};

Drawable Find(ScriptValue* args)
{
    Drawable d;
    // Argument 0 is converted before either lookup, so a script run by that conversion has
    // finished by the time a pointer is taken.
    const int32_t index = Arg_GetInt32(args, 0);
    d.index = index;
    if (Runner.version2Data)
        d.sprite = Sprite_Get(index);
    else
        d.background = Background_Data(index);
    // The report does not abort, so the empty Drawable goes back to the caller, which must test it
    // and return before converting any further argument.
    if (!d) Error_ReportAction("Trying to draw non-existing background.", false);
    return d;
}

// The drawable found again once the later arguments are converted: a script object's valueOf
// run by a conversion may have deleted it (then nothing is drawn, and nothing is reported).
bool Again(Drawable* d)
{
    *d = Drawable{Runner.version2Data ? Sprite_Get(d->index) : nullptr,
                  Runner.version2Data ? nullptr : Background_Data(d->index), d->index};
    // The cast is required: the operator is explicit, and a return statement does not apply it by
    // itself.
    return static_cast<bool>(*d);
}

// n counts from 0 with the index as argument 0, so the drawing values start at 1. Each read may
// run a script, which is why the built-ins call Again after the last one.
inline float F(ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
inline int32_t I(ScriptValue* args, int n) { return Arg_GetInt32(args, n); }
// Read only once the arguments are converted, so a draw alpha changed by a conversion's script is
// the one used.
inline float DrawAlpha() { return static_cast<float>(GR_GetDrawAlpha()); }

// The tiled forms cover the room (0 x 0 without a room).
float RoomWidth() { return CurrentRoom ? static_cast<float>(CurrentRoom->width) : 0.0f; }
float RoomHeight() { return CurrentRoom ? static_cast<float>(CurrentRoom->height) : 0.0f; }

// d must have just passed Again, since it is dereferenced here without a test. A sprite takes the
// extra leading 0 for its frame.
void Stretched(const Drawable& d, float x, float y, float w, float h, int32_t colour, float alpha)
{
    if (d.sprite)
        d.sprite->DrawStretched(0, x, y, w, h, colour, alpha);
    else
        d.background->DrawStretched(x, y, w, h, colour, alpha);
}

// The part's rectangle and position are arguments 1 to 6, already read into v[1..6].
void Part(Drawable d, const float* v, float xscale, float yscale, int32_t colour, float alpha)
{
    // d is this function's own copy, so the new lookup does not reach the caller. The callers have
    // read every argument by now, so no script can run between this test and the draw.
    if (!Again(&d)) return;
    if (d.sprite)
        d.sprite->DrawPart(0, v[1], v[2], v[3], v[4], v[5], v[6], xscale, yscale, colour, alpha);
    else
        d.background->DrawPart(v[1], v[2], v[3], v[4], v[5], v[6], xscale, yscale, colour, alpha);
}

// The region handed on starts at (0, 0) and ends at the room's size; x and y place the pattern and
// do not move the region. d must have passed Again.
void Tiled(const Drawable& d, float x, float y, float xscale, float yscale, int32_t colour, float alpha)
{
    if (d.sprite)
        d.sprite->DrawTiled(0, x, y, xscale, yscale, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), colour, alpha);
    else
        d.background->DrawTiled(x, y, xscale, yscale, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), colour,
                                alpha);
}
} // namespace

void F_draw_background(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The count is checked before anything else because the reads below index args directly.
    if (!Function_ArgCountIs("draw_background", 3, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    // Separate declarators are evaluated from left to right, so the conversions run in argument
    // order. Written as arguments of one call, their order would be unspecified.
    const float x = F(args, 1), y = F(args, 2);
    if (!Again(&d)) return;
    if (d.sprite)
        d.sprite->DrawSimple(0, x, y);
    else
        d.background->Draw(x, y);
}

void F_draw_background_ext(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_ext", 8, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    const float x = F(args, 1), y = F(args, 2), xscale = F(args, 3), yscale = F(args, 4), angle = F(args, 5);
    const int32_t colour = I(args, 6);
    const float alpha = F(args, 7);
    if (!Again(&d)) return;
    // This call gives the frame as a float, where the other sprite draws pass an integer 0.
    if (d.sprite)
        d.sprite->Draw(0.0f, x, y, xscale, yscale, angle, colour, alpha);
    else
        d.background->DrawExt(x, y, xscale, yscale, angle, colour, alpha);
}

void F_draw_background_stretched(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_stretched", 5, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    const float x = F(args, 1), y = F(args, 2), w = F(args, 3), h = F(args, 4);
    if (Again(&d)) Stretched(d, x, y, w, h, WHITE, DrawAlpha());
}

void F_draw_background_stretched_ext(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_stretched_ext", 7, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    const float x = F(args, 1), y = F(args, 2), w = F(args, 3), h = F(args, 4);
    const int32_t colour = I(args, 5);
    const float alpha = F(args, 6);
    if (Again(&d)) Stretched(d, x, y, w, h, colour, alpha);
}

void F_draw_background_part(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_part", 7, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    // Slot n holds argument n, so slot 0 stays unset and is not read by Part.
    float v[7];
    for (int n = 1; n <= 6; ++n)
        v[n] = F(args, n);
    Part(d, v, 1.0f, 1.0f, WHITE, DrawAlpha());
}

void F_draw_background_part_ext(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_part_ext", 11, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    float v[7];
    for (int n = 1; n <= 6; ++n)
        v[n] = F(args, n);
    const float xscale = F(args, 7), yscale = F(args, 8);
    const int32_t colour = I(args, 9);
    const float alpha = F(args, 10);
    // Part looks the drawable up again itself, so no Again is needed here.
    Part(d, v, xscale, yscale, colour, alpha);
}

void F_draw_background_general(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_general", 15, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    // Both arrays are indexed by argument number: f uses slots 1 to 9 and 14, and c uses 10 to 13.
    // The other slots stay unset and must not be read.
    float f[15];
    int32_t c[14];
    for (int n = 1; n <= 9; ++n)
        f[n] = F(args, n);
    for (int n = 10; n <= 13; ++n)
        c[n] = I(args, n);
    // The alpha is read last, after the four colours, which keeps the conversions in argument
    // order.
    f[14] = F(args, 14);
    if (!Again(&d)) return;
    if (d.sprite)
        d.sprite->DrawGeneral(0, f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], c[10], c[11], c[12],
                              c[13], f[14]);
    else
        d.background->DrawGeneral(f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], c[10], c[11], c[12],
                                  c[13], f[14]);
}

void F_draw_background_tiled(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_tiled", 3, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    const float x = F(args, 1), y = F(args, 2);
    if (Again(&d)) Tiled(d, x, y, 1.0f, 1.0f, WHITE, DrawAlpha());
}

void F_draw_background_tiled_ext(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_tiled_ext", 7, argc)) return;
    Drawable d = Find(args);
    if (!d) return;
    const float x = F(args, 1), y = F(args, 2), xscale = F(args, 3), yscale = F(args, 4);
    const int32_t colour = I(args, 5);
    const float alpha = F(args, 6);
    if (Again(&d)) Tiled(d, x, y, xscale, yscale, colour, alpha);
}
