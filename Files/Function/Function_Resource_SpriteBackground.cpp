// Sprite and background built-ins: queries, loading from files and addresses, creation from
// the screen and surfaces, copies, changes that move the room's instances' boxes, PNG saving,
// and texture residency (prefetch and flush, one index or an array of them).
//
// Conventions of the resource built-ins: numbers and flags are written as reals (true 1,
// false 0), names as new strings. Problems are either a report (not fatal; the game goes on)
// or a line on the debug console, and the result is then a neutral value. Indices of deleted
// sprites and backgrounds are never given out again. The built-ins that change, copy, save or
// replace a sprite or background convert their arguments before they look it up: a script
// object's valueOf or toString run by a conversion may delete it.
#include "Files/Function/Function_Resource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Animation/Animation_Skeleton.h"
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/PNG_Main.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"

namespace
{
// ---- Shared helpers -------------------------------------------------------------------------

#define RESOURCE_BUILTIN(name) \
    void F_##name([[maybe_unused]] ScriptValue* result, CInstance*, CInstance*, [[maybe_unused]] int argc, \
                  [[maybe_unused]] ScriptValue* args)

inline void SetReal(ScriptValue* result, double value)
{
    ScriptValue_SetReal(result, value);
}

inline void SetName(ScriptValue* result, const char* name)
{
    // The slot's old value is released before the new string goes in, so whatever it held is given
    // up rather than written over.
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, name);
}

// A call with fewer arguments than the layout it chose reports the wrong count and does nothing.

inline int32_t I(ScriptValue* args, int n)
{
    // Any call to this can run script code, so a sprite or background pointer fetched before it
    // must be fetched again after it. That is why the built-ins below read their arguments first
    // and call Sprite_Get or Background_Data last.
    return Arg_GetInt32(args, n);
}
// A flag given as an integer: on when above 0.
inline bool Positive(ScriptValue* args, int n)
{
    // Zero and negative numbers both count as off, so a script passing -1 turns the flag off.
    return Arg_GetInt32(args, n) > 0;
}
// A flag read through the boolean conversion instead of the above 0 test of Positive.
// background_add, background_replace, the two filled backgrounds and the surface grab for
// backgrounds use it; the sprite built-ins and background_create_from_screen use Positive, so keep
// each with its own reader.
inline bool B(ScriptValue* args, int n)
{
    return Arg_GetBool(args, n);
}

// The instances of the room showing the sprite, active and deactivated alike, get their boxes
// marked out of date and are moved in the collision tree.
void MarkSpriteInstances(int32_t sprite)
{
    // Deactivated instances are included so that one activated later does not bring back a box
    // worked out from the old sprite data. The walk reads listNext after MarkMoved returns, so
    // that call must leave the instance linked in its list.
    for (InstanceList* list : {&RoomInstanceList, &RoomDeactivatedList})
        for (CInstance* instance = list->first; instance; instance = instance->listNext)
            if (instance->sprite_index == sprite) instance->MarkMoved();
}

// The RGBA bytes (red first) of a bitmap at width x height: the bitmap's pixels where it
// covers the area, transparent black elsewhere.
std::vector<uint8_t> BitmapRGBA(const CBitmap32* bitmap, int32_t width, int32_t height)
{
    // The zero fill is what makes uncovered pixels transparent black. The sizes are cast to size_t
    // without a check, so callers must pass a positive width and height and a bitmap that passed
    // HasUsableBitmap.
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    const int32_t bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
    // CopyRGBA is given no size, so it gets a buffer as large as the whole bitmap, and the
    // cropping or padding is done afterwards row by row.
    std::vector<uint8_t> own(static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4, 0);
    bitmap->CopyRGBA(own.data());
    // The smaller of the two sizes keeps the row copies inside both buffers. A 4 x 4 bitmap asked
    // for at 6 x 3 copies three rows of 16 bytes; row 1 goes from byte 16 of own to byte 24 of
    // out, and the last two pixels of the row stay zero.
    const int32_t w = std::min(width, bw), h = std::min(height, bh);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * width * 4], &own[static_cast<size_t>(y) * bw * 4],
                    static_cast<size_t>(w) * 4);
    return out;
}

