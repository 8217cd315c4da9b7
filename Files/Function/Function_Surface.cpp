// Function_Surface: the surface built-ins (argument checks and the engine's messages in front
// of the surface services) and the screen-saving built-ins.
#include "Files/Function/Function_Surface.h"

#include <algorithm>
#include <memory>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Error.h"

// Declares one built-in with the shared handler signature. The ## pastes the script name after F_,
// so SURFACE_BUILTIN(surface_free) defines F_surface_free, and every parameter has the same name
// in every body below.
#define SURFACE_BUILTIN(name)                                                                                \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// A bare comma expression without a semicolon, so that a handler can append its own casts, as in
// SURFACE_UNUSED, (void)result. Appending (void)result marks the handlers that give the script no
// value.
#define SURFACE_UNUSED (void)self, (void)other

namespace
{
constexpr const char* MISSING_SURFACE = "Trying to use non-existing surface.";
// Inclusive limit on each side, applied by surface_resize alone: 8192 passes and 8193 is refused.
// The create built-ins refuse only a size of 0.
constexpr int32_t SURFACE_MAX_SIZE = 8192;

// The built-ins convert their values in argument order, each into a local before the operation
// runs (the order a call's own arguments are evaluated in is the compiler's), so a type error
// names the first value that does not convert. A surface id that is checked first is read and
// checked before the values after it.
float F(const ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
int32_t I(const ScriptValue* args, int n) { return Arg_GetInt32(args, n); }

// Releases what the result slot held before overwriting it, so a value that owns memory is not
// lost when the number goes in.
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The surface exists; else the missing-surface report.
bool Existing(int32_t id)
{
    // Callers must return at once on false, because the report has already been made here and
    // nothing further should be drawn or read.
    if (Surface_Exists(id)) return true;
    Error_ReportAction(MISSING_SURFACE, false);
    return false;
}

// Outside a room the size is 0 instead of a read through a null CurrentRoom. The tiled drawing
// built-ins use these two as the extent of the area to cover.
float RoomWidth() { return CurrentRoom ? static_cast<float>(CurrentRoom->width) : 0.0f; }
float RoomHeight() { return CurrentRoom ? static_cast<float>(CurrentRoom->height) : 0.0f; }
float DrawAlpha() { return static_cast<float>(GR_GetDrawAlpha()); }

// Writes RGBA pixels (top row first) as a PNG file into the save area, making its folder.
bool WritePng(const char* fileName, const uint8_t* pixels, int32_t width, int32_t height)
{
    // Stops at a null or empty name before the writer is called, so neither case creates a file.
    return fileName && *fileName && write_png_file(fileName, pixels, width, height);
}

// Reads a rectangle of the surface back (parts outside it are zero); null when there is
// nothing to read or the rectangle could not be a texture.
std::unique_ptr<uint8_t[]> ReadSurface(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Goes from the surface id to its texture id and then to the device texture. A null at the end
    // of that chain is one of the cases that give the caller null.
    DeviceTexture* texture = GR_Texture_Get(Surface_GetTexture(id));
    // The limit comes from the device, not from SURFACE_MAX_SIZE, and bounds the requested
    // rectangle rather than the surface. A script can ask surface_save_part for a size of its own
    // choosing, so this runs before any pixel buffer is made.
    const int32_t largest = GR_D3D_GetMaxTextureSize();
    if (!texture || width <= 0 || height <= 0 || width > largest || height > largest) return nullptr;
    // Drawing that is still batched has to reach the surface before it is read, or the pixels
    // would miss the latest draws.
    GR_Batch_Flush();
    // The unique_ptr takes ownership of the buffer and frees it with delete[]. The read itself can
    // also give null, so callers test the pointer before using it.
    return std::unique_ptr<uint8_t[]>(GR_D3D_ReadTextureRect(texture, x, y, width, height));
}

// Reads the window rectangle, makes it opaque and writes it.
void SaveScreenRect(const char* fileName, int32_t x, int32_t y, int32_t width, int32_t height)
{
    std::unique_ptr<uint8_t[]> pixels(GR_ReadScreenPixels(width, height, x, y, width, height));
    if (!pixels || width <= 0 || height <= 0) return;
    // Screen pixels can carry whatever alpha the drawing left behind, which would show as
    // see-through areas in the PNG. The surface saves skip this step and keep the surface's alpha.
    Bitmap_MakeOpaque(pixels.get(), width, height);
    WritePng(fileName, pixels.get(), width, height);
}

// Copies a region of src into dest with dest as the render target and depth testing off.
void CopyRegion(int32_t dest, int32_t x, int32_t y, int32_t src, int32_t sx, int32_t sy, int32_t width,
                int32_t height)
{
    // Both ids are checked before the target or any state changes, so a missing surface leaves
    // nothing to undo. If both are missing, only dest is reported, since the || stops at the first
    // failure.
    if (!Existing(dest) || !Existing(src)) return;
    // Remembered so that a failed set can be told apart from one that pushed an entry and then
    // failed. With a depth of 2 before, a depth of 3 after the failure means one entry to remove;
    // a depth still at 2 means a reset would take away an entry the game pushed itself.
    const int32_t depth = Surface_GetStackDepth();
    if (!Surface_SetTarget(0, dest))
    {
        // A set that fails after pushing its entry (the device has no level left) leaves that
        // entry for a reset to take away: the copy takes it, so the game's own sets and resets
        // still pair up.
        if (Surface_GetStackDepth() > depth) Surface_ResetTarget();
        return;
    }
    // The state is pushed after the target is set and popped before the target is reset, so the
    // two nest. An early return added between them must undo both, or the game would go on with
    // the wrong target or with blending and depth testing off.
    GR_StatePush();
    // The copy replaces the destination's pixels, alpha included: blending is off whatever the
    // destination's id.
    GR_RenderState_Set(GR_RS_BLENDENABLE, 0);
    // With depth testing on, depth values already stored for the destination could reject some of
    // the copied pixels.
    GR_RenderState_Set(GR_RS_ZENABLE, 0);
    Surface_CopyRegion(Surface_GetTexture(dest), x, y, Surface_GetTexture(src), sx, sy, width, height);
    GR_StatePop();
    Surface_ResetTarget();
}

// Reads a 1 by 1 rectangle and packs its bytes with red lowest: red 0x10, green 0x20, blue 0x30
// and alpha 0xFF give 0xFF302010. A position outside the surface gives 0, and so does a failed
// read, so the caller cannot tell these from a fully transparent black pixel.
uint32_t ReadPixel(int32_t id, int32_t x, int32_t y)
{
    std::unique_ptr<uint8_t[]> p = ReadSurface(id, x, y, 1, 1);
    if (!p) return 0;
    // Each byte is widened to uint32_t before its shift. Left as int, an alpha of 128 or more
    // shifted by 24 would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
} // namespace

// Shorthand for setting slot 0, the same slot that the surface_set_target built-in uses.
bool Surface_SetTargetSimple(int32_t id)
{
    return Surface_SetTarget(0, id);
}

// ---- Creating, freeing and resizing ------------------------------------------------------------

SURFACE_BUILTIN(surface_create)
{
    SURFACE_UNUSED;
    // The count is checked before any argument is read, so the fixed indexes below stay within
    // args. On a wrong count the handler leaves without touching result. The other handlers that
    // check their count follow the same pattern.
    if (!Function_ArgCountIs("surface_create", 2, argc)) return;
    const int32_t w = I(args, 0), h = I(args, 1);
    // Only an exact 0 is caught here; any other value goes on to Surface_Create as it is.
    if (w == 0 || h == 0) VM_RuntimeError("Can't create a surface with either a width or height of 0");
    const int32_t id = Surface_Create(w, h, -1);
    SetReal(result, id);
    if (Debug_GameTakesOutput()) Debug_AddMessage(4, "Create %ix%i surface (id %i)", w, h, id);
}

SURFACE_BUILTIN(surface_create_special)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_create_special", 3, argc)) return;
    const int32_t w = I(args, 0), h = I(args, 1);
    if (w == 0 || h == 0) VM_RuntimeError("Can't create a surface with either a width or height of 0");
    // The third argument is converted only after the size check, so a size of 0 is reported ahead
    // of a type error in that argument.
    const int32_t id = Surface_CreateSpecial(w, h, -1, I(args, 2));
    SetReal(result, id);
    if (Debug_GameTakesOutput()) Debug_AddMessage(4, "Create %ix%i surface (id %i)", w, h, id);
}

// Does no work beyond the report: the arguments are neither counted nor converted, and the script
// gets -1, which surface_free ignores like any negative id.
SURFACE_BUILTIN(surface_create_ext)
{
    SURFACE_UNUSED, (void)argc, (void)args;
    Error_ReportAction("surface_create_ext() not supported", false);
    SetReal(result, -1.0);
}

SURFACE_BUILTIN(surface_free)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("surface_free", 1, argc)) return;
    const int32_t id = I(args, 0);
    // A negative id is a silent no-op, so a script can pass on an id such as the -1 from
    // surface_create_ext without an error.
    if (id < 0) return;
    // Freeing a surface that is still on the target stack would leave the stack naming a surface
    // that no longer exists, so the call is refused and the surface stays as it was.
    if (Surface_IsOnTargetStack(id))
    {
        Error_Report("Surface in use via surface_set_target(). It can not be freed until it has been removed from "
                     "the surface stack.",
                     false);
        return;
    }
    Surface_Free(id, false);
    if (Debug_GameTakesOutput()) Debug_AddMessage(4, "Free surface (id %i)", id);
}

