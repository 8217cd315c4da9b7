// Function_Graphics: the draw-state, colour, shape, user-primitive and pixel built-ins, the
// drawing switches, the colour functions of compiled code and the drawing family's registration.
#include "Files/Function/Function_Graphics.h"

#include <cmath>

#include "Files/Animation/Animation_SkeletonFunctions.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Background.h"
#include "Files/Function/Function_Display.h"
#include "Files/Function/Function_Font.h"
#include "Files/Function/Function_Sprite.h"
#include "Files/Function/Function_Surface.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Function/Function_Tile.h"
#include "Files/Graphics/Graphics_Colour.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_ElementFunctions.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Error.h"

// Script built-ins for drawing are thin adapters here: a body checks its argument count, converts
// the arguments in order into locals, and passes them to the GR_ layer or a Colour_ helper.
// Built-ins that answer the script write through SetReal, while many setters and shape calls leave
// result untouched. The state kept at the top is three switches and the Draw_RoomToPixel hook, and
// Function_Graphics_ResetSwitches restores the switches but not the hook.
// Function_Graphics_Register publishes the bodies as rows of name, function and argument count,
// interleaved in a fixed order with the runs of other modules.
#define GRAPHICS_BUILTIN(name)                                                                               \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Has no closing semicolon, so a body can extend the comma expression: GRAPHICS_UNUSED,
// (void)result; becomes a single statement of casts. Casting argc is harmless in bodies that have
// already used it.
#define GRAPHICS_UNUSED (void)self, (void)other, (void)argc

// The initial values of the three switches are repeated in Function_Graphics_ResetSwitches, so a
// changed default has to be changed in both places.
bool SwfAntiAliasSwitch = false;
// Stays within 0 to 1, because draw_set_swf_aa_level clamps before it stores and ignores
// not-a-number.
float SwfAntiAliasLevel = 1.0f;
bool SkeletonBlendModesSwitch = false;
// Hook that turns room coordinates in a given view into a pixel of the target. It starts null, and
// returning false means no conversion was made; PixelAt handles both cases by rounding the
// coordinates itself.
bool (*Draw_RoomToPixel)(int32_t view, float x, float y, int32_t* px, int32_t* py) = nullptr;

namespace
{
// Callers finish reading args before they get here, since the number is computed as an argument of
// this call. The release therefore cannot disturb a value that is still needed.
void SetReal(ScriptValue* result, double d)
{
    // The release comes before the write, so whatever result held is given up before the real
    // replaces it.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The built-ins convert their values in argument order, each into a local before the operation
// runs (the order a call's own arguments are evaluated in is the compiler's), so a type error
// names the first value that does not convert.
float F(const ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
// None of the three helpers checks n against argc, so the count check in each body must come
// before its first conversion.
int32_t I(const ScriptValue* args, int n) { return Arg_GetInt32(args, n); }
bool B(const ScriptValue* args, int n) { return Arg_GetBool(args, n); }

// A pixel of the current target, 0xAABBGGRR.
uint32_t PixelAt(float x, float y)
{
    // Defined values for the hook to fill. If it returns false, both are overwritten below, so a
    // half-written pair is never used.
    int32_t px = 0, py = 0;
    // The null test comes first and short-circuits, so the hook is called only when one is
    // installed.
    if (!Draw_RoomToPixel || !Draw_RoomToPixel(ViewCurrent, x, y, &px, &py))
    {
        // Rounds to the nearest pixel rather than cutting off; in the default rounding mode halves
        // go to the even number, so 2.5 gives 2 and 3.5 gives 4. Infinity and not-a-number become
        // 0 first, because lrintf has no defined result for them. Each coordinate is tested
        // separately, so a bad x leaves y as it was.
        px = static_cast<int32_t>(std::lrintf(std::isfinite(x) ? x : 0.0f));
        py = static_cast<int32_t>(std::lrintf(std::isfinite(y) ? y : 0.0f));
    }
    return GR_ReadPixel(px, py);
}
} // namespace

// Puts back the three switches and the corner-id setting of the quad code. Blend mode, alpha test,
// draw colour, circle precision and DrawEventsEnabled are not touched here, so a caller that wants
// those at their defaults has to set them separately.
void Function_Graphics_ResetSwitches()
{
    GR_Quad_SetCornerIds(false);
    SwfAntiAliasSwitch = false;
    SwfAntiAliasLevel = 1.0f;
    SkeletonBlendModesSwitch = false;
}

// ---- Colour functions of compiled code -------------------------------------------------------

int32_t Colour_MakeFromRGB(int32_t r, int32_t g, int32_t b)
{
    // Unsigned arithmetic wraps as the 32-bit original does, without overflow.
    const uint32_t word = ((static_cast<uint32_t>(b) << 8) + static_cast<uint32_t>(g)) * 256u + static_cast<uint32_t>(r);
    // Red is the low byte, then green, then blue: r 255, g 128, b 64 gives (64 * 256 + 128) * 256
    // + 255 = 4227327, or 0x4080FF. The channels are added without masking, so a value above 255
    // carries into the next one: r 256 with g and b 0 gives 0x000100, a green of 1.
    return static_cast<int32_t>(word);
}

// The three getters undo Colour_MakeFromRGB for channels of 0 to 255: 0x4080FF gives red 255,
// green 128 and blue 64.
int32_t Colour_GetRed(int32_t colour) { return colour & 0xFF; }
// The mask comes after the shift, so it also removes the sign bits that shifting a negative colour
// brings in from the left.
int32_t Colour_GetGreen(int32_t colour) { return (colour >> 8) & 0xFF; }
// Bits 24 to 31 are dropped, so an alpha byte in the word does not change the answer.
int32_t Colour_GetBlue(int32_t colour) { return (colour >> 16) & 0xFF; }

// ---- Draw state ------------------------------------------------------------------------------

GRAPHICS_BUILTIN(draw_enable_drawevent)
{
    // This check precedes every read of args, because args is a bare pointer and only argc tells
    // how many values it holds. When it fails, the body returns with result and the draw state
    // unchanged.
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    DrawEventsEnabled = B(args, 0);
}

GRAPHICS_BUILTIN(draw_set_colour)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    GR_SetDrawColour(I(args, 0));
}

GRAPHICS_BUILTIN(draw_set_alpha)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    GR_SetDrawAlpha(F(args, 0));
}