bool HasUsableBitmap(const CBitmap32* bitmap)
{
    // The order matters: the null test guards the calls after it, and the sizes are asked for only
    // once the bitmap says it is valid.
    return bitmap && bitmap->IsValid() && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

// ---- Texture residency ----------------------------------------------------------------------

enum class Residency
{
    Prefetch,
    // Flushing has one step more than prefetching: the built-ins call GR_Batch_Flush before the
    // first texture is touched.
    Flush,
};

void ApplyToTexture(int32_t id, Residency what)
{
    // Ids are filtered before they get here: ApplyToHandle drops negative ones and ApplyToSprite
    // asks GR_Texture_Exists about atlas pages. The null test below covers table entries that are
    // still empty.
    DeviceTexture* texture = GR_Texture_Get(id);
    if (!texture) return; // an empty or unknown table entry
    if (what == Residency::Prefetch)
        GR_D3D_PrefetchTexture(texture);
    else
        GR_D3D_FlushTexture(texture);
}

// A page entry names its page's texture; otherwise the handle is a texture id, -1 none.
void ApplyToHandle(TextureHandle handle, Residency what)
{
    // When there is an entry, handle.id is not looked at, which is why ApplyToBackground can pass
    // -1 beside its entry.
    const int32_t id = handle.entry ? handle.entry->tp : handle.id;
    if (id >= 0) ApplyToTexture(id, what);
}

void ApplyToFrames(const CSprite* sprite, Residency what)
{
    // Frames are handled one by one with no merging of shared textures: a sprite whose 8 frames
    // lie on one page makes 8 requests for the same texture. A sprite without frames does nothing
    // and still counts as handled.
    for (int32_t f = 0; f < sprite->numb; ++f)
        ApplyToHandle(sprite->GetFrameTexture(f), what);
}

void ApplyToBackground(const CBackground* background, Residency what)
{
    // The handle made below points at this local entry, so it is good only during the call to
    // ApplyToHandle and must not be kept.
    TexturePageEntry entry;
    if (background->GetPageEntry(&entry))
        ApplyToHandle(TextureHandle{&entry, -1}, what);
    else
        ApplyToHandle(TextureHandle{nullptr, background->GetTextureId()}, what);
}

// The console lines of one residency built-in (each takes the index or array position).
struct ResidencyLines
{
    // These four strings are handed to Printf as the format itself, with one integer argument. A
    // new text therefore needs exactly one %d and no other conversion.
    const char* notFound;
    const char* vector;
    const char* noSkeleton;
    // Printed for each atlas page whose id is -1, but the number shown is the sprite's index and
    // not the page's, so a sprite with two such pages prints the same line twice.
    const char* badPage;
};

// The four tables differ only in the built-in they name, so that one shared routine can still tell
// the console which function the game called.
const ResidencyLines kSpritePrefetch = {
    "sprite_prefetch: Sprite id %d not found\n", "sprite_prefetch: not supported for vector sprites (sprite id %d)\n",
    "sprite_prefetch: spine sprite does not have skeleton (sprite id %d)\n",
    "sprite_prefetch: spine sprite atlas texture not valid (sprite id %d)\n"};
const ResidencyLines kSpriteFlush = {
    "sprite_flush: Sprite id %d not found\n", "sprite_flush: not supported for vector sprites (sprite id %d)\n",
    "sprite_flush: spine sprite does not have skeleton (sprite id %d)\n",
    "sprite_flush: spine sprite atlas texture not valid (sprite id %d)\n"};
const ResidencyLines kSpritePrefetchMulti = {
    "sprite_prefetch_multi: Sprite id %d not found\n",
    "sprite_prefetch_multi: not supported for vector sprites (sprite id %d)\n",
    "sprite_prefetch_multi: spine sprite does not have skeleton (sprite id %d)\n",
    "sprite_prefetch_multi: spine sprite atlas texture not valid (sprite id %d)\n"};
const ResidencyLines kSpriteFlushMulti = {
    "sprite_flush_multi: Sprite id %d not found\n",
    "sprite_flush_multi: not supported for vector sprites (sprite id %d)\n",
    "sprite_flush_multi: spine sprite does not have skeleton (sprite id %d)\n",
    "sprite_flush_multi: spine sprite atlas texture not valid (sprite id %d)\n"};

// A sprite's textures; false when the sprite is a vector or skeleton sprite (those end a
// whole call with -1 after their pages are handled).
bool ApplyToSprite(const CSprite* sprite, int32_t index, Residency what, const ResidencyLines& lines)
{
    // The kind is tested first because ApplyToFrames is meant for what is left after the vector
    // and skeleton cases, whose textures are not reached through frames here.
    if (sprite->kind == SPRITE_KIND_VECTOR)
    {
        DebugConsole->Printf(lines.vector, index);
        return false;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON)
    {
        const CSkeletonSprite* skeleton = sprite->skeletonData;
        if (!skeleton)
        {
            DebugConsole->Printf(lines.noSkeleton, index);
            return false;
        }
        // A bad page does not stop the loop; the pages after it are still prefetched or flushed.
        for (int32_t page = 0; page < skeleton->AtlasPageCount(); ++page)
        {
            const int32_t id = skeleton->AtlasPageTexture(page);
            // Two kinds of missing page are told apart: an id of -1 gets a console line, while
            // another id that names no existing texture is passed over in silence.
            if (id == -1)
                DebugConsole->Printf(lines.badPage, index);
            else if (GR_Texture_Exists(id))
                ApplyToTexture(id, what);
        }
        // This is false even when every page was handled. In the array [3, 7, 9] with 7 a skeleton
        // sprite, the textures of 3 and 7 are handled, 9 is not reached and the built-in answers
        // -1.
        return false;
    }
    ApplyToFrames(sprite, what);
    return true;
}

void SpriteResidency(ScriptValue* result, ScriptValue* args, Residency what, const ResidencyLines& lines)
{
    // The -1 is written in advance for the vector and skeleton cases, where ApplyToSprite answers
    // false and nothing more is written. It also stands while the argument conversion below runs.
    SetReal(result, -1.0);
    const int32_t index = I(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite)
    {
        DebugConsole->Printf(lines.notFound, index);
        // A missing sprite answers 0, the same as a sprite that was handled; what sets it apart is
        // the console line.
        SetReal(result, 0.0);
        return;
    }
    // Drawing still waiting in the batch may use the textures, so it is sent out before they are
    // flushed. This comes after the lookup, so a bad index does not break the batch.
    if (what == Residency::Flush) GR_Batch_Flush();
    if (ApplyToSprite(sprite, index, what, lines)) SetReal(result, 0.0);
}

void BackgroundResidency(ScriptValue* result, ScriptValue* args, Residency what, const char* notFound)
{
    SetReal(result, -1.0);
    const int32_t index = I(args, 0);
    // The flow is that of SpriteResidency without the kinds: a found background and a missing one
    // both end with 0, and nothing here leaves -1 behind once the index has been converted.
    const CBackground* background = Background_Data(index);
    if (!background)
    {
        DebugConsole->Printf(notFound, index);
        SetReal(result, 0.0);
        return;
    }
    if (what == Residency::Flush) GR_Batch_Flush();
    ApplyToBackground(background, what);
    SetReal(result, 0.0);
}

// The lines of a _multi form besides the per-resource ones.
struct MultiLines
{
    // This text and the next are printed through "%s", so they hold no number and a percent sign
    // in them would print as it is.
    const char* notArray;
    const char* invalidArray;
    // Used as a format with one %d, filled with the element's position in the array, counted from
    // 0, and not with a sprite or background index.
    const char* wrongType;
};

// The one row of a one-dimensional array argument, after its kind and shape are checked;
// null (after the matching line) otherwise.
const ArrayRow* MultiRow(const ScriptValue* value, const MultiLines& lines)
{
    // The argument is not converted: a single number is refused with the notArray line and is not
    // taken as an array of one.
    if (value->kind != static_cast<uint32_t>(ValueKind::Array))
    {
        DebugConsole->Printf("%s", lines.notArray);
        return nullptr;
    }
    const ValueArray* array = value->arr;
    // Exactly one row is accepted, so a two-dimensional array is refused. A null values pointer is
    // allowed when the length is 0, which lets an empty array through as valid.
    if (!array || !array->rows || array->rowCount != 1 || array->rows[0].length < 0 ||
        (array->rows[0].length > 0 && !array->rows[0].values))
    {
        DebugConsole->Printf("%s", lines.invalidArray);
        return nullptr;
    }
    // The row still belongs to the script's array and is not a copy, so it may be used only while
    // nothing changes that array.
    return &array->rows[0];
}

// Calls handle(index) for every real element; an element of another kind gets the
// wrong-type line. handle answers false to end the whole call with -1.
template <typename Handle>
void ForEachMultiIndex(ScriptValue* result, ScriptValue* args, int argc, Residency what, const MultiLines& lines,
                       Handle handle)
{
    // The -1 stays for a wrong argument count, a value that is no array, an array of the wrong
    // shape, and a handler that ends the call early. Those returns below write nothing themselves.
    SetReal(result, -1.0);
    if (!Function_ArgsPassed(argc, 1)) return;
    const ArrayRow* row = MultiRow(&args[0], lines);
    if (!row) return;
    // One batch flush serves the whole array. It is done before the first element, and also for an
    // empty array.
    if (what == Residency::Flush) GR_Batch_Flush();
    for (int32_t i = 0; i < row->length; ++i)
    {
        const ScriptValue* element = &row->values[i];
        // The kind is compared and the number read directly, with no argument conversion. So no
        // valueOf runs inside the loop, and the row pointer taken above stays good while it is
        // walked.
        if (element->kind != static_cast<uint32_t>(ValueKind::Real))
        {
            DebugConsole->Printf(lines.wrongType, i);
            // An element of the wrong kind is skipped and does not spoil the result: an array of a
            // text and a valid bitmap sprite's index prints one line and still answers 0.
            continue;
        }
        // Returning here skips the final write, so the -1 from the top becomes the answer and the
        // elements after this one are not visited.
        if (!handle(Real_TruncToInt32(element->real))) return;
    }
    // Reached when the handler stopped nothing, which includes an empty array and an array whose
    // elements were all of the wrong kind.
    SetReal(result, 0.0);
}

void SpriteResidencyMulti(ScriptValue* result, ScriptValue* args, int argc, Residency what, const MultiLines& lines,
                          const ResidencyLines& spriteLines)
{
    // The lambda holds its captures by reference. That is sound because ForEachMultiIndex calls it
    // before returning and does not store it.
    ForEachMultiIndex(result, args, argc, what, lines, [&](int32_t index) {
        const CSprite* sprite = Sprite_Get(index);
        if (!sprite)
        {
            DebugConsole->Printf(spriteLines.notFound, index);
            // True means go on: a missing sprite gets its console line and the rest of the array
            // is still handled. This differs from a vector or skeleton sprite, for which
            // ApplyToSprite's false ends the call.
            return true;
        }
        return ApplyToSprite(sprite, index, what, spriteLines);
    });
}

void BackgroundResidencyMulti(ScriptValue* result, ScriptValue* args, int argc, Residency what,
                              const MultiLines& lines, const char* notFound)
{
    ForEachMultiIndex(result, args, argc, what, lines, [&](int32_t index) {
        if (const CBackground* background = Background_Data(index))
            ApplyToBackground(background, what);
        else
            DebugConsole->Printf(notFound, index);
        // Backgrounds have no kind that ends the call, so -1 can come only from the argument
        // checks in ForEachMultiIndex.
        return true;
    });
}

// ---- Sprite queries -------------------------------------------------------------------------

// A numeric query: the field of a valid sprite, -1 for an invalid index.
template <int32_t CSprite::*Field> RESOURCE_BUILTIN(SpriteInt)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CSprite* sprite = Sprite_Get(I(args, 0));
    // The -1 is not proof of a missing sprite for every field: sprite_set_offset can store an
    // origin of -1, and sprite_get_xoffset then answers the same number. sprite_exists tells the
    // two apart.
    SetReal(result, sprite ? static_cast<double>(sprite->*Field) : -1.0);
}