SURFACE_BUILTIN(surface_resize)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_resize", 3, argc)) return;
    const int32_t id = I(args, 0), w = I(args, 1), h = I(args, 2);
    // The size is judged before the id, so a bad size on a missing surface reports the size. The
    // same limits hold for the application surface, whose resize is only stored below.
    if (w < 1 || w > SURFACE_MAX_SIZE || h < 1 || h > SURFACE_MAX_SIZE)
    {
        Error_ReportAction("Invalid surface dimensions", false);
        return;
    }
    // Handled before the existence check and without calling Surface_Resize. The script gets 1 at
    // once although the size has not changed yet, so a size query in the same frame can still give
    // the old one. A second call before the request is taken up overwrites the first.
    if (id == ApplicationSurfaceId)
    {
        // The frame loop resizes the application surface when the next frame begins.
        RoomFrame.resizeWidth = w;
        RoomFrame.resizeHeight = h;
        RoomFrame.resizePending = true;
        SetReal(result, 1.0);
        return;
    }
    if (!Surface_Exists(id))
    {
        Error_ReportAction("Surface does not exist", false);
        return;
    }
    // A failed resize leaves result untouched; 1 is written only after success, or once a request
    // for the application surface is stored.
    if (!Surface_Resize(id, w, h)) return;
    SetReal(result, 1.0);
    if (Debug_GameTakesOutput()) Debug_AddMessage(4, "Resize surface to %ix%i (id %i)", w, h, id);
}