GRAPHICS_BUILTIN(draw_get_colour)
{
    GRAPHICS_UNUSED, (void)args;
    // The mask removes the top byte, so the script gets a plain 24-bit colour: a stored 0xFF0000FF
    // reads back as 255.
    SetReal(result, static_cast<double>(GR_GetDrawColour() & 0xFFFFFFu));
}

GRAPHICS_BUILTIN(draw_get_alpha)
{
    GRAPHICS_UNUSED, (void)args;
    SetReal(result, GR_GetDrawAlpha());
}

GRAPHICS_BUILTIN(draw_set_blend_mode)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    // The preset number is passed on unchecked; which numbers are valid is for
    // GR_SetBlendModePreset to decide.
    GR_SetBlendModePreset(I(args, 0));
}

GRAPHICS_BUILTIN(draw_set_blend_mode_ext)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    GRAPHICS_UNUSED, (void)result;
    // Declarators in one declaration are evaluated from left to right, so src is converted before
    // dest. Written directly as arguments of the call below, the two conversions could run in
    // either order. The longer lists in the shape built-ins rely on the same rule.
    const int32_t src = I(args, 0), dest = I(args, 1);
    GR_SetBlendModeExt(src, dest);
}

GRAPHICS_BUILTIN(draw_set_colour_write_enable)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    GRAPHICS_UNUSED, (void)result;
    // All four flags are converted before any is applied, so a value that fails to convert cannot
    // leave the write mask half changed.
    const bool red = B(args, 0), green = B(args, 1), blue = B(args, 2), alpha = B(args, 3);
    GR_SetColourWriteEnable(red, green, blue, alpha);
}

GRAPHICS_BUILTIN(draw_set_alpha_test)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    GR_SetAlphaTestEnable(B(args, 0));
}

GRAPHICS_BUILTIN(draw_set_alpha_test_ref_value)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    GR_SetAlphaTestRef(I(args, 0));
}

GRAPHICS_BUILTIN(draw_get_alpha_test)
{
    GRAPHICS_UNUSED, (void)args;
    SetReal(result, GR_GetAlphaTestEnable() ? 1.0 : 0.0);
}

GRAPHICS_BUILTIN(draw_get_alpha_test_ref_value)
{
    GRAPHICS_UNUSED, (void)args;
    // Passing through uint32_t makes the reported number non-negative: a reference of -1 would
    // read back as 4294967295.
    SetReal(result, static_cast<double>(static_cast<uint32_t>(GR_GetAlphaTestRef())));
}