// The flag version has three answers: 1, 0, and -1 for an invalid index. A script that tests for
// above 0 therefore sees a missing sprite as having the flag off.
template <bool CSprite::*Field> RESOURCE_BUILTIN(SpriteFlag)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CSprite* sprite = Sprite_Get(I(args, 0));
    SetReal(result, sprite ? (sprite->*Field ? 1.0 : 0.0) : -1.0);
}

RESOURCE_BUILTIN(sprite_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, Sprite_Exists(I(args, 0)) ? 1.0 : 0.0);
}

RESOURCE_BUILTIN(sprite_get_name)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The index goes to Sprite_GetName unchecked, so the text given for an invalid index is
    // decided there and not here.
    SetName(result, Sprite_GetName(I(args, 0)));
}

RESOURCE_BUILTIN(sprite_get_speed)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t index = I(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    // Unlike the queries made from SpriteInt, this one prints a console line for a bad index, so
    // it needs the index by itself and not just the sprite.
    if (!sprite) DebugConsole->Printf("Sprite id %d not found\n", index);
    SetReal(result, sprite ? static_cast<double>(sprite->playbackSpeed) : -1.0);
}

RESOURCE_BUILTIN(sprite_get_speed_type)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t index = I(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) DebugConsole->Printf("Sprite id %d not found\n", index);
    // This is the number sprite_set_speed stored, handed back without being interpreted.
    SetReal(result, sprite ? static_cast<double>(sprite->speedType) : -1.0);
}

// Built-ins kept for old games that answer a constant whatever they are given.
RESOURCE_BUILTIN(Zero)
{
    // Three rows of the table lead here: sprite_get_tpe and the two cache size setters. The
    // argument count is not checked, so any call to them is accepted.
    SetReal(result, 0.0);
}

RESOURCE_BUILTIN(Unsupported)
{
    // Four rows lead here: adding and replacing a sprite from a sprite, and the same pair for
    // backgrounds. As the arguments are not read, no conversion runs.
    DebugConsole->Printf("%s", "unsupported function");
    SetReal(result, -1.0);
}

// ---- Sprite loading and creation -----------------------------------------------------------

RESOURCE_BUILTIN(sprite_add)
{
    // The argument count picks the layout. Exactly 6 selects the short one; any other count is
    // measured against the older layout, so a call with 7 is reported as having too few for 8.
    if (argc == 6)
    {
        const char* file = Arg_GetString(args, 0);
        const int32_t frames = I(args, 1);
        const bool remove = Positive(args, 2), smooth = Positive(args, 3);
        const int32_t x = I(args, 4), y = I(args, 5);
        // The short layout has no precise or preload flag, and both go in as false. For a call
        // with 4, 1, 0, 8, 8 after the file name, that means four frames, background removed, no
        // smoothing and the origin at 8, 8.
        SetReal(result, Sprite_Add(file, frames, remove, smooth, false, false, x, y));
        return;
    }
    // The older layout: file, frames, precise, transparent, smooth, preload, x and y origin.
    if (!Function_ArgsPassed(argc, 8)) return;
    const char* file = Arg_GetString(args, 0);
    const int32_t frames = I(args, 1);
    // The script gives precise first, but Sprite_Add takes remove and smooth before precise and
    // preload. All four are bool, so a mix-up in the call below would compile without a word.
    const bool precise = Positive(args, 2), remove = Positive(args, 3), smooth = Positive(args, 4),
               preload = Positive(args, 5);
    const int32_t x = I(args, 6), y = I(args, 7);
    SetReal(result, Sprite_Add(file, frames, remove, smooth, precise, preload, x, y));
}

RESOURCE_BUILTIN(sprite_replace)
{
    SetReal(result, -1.0);
    // Other counts answer -1 without the usual wrong count report, since Function_ArgsPassed is
    // not called here.
    if (argc != 7 && argc != 9) return;
    const int32_t index = I(args, 0);
    // This first test spares a missing sprite the remaining conversions; it cannot stand in for
    // the second test, which comes after them.
    if (!Sprite_Exists(index)) return;
    const char* file = Arg_GetString(args, 1);
    const int32_t frames = I(args, 2);
    bool remove, smooth, flag1, flag2;
    int32_t x, y;
    if (argc == 7)
    {
        remove = Positive(args, 3);
        smooth = Positive(args, 4);
        // The seven-argument layout has no place for these two, so both are on. In the
        // nine-argument layout the script decides them.
        flag1 = flag2 = true;
        x = I(args, 5);
        y = I(args, 6);
    }
    else
    {
        // The extra flags are not appended at the end but stand among the others: flag1 comes
        // before remove and flag2 after smooth. So argument 3 is remove in the short layout and
        // flag1 in the long one, and the origin moves from 5 and 6 to 7 and 8.
        flag1 = Positive(args, 3);
        remove = Positive(args, 4);
        smooth = Positive(args, 5);
        flag2 = Positive(args, 6);
        x = I(args, 7);
        y = I(args, 8);
    }
    if (!Sprite_Exists(index)) return; // deleted by a conversion
    // A script can tell three outcomes apart: -1 when nothing was tried, 0 when the replacement
    // failed and 1 when it worked.
    SetReal(result, Sprite_Replace(index, file, frames, remove, smooth, flag1, flag2, x, y) ? 1.0 : 0.0);
}

// How a grabbed image becomes a sprite's only frame.
struct SpriteFromImage
{
    // The members are filled by position in braces at the callers, so changing their order here
    // silently changes the meaning of four calls below.
    bool precise, removeBackground, smooth, preload;
    int32_t xOrigin, yOrigin;
    // In the two short layouts this is the opposite of removeBackground. The ten-argument screen
    // layout passes false and the eleven-argument surface layout passes true, whatever their
    // transparent flag says.
    bool keepAlpha;
};

// Where a new sprite's image comes from: the screen, or the surface of that index.
struct ImageSource
{
    bool surface;
    // Not read for the screen; the callers put 0 there.
    int32_t index;
};