// ---- Queries and targets -----------------------------------------------------------------------

SURFACE_BUILTIN(surface_exists)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_exists", 1, argc)) return;
    SetReal(result, Surface_Exists(I(args, 0)) ? 1.0 : 0.0);
}

SURFACE_BUILTIN(surface_get_width)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_get_width", 1, argc)) return;
    SetReal(result, Surface_GetWidth(I(args, 0)));
}

SURFACE_BUILTIN(surface_get_height)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_get_height", 1, argc)) return;
    SetReal(result, Surface_GetHeight(I(args, 0)));
}

SURFACE_BUILTIN(surface_get_texture)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_get_texture", 1, argc)) return;
    // The texture id is stored as a Pointer value and not as a real, so the fields are filled by
    // hand instead of through SetReal. The release has to come first, while kind still describes
    // the old contents.
    ScriptValue_Release(result);
    result->i64 = Surface_GetTexture(I(args, 0));
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Pointer);
}

SURFACE_BUILTIN(surface_get_target)
{
    SURFACE_UNUSED, (void)args;
    if (!Function_ArgCountIs("surface_get_target", 0, argc)) return;
    SetReal(result, Surface_GetTarget());
}

SURFACE_BUILTIN(surface_set_target)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_set_target", 1, argc)) return;
    // The outcome of the set becomes 1 or 0 for the script. A successful set needs a matching
    // surface_reset_target, and surface_free refuses the surface while it is on the stack.
    SetReal(result, Surface_SetTarget(0, I(args, 0)) ? 1.0 : 0.0);
}

SURFACE_BUILTIN(surface_get_target_ext)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_get_target_ext", 1, argc)) return;
    SetReal(result, Surface_GetTargetExt(I(args, 0)));
}