GRAPHICS_BUILTIN(draw_get_circle_precision)
{
    GRAPHICS_UNUSED, (void)args;
    SetReal(result, GR_GetCirclePrecision());
}

GRAPHICS_BUILTIN(draw_set_circle_precision)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    GR_SetCirclePrecision(I(args, 0));
}

GRAPHICS_BUILTIN(shader_enable_corner_id)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    // The flag is kept by the quad code, not among the switches above, which is why
    // Function_Graphics_ResetSwitches clears it through this same call.
    GR_Quad_SetCornerIds(B(args, 0));
}

GRAPHICS_BUILTIN(draw_enable_skeleton_blendmodes)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED;
    // Converted and stored before result is written, so the argument is read while result is still
    // untouched.
    SkeletonBlendModesSwitch = B(args, 0);
    // The answer is -1 whatever was set, so it tells nothing about the old or new state. Scripts
    // read the switch through draw_get_enable_skeleton_blendmodes.
    SetReal(result, -1.0);
}

GRAPHICS_BUILTIN(draw_get_enable_skeleton_blendmodes)
{
    GRAPHICS_UNUSED, (void)args;
    SetReal(result, SkeletonBlendModesSwitch ? 1.0 : 0.0);
}

GRAPHICS_BUILTIN(draw_enable_swf_aa)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    // Only the switch changes. The level is separate, so one chosen while the switch is off is
    // kept and is there when it is turned on.
    SwfAntiAliasSwitch = B(args, 0);
}

GRAPHICS_BUILTIN(draw_set_swf_aa_level)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    const float level = F(args, 0);
    // Not-a-number keeps the level it had rather than poisoning the switch.
    if (level != level) return;
    // Clamps to 0 through 1: -0.5 becomes 0, 0.25 stays and infinity becomes 1. Not-a-number would
    // fail both comparisons and be stored as it is, which is why it has to be turned away before
    // this line.
    SwfAntiAliasLevel = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
}

GRAPHICS_BUILTIN(draw_get_swf_aa_level)
{
    GRAPHICS_UNUSED, (void)args;
    // The float is widened to a double, so a script that set 0.3 reads about 0.3000000119 and
    // should not compare for equality.
    SetReal(result, SwfAntiAliasLevel);
}

// ---- Colours ---------------------------------------------------------------------------------

GRAPHICS_BUILTIN(make_colour_rgb)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    GRAPHICS_UNUSED;
    const int32_t r = I(args, 0), g = I(args, 1), b = I(args, 2);
    // The word goes out as a signed number. Channels of 0 to 255 give 0 to 16777215, but a blue of
    // 32768 reaches bit 31 and gives a negative real. merge_colour differs here, since it reports
    // its word as unsigned.
    SetReal(result, Colour_MakeFromRGB(r, g, b));
}

GRAPHICS_BUILTIN(make_colour_hsv)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    GRAPHICS_UNUSED;
    const float h = F(args, 0), s = F(args, 1), v = F(args, 2);
    // The raw script values go through Colour_HSVClamped first, so Colour_HSVToRGB is never handed
    // them directly.
    const ColourHSV hsv = Colour_HSVClamped(h, s, v);
    SetReal(result, Colour_HSVToRGB(hsv));
}

GRAPHICS_BUILTIN(colour_get_red)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED;
    SetReal(result, Colour_GetRed(I(args, 0)));
}

GRAPHICS_BUILTIN(colour_get_green)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED;
    SetReal(result, Colour_GetGreen(I(args, 0)));
}

GRAPHICS_BUILTIN(colour_get_blue)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED;
    SetReal(result, Colour_GetBlue(I(args, 0)));
}

GRAPHICS_BUILTIN(colour_get_hue)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED;
    // Hue, saturation and value each convert the whole colour and keep one field, so a script that
    // asks for all three pays for three conversions.
    SetReal(result, Colour_ToHSV(I(args, 0)).hue);
}

GRAPHICS_BUILTIN(colour_get_saturation)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED;
    SetReal(result, Colour_ToHSV(I(args, 0)).saturation);
}

GRAPHICS_BUILTIN(colour_get_value)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED;
    SetReal(result, Colour_ToHSV(I(args, 0)).value);
}