// The rectangle is x, y, width and height, four values that the caller must supply. The unique_ptr
// takes over the grabbed bitmap, and it may be null, which the users of Grab test for.
std::unique_ptr<TBitmap> GrabScreen(const int32_t* rect)
{
    return std::unique_ptr<TBitmap>(GR_GrabScreenRect(rect[0], rect[1], rect[2], rect[3]));
}

// The image of a source: the screen's rectangle or the surface's.
std::unique_ptr<TBitmap> Grab(ImageSource from, const int32_t* rect)
{
    // For the screen, from.index is left alone. Both branches hand the caller a bitmap it owns, so
    // the creating and adding code below need not know where it came from.
    if (!from.surface) return GrabScreen(rect);
    return std::unique_ptr<TBitmap>(Surface_GetBitmap(from.index, rect[0], rect[1], rect[2], rect[3]));
}

// The new empty sprite's index is the result at once; an image rebuilds it as one frame. The
// caller converts every argument before the sprite is made: a script object's valueOf run by a
// conversion could otherwise delete the new sprite while it is being built.
void CreateSpriteFrom(ScriptValue* result, ImageSource from, const int32_t* rect, const SpriteFromImage& how)
{
    // The slot is made before the grab. If the grab then gives no image, the sprite stays empty
    // but exists, and the script holds a valid index that it has to delete itself.
    const int32_t index = Sprite_CreateEmpty();
    SetReal(result, index);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    std::unique_ptr<TBitmap> image = Grab(from, rect);
    if (!image) return;
    // The image is only lent: it is freed when this function returns, so CreateFromBitmap must
    // copy whatever the sprite needs to keep.
    sprite->CreateFromBitmap(image.get(), how.precise, how.removeBackground, how.smooth, how.preload, how.xOrigin,
                             how.yOrigin, how.keepAlpha);
}

RESOURCE_BUILTIN(sprite_create_from_screen)
{
    if (argc == 8)
    {
        // Values in a braced list are evaluated from left to right, so the conversions run in
        // argument order here. Written as the arguments of an ordinary call, their order would not
        // be fixed.
        const int32_t rect[4] = {I(args, 0), I(args, 1), I(args, 2), I(args, 3)};
        // Read once into a variable because it is used twice below, as removeBackground and
        // negated as keepAlpha. Reading it twice would run a script object's conversion twice.
        const bool remove = Positive(args, 4);
        // The short screen layout makes the sprite precise and preloaded; neither can be chosen by
        // the script. The index 0 is a filler, as the source is the screen.
        CreateSpriteFrom(result, {false, 0}, rect,
                         {true, remove, Positive(args, 5), true, I(args, 6), I(args, 7), !remove});
        return;
    }
    // The older layout: x, y, w, h, precise, transparent, smooth, preload, x and y origin.
    if (!Function_ArgsPassed(argc, 10)) return;
    const int32_t rect[4] = {I(args, 0), I(args, 1), I(args, 2), I(args, 3)};
    // keepAlpha is false here even when the transparent flag is off, which is where this layout
    // differs from the short one.
    CreateSpriteFrom(result, {false, 0}, rect,
                     {Positive(args, 4), Positive(args, 5), Positive(args, 6), Positive(args, 7), I(args, 8),
                      I(args, 9), false});
}

RESOURCE_BUILTIN(sprite_create_from_surface)
{
    // Here the long layout is the one matched exactly and the short one is the fallback, the
    // reverse of the screen form. So a count other than 11 is measured against 9.
    if (argc == 11)
    {
        // surface, x, y, w, h, precise, transparent, smooth, preload, x and y origin.
        const int32_t surface = I(args, 0);
        const int32_t rect[4] = {I(args, 1), I(args, 2), I(args, 3), I(args, 4)};
        CreateSpriteFrom(result, {true, surface}, rect,
                         {Positive(args, 5), Positive(args, 6), Positive(args, 7), Positive(args, 8),
                          I(args, 9), I(args, 10), true});
        return;
    }
    if (!Function_ArgsPassed(argc, 9)) return;
    const int32_t surface = I(args, 0);
    const int32_t rect[4] = {I(args, 1), I(args, 2), I(args, 3), I(args, 4)};
    // In the nine-argument layout the flags are remove at 5 and smooth at 6, so argument 5, which
    // is precise in the long layout, has another meaning here.
    const bool remove = Positive(args, 5);
    // The sprite is made precise but not preloaded, while the short screen layout turns both on.
    CreateSpriteFrom(result, {true, surface}, rect,
                     {true, remove, Positive(args, 6), false, I(args, 7), I(args, 8), !remove});
}

// One more frame for an existing bitmap sprite (argument 0) from the image.
// The sprite a frame is added to, or null after the report of why it takes none.
CSprite* FrameTarget(int32_t index, const char* notBitmap, const char* needsBitmaps)
{
    CSprite* sprite = Sprite_Get(index);
    // A missing sprite gives null in silence; the reports are kept for sprites that exist but are
    // of the wrong sort.
    if (!sprite) return nullptr;
    if (sprite->kind != SPRITE_KIND_BITMAP)
    {
        Error_ReportAction(notBitmap, false);
        return nullptr;
    }
    // A null needsBitmaps switches this check off, as the screen form does. With a text, the
    // sprite must still hold its frames' bitmaps in memory, not just have frames.
    if (needsBitmaps && (sprite->bitmapCount <= 0 || !sprite->frameBitmaps))
    {
        Error_ReportAction(needsBitmaps, false);
        return nullptr;
    }
    return sprite;
}

// The values are read in argument order: the sprite, the surface (argument 1 of the surface
// form), the rectangle and the two flags.
void AddSpriteFrameFrom(ScriptValue* args, bool surface, const char* notBitmap, const char* needsBitmaps)
{
    const int32_t index = I(args, 0);
    // The target is tested before the other conversions, so a sprite of the wrong kind is reported
    // without a grab. The pointer is not kept, since the conversions that follow may make it
    // stale.
    if (!FrameTarget(index, notBitmap, needsBitmaps)) return;
    const ImageSource from = {surface, surface ? I(args, 1) : 0};
    // The screen form has its rectangle at arguments 1 to 4 and its flags at 5 and 6, seven in
    // all. The surface form is shifted by one: rectangle at 2 to 5, flags at 6 and 7, eight in
    // all.
    const int32_t first = surface ? 2 : 1;
    const int32_t rect[4] = {I(args, first), I(args, first + 1), I(args, first + 2), I(args, first + 3)};
    const bool remove = Positive(args, first + 4);
    const bool smooth = Positive(args, first + 5);
    std::unique_ptr<TBitmap> image = Grab(from, rect);
    // A failed grab leaves the sprite as it was, with no report from here.
    if (!image) return;
    // The conversions (the surface's among them) may have deleted the sprite or changed it.
    if (CSprite* sprite = FrameTarget(index, notBitmap, needsBitmaps))
        sprite->AddFrameFromBitmap(image.get(), remove, smooth, !remove);
}

RESOURCE_BUILTIN(sprite_add_from_screen)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    // The null leaves out the kept bitmaps check, so a bitmap sprite without bitmaps in memory is
    // let through to AddFrameFromBitmap.
    AddSpriteFrameFrom(args, false, "sprite_add_from_screen: not supported with vector sprites", nullptr);
}

RESOURCE_BUILTIN(sprite_add_from_surface)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    AddSpriteFrameFrom(args, true, "sprite_add_from_surface: not supported with vector sprites",
                       "sprite_add_from_surface() requires the destination sprite to have been duplicated");
}

// ---- Copies and deletion ----------------------------------------------------------------------