SURFACE_BUILTIN(surface_set_target_ext)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_set_target_ext", 2, argc)) return;
    // The slot comes first and the surface second, and both are converted before the target
    // changes.
    const int32_t slot = I(args, 0), id = I(args, 1);
    SetReal(result, Surface_SetTarget(slot, id) ? 1.0 : 0.0);
}

SURFACE_BUILTIN(surface_reset_target)
{
    SURFACE_UNUSED, (void)args;
    if (!Function_ArgCountIs("surface_reset_target", 0, argc)) return;
    SetReal(result, Surface_ResetTarget() ? 1.0 : 0.0);
}

SURFACE_BUILTIN(surface_depth_disable)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("surface_depth_disable", 1, argc)) return;
    // The script speaks of disabling while the service stores whether depth buffers are on, so the
    // value is inverted here and again in surface_get_depth_disable. Passing true stores false,
    // and the getter then gives 1. Change both or neither.
    Surface_SetDepthBuffers(!Arg_GetBool(args, 0));
}

SURFACE_BUILTIN(surface_get_depth_disable)
{
    SURFACE_UNUSED, (void)args;
    if (!Function_ArgCountIs("surface_get_depth_disable", 0, argc)) return;
    SetReal(result, Surface_GetDepthBuffers() ? 0.0 : 1.0);
}

// ---- Drawing -------------------------------------------------------------------------------------

SURFACE_BUILTIN(draw_surface)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface", 3, argc)) return;
    const int32_t id = I(args, 0);
    // The surface is checked before the position is converted, so a missing surface is reported
    // even when x or y has the wrong type.
    if (!Existing(id)) return;
    const float x = F(args, 1), y = F(args, 2);
    Surface_Draw(id, x, y);
}

SURFACE_BUILTIN(draw_surface_ext)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface_ext", 8, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const float x = F(args, 1), y = F(args, 2), xscale = F(args, 3), yscale = F(args, 4), rot = F(args, 5);
    const int32_t colour = I(args, 6);
    const float alpha = F(args, 7);
    Surface_DrawExt(id, x, y, xscale, yscale, rot, colour, alpha);
}

SURFACE_BUILTIN(draw_surface_stretched)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface_stretched", 5, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const float x = F(args, 1), y = F(args, 2), w = F(args, 3), h = F(args, 4);
    // The plain form fills in what the _ext form takes from the script: white, which leaves the
    // surface's colours as they are, and the current draw alpha.
    Surface_DrawStretched(id, x, y, w, h, 0xFFFFFF, DrawAlpha());
}

SURFACE_BUILTIN(draw_surface_stretched_ext)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface_stretched_ext", 7, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const float x = F(args, 1), y = F(args, 2), w = F(args, 3), h = F(args, 4);
    const int32_t colour = I(args, 5);
    const float alpha = F(args, 6);
    Surface_DrawStretched(id, x, y, w, h, colour, alpha);
}

SURFACE_BUILTIN(draw_surface_part)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface_part", 7, argc)) return;
    const int32_t id = I(args, 0);
    const float left = F(args, 1), top = F(args, 2), w = F(args, 3), h = F(args, 4), x = F(args, 5), y = F(args, 6);
    // There is no check up front here: Surface_DrawPart tells by its return value whether it could
    // draw, and false becomes the missing-surface report. All seven arguments are therefore
    // converted first, so a type error in any of them comes ahead of that report, unlike in
    // draw_surface. The _ext form works the same way.
    if (!Surface_DrawPart(id, left, top, w, h, x, y, 1.0f, 1.0f, 0xFFFFFF, DrawAlpha()))
        Error_ReportAction(MISSING_SURFACE, false);
}

SURFACE_BUILTIN(draw_surface_part_ext)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface_part_ext", 11, argc)) return;
    const int32_t id = I(args, 0);
    const float left = F(args, 1), top = F(args, 2), w = F(args, 3), h = F(args, 4), x = F(args, 5), y = F(args, 6);
    const float xscale = F(args, 7), yscale = F(args, 8);
    const int32_t colour = I(args, 9);
    const float alpha = F(args, 10);
    if (!Surface_DrawPart(id, left, top, w, h, x, y, xscale, yscale, colour, alpha))
        Error_ReportAction(MISSING_SURFACE, false);
}

