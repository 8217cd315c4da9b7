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
constexpr int32_t WHITE = 0xFFFFFF;

// What argument 0 names: a sprite whose frame 0 is drawn (version-2 game data) or a
// background. Both are null, after the report, when nothing has the index.
struct Drawable
{
    CSprite* sprite = nullptr;
    CBackground* background = nullptr;
    explicit operator bool() const { return sprite || background; }
};

Drawable Find(ScriptValue* args)
{
    Drawable d;
    const int32_t index = Arg_GetInt32(args, 0);
    if (Runner.version2Data)
        d.sprite = Sprite_Get(index);
    else
        d.background = Background_Data(index);
    if (!d) Error_ReportAction("Trying to draw non-existing background.", false);
    return d;
}

inline float F(ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
inline int32_t I(ScriptValue* args, int n) { return Arg_GetInt32(args, n); }
inline float DrawAlpha() { return static_cast<float>(GR_GetDrawAlpha()); }

// The tiled forms cover the room (0 x 0 without a room).
float RoomWidth() { return CurrentRoom ? static_cast<float>(CurrentRoom->width) : 0.0f; }
float RoomHeight() { return CurrentRoom ? static_cast<float>(CurrentRoom->height) : 0.0f; }

void Stretched(const Drawable& d, float x, float y, float w, float h, int32_t colour, float alpha)
{
    if (d.sprite)
        d.sprite->DrawStretched(0, x, y, w, h, colour, alpha);
    else
        d.background->DrawStretched(x, y, w, h, colour, alpha);
}

void Part(const Drawable& d, ScriptValue* args, float xscale, float yscale, int32_t colour, float alpha)
{
    if (d.sprite)
        d.sprite->DrawPart(0, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), xscale, yscale,
                           colour, alpha);
    else
        d.background->DrawPart(F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), xscale, yscale,
                               colour, alpha);
}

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
    if (!Function_ArgCountIs("draw_background", 3, argc)) return;
    Drawable d = Find(args);
    if (d.sprite)
        d.sprite->DrawSimple(0, F(args, 1), F(args, 2));
    else if (d.background)
        d.background->Draw(F(args, 1), F(args, 2));
}

void F_draw_background_ext(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_ext", 8, argc)) return;
    Drawable d = Find(args);
    if (d.sprite)
        d.sprite->Draw(0.0f, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6), F(args, 7));
    else if (d.background)
        d.background->DrawExt(F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6), F(args, 7));
}

void F_draw_background_stretched(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_stretched", 5, argc)) return;
    if (Drawable d = Find(args)) Stretched(d, F(args, 1), F(args, 2), F(args, 3), F(args, 4), WHITE, DrawAlpha());
}

void F_draw_background_stretched_ext(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_stretched_ext", 7, argc)) return;
    if (Drawable d = Find(args)) Stretched(d, F(args, 1), F(args, 2), F(args, 3), F(args, 4), I(args, 5), F(args, 6));
}

void F_draw_background_part(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_part", 7, argc)) return;
    if (Drawable d = Find(args)) Part(d, args, 1.0f, 1.0f, WHITE, DrawAlpha());
}

void F_draw_background_part_ext(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_part_ext", 11, argc)) return;
    if (Drawable d = Find(args)) Part(d, args, F(args, 7), F(args, 8), I(args, 9), F(args, 10));
}

void F_draw_background_general(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_general", 15, argc)) return;
    Drawable d = Find(args);
    if (d.sprite)
        d.sprite->DrawGeneral(0, F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                              F(args, 8), F(args, 9), I(args, 10), I(args, 11), I(args, 12), I(args, 13), F(args, 14));
    else if (d.background)
        d.background->DrawGeneral(F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                                  F(args, 8), F(args, 9), I(args, 10), I(args, 11), I(args, 12), I(args, 13),
                                  F(args, 14));
}

void F_draw_background_tiled(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_tiled", 3, argc)) return;
    if (Drawable d = Find(args)) Tiled(d, F(args, 1), F(args, 2), 1.0f, 1.0f, WHITE, DrawAlpha());
}

void F_draw_background_tiled_ext(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs("draw_background_tiled_ext", 7, argc)) return;
    if (Drawable d = Find(args)) Tiled(d, F(args, 1), F(args, 2), F(args, 3), F(args, 4), I(args, 5), F(args, 6));
}