GRAPHICS_BUILTIN(merge_colour)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    GRAPHICS_UNUSED;
    const int32_t colour1 = I(args, 0), colour2 = I(args, 1);
    const float amount = F(args, 2);
    const int32_t merged = Colour_Merge(colour1, colour2, amount);
    // The detour through uint32_t keeps a word with bit 31 set positive: 0xFF0000FF is reported as
    // 4278190335 instead of -16776961.
    SetReal(result, static_cast<double>(static_cast<uint32_t>(merged)));
}

// ---- Clearing and pixels ---------------------------------------------------------------------

GRAPHICS_BUILTIN(draw_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    // Forces the alpha byte to 255 whatever the script put in the top bits: colour 255 clears with
    // 0xFF0000FF. A clear with another alpha goes through draw_clear_alpha, which passes it as a
    // separate float.
    GR_Clear(static_cast<uint32_t>(I(args, 0)) | 0xFF000000u);
}

GRAPHICS_BUILTIN(draw_clear_alpha)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    GRAPHICS_UNUSED, (void)result;
    const int32_t colour = I(args, 0);
    const float alpha = F(args, 1);
    GR_ClearAlpha(colour, alpha);
}

GRAPHICS_BUILTIN(draw_getpixel_ext)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    GRAPHICS_UNUSED;
    const float x = F(args, 0), y = F(args, 1);
    // Keeps the alpha byte, so an opaque red pixel reads as 4278190335. The word stays unsigned up
    // to the conversion, and a double holds any 32-bit value exactly.
    SetReal(result, static_cast<double>(PixelAt(x, y)));
}

GRAPHICS_BUILTIN(draw_getpixel)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    GRAPHICS_UNUSED;
    const float x = F(args, 0), y = F(args, 1);
    // Same read as draw_getpixel_ext with the alpha byte masked off, so the opaque red pixel gives
    // 255.
    SetReal(result, static_cast<double>(PixelAt(x, y) & 0xFFFFFFu));
}

// ---- Shapes ----------------------------------------------------------------------------------

GRAPHICS_BUILTIN(draw_point)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x = F(args, 0), y = F(args, 1);
    GR_Draw_Point(x, y);
}

GRAPHICS_BUILTIN(draw_point_colour)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x = F(args, 0), y = F(args, 1);
    // With mixed argument types, the float and integer groups are separate statements that follow
    // the argument order. Moving one group above another would change which bad argument is
    // reported first.
    const int32_t colour = I(args, 2);
    GR_Draw_PointColour(x, y, colour);
}

GRAPHICS_BUILTIN(draw_line)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    GR_Draw_Line(x1, y1, x2, y2);
}

GRAPHICS_BUILTIN(draw_line_colour)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    const int32_t c1 = I(args, 4), c2 = I(args, 5);
    GR_Draw_LineColour(x1, y1, x2, y2, c1, c2);
}

GRAPHICS_BUILTIN(draw_line_width)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), w = F(args, 4);
    GR_Draw_LineWidth(x1, y1, x2, y2, w);
}

GRAPHICS_BUILTIN(draw_line_width_colour)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), w = F(args, 4);
    const int32_t c1 = I(args, 5), c2 = I(args, 6);
    GR_Draw_LineWidthColour(x1, y1, x2, y2, w, c1, c2);
}

GRAPHICS_BUILTIN(draw_rectangle)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    const bool outline = B(args, 4);
    GR_Draw_Rectangle(x1, y1, x2, y2, outline);
}

GRAPHICS_BUILTIN(draw_rectangle_colour)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    const int32_t c1 = I(args, 4), c2 = I(args, 5), c3 = I(args, 6), c4 = I(args, 7);
    // The outline flag is the ninth argument, after the four colours, and is therefore converted
    // last.
    const bool outline = B(args, 8);
    GR_Draw_RectangleColour(x1, y1, x2, y2, c1, c2, c3, c4, outline);
}

GRAPHICS_BUILTIN(draw_roundrect)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    const bool outline = B(args, 4);
    // The two 10s take the places of rx and ry, so this draws what draw_roundrect_ext draws when
    // given 10 and 10, apart from how the outline argument is read.
    GR_Draw_RoundRect(x1, y1, x2, y2, 10.0f, 10.0f, outline);
}