SURFACE_BUILTIN(draw_surface_general)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface_general", 15, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const float left = F(args, 1), top = F(args, 2), w = F(args, 3), h = F(args, 4), x = F(args, 5), y = F(args, 6);
    const float xscale = F(args, 7), yscale = F(args, 8), rot = F(args, 9);
    // Four separate colours stand where draw_surface_part_ext has one. Together with the rotation
    // at index 9 they move alpha to index 14.
    const int32_t c1 = I(args, 10), c2 = I(args, 11), c3 = I(args, 12), c4 = I(args, 13);
    const float alpha = F(args, 14);
    Surface_DrawGeneral(id, left, top, w, h, x, y, xscale, yscale, rot, c1, c2, c3, c4, alpha);
}

SURFACE_BUILTIN(draw_surface_tiled)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface_tiled", 3, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const float x = F(args, 1), y = F(args, 2);
    // Tiles along both axes over the area from 0, 0 to the room's size, at scale 1, in white and
    // with the current draw alpha. The area follows the room and not the current target's size.
    Surface_DrawTiled(id, x, y, 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), 0xFFFFFF, DrawAlpha());
}

SURFACE_BUILTIN(draw_surface_tiled_ext)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("draw_surface_tiled_ext", 7, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const float x = F(args, 1), y = F(args, 2), xscale = F(args, 3), yscale = F(args, 4);
    const int32_t colour = I(args, 5);
    const float alpha = F(args, 6);
    Surface_DrawTiled(id, x, y, xscale, yscale, true, true, 0.0f, 0.0f, RoomWidth(), RoomHeight(), colour, alpha);
}

// ---- Reading back, saving and copying -----------------------------------------------------------

SURFACE_BUILTIN(surface_save)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("surface_save", 2, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const char* fileName = Arg_GetString(args, 1);
    const int32_t w = Surface_GetWidth(id), h = Surface_GetHeight(id);
    // Saves the whole surface at its own size. When the read gives null no file is written, and
    // the buffer is freed when the if statement ends.
    if (std::unique_ptr<uint8_t[]> pixels = ReadSurface(id, 0, 0, w, h)) WritePng(fileName, pixels.get(), w, h);
}

SURFACE_BUILTIN(surface_save_part)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("surface_save_part", 6, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const char* fileName = Arg_GetString(args, 1);
    // Unlike screen_save_part, the rectangle is not clipped: the file has exactly the requested
    // size, and parts beyond the surface come out as zero pixels.
    const int32_t x = I(args, 2), y = I(args, 3), w = I(args, 4), h = I(args, 5);
    if (std::unique_ptr<uint8_t[]> pixels = ReadSurface(id, x, y, w, h)) WritePng(fileName, pixels.get(), w, h);
}

SURFACE_BUILTIN(surface_getpixel_ext)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_getpixel_ext", 3, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const int32_t x = I(args, 1), y = I(args, 2);
    // Gives all four channels as one number. The packed value is unsigned, so a pixel with full
    // alpha becomes a positive real of up to 4294967295 and not a negative one.
    SetReal(result, ReadPixel(id, x, y));
}

SURFACE_BUILTIN(surface_getpixel)
{
    SURFACE_UNUSED;
    if (!Function_ArgCountIs("surface_getpixel", 3, argc)) return;
    const int32_t id = I(args, 0);
    if (!Existing(id)) return;
    const int32_t x = I(args, 1), y = I(args, 2);
    // The mask drops the alpha byte and keeps the colour: 0xFF302010 becomes 0x302010, which the
    // script sees as 3153936.
    SetReal(result, ReadPixel(id, x, y) & 0xFFFFFFu);
}

SURFACE_BUILTIN(surface_copy)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("surface_copy", 4, argc)) return;
    const int32_t dest = I(args, 0), x = I(args, 1), y = I(args, 2), src = I(args, 3);
    // Copies the whole source from its corner 0, 0. The source size is asked for before CopyRegion
    // checks that src exists; when that check fails the size goes unused.
    CopyRegion(dest, x, y, src, 0, 0, Surface_GetWidth(src), Surface_GetHeight(src));
}