// The texts of the two-sprite built-ins, in the order their checks are made.
struct TwoSpriteTexts
{
    // One text serves for either sprite, so the report does not say which of the two is missing.
    const char* missing;
    const char* destinationVector;
    const char* sourceVector;
    const char* destinationSkeleton;
    const char* sourceSkeleton;
};

// Both sprites of a two-sprite built-in, or false after the first failing check's report.
bool TwoSprites(int32_t to, int32_t from, const TwoSpriteTexts& texts, CSprite** destination,
                CSprite** source)
{
    *destination = Sprite_Get(to);
    *source = Sprite_Get(from);
    // The null test has to come first because the others read through both pointers. The two
    // vector tests come before the skeleton tests, so a skeleton destination with a vector source
    // reports the source.
    const char* problem = !*destination || !*source                         ? texts.missing
                          : (*destination)->kind == SPRITE_KIND_VECTOR     ? texts.destinationVector
                          : (*source)->kind == SPRITE_KIND_VECTOR          ? texts.sourceVector
                          : (*destination)->kind == SPRITE_KIND_SKELETON   ? texts.destinationSkeleton
                          : (*source)->kind == SPRITE_KIND_SKELETON        ? texts.sourceSkeleton
                                                                           : nullptr;
    if (problem) Error_ReportAction(problem, false);
    // After false the two output pointers have still been written and either may be null, so the
    // caller must not use them.
    return problem == nullptr;
}

RESOURCE_BUILTIN(sprite_assign)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    static const TwoSpriteTexts texts = {
        "Cannot assign to or from non-existing sprite",
        "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
        "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
        "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
        "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"};
    // Both conversions are done before TwoSprites looks anything up, so the second one cannot
    // leave the first pointer dangling.
    const int32_t to = I(args, 0), from = I(args, 1);
    CSprite *destination, *source;
    // The pointers serve only for the checks, as Sprite_Assign works from the indices. The result
    // slot is not written on success or on failure.
    if (!TwoSprites(to, from, texts, &destination, &source)) return;
    if (!Sprite_Assign(to, from)) Error_ReportAction("Error assigning a sprite.", false);
}

RESOURCE_BUILTIN(sprite_merge)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    static const TwoSpriteTexts texts = {
        "Cannot merge to or from non-existing sprite",
        "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite",
        "sprite_merge: not supported for vector sprites - source sprite is a vector sprite",
        "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
        "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"};
    const int32_t to = I(args, 0), from = I(args, 1);
    CSprite *destination, *source;
    if (!TwoSprites(to, from, texts, &destination, &source)) return;
    // No conversion has run since TwoSprites fetched the pointers, so both are still current.
    destination->Merge(source);
}

RESOURCE_BUILTIN(sprite_duplicate)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t index = I(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite)
    {
        // A missing sprite answers -1 without a report. The vector and skeleton cases are the
        // other way round: they report and leave the result slot untouched.
        SetReal(result, -1.0);
        return;
    }
    if (sprite->kind == SPRITE_KIND_VECTOR)
    {
        Error_ReportAction("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite->kind == SPRITE_KIND_SKELETON)
    {
        Error_ReportAction("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    SetReal(result, Sprite_Duplicate(index));
}

RESOURCE_BUILTIN(sprite_delete)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t index = I(args, 0);
    // Testing first separates the answers: -1 for a sprite that was not there, 0 for a deletion
    // that failed and 1 for one that worked.
    if (!Sprite_Exists(index))
    {
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, Sprite_Delete(index) ? 1.0 : 0.0);
}

// ---- Sprite changes -------------------------------------------------------------------------

RESOURCE_BUILTIN(sprite_set_offset)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t index = I(args, 0), x = I(args, 1), y = I(args, 2);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    sprite->xOrigin = x;
    sprite->yOrigin = y;
    // A bitmap sprite's cull radius is measured from the origin to the frame's corners: a
    // stale one would cull a frame that shows.
    if (sprite->kind == SPRITE_KIND_BITMAP) sprite->ComputeCullRadius();
    // The instances' boxes depend on the origin, so leaving this out would have collisions tested
    // against the place the sprite had before the change.
    MarkSpriteInstances(index);
}

RESOURCE_BUILTIN(sprite_set_bbox_mode)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = I(args, 0), mode = I(args, 1);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    // The mode is passed on as given, without a range check here. The marking has to follow the
    // change, so that boxes worked out again use the new values.
    sprite->SetBoundingBoxMode(mode);
    MarkSpriteInstances(index);
}

RESOURCE_BUILTIN(sprite_set_bbox)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    const int32_t index = I(args, 0);
    // The four numbers go to SetBoundingBox in the order the script gave them; they are neither
    // sorted nor clipped to the sprite here.
    const int32_t box[4] = {I(args, 1), I(args, 2), I(args, 3), I(args, 4)};
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    sprite->SetBoundingBox(box);
    MarkSpriteInstances(index);
}

RESOURCE_BUILTIN(sprite_set_precise)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = I(args, 0);
    const bool on = Positive(args, 1);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    // Only turning precision on can be refused, and only for a sprite that is not a bitmap and has
    // neither sort of mask. One with maskCount 0 and rawMaskCount 3 passes, and turning it off
    // goes through for any kind.
    if (on && sprite->kind != SPRITE_KIND_BITMAP && sprite->maskCount <= 0 && sprite->rawMaskCount <= 0)
    {
        Error_ReportAction(
            "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated",
            false);
        // The refusal leaves the flag and the instances as they were.
        return;
    }
    sprite->SetPrecise(on);
    MarkSpriteInstances(index);
}

RESOURCE_BUILTIN(sprite_collision_mask)
{
    if (!Function_ArgsPassed(argc, 9)) return;
    const int32_t index = I(args, 0);
    const bool separate = Positive(args, 1);
    const int32_t mode = I(args, 2);
    const int32_t box[4] = {I(args, 3), I(args, 4), I(args, 5), I(args, 6)};
    const int32_t shape = I(args, 7);
    // The tolerance is an alpha: it goes in the top byte of a colour.
    const uint32_t tolerance = static_cast<uint32_t>(I(args, 8)) << 24;
    CSprite* sprite = Sprite_Get(index);
    // A sprite without frames is passed over in silence, as there is nothing to build a mask from.
    if (!sprite || sprite->numb <= 0) return;
    if (sprite->kind != SPRITE_KIND_BITMAP)
    {
        Error_ReportAction("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // The flag is set before the masks are made, so SetCollisionMask already finds the sprite
    // marked as precise.
    sprite->precise = true;
    // A tolerance of 16 arrives as 0x10000000 and one of 200 as 0xC8000000. The shift is done
    // unsigned, so it cannot overflow into the sign, and just the low eight bits survive: 256 acts
    // like 0.
    sprite->SetCollisionMask(separate, mode, box, shape, tolerance);
}

RESOURCE_BUILTIN(sprite_set_alpha_from_sprite)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = I(args, 0), from = I(args, 1);
    CSprite* sprite = Sprite_Get(index);
    const CSprite* source = Sprite_Get(from);
    // A missing sprite on either side ends the call without a report; the kind checks below look
    // at the sprite to change before the source.
    if (!sprite || !source) return;
    if (sprite->kind != SPRITE_KIND_BITMAP)
    {
        Error_ReportAction(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite",
            false);
        return;
    }
    if (source->kind != SPRITE_KIND_BITMAP)
    {
        Error_ReportAction("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                           "transparency from is a vector sprite",
                           false);
        return;
    }
    sprite->SetAlphaFromSprite(source);
}

RESOURCE_BUILTIN(sprite_set_speed)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t index = I(args, 0);
    const float speed = Arg_GetFloat(args, 1);
    const int32_t type = I(args, 2);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite)
    {
        DebugConsole->Printf("Sprite id %d not found\n", index);
        return;
    }
    // Speed and type are stored as given, without a check of range or meaning, and the two speed
    // queries read them back.
    sprite->playbackSpeed = speed;
    sprite->speedType = type;
}