GRAPHICS_BUILTIN(draw_roundrect_ext)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    GRAPHICS_UNUSED, (void)result;
    // The outline argument is a real compared with 0, not a boolean.
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), rx = F(args, 4), ry = F(args, 5);
    // Any amount above 0 selects the outline, so 0.2 outlines, while 0, -1 and not-a-number all
    // give the filled form.
    const bool outline = Arg_GetReal(args, 6) > 0.0;
    GR_Draw_RoundRect(x1, y1, x2, y2, rx, ry, outline);
}

GRAPHICS_BUILTIN(draw_roundrect_colour)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    const int32_t c1 = I(args, 4), c2 = I(args, 5);
    const bool outline = B(args, 6);
    // Uses the same fixed 10 by 10 corners as draw_roundrect; a change to one needs the other
    // changed to keep the plain and coloured shapes alike.
    GR_Draw_RoundRectColour(x1, y1, x2, y2, 10.0f, 10.0f, c1, c2, outline);
}

GRAPHICS_BUILTIN(draw_roundrect_colour_ext)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), rx = F(args, 4), ry = F(args, 5);
    const int32_t c1 = I(args, 6), c2 = I(args, 7);
    // Read with B, unlike the outline of draw_roundrect_ext, so the two must not be folded into
    // one shared conversion without regard to that difference.
    const bool outline = B(args, 8);
    GR_Draw_RoundRectColour(x1, y1, x2, y2, rx, ry, c1, c2, outline);
}

GRAPHICS_BUILTIN(draw_triangle)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    GRAPHICS_UNUSED, (void)result;
    // The outline argument is a real compared with 0, not a boolean.
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), x3 = F(args, 4), y3 = F(args, 5);
    // Follows the rule of draw_roundrect_ext: 0.2 outlines and -1 fills. draw_triangle_colour
    // reads its outline with B instead.
    const bool outline = Arg_GetReal(args, 6) > 0.0;
    GR_Draw_Triangle(x1, y1, x2, y2, x3, y3, outline);
}

GRAPHICS_BUILTIN(draw_triangle_colour)
{
    if (!Function_ArgsPassed(argc, 10)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), x3 = F(args, 4), y3 = F(args, 5);
    const int32_t c1 = I(args, 6), c2 = I(args, 7), c3 = I(args, 8);
    const bool outline = B(args, 9);
    GR_Draw_TriangleColour(x1, y1, x2, y2, x3, y3, c1, c2, c3, outline);
}

GRAPHICS_BUILTIN(draw_circle)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x = F(args, 0), y = F(args, 1), r = F(args, 2);
    const bool outline = B(args, 3);
    GR_Draw_Circle(x, y, r, outline);
}

GRAPHICS_BUILTIN(draw_circle_colour)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x = F(args, 0), y = F(args, 1), r = F(args, 2);
    const int32_t c1 = I(args, 3), c2 = I(args, 4);
    const bool outline = B(args, 5);
    GR_Draw_CircleColour(x, y, r, c1, c2, outline);
}

GRAPHICS_BUILTIN(draw_ellipse)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    const bool outline = B(args, 4);
    GR_Draw_Ellipse(x1, y1, x2, y2, outline);
}

GRAPHICS_BUILTIN(draw_ellipse_colour)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    const int32_t c1 = I(args, 4), c2 = I(args, 5);
    const bool outline = B(args, 6);
    GR_Draw_EllipseColour(x1, y1, x2, y2, c1, c2, outline);
}

GRAPHICS_BUILTIN(draw_arrow)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), size = F(args, 4);
    GR_Draw_Arrow(x1, y1, x2, y2, size);
}

GRAPHICS_BUILTIN(draw_button)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3);
    const bool up = B(args, 4);
    GR_Draw_Button(x1, y1, x2, y2, up);
}

GRAPHICS_BUILTIN(draw_healthbar)
{
    if (!Function_ArgsPassed(argc, 11)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), amount = F(args, 4);
    const int32_t back = I(args, 5), minColour = I(args, 6), maxColour = I(args, 7), direction = I(args, 8);
    const bool showBack = B(args, 9), showBorder = B(args, 10);
    // The one value handed on that is not a script argument: the half-way blend of the two end
    // colours. It is computed after all eleven conversions, so a failing argument stops the call
    // before any blending.
    const int32_t midColour = Colour_Merge(minColour, maxColour, 0.5f);
    GR_Draw_Healthbar(x1, y1, x2, y2, amount, back, minColour, midColour, maxColour, direction, showBack, showBorder);
}