SURFACE_BUILTIN(surface_copy_part)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("surface_copy_part", 8, argc)) return;
    const int32_t dest = I(args, 0), x = I(args, 1), y = I(args, 2), src = I(args, 3);
    const int32_t xs = I(args, 4), ys = I(args, 5), ws = I(args, 6), hs = I(args, 7);
    CopyRegion(dest, x, y, src, xs, ys, ws, hs);
}

// ---- The screen ------------------------------------------------------------------------------------

SURFACE_BUILTIN(screen_save)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("screen_save", 1, argc)) return;
    int32_t x1, y1, x2, y2;
    Window_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    // The window call gives two corners, while the save wants a size, hence the differences: edges
    // at 80 and 720 give a width of 640.
    SaveScreenRect(Arg_GetString(args, 0), x1, y1, x2 - x1, y2 - y1);
}

SURFACE_BUILTIN(screen_save_part)
{
    SURFACE_UNUSED, (void)result;
    if (!Function_ArgCountIs("screen_save_part", 5, argc)) return;
    const char* fileName = Arg_GetString(args, 0);
    // Held in 64 bits because the script may pass any 32-bit values, and the sums and differences
    // below could overflow in 32.
    int64_t x = I(args, 1), y = I(args, 2), w = I(args, 3), h = I(args, 4);
    // Cuts off the part left of the window and keeps the right edge in place: x = -10 with w = 100
    // becomes x = 0 with w = 90. The width has to be adjusted before x is set to 0. The same goes
    // for y and h below.
    if (x < 0)
    {
        w += x;
        x = 0;
    }
    if (y < 0)
    {
        h += y;
        y = 0;
    }
    // Cuts off the part beyond the right edge: in a client area 640 wide, x = 600 with w = 100
    // leaves 40. A start beyond the edge, such as x = 700, gives -60, which the test below turns
    // into no save at all.
    w = std::min<int64_t>(w, Window_GetClientWidth() - x);
    h = std::min<int64_t>(h, Window_GetClientHeight() - y);
    // After this test both sizes are positive and the rectangle lies within the client area, so
    // the casts back to 32 bits lose nothing.
    if (w > 0 && h > 0)
        SaveScreenRect(fileName, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                       static_cast<int32_t>(h));
}

// ---- Registration ---------------------------------------------------------------------------------

void Function_Surface_AddScreenRows()
{
// The macro is not bound to this function: it stays defined for the table in
// Function_Surface_AddRows and is removed at the end of that one. The two functions must keep this
// order.
#define ROW BUILTIN_ROW
    static const BuiltinRow rows[] = {
        ROW(screen_save, 1),
        ROW(screen_save_part, 5),
    };
    Function_AddRows(rows);
}

void Function_Surface_AddRows()
{
    // Each number repeats the argument count that the handler checks, as with 15 for
    // draw_surface_general, so a change to one needs the same change in the other. For
    // surface_create_ext the number stands only here, since its handler checks no count.
    static const BuiltinRow rows[] = {
        ROW(surface_create, 2),
        ROW(surface_create_ext, 3),
        ROW(surface_create_special, 3),
        ROW(surface_resize, 3),
        ROW(surface_free, 1),
        ROW(surface_exists, 1),
        ROW(surface_get_width, 1),
        ROW(surface_get_height, 1),
        ROW(surface_get_texture, 1),
        ROW(surface_get_target, 0),
        ROW(surface_set_target, 1),
        ROW(surface_get_target_ext, 1),
        ROW(surface_set_target_ext, 2),
        ROW(surface_reset_target, 0),
        ROW(surface_depth_disable, 1),
        ROW(surface_get_depth_disable, 0),
        ROW(draw_surface, 3),
        ROW(draw_surface_ext, 8),
        ROW(draw_surface_stretched, 5),
        ROW(draw_surface_stretched_ext, 7),
        ROW(draw_surface_part, 7),
        ROW(draw_surface_part_ext, 11),
        ROW(draw_surface_general, 15),
        ROW(draw_surface_tiled, 3),
        ROW(draw_surface_tiled_ext, 7),
        ROW(surface_save, 2),
        ROW(surface_save_part, 6),
        ROW(surface_getpixel, 3),
        ROW(surface_getpixel_ext, 3),
        ROW(surface_copy, 4),
        ROW(surface_copy_part, 8),
    };
    // The table is static, so its rows stay valid after this function returns.
    Function_AddRows(rows);
#undef ROW
}