// ---- Saving as PNG ------------------------------------------------------------------------------

RESOURCE_BUILTIN(sprite_save)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t index = I(args, 0), frame = I(args, 1);
    const char* file = Arg_GetString(args, 2);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) return;
    if (sprite->kind != SPRITE_KIND_BITMAP)
    {
        Error_ReportAction("sprite_save: not supported for vector sprites", false);
        return;
    }
    // The frame is tested against both counts because a sprite may hold fewer bitmaps than it has
    // frames. A frame number out of range becomes null and so ends in the same console line as
    // missing bitmap data.
    const CBitmap32* bitmap = (frame >= 0 && frame < sprite->numb && frame < sprite->bitmapCount && sprite->frameBitmaps)
                                  ? sprite->frameBitmaps[frame]
                                  : nullptr;
    if (!HasUsableBitmap(bitmap) || sprite->width <= 0 || sprite->height <= 0)
    {
        DebugConsole->Printf("%s", "sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The file name is tested last, so the reports about the sprite appear even when no name was
    // given.
    if (!file) return;
    // The picture has the sprite's size and not the bitmap's: a larger bitmap is cropped and a
    // smaller one is padded with transparent black.
    const std::vector<uint8_t> rgba = BitmapRGBA(bitmap, sprite->width, sprite->height);
    write_png_file(file, rgba.data(), sprite->width, sprite->height);
}

RESOURCE_BUILTIN(sprite_save_strip)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = I(args, 0);
    const char* file = Arg_GetString(args, 1);
    const CSprite* sprite = Sprite_Get(index);
    // Here a null file name ends the call before any report about the sprite, unlike in
    // sprite_save.
    if (!sprite || !file) return;
    if (sprite->kind != SPRITE_KIND_BITMAP)
    {
        Error_ReportAction("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    const int32_t count = sprite->numb, w = sprite->width, h = sprite->height;
    if (count <= 0 || w <= 0 || h <= 0) return;
    // The frames stand side by side, so the strip is one frame high. The product is made in size_t
    // because count times width may not fit in 32 bits.
    const size_t stripWidth = static_cast<size_t>(count) * static_cast<size_t>(w);
    int32_t bytes = 0;
    // The width must fit an int32_t for write_png_file, and Bitmap_PixelBytes must accept the
    // area. Four frames of 32 x 32 make a strip 128 wide that needs 128 x 32 x 4 = 16384 bytes.
    if (stripWidth > 0x7FFFFFFF || !Bitmap_PixelBytes(static_cast<int64_t>(stripWidth), h, &bytes)) return;
    // Opaque black where a frame leaves no pixel.
    std::vector<uint8_t> strip(static_cast<size_t>(bytes), 0);
    // Byte 3 of each pixel is its alpha; the other three stay 0, which gives opaque black.
    for (size_t p = 3; p < strip.size(); p += 4)
        strip[p] = 255;
    for (int32_t i = 0; i < count; ++i)
    {
        const CBitmap32* bitmap = (i < sprite->bitmapCount && sprite->frameBitmaps) ? sprite->frameBitmaps[i] : nullptr;
        if (!HasUsableBitmap(bitmap))
        {
            DebugConsole->Printf("%s", "sprite_save_strip() failed - Missing bitmap data\n");
            // One unusable frame gives up the whole strip. As the file is written only after the
            // loop, none is left half done.
            return;
        }
        const std::vector<uint8_t> frame = BitmapRGBA(bitmap, w, h);
        // Only the part the bitmap really covers is copied. Copying the full w x h would bring
        // along the transparent padding of BitmapRGBA and wipe out the opaque black laid down
        // above. For frame 2, row 1 of a strip of four 32-pixel frames, the copy starts at byte
        // (128 + 64) x 4 = 768.
        const int32_t fw = std::min(w, bitmap->GetWidth()), fh = std::min(h, bitmap->GetHeight());
        for (int32_t y = 0; y < fh; ++y)
            std::memcpy(&strip[(static_cast<size_t>(y) * stripWidth + static_cast<size_t>(i) * w) * 4],
                        &frame[static_cast<size_t>(y) * w * 4], static_cast<size_t>(fw) * 4);
    }
    // The cast cannot lose anything, as the width was held to 0x7FFFFFFF or less before the strip
    // was made.
    write_png_file(file, strip.data(), static_cast<int32_t>(stripWidth), h);
}

// ---- Sprite residency ---------------------------------------------------------------------------

RESOURCE_BUILTIN(sprite_prefetch)
{
    // The count is checked here because SpriteResidency is not given argc. The _multi forms pass
    // argc on, and ForEachMultiIndex does the check.
    if (!Function_ArgsPassed(argc, 1)) return;
    SpriteResidency(result, args, Residency::Prefetch, kSpritePrefetch);
}

RESOURCE_BUILTIN(sprite_flush)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SpriteResidency(result, args, Residency::Flush, kSpriteFlush);
}

RESOURCE_BUILTIN(sprite_prefetch_multi)
{
    static const MultiLines lines = {"sprite_prefetch_multi: parameter should be array of sprite indices\n",
                                     "sprite_prefetch_multi: array parameter invalid\n",
                                     "sprite_prefetch_multi: array entry %d has wrong type\n"};
    SpriteResidencyMulti(result, args, argc, Residency::Prefetch, lines, kSpritePrefetchMulti);
}

RESOURCE_BUILTIN(sprite_flush_multi)
{
    static const MultiLines lines = {"sprite_flush_multi: parameter should be array of sprite indices\n",
                                     "sprite_flush_multi: array parameter invalid\n",
                                     "sprite_flush_multi: array entry %d has wrong type\n"};
    // The two tables split the work: lines speaks of the array and its elements, kSpriteFlushMulti
    // of the sprites found in it.
    SpriteResidencyMulti(result, args, argc, Residency::Flush, lines, kSpriteFlushMulti);
}

// ---- Background queries -------------------------------------------------------------------------

RESOURCE_BUILTIN(background_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    SetReal(result, Background_Exists(I(args, 0)) ? 1.0 : 0.0);
}

RESOURCE_BUILTIN(background_get_name)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // As with sprite names, the index is not checked here, so the answer for an invalid one is up
    // to Background_GetName.
    SetName(result, Background_GetName(I(args, 0)));
}

// The counterpart of SpriteInt, but bound to a const getter of the background where the sprite
// version reads a data member. The getter is fixed at compile time by the row in the table.
template <int32_t (CBackground::*Get)() const> RESOURCE_BUILTIN(BackgroundInt)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CBackground* background = Background_Data(I(args, 0));
    SetReal(result, background ? static_cast<double>((background->*Get)()) : -1.0);
}

// As for sprites, an invalid index answers -1 and not 0, so the answer has three values.
template <bool (CBackground::*Get)() const> RESOURCE_BUILTIN(BackgroundFlag)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const CBackground* background = Background_Data(I(args, 0));
    SetReal(result, background ? ((background->*Get)() ? 1.0 : 0.0) : -1.0);
}