GRAPHICS_BUILTIN(draw_path)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    GRAPHICS_UNUSED, (void)result;
    const int32_t index = I(args, 0);
    // Tested before the other arguments are converted, so a bad index is reported as such even
    // when x, y or the flag would not convert either.
    if (!Path_Exists(index))
    {
        Error_ReportAction("Trying to drawn non-existing path.", false);
        return;
    }
    const float givenX = F(args, 1), givenY = F(args, 2);
    const bool absolute = B(args, 3);
    // An absolute path gets an offset of zero: 100, 50 with the flag true passes 0, 0, and with it
    // false passes 100, 50. The given coordinates are converted in both cases, so they must be
    // valid numbers even when they go unused.
    const float x = absolute ? 0.0f : givenX, y = absolute ? 0.0f : givenY;
    // The path is looked up after the conversions: their code may have deleted it, and then
    // nothing is drawn.
    const CPath* path = Path_Get(index);
    // Unlike the first test, a path that vanished in between ends the call silently, with no error
    // reported.
    if (!path) return;
    // Absolute paths draw at their own coordinates; others start at (x, y).
    path->Draw(x, y, absolute);
}

// ---- User primitives -------------------------------------------------------------------------

GRAPHICS_BUILTIN(draw_primitive_begin)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GRAPHICS_UNUSED, (void)result;
    // Opens a batch that the draw_vertex built-ins extend one vertex at a time and
    // draw_primitive_end closes. The batch is held by the GR_Primitive functions, and nothing in
    // these bodies checks that a begin came before a vertex or an end.
    GR_Primitive_Begin(I(args, 0), -1);
}

GRAPHICS_BUILTIN(draw_primitive_begin_texture)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    GRAPHICS_UNUSED, (void)result;
    // The whole script value is resolved: no number is cut down onto a texture it does not name.
    const int32_t kind = I(args, 0);
    // The resolve can stand inside the call because kind is already converted in the statement
    // above, so the argument order is still kept.
    GR_Primitive_BeginWith(kind, GR_Texture_ResolveArg(args, 1));
}

GRAPHICS_BUILTIN(draw_primitive_end)
{
    GRAPHICS_UNUSED, (void)result, (void)args;
    // Takes no arguments and so has no count check, like the getters registered with a count of 0.
    GR_Primitive_End();
}

GRAPHICS_BUILTIN(draw_vertex)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x = F(args, 0), y = F(args, 1);
    GR_Primitive_AddVertex(x, y);
}

GRAPHICS_BUILTIN(draw_vertex_colour)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x = F(args, 0), y = F(args, 1);
    const int32_t colour = I(args, 2);
    const float alpha = F(args, 3);
    // Colour and alpha travel with this vertex alone; the body does not change the draw colour or
    // draw alpha.
    GR_Primitive_AddVertexColour(x, y, colour, alpha);
}

GRAPHICS_BUILTIN(draw_vertex_texture)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x = F(args, 0), y = F(args, 1), u = F(args, 2), v = F(args, 3);
    GR_Primitive_AddVertexTexture(x, y, u, v);
}

GRAPHICS_BUILTIN(draw_vertex_texture_colour)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    GRAPHICS_UNUSED, (void)result;
    const float x = F(args, 0), y = F(args, 1), u = F(args, 2), v = F(args, 3);
    const int32_t colour = I(args, 4);
    const float alpha = F(args, 5);
    GR_Primitive_AddVertexTextureColour(x, y, u, v, colour, alpha);
}

// ---- Registration ----------------------------------------------------------------------------
// The family is registered in one fixed order. Runs of names that other modules own are marked
// where they belong; each module adds its run at its mark.