// ---- Background loading and creation ------------------------------------------------------------

RESOURCE_BUILTIN(background_add)
{
    // Only a count of exactly 3 asks for 3; a call with 2 is therefore measured against 4.
    const int needed = argc == 3 ? 3 : 4; // a fourth argument, when given, is the preload flag
    if (!Function_ArgsPassed(argc, needed)) return;
    const char* file = Arg_GetString(args, 0);
    const bool transparent = B(args, 1), smooth = B(args, 2);
    // Preloading is on unless the script gives the flag. sprite_add's short layout does the
    // opposite and leaves it off.
    const bool preload = argc == 3 ? true : B(args, 3);
    SetReal(result, Background_Add(file, transparent, smooth, preload));
}

RESOURCE_BUILTIN(background_replace)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const int32_t index = I(args, 0);
    // A missing background is reported and answers 0, where sprite_replace answers -1 and reports
    // nothing.
    if (!Background_Exists(index))
    {
        Error_ReportAction("Trying to replace non-existing background.", false);
        SetReal(result, 0.0);
        return;
    }
    const char* file = Arg_GetString(args, 1);
    const bool transparent = B(args, 2), smooth = B(args, 3);
    // The preload flag is read only when there are exactly 5 arguments; with any other accepted
    // count it is on.
    const bool preload = argc == 5 ? B(args, 4) : true;
    if (!Background_Exists(index)) // deleted by a conversion: as for a background never there
    {
        Error_ReportAction("Trying to replace non-existing background.", false);
        SetReal(result, 0.0);
        return;
    }
    SetReal(result, Background_Replace(index, file, transparent, smooth, preload) ? 1.0 : 0.0);
}

// The two filled forms convert every argument before the background is made: a script object's
// valueOf run by a conversion could otherwise delete the new background while it is being filled.
RESOURCE_BUILTIN(background_create_color)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    const int32_t width = I(args, 0), height = I(args, 1), colour = I(args, 2);
    // The same rule as in background_replace: the extra argument counts only when the total is
    // exactly 4, and otherwise preloading is on.
    const bool preload = argc == 4 ? B(args, 3) : true;
    const int32_t index = Background_AppendSlot();
    // If the new slot has no background object, nothing is filled in, and the slot's index is
    // still the answer.
    if (CBackground* background = Background_Data(index))
        background->CreateColour(width, height, colour, preload);
    SetReal(result, index);
}

RESOURCE_BUILTIN(background_create_gradient)
{
    const int needed = argc == 5 ? 5 : 6; // a sixth argument, when given, is the preload flag
    if (!Function_ArgsPassed(argc, needed)) return;
    const int32_t width = I(args, 0), height = I(args, 1), first = I(args, 2), second = I(args, 3),
                  kind = I(args, 4);
    const bool preload = argc == 5 ? true : B(args, 5);
    // The slot is taken after the last conversion and the object is fetched afresh from its index,
    // so no script can run between the two lines.
    const int32_t index = Background_AppendSlot();
    if (CBackground* background = Background_Data(index))
        background->CreateGradient(width, height, first, second, kind, preload);
    SetReal(result, index);
}

// The new empty background's index is the result at once; an image rebuilds it.
void CreateBackgroundFrom(ScriptValue* result, std::unique_ptr<TBitmap> image, bool transparent, bool smooth,
                          bool preload, bool keepAlpha)
{
    // The image was grabbed by the caller, before this slot exists; CreateSpriteFrom takes the
    // slot first and grabs afterwards. This function owns the image and frees it on return, so
    // CreateFromBitmap may not hold on to it.
    const int32_t index = Background_AppendSlot();
    SetReal(result, index);
    CBackground* background = Background_Data(index);
    // A null image is a normal case: the background stays empty and the script still has its
    // index.
    if (background && image) background->CreateFromBitmap(image.get(), transparent, smooth, preload, keepAlpha);
}

RESOURCE_BUILTIN(background_create_from_screen)
{
    // The count is not reported here, and even a call without arguments uses up a new index.
    if (argc != 6 && argc != 7)
    {
        // Any other layout leaves the new background empty.
        CreateBackgroundFrom(result, nullptr, false, false, false, false);
        return;
    }
    const int32_t rect[4] = {I(args, 0), I(args, 1), I(args, 2), I(args, 3)};
    if (argc == 6)
    {
        const bool remove = Positive(args, 4), smooth = Positive(args, 5);
        // With 6 arguments the background is not preloaded, and alpha is kept exactly when the
        // background colour is not removed.
        CreateBackgroundFrom(result, GrabScreen(rect), remove, smooth, false, !remove);
        return;
    }
    const bool transparent = Positive(args, 4), smooth = Positive(args, 5), preload = Positive(args, 6);
    // With 7 arguments the script chooses preloading, and alpha is not kept whichever way the
    // transparent flag is set.
    CreateBackgroundFrom(result, GrabScreen(rect), transparent, smooth, preload, false);
}

RESOURCE_BUILTIN(background_create_from_surface)
{
    const int needed = argc == 7 ? 7 : 8; // an eighth argument, when given, is the preload flag
    if (!Function_ArgsPassed(argc, needed)) return;
    // Converting the surface index first keeps the reads in argument order; Grab uses it only
    // after all the flags have been read.
    const ImageSource from = {true, I(args, 0)};
    const int32_t rect[4] = {I(args, 1), I(args, 2), I(args, 3), I(args, 4)};
    const bool remove = B(args, 5), smooth = B(args, 6);
    const bool preload = argc == 7 ? true : B(args, 7);
    // Unlike the screen form, both layouts keep alpha when nothing is removed. The extra argument
    // changes preloading and nothing else.
    CreateBackgroundFrom(result, Grab(from, rect), remove, smooth, preload, !remove);
}

// ---- Background copies, changes, saving ---------------------------------------------------------

RESOURCE_BUILTIN(background_duplicate)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t index = I(args, 0);
    // A missing background gets a report along with the -1, where sprite_duplicate gives the -1
    // alone.
    if (!Background_Exists(index))
    {
        Error_ReportAction("Trying to duplicate non-existing background.", false);
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, Background_Duplicate(index));
}

RESOURCE_BUILTIN(background_assign)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t destination = I(args, 0), source = I(args, 1);
    // There is no existence test before this call, so every failure of Background_Assign, whatever
    // its cause, is reported with this one text.
    if (!Background_Assign(destination, source)) Error_ReportAction("Error assigning a background.", false);
}

RESOURCE_BUILTIN(background_delete)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t index = I(args, 0);
    if (!Background_Exists(index))
    {
        Error_ReportAction("Trying to delete non-existing background.", false);
        SetReal(result, 0.0);
        return;
    }
    Background_Delete(index);
    // The 1 rests on the existence test above and not on an answer from Background_Delete, whereas
    // sprite_delete passes on what Sprite_Delete says.
    SetReal(result, 1.0);
}

RESOURCE_BUILTIN(background_set_alpha_from_background)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = I(args, 0), from = I(args, 1);
    CBackground* background = Background_Data(index);
    const CBackground* source = Background_Data(from);
    // If either background is missing, nothing changes and nothing is reported.
    if (background && source) background->SetAlphaFromBackground(source);
}