void Function_Graphics_Register()
{
// Shorthand for rows whose script name matches the function name after F_. Aliases are written out
// in braces instead, because there the two names differ. It is undefined at the end so that the
// short name stays inside this function.
#define ROW BUILTIN_ROW
    Function_Display_AddRows(); // display_get_width/0 ... display_mouse_set/2
    // The tables are static, so a pointer kept to a row would stay valid after registration
    // returns.
    static const BuiltinRow drawEvent[] = {
        ROW(draw_enable_drawevent, 1),
    };
    Function_AddRows(drawEvent);
    Function_Display_AddWindowRows(); // display_get_windows_vertex_buffer_method/0 ... window_views_mouse_set/2
    Function_Surface_AddScreenRows(); // screen_save/1, screen_save_part/5
    // The last number of a row must agree with the Function_ArgsPassed count in the body and with
    // the highest argument it reads: draw_healthbar is 11 in both places and reads 0 to 10. Both
    // spellings of a name share one body, so a change in behaviour reaches both, and
    // make_colour_rgb is reached under four names.
    static const BuiltinRow state[] = {
        ROW(draw_getpixel, 2),
        ROW(draw_getpixel_ext, 2),
        {"draw_set_color", F_draw_set_colour, 1},
        ROW(draw_set_colour, 1),
        ROW(draw_set_alpha, 1),
        {"draw_get_color", F_draw_get_colour, 0},
        ROW(draw_get_colour, 0),
        ROW(draw_get_alpha, 0),
        {"make_color", F_make_colour_rgb, 3},
        {"make_colour", F_make_colour_rgb, 3},
        {"make_color_rgb", F_make_colour_rgb, 3},
        ROW(make_colour_rgb, 3),
        {"make_color_hsv", F_make_colour_hsv, 3},
        ROW(make_colour_hsv, 3),
        {"color_get_red", F_colour_get_red, 1},
        ROW(colour_get_red, 1),
        {"color_get_green", F_colour_get_green, 1},
        ROW(colour_get_green, 1),
        {"color_get_blue", F_colour_get_blue, 1},
        ROW(colour_get_blue, 1),
        {"color_get_hue", F_colour_get_hue, 1},
        ROW(colour_get_hue, 1),
        {"color_get_saturation", F_colour_get_saturation, 1},
        ROW(colour_get_saturation, 1),
        {"color_get_value", F_colour_get_value, 1},
        ROW(colour_get_value, 1),
        {"merge_color", F_merge_colour, 3},
        ROW(merge_colour, 3),
        ROW(draw_set_blend_mode, 1),
        ROW(draw_set_blend_mode_ext, 2),
        {"draw_set_color_write_enable", F_draw_set_colour_write_enable, 4},
        ROW(draw_set_colour_write_enable, 4),
        ROW(draw_set_alpha_test, 1),
        ROW(draw_set_alpha_test_ref_value, 1),
        ROW(draw_get_alpha_test, 0),
        ROW(draw_get_alpha_test_ref_value, 0),
        ROW(draw_clear, 1),
        ROW(draw_clear_alpha, 2),
        ROW(draw_point, 2),
        ROW(draw_line, 4),
        ROW(draw_line_width, 5),
        ROW(draw_rectangle, 5),
        ROW(draw_roundrect, 5),
        ROW(draw_roundrect_ext, 7),
        ROW(draw_triangle, 7),
        ROW(draw_circle, 4),
        ROW(draw_ellipse, 5),
        ROW(draw_arrow, 5),
        ROW(draw_button, 5),
        ROW(draw_healthbar, 11),
        ROW(draw_path, 4),
        {"draw_point_color", F_draw_point_colour, 3},
        ROW(draw_point_colour, 3),
        {"draw_line_color", F_draw_line_colour, 6},
        ROW(draw_line_colour, 6),
        {"draw_line_width_color", F_draw_line_width_colour, 7},
        ROW(draw_line_width_colour, 7),
        {"draw_rectangle_color", F_draw_rectangle_colour, 9},
        ROW(draw_rectangle_colour, 9),
        {"draw_roundrect_color", F_draw_roundrect_colour, 7},
        ROW(draw_roundrect_colour, 7),
        {"draw_roundrect_color_ext", F_draw_roundrect_colour_ext, 9},
        ROW(draw_roundrect_colour_ext, 9),
        {"draw_triangle_color", F_draw_triangle_colour, 10},
        ROW(draw_triangle_colour, 10),
        {"draw_circle_color", F_draw_circle_colour, 6},
        ROW(draw_circle_colour, 6),
        {"draw_ellipse_color", F_draw_ellipse_colour, 7},
        ROW(draw_ellipse_colour, 7),
        ROW(draw_get_circle_precision, 0),
        ROW(draw_set_circle_precision, 1),
        ROW(draw_primitive_begin, 1),
        ROW(draw_primitive_begin_texture, 2),
        ROW(draw_primitive_end, 0),
        ROW(draw_vertex, 2),
        {"draw_vertex_color", F_draw_vertex_colour, 4},
        ROW(draw_vertex_colour, 4),
        ROW(draw_vertex_texture, 4),
        {"draw_vertex_texture_color", F_draw_vertex_texture_colour, 6},
        ROW(draw_vertex_texture_colour, 6),
    };
    // Only the array is passed, with no length or end marker, so the argument must remain a true
    // array; a pointer to its first row would not carry the number of rows.
    Function_AddRows(state);
    // One-row tables are needed because the sprite, background and font names alternate, first for
    // the uvs and then for the textures. Joining the sprite rows would move names in the order.
    static const BuiltinRow spriteUvs[] = {
        ROW(sprite_get_uvs, 2),
    };
    Function_AddRows(spriteUvs);
    // The old-style background name is bound to the tileset function, so there is no separate
    // background body to maintain.
    static const BuiltinRow backgroundUvs[] = {
        {"background_get_uvs", F_tileset_get_uvs, 2},
    };
    Function_AddRows(backgroundUvs);
    Font_AddBuiltinRowsUvs(); // font_get_uvs/2
    static const BuiltinRow spriteTexture[] = {
        ROW(sprite_get_texture, 2),
    };
    Function_AddRows(spriteTexture);
    // Takes one argument where sprite_get_texture takes two, so the two rows cannot share a count.
    static const BuiltinRow backgroundTexture[] = {
        {"background_get_texture", F_tileset_get_texture, 1},
    };
    Function_AddRows(backgroundTexture);
    Font_AddBuiltinRowsTexture(); // font_get_texture/1
    Function_Texture_AddRows(); // texture_exists/1 ... texture_get_uvs/1
    Text_AddBuiltinRows(); // draw_get_font/0 ... draw_text_ext_transformed_colour/13
    Function_Texture_AddShapeTestRow(); // collision_shape/9
    static const BuiltinRow spriteSimple[] = {
        ROW(draw_self, 0),
        ROW(draw_sprite, 4),
    };
    Function_AddRows(spriteSimple);
    Function_Texture_AddShapeRows(); // draw_shape/11, draw_shape_string/10
    // Kept apart from draw_self and draw_sprite because the shape rows are registered between
    // them.
    static const BuiltinRow spriteDraws[] = {
        ROW(draw_sprite_ext, 9),           ROW(draw_sprite_pos, 11),       ROW(draw_sprite_stretched, 6),
        ROW(draw_sprite_stretched_ext, 8), ROW(draw_sprite_part, 8),       ROW(draw_sprite_part_ext, 12),
        ROW(draw_sprite_general, 16),      ROW(draw_sprite_tiled, 4),      ROW(draw_sprite_tiled_ext, 8),
    };
    Function_AddRows(spriteDraws);
    static const BuiltinRow backgroundDraws[] = {
        ROW(draw_background, 3),          ROW(draw_background_ext, 8),       ROW(draw_background_stretched, 5),
        ROW(draw_background_stretched_ext, 7), ROW(draw_background_part, 7), ROW(draw_background_part_ext, 11),
        ROW(draw_background_general, 15), ROW(draw_background_tiled, 3),    ROW(draw_background_tiled_ext, 7),
    };
    Function_AddRows(backgroundDraws);
    // The body stands with the draw-state built-ins, but its name is registered here, between the
    // background and tile runs. The place of a body says nothing about its place in the order.
    static const BuiltinRow cornerIds[] = {
        ROW(shader_enable_corner_id, 1),
    };
    Function_AddRows(cornerIds);
    Function_Tile_AddRows(); // tile_get_x/1 ... tile_layer_depth/2
    Function_Surface_AddRows(); // surface_create/2 ... surface_copy_part/8
    SkeletonFunctions_AddRows(); // skeleton_animation_set/1 ... draw_skeleton_collision/9
    // Splits the skeleton module's rows into two runs, which is why that module has two separate
    // add functions.
    static const BuiltinRow skeletonBlend[] = {
        ROW(draw_enable_skeleton_blendmodes, 1),
        ROW(draw_get_enable_skeleton_blendmodes, 0),
    };
    Function_AddRows(skeletonBlend);
    SkeletonFunctions_AddListRows(); // skeleton_animation_list/2 ... skeleton_find_slot/3
    // The last run of the family: a row appended here leaves the position of every earlier name
    // unchanged.
    static const BuiltinRow swf[] = {
        ROW(draw_enable_swf_aa, 1),
        ROW(draw_set_swf_aa_level, 1),
        ROW(draw_get_swf_aa_level, 0),
    };
    Function_AddRows(swf);
#undef ROW
}