RESOURCE_BUILTIN(background_save)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t index = I(args, 0);
    const char* file = Arg_GetString(args, 1);
    const CBackground* background = Background_Data(index);
    // A missing file name shares the report for a missing background, so that text does not prove
    // the index was bad.
    if (!background || !file)
    {
        Error_ReportAction("Trying to save non-existing background bitmap.", false);
        return;
    }
    const CBitmap32* bitmap = background->GetBitmap();
    const int32_t w = background->GetWidth(), h = background->GetHeight();
    // The bitmap may be null, which HasUsableBitmap covers. The background's own size is tested
    // too, because BitmapRGBA sizes its buffer from it.
    if (!HasUsableBitmap(bitmap) || w <= 0 || h <= 0)
    {
        DebugConsole->Printf("%s", "background_save() failed - no bitmap data available\n");
        return;
    }
    const std::vector<uint8_t> rgba = BitmapRGBA(bitmap, w, h);
    write_png_file(file, rgba.data(), w, h);
}

// ---- Background residency -----------------------------------------------------------------------

RESOURCE_BUILTIN(background_prefetch)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    BackgroundResidency(result, args, Residency::Prefetch, "background_prefetch: Background id %d not found\n");
}

RESOURCE_BUILTIN(background_flush)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The text is a format with one %d for the index; BackgroundResidency prints it when the
    // lookup fails.
    BackgroundResidency(result, args, Residency::Flush, "background_flush: Background id %d not found\n");
}

RESOURCE_BUILTIN(background_prefetch_multi)
{
    static const MultiLines lines = {"background_prefetch_multi: parameter should be array of sprite indices\n",
                                     "background_prefetch_multi: array parameter invalid\n",
                                     "background_prefetch_multi: array entry %d has wrong type\n"};
    BackgroundResidencyMulti(result, args, argc, Residency::Prefetch, lines,
                             "background_prefetch_multi: Background id %d not found\n");
}

RESOURCE_BUILTIN(background_flush_multi)
{
    static const MultiLines lines = {"background_flush_multi: parameter should be array of sprite indices\n",
                                     "background_flush_multi: array parameter invalid\n",
                                     "background_flush_multi: array entry %d has wrong type\n"};
    // The shared loop flushes the batch once before the first background, so the handler does not
    // need to.
    BackgroundResidencyMulti(result, args, argc, Residency::Flush, lines,
                             "background_flush_multi: Background id %d not found\n");
}

#undef RESOURCE_BUILTIN

// The table pairs the name with the function that serves it. Functions may serve several names:
// sprite_name, background_name and background_create_colour are second names, and the templates
// get their member here. The functions are local to this unit, so one without a row cannot be
// called from a script.
const ResourceBuiltin kRows[] = {
    // Sprite queries.
    {"sprite_exists", F_sprite_exists},
    {"sprite_get_name", F_sprite_get_name},
    {"sprite_name", F_sprite_get_name},
    {"sprite_get_number", F_SpriteInt<&CSprite::numb>},
    {"sprite_get_width", F_SpriteInt<&CSprite::width>},
    {"sprite_get_height", F_SpriteInt<&CSprite::height>},
    {"sprite_get_xoffset", F_SpriteInt<&CSprite::xOrigin>},
    {"sprite_get_yoffset", F_SpriteInt<&CSprite::yOrigin>},
    {"sprite_get_bbox_mode", F_SpriteInt<&CSprite::bboxMode>},
    {"sprite_get_bbox_left", F_SpriteInt<&CSprite::bboxLeft>},
    {"sprite_get_bbox_right", F_SpriteInt<&CSprite::bboxRight>},
    {"sprite_get_bbox_top", F_SpriteInt<&CSprite::bboxTop>},
    {"sprite_get_bbox_bottom", F_SpriteInt<&CSprite::bboxBottom>},
    {"sprite_get_transparent", F_SpriteFlag<&CSprite::transparent>},
    {"sprite_get_smooth", F_SpriteFlag<&CSprite::smooth>},
    {"sprite_get_preload", F_SpriteFlag<&CSprite::preload>},
    {"sprite_get_precise", F_SpriteFlag<&CSprite::precise>},
    {"sprite_get_speed", F_sprite_get_speed},
    {"sprite_get_speed_type", F_sprite_get_speed_type},
    {"sprite_get_tpe", F_Zero},
    {"sprite_set_cache_size", F_Zero},
    {"sprite_set_cache_size_ext", F_Zero},
    // Loading, creation, copies, deletion.
    {"sprite_add", F_sprite_add},
    {"sprite_replace", F_sprite_replace},
    {"sprite_create_from_screen", F_sprite_create_from_screen},
    {"sprite_add_from_screen", F_sprite_add_from_screen},
    {"sprite_create_from_surface", F_sprite_create_from_surface},
    {"sprite_add_from_surface", F_sprite_add_from_surface},
    {"sprite_duplicate", F_sprite_duplicate},
    {"sprite_assign", F_sprite_assign},
    {"sprite_merge", F_sprite_merge},
    {"sprite_add_sprite", F_Unsupported},
    {"sprite_replace_sprite", F_Unsupported},
    {"sprite_delete", F_sprite_delete},
    // Changes, saving, residency.
    {"sprite_set_offset", F_sprite_set_offset},
    {"sprite_set_bbox_mode", F_sprite_set_bbox_mode},
    {"sprite_set_bbox", F_sprite_set_bbox},
    {"sprite_set_precise", F_sprite_set_precise},
    {"sprite_collision_mask", F_sprite_collision_mask},
    {"sprite_set_alpha_from_sprite", F_sprite_set_alpha_from_sprite},
    {"sprite_set_speed", F_sprite_set_speed},
    {"sprite_save", F_sprite_save},
    {"sprite_save_strip", F_sprite_save_strip},
    {"sprite_prefetch", F_sprite_prefetch},
    {"sprite_flush", F_sprite_flush},
    {"sprite_prefetch_multi", F_sprite_prefetch_multi},
    {"sprite_flush_multi", F_sprite_flush_multi},
    // Backgrounds.
    {"background_exists", F_background_exists},
    {"background_get_name", F_background_get_name},
    {"background_name", F_background_get_name},
    {"background_get_width", F_BackgroundInt<&CBackground::GetWidth>},
    {"background_get_height", F_BackgroundInt<&CBackground::GetHeight>},
    {"background_get_transparent", F_BackgroundFlag<&CBackground::GetTransparent>},
    {"background_get_smooth", F_BackgroundFlag<&CBackground::GetSmooth>},
    {"background_get_preload", F_BackgroundFlag<&CBackground::GetPreload>},
    {"background_add", F_background_add},
    {"background_replace", F_background_replace},
    {"background_create_color", F_background_create_color},
    {"background_create_colour", F_background_create_color},
    {"background_create_gradient", F_background_create_gradient},
    {"background_create_from_screen", F_background_create_from_screen},
    {"background_create_from_surface", F_background_create_from_surface},
    {"background_duplicate", F_background_duplicate},
    {"background_assign", F_background_assign},
    {"background_delete", F_background_delete},
    {"background_set_alpha_from_background", F_background_set_alpha_from_background},
    {"background_save", F_background_save},
    {"background_add_background", F_Unsupported},
    {"background_replace_background", F_Unsupported},
    {"background_prefetch", F_background_prefetch},
    {"background_flush", F_background_flush},
    {"background_prefetch_multi", F_background_prefetch_multi},
    {"background_flush_multi", F_background_flush_multi},
};
} // namespace

std::span<const ResourceBuiltin> FunctionResource_SpriteBackgroundRows()
{
    // The array lives as long as the program, so the span may be kept. Its length comes from the
    // array itself, and a new row needs no count changed.
    return kRows;
}
