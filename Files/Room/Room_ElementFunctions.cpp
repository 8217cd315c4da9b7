// Room_ElementFunctions: the background, sprite, tilemap and single-tile element built-ins,
// the tilemap cell built-ins and the cell-value helpers.
//
// Every member presets its result, checks its argument count (a non-fatal error naming the
// built-in), acts on the target room of the layer built-ins (or the live room) and stays
// silent for a missing element unless its table gives a message. The tilemap cell look-ups
// (layer_tilemap_get_id, tilemap_get_at_pixel) run many times per step from the game's
// collision scripts: they go straight to the room's id maps and the inline pixel arithmetic
// and allocate nothing.
#include "Files/Room/Room_ElementFunctions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_AssetNames.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Tilemap.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

void (*ElementDrawTileHook)(const CBackground* tileSet, uint32_t value, int32_t frame, float x, float y,
                            float depth) = nullptr;
void (*ElementDrawTilemapHook)(const CLayerTilemapElement* tilemap, float x, float y, float depth) = nullptr;

#define ELEMENT_BUILTIN(name)                                                                                \
    void F_##name(ScriptValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other,  \
                  [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

namespace
{
// ---- Common steps ----------------------------------------------------------------------------

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}
void SetBool(ScriptValue* result, bool b)
{
    ScriptValue_Release(result);
    ScriptValue_SetBool(result, b);
}

// The tile element members whose message quotes their name.
bool QuotedCountIs(const char* name, int expected, int argc)
{
    if (argc == expected) return true;
    std::string text = "\"";
    text += name;
    text += "\"() - wrong number of arguments";
    Error_Report(text.c_str(), false);
    return false;
}

// The id read for the per-step paths: a real argument (what compiled code passes) is read in
// place; anything else goes through the general getter, which converts and reports.
inline int32_t IdArg(const ScriptValue* args, int n)
{
    const ScriptValue& a = args[n];
    if (a.Is(ValueKind::Real) && a.real > -2147483649.0 && a.real < 2147483648.0)
        return static_cast<int32_t>(a.real); // truncation, as the getter does in range
    return Arg_GetInt32(args, n);
}

// The tile set of a look-up by pixel: the one found last is kept with the count of resource
// slot changes it was found at, and stays while no table has changed a slot (the collision
// scripts ask the same tilemap, so the same tile set, many times a step).
int32_t s_tileSetIndex = -1;
uint64_t s_tileSetAt = ~uint64_t{0};
const CBackground* s_tileSet = nullptr;

inline const CBackground* TileSetOf(int32_t index)
{
    if (index == s_tileSetIndex && s_tileSetAt == ResourceNames_Changes) return s_tileSet;
    s_tileSet = Background_Data(index);
    s_tileSetIndex = index;
    s_tileSetAt = ResourceNames_Changes;
    return s_tileSet;
}

// The stored room chosen by the target-room index when it exists, otherwise the live room.
CRoom* TargetRoom()
{
    if (LayerTargetRoom != -1)
        if (CRoom* stored = Room_Get(LayerTargetRoom)) return stored;
    return CurrentRoom;
}
// Elements added to the live room are initialised for it; stored rooms are initialised when
// they are next copied into the live room.
bool IsLiveRoom(const CRoom* room)
{
    return room == CurrentRoom;
}

// A string names a layer; anything else is its id.
CLayer* FindLayerArg(CRoom* room, const ScriptValue* args, int n)
{
    if (args[n].Is(ValueKind::String)) return Room_FindLayerByName(room, Arg_GetString(args, n));
    return Room_FindLayerById(room, IdArg(args, n));
}

// The element of that kind named by argument n in the room (last-hit element first).
template <typename E> E* FindElement(CRoom* room, const ScriptValue* args, int n, uint32_t kind)
{
    CLayerElementBase* e = Room_FindLayerElement(room, IdArg(args, n), nullptr);
    return e && e->type == kind ? static_cast<E*>(e) : nullptr;
}

// The layer a built-in found, found again by its id once the built-in's later arguments are
// converted: a script object's valueOf or toString run by a conversion may have destroyed it
// (its record back in the pool, or taken again for a new layer). Layer ids are never given
// twice.
CLayer* LayerAgain(CRoom* room, int32_t id)
{
    return Room_FindLayerById(room, id);
}

// The element of that kind with that id in the room.
template <typename E> E* ElementById(CRoom* room, int32_t id, uint32_t kind)
{
    CLayerElementBase* e = Room_FindLayerElement(room, id, nullptr);
    return e && e->type == kind ? static_cast<E*>(e) : nullptr;
}

// A setter on the element of that kind named by argument 0: once it is found, convert() reads
// the later arguments and the element is found again by its id before apply(element, value).
// A script object's valueOf or toString run by a conversion may remove the element (its record
// back in its pool, or taken again for a new element): the value then goes nowhere. Element
// ids are never given twice.
template <typename E, typename Convert, typename Apply>
void SetOnElement(ScriptValue* result, double preset, bool countOk, uint32_t kind, const ScriptValue* args,
                  Convert convert, Apply apply)
{
    SetReal(result, preset);
    if (!countOk) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    const int32_t id = IdArg(args, 0);
    if (!ElementById<E>(room, id, kind)) return;
    const auto value = convert();
    if (E* e = ElementById<E>(room, id, kind)) apply(*e, value);
}

// The element id of argument 0 removed, whatever its kind; a managed layer left empty goes.
void DestroyElement(ScriptValue* result, const char* name, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs(name, 1, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    int32_t id = Arg_GetInt32(args, 0);
    if (!Room_FindLayerElement(room, id, nullptr)) return;
    Room_RemoveLayerElement(room, id, true, false);
}

// The id, or -1, of the layer's first element named like the layer when it is of that kind.
double ElementNamedLikeLayer(CLayer* layer, uint32_t kind)
{
    if (!layer->name) return -1.0;
    CLayerElementBase* e = Layer_FindElementByName(layer, layer->name);
    return e && e->type == kind ? static_cast<double>(e->id) : -1.0;
}

// 1 when the layer's first element with the id of argument 1 is of that kind, else 0.
// The layer is found again after the id's conversion.
double LayerHoldsKind(CRoom* room, CLayer* layer, const ScriptValue* args, uint32_t kind)
{
    const int32_t layerId = layer->id;
    const int32_t id = Arg_GetInt32(args, 1);
    layer = LayerAgain(room, layerId);
    CLayerElementBase* e = layer ? Layer_FindElementById(layer, id) : nullptr;
    return e && e->type == kind ? 1.0 : 0.0;
}

// ---- Background and sprite members ------------------------------------------------------------

// Runs fn on the settings of the background element named by argument 0.
template <typename Fn>
void BackgroundMember(ScriptValue* result, const char* name, int count, double preset, int argc,
                      ScriptValue* args, Fn fn)
{
    SetReal(result, preset);
    if (!Function_ArgCountIs(name, count, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    auto* e = FindElement<CLayerBackgroundElement>(room, args, 0, LAYER_ELEMENT_BACKGROUND);
    if (!e || !e->settings) return;
    fn(*e->settings);
}

template <typename Fn>
void SpriteMember(ScriptValue* result, const char* name, int count, double preset, int argc,
                  ScriptValue* args, Fn fn)
{
    SetReal(result, preset);
    if (!Function_ArgCountIs(name, count, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    auto* e = FindElement<CLayerSpriteElement>(room, args, 0, LAYER_ELEMENT_SPRITE);
    if (e) fn(*e);
}

// ---- Tilemap members --------------------------------------------------------------------------

// The tilemap found with its layer (the pixel look-ups add the layer's offsets); null when
// missing, of another kind or on no layer.
CLayerTilemapElement* FindTilemapWithLayer(CRoom* room, const ScriptValue* args, CLayer** layer)
{
    *layer = nullptr;
    CLayerElementBase* e = Room_FindLayerElement(room, IdArg(args, 0), layer);
    if (!e || e->type != LAYER_ELEMENT_TILEMAP || !*layer) return nullptr;
    return static_cast<CLayerTilemapElement*>(e);
}

// A cached tilemap look-up; the plain getters and setters stay silent when it fails.
template <typename Fn>
void TilemapMember(ScriptValue* result, const char* name, int count, int argc, ScriptValue* args, Fn fn)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs(name, count, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    if (auto* tm = FindElement<CLayerTilemapElement>(room, args, 0, LAYER_ELEMENT_TILEMAP)) fn(*tm);
}

// New width x height cells, all 0; none when either is below 1. The product is taken in 64
// bits so that large sizes cannot wrap to a small array.
uint32_t* NewCells(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return nullptr;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    return static_cast<uint32_t*>(MemoryManager::Alloc(count * sizeof(uint32_t), __FILE__, __LINE__, true));
}

// The tilemap's cells resized (values below 1 become 1): cells keep their places, new ones
// are empty, cells beyond the new size are dropped. The size it already has changes nothing:
// the cells stay where they are (a tilemap without cells stays without them).
void ResizeTilemap(CLayerTilemapElement& tm, int32_t width, int32_t height)
{
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width == tm.width && height == tm.height) return;
    uint32_t* cells = NewCells(width, height);
    if (!cells) return;
    TilemapGrid to;
    to.cells = cells;
    to.width = width;
    to.height = height;
    TilemapGrid from = tm.Grid();
    if (from.HasCells()) Tilemap_CopyCells(from, to);
    if (tm.cells && !Layer_InGameData(tm.cells)) MemoryManager::Free(tm.cells);
    tm.cells = cells;
    tm.width = width;
    tm.height = height;
    Tilemap_TouchPlacement();
}

// The common start of the pixel members: count, room, tilemap with its layer, cells and tile
// set. Null set (with the messages given) when the member cannot go on.
struct PixelTarget
{
    CRoom* room = nullptr;
    CLayerTilemapElement* tilemap = nullptr;
    CLayer* layer = nullptr;
    CBackground* set = nullptr;
    float OriginX() const { return tilemap->x + layer->xoffset; }
    float OriginY() const { return tilemap->y + layer->yoffset; }
};
[[gnu::always_inline]] inline bool FindPixelTarget(const char* name, int argc, int count, ScriptValue* args,
                                                   const char* notFound, const char* corrupted,
                                                   const char* noTileSet, PixelTarget* out)
{
    if (!Function_ArgCountIs(name, count, argc)) return false;
    CRoom* room = TargetRoom();
    if (!room) return false;
    out->room = room;
    out->tilemap = FindTilemapWithLayer(room, args, &out->layer);
    if (!out->tilemap)
    {
        DebugConsole->Printf("%s", notFound);
        return false;
    }
    if (!out->tilemap->cells)
    {
        Error_Report(corrupted, false);
        return false;
    }
    out->set = Background_Data(out->tilemap->tileSet);
    if (!out->set)
    {
        Error_Report(noTileSet, false);
        return false;
    }
    return true;
}

// The pixel target found again by the tilemap's id after the member's later arguments are
// converted: a script object's valueOf run by a conversion may have removed the tilemap (its
// cells freed), destroyed its layer or deleted its tile set. False, silently, when any is gone.
bool PixelTargetAgain(int32_t id, PixelTarget* t)
{
    CLayerElementBase* e = Room_FindLayerElement(t->room, id, &t->layer);
    if (!e || e->type != LAYER_ELEMENT_TILEMAP || !t->layer) return false;
    t->tilemap = static_cast<CLayerTilemapElement*>(e);
    t->set = t->tilemap->cells ? Background_Data(t->tilemap->tileSet) : nullptr;
    return t->set != nullptr;
}

// ---- Tile element members -------------------------------------------------------------------

template <typename Fn>
void TileMember(ScriptValue* result, const char* name, bool quoted, int count, double preset, int argc,
                ScriptValue* args, Fn fn)
{
    SetReal(result, preset);
    if (!(quoted ? QuotedCountIs(name, count, argc) : Function_ArgCountIs(name, count, argc))) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    if (auto* e = FindElement<CLayerTileElement>(room, args, 0, LAYER_ELEMENT_TILE)) fn(*e);
}

// A real truncated toward zero to 64 bits, the low 32 bits kept; a NaN or a value outside
// the 64-bit range gives the processor's invalid result (the lowest 64-bit number), whose
// low bits are 0.
int32_t LowBitsOfReal(double d)
{
    int64_t v = (std::isfinite(d) && d > -9223372036854775808.0 && d < 9223372036854775808.0)
                    ? static_cast<int64_t>(d)
                    : INT64_MIN;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

double Unsigned(int32_t v)
{
    return static_cast<double>(static_cast<uint32_t>(v));
}
} // namespace

// ---- Background elements ----------------------------------------------------------------------

ELEMENT_BUILTIN(layer_background_get_id)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("layer_background_get_id", 1, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    if (CLayer* layer = FindLayerArg(room, args, 0))
        SetReal(result, ElementNamedLikeLayer(layer, LAYER_ELEMENT_BACKGROUND));
}

ELEMENT_BUILTIN(layer_background_exists)
{
    SetReal(result, 0.0);
    if (!Function_ArgCountIs("layer_background_exists", 2, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    if (CLayer* layer = FindLayerArg(room, args, 0))
        SetReal(result, LayerHoldsKind(room, layer, args, LAYER_ELEMENT_BACKGROUND));
}

ELEMENT_BUILTIN(layer_background_create)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("layer_background_create", 2, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (!layer)
    {
        DebugConsole->Printf("%s",
                             "layer_background_create() - could not find specified layer in current room");
        return;
    }
    const int32_t layerId = layer->id; // the record may be another layer's after a conversion
    const int32_t sprite = Arg_GetInt32(args, 1);
    if (!(layer = LayerAgain(room, layerId))) return;
    CLayerBackgroundElement* e = Layer_NewBackgroundElement();
    if (!e) return;
    if (!e->settings) e->settings = new CLayerBackgroundSettings();
    *e->settings = CLayerBackgroundSettings{};
    e->settings->spriteIndex = sprite;
    e->name = nullptr;
    SetReal(result, Layer_AddElement(room, layer, e, IsLiveRoom(room)));
}

ELEMENT_BUILTIN(layer_background_destroy)
{
    DestroyElement(result, "layer_background_destroy", argc, args);
}

#define BACKGROUND_SET(member, conversion, statement)                                                        \
    ELEMENT_BUILTIN(layer_background_##member)                                                               \
    {                                                                                                        \
        SetOnElement<CLayerBackgroundElement>(                                                               \
            result, -1.0, Function_ArgCountIs("layer_background_" #member, 2, argc),                         \
            LAYER_ELEMENT_BACKGROUND, args, [&] { return conversion; },                                      \
            [&](CLayerBackgroundElement& e, auto v)                                                          \
            {                                                                                                \
                if (CLayerBackgroundSettings* settings = e.settings)                                         \
                {                                                                                            \
                    CLayerBackgroundSettings& s = *settings;                                                 \
                    statement;                                                                               \
                }                                                                                            \
            });                                                                                              \
    }
#define BACKGROUND_GET(member, preset, value)                                                                \
    ELEMENT_BUILTIN(layer_background_##member)                                                               \
    {                                                                                                        \
        BackgroundMember(result, "layer_background_" #member, 1, preset, argc, args,                         \
                         [&](CLayerBackgroundSettings& s) { SetReal(result, static_cast<double>(value)); }); \
    }

BACKGROUND_SET(visible, Arg_GetBool(args, 1) ? 1 : 0, s.visible = v)
BACKGROUND_SET(htiled, Arg_GetBool(args, 1) ? 1 : 0, s.htiled = v)
BACKGROUND_SET(vtiled, Arg_GetBool(args, 1) ? 1 : 0, s.vtiled = v)
BACKGROUND_SET(xscale, static_cast<float>(Arg_GetReal(args, 1)), s.xscale = v)
BACKGROUND_SET(yscale, static_cast<float>(Arg_GetReal(args, 1)), s.yscale = v)
BACKGROUND_SET(stretch, Arg_GetBool(args, 1) ? 1 : 0, s.stretch = v)
BACKGROUND_SET(blend, Arg_GetInt32(args, 1), s.blend = v)
BACKGROUND_SET(alpha, static_cast<float>(Arg_GetReal(args, 1)), s.alpha = v)
BACKGROUND_SET(index, static_cast<float>(Arg_GetReal(args, 1)), s.imageIndex = v)
BACKGROUND_SET(speed, static_cast<float>(Arg_GetReal(args, 1)), s.imageSpeed = v)
BACKGROUND_SET(sprite, Arg_GetInt32(args, 1), s.spriteIndex = v)

// Another name of layer_background_sprite, reporting under that name.
ELEMENT_BUILTIN(layer_background_change)
{
    F_layer_background_sprite(result, self, other, argc, args);
}

BACKGROUND_GET(get_visible, 1.0, s.visible ? 1 : 0)
BACKGROUND_GET(get_sprite, -1.0, s.spriteIndex)
BACKGROUND_GET(get_htiled, 0.0, s.htiled ? 1 : 0)
BACKGROUND_GET(get_vtiled, 0.0, s.vtiled ? 1 : 0)
BACKGROUND_GET(get_xscale, 1.0, s.xscale)
BACKGROUND_GET(get_yscale, 1.0, s.yscale)
BACKGROUND_GET(get_stretch, 0.0, s.stretch ? 1 : 0)
BACKGROUND_GET(get_blend, 0.0, s.blend) // signed: white reads -1
BACKGROUND_GET(get_alpha, 0.0, s.alpha)
BACKGROUND_GET(get_index, -1.0, s.imageIndex)
BACKGROUND_GET(get_speed, 0.0, s.imageSpeed)

// ---- Sprite elements --------------------------------------------------------------------------

ELEMENT_BUILTIN(layer_sprite_get_id)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("layer_sprite_get_id", 2, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (!layer) return;
    const int32_t layerId = layer->id; // the record may be another layer's after a conversion
    const char* name = Arg_GetString(args, 1);
    if (!(layer = LayerAgain(room, layerId))) return;
    CLayerElementBase* e = Layer_FindElementByName(layer, name);
    if (e && e->type == LAYER_ELEMENT_SPRITE) SetReal(result, e->id);
}

ELEMENT_BUILTIN(layer_sprite_exists)
{
    SetReal(result, 0.0);
    if (!Function_ArgCountIs("layer_sprite_exists", 2, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    if (CLayer* layer = FindLayerArg(room, args, 0))
        SetReal(result, LayerHoldsKind(room, layer, args, LAYER_ELEMENT_SPRITE));
}

ELEMENT_BUILTIN(layer_sprite_create)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("layer_sprite_create", 4, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (!layer)
    {
        DebugConsole->Printf("%s",
                             "layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t layerId = layer->id; // the record may be another layer's after a conversion
    const int32_t sprite = Arg_GetInt32(args, 3);
    const auto x = static_cast<float>(Arg_GetReal(args, 1));
    const auto y = static_cast<float>(Arg_GetReal(args, 2));
    if (!(layer = LayerAgain(room, layerId))) return;
    CLayerSpriteElement* e = Layer_NewSpriteElement();
    if (!e) return;
    e->spriteIndex = sprite;
    e->x = x;
    e->y = y;
    e->name = nullptr;
    SetReal(result, Layer_AddElement(room, layer, e, IsLiveRoom(room)));
}

ELEMENT_BUILTIN(layer_sprite_destroy)
{
    DestroyElement(result, "layer_sprite_destroy", argc, args);
}

#define SPRITE_SET(member, conversion, field)                                                                \
    ELEMENT_BUILTIN(layer_sprite_##member)                                                                   \
    {                                                                                                        \
        SetOnElement<CLayerSpriteElement>(                                                                   \
            result, -1.0, Function_ArgCountIs("layer_sprite_" #member, 2, argc), LAYER_ELEMENT_SPRITE, args, \
            [&] { return conversion; }, [](CLayerSpriteElement& e, auto v) { e.field = v; });                \
    }
#define SPRITE_GET(member, preset, value)                                                                    \
    ELEMENT_BUILTIN(layer_sprite_##member)                                                                   \
    {                                                                                                        \
        SpriteMember(result, "layer_sprite_" #member, 1, preset, argc, args,                                 \
                     [&](CLayerSpriteElement& e) { SetReal(result, static_cast<double>(value)); });          \
    }

SPRITE_SET(change, Arg_GetInt32(args, 1), spriteIndex)
SPRITE_SET(index, static_cast<float>(Arg_GetReal(args, 1)), imageIndex)
SPRITE_SET(speed, static_cast<float>(Arg_GetReal(args, 1)), imageSpeed)
SPRITE_SET(xscale, static_cast<float>(Arg_GetReal(args, 1)), xscale)
SPRITE_SET(yscale, static_cast<float>(Arg_GetReal(args, 1)), yscale)
SPRITE_SET(angle, static_cast<float>(Arg_GetReal(args, 1)), angle)
SPRITE_SET(blend, Arg_GetInt32(args, 1), blend)
SPRITE_SET(alpha, static_cast<float>(Arg_GetReal(args, 1)), alpha)
SPRITE_SET(x, static_cast<float>(Arg_GetReal(args, 1)), x)
SPRITE_SET(y, static_cast<float>(Arg_GetReal(args, 1)), y)

SPRITE_GET(get_sprite, -1.0, e.spriteIndex)
SPRITE_GET(get_index, -1.0, e.imageIndex)
SPRITE_GET(get_speed, 0.0, e.imageSpeed)
SPRITE_GET(get_xscale, 1.0, e.xscale)
SPRITE_GET(get_yscale, 1.0, e.yscale)
SPRITE_GET(get_angle, 0.0, e.angle)
SPRITE_GET(get_blend, 0.0, Unsigned(e.blend)) // unsigned: white reads 4294967295
SPRITE_GET(get_alpha, 0.0, e.alpha)
SPRITE_GET(get_x, 0.0, e.x)
SPRITE_GET(get_y, 0.0, e.y)

// ---- Tilemap elements -------------------------------------------------------------------------

ELEMENT_BUILTIN(layer_tilemap_get_id)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("layer_tilemap_get_id", 1, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (!layer)
    {
        DebugConsole->Printf("%s", "layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    result->real = ElementNamedLikeLayer(layer, LAYER_ELEMENT_TILEMAP);
}

ELEMENT_BUILTIN(layer_tilemap_exists)
{
    SetReal(result, 0.0);
    if (!Function_ArgCountIs("layer_tilemap_exists", 2, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (!layer)
    {
        DebugConsole->Printf("%s", "layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    result->real = LayerHoldsKind(room, layer, args, LAYER_ELEMENT_TILEMAP);
}

ELEMENT_BUILTIN(layer_tilemap_create)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("layer_tilemap_create", 6, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (!layer)
    {
        DebugConsole->Printf("%s",
                             "layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t layerId = layer->id; // the record may be another layer's after a conversion
    const int32_t tileSetIndex = Arg_GetInt32(args, 3);
    const auto x = static_cast<float>(Arg_GetReal(args, 1));
    const auto y = static_cast<float>(Arg_GetReal(args, 2));
    const int32_t width = Arg_GetInt32(args, 4);
    const int32_t height = Arg_GetInt32(args, 5);
    if (!(layer = LayerAgain(room, layerId))) return;
    CLayerTilemapElement* e = Layer_NewTilemapElement();
    if (!e) return;
    e->tileSet = tileSetIndex;
    e->x = x;
    e->y = y;
    e->width = width;
    e->height = height;
    e->cells = NewCells(e->width, e->height);
    e->mask = TILE_DEFAULT_MASK;
    e->name = nullptr;
    SetReal(result, Layer_AddElement(room, layer, e, IsLiveRoom(room)));
}

ELEMENT_BUILTIN(layer_tilemap_destroy)
{
    DestroyElement(result, "layer_tilemap_destroy", argc, args);
}

ELEMENT_BUILTIN(tilemap_tileset)
{
    SetOnElement<CLayerTilemapElement>(
        result, -1.0, Function_ArgCountIs("tilemap_tileset", 2, argc), LAYER_ELEMENT_TILEMAP, args,
        [&] { return Arg_GetInt32(args, 1); },
        [](CLayerTilemapElement& tm, int32_t set)
        {
            tm.tileSet = set;
            Tilemap_TouchPlacement();
        });
}
ELEMENT_BUILTIN(tilemap_x)
{
    SetOnElement<CLayerTilemapElement>(
        result, -1.0, Function_ArgCountIs("tilemap_x", 2, argc), LAYER_ELEMENT_TILEMAP, args,
        [&] { return static_cast<float>(Arg_GetReal(args, 1)); },
        [](CLayerTilemapElement& tm, float x)
        {
            tm.x = x;
            Tilemap_TouchPlacement();
        });
}
ELEMENT_BUILTIN(tilemap_y)
{
    SetOnElement<CLayerTilemapElement>(
        result, -1.0, Function_ArgCountIs("tilemap_y", 2, argc), LAYER_ELEMENT_TILEMAP, args,
        [&] { return static_cast<float>(Arg_GetReal(args, 1)); },
        [](CLayerTilemapElement& tm, float y)
        {
            tm.y = y;
            Tilemap_TouchPlacement();
        });
}

ELEMENT_BUILTIN(tilemap_set)
{
    SetBool(result, false);
    if (argc != 4)
    {
        Error_Report("tilemap_set() - wrong number of arguments\n", false);
        return;
    }
    CRoom* room = TargetRoom();
    if (!room) return;
    auto* tm = FindElement<CLayerTilemapElement>(room, args, 0, LAYER_ELEMENT_TILEMAP);
    if (!tm)
    {
        DebugConsole->Printf("%s", "tilemap_set() - couldn't find specified tilemap\n");
        return;
    }
    const int32_t id = tm->id;
    uint32_t value = Arg_GetUint32(args, 1);
    int32_t cx = Arg_GetInt32(args, 2);
    int32_t cy = Arg_GetInt32(args, 3);
    // Found again: a conversion's valueOf may have removed it.
    tm = ElementById<CLayerTilemapElement>(room, id, LAYER_ELEMENT_TILEMAP);
    if (!tm) return;
    // The grid reports a tilemap without cells and an index outside an existing tile set.
    if (Tilemap_SetCell(tm->Grid(), tm->EffectiveMask(), Background_Data(tm->tileSet), value, cx, cy))
        result->real = 1.0;
}

ELEMENT_BUILTIN(tilemap_set_at_pixel)
{
    SetBool(result, false);
    PixelTarget t;
    if (!FindPixelTarget("tilemap_set_at_pixel", argc, 4, args,
                         "tilemap_set_at_pixel() - couldn't find specified tilemap\n",
                         "tilemap_set_at_pixel() - tilemap element corrupted\n",
                         "tilemap_set_at_pixel() - could not find tileset for this map\n", &t))
        return;
    const int32_t id = t.tilemap->id;
    const uint32_t value = Arg_GetUint32(args, 1);
    const double x = Arg_GetReal(args, 2);
    const double y = Arg_GetReal(args, 3);
    if (!PixelTargetAgain(id, &t)) return;
    if (Tilemap_SetAtPixel(t.tilemap->Grid(), t.tilemap->EffectiveMask(), *t.set, t.OriginX(), t.OriginY(), x,
                           y, value))
        result->real = 1.0;
}

ELEMENT_BUILTIN(tilemap_get_tileset)
{
    TilemapMember(result, "tilemap_get_tileset", 1, argc, args,
                  [&](CLayerTilemapElement& tm) { result->real = tm.tileSet; });
}

ELEMENT_BUILTIN(tilemap_get_tile_width)
{
    TilemapMember(result, "tilemap_get_tile_width", 1, argc, args,
                  [&](CLayerTilemapElement& tm)
                  {
                      if (const CBackground* set = Background_Data(tm.tileSet))
                          result->real = set->GetTileWidth();
                      else
                          Error_Report("tilemap_get_tile_width() - could not find tileset for this map",
                                       false);
                  });
}
ELEMENT_BUILTIN(tilemap_get_tile_height)
{
    TilemapMember(result, "tilemap_get_tile_height", 1, argc, args,
                  [&](CLayerTilemapElement& tm)
                  {
                      if (const CBackground* set = Background_Data(tm.tileSet))
                          result->real = set->GetTileHeight();
                      else
                          Error_Report("tilemap_get_tile_height() - could not find tileset for this map",
                                       false);
                  });
}

ELEMENT_BUILTIN(tilemap_get_width)
{
    TilemapMember(result, "tilemap_get_width", 1, argc, args,
                  [&](CLayerTilemapElement& tm) { result->real = tm.width; });
}
ELEMENT_BUILTIN(tilemap_get_height)
{
    TilemapMember(result, "tilemap_get_height", 1, argc, args,
                  [&](CLayerTilemapElement& tm) { result->real = tm.height; });
}

// Registered with one argument; two are required.
ELEMENT_BUILTIN(tilemap_set_width)
{
    SetOnElement<CLayerTilemapElement>(
        result, -1.0, Function_ArgCountIs("tilemap_set_width", 2, argc), LAYER_ELEMENT_TILEMAP, args,
        [&] { return Arg_GetInt32(args, 1); },
        [](CLayerTilemapElement& tm, int32_t width) { ResizeTilemap(tm, width, tm.height); });
}
ELEMENT_BUILTIN(tilemap_set_height)
{
    SetOnElement<CLayerTilemapElement>(
        result, -1.0, Function_ArgCountIs("tilemap_set_height", 2, argc), LAYER_ELEMENT_TILEMAP, args,
        [&] { return Arg_GetInt32(args, 1); },
        [](CLayerTilemapElement& tm, int32_t height) { ResizeTilemap(tm, tm.width, height); });
}

ELEMENT_BUILTIN(tilemap_get_x)
{
    TilemapMember(result, "tilemap_get_x", 1, argc, args,
                  [&](CLayerTilemapElement& tm) { result->real = tm.x; });
}
ELEMENT_BUILTIN(tilemap_get_y)
{
    TilemapMember(result, "tilemap_get_y", 1, argc, args,
                  [&](CLayerTilemapElement& tm) { result->real = tm.y; });
}

ELEMENT_BUILTIN(tilemap_get)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("tilemap_get", 3, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    auto* tm = FindElement<CLayerTilemapElement>(room, args, 0, LAYER_ELEMENT_TILEMAP);
    if (!tm)
    {
        DebugConsole->Printf("%s", "tilemap_get() - couldn't find specified tilemap\n");
        return;
    }
    if (!tm->cells)
    {
        Error_Report("tilemap_get() - tilemap element corrupted", false);
        return;
    }
    const int32_t id = tm->id;
    const int32_t cx = Arg_GetInt32(args, 1);
    const int32_t cy = Arg_GetInt32(args, 2);
    // Found again: a conversion's valueOf may have removed it, its cells freed.
    tm = ElementById<CLayerTilemapElement>(room, id, LAYER_ELEMENT_TILEMAP);
    uint32_t value;
    if (tm && tm->cells && Tilemap_GetCell(tm->Grid(), cx, cy, &value))
        result->real = static_cast<double>(value);
}

namespace
{
// The live room's tilemap that tilemap_get_at_pixel found last, with the block its look-ups
// read. It holds while the element is the room's last-hit element and no placement or
// resource slot has changed since (the two counts' sum stays put): the element's id and layer
// change only where the placement count moves (an element is linked into a layer after its id
// is given, and is linked again to change layer), and so do a background's tile sizes (a
// background assigned or replaced in place, which gives it others without a slot change, is
// cleared first).
struct KeptPixelLookUp
{
    TilemapPixelView view;
    const CLayerElementBase* element = nullptr;
    uint64_t idBits = 0; // the element's id as a real, as bits
    uint64_t at = ~uint64_t{0};
};
KeptPixelLookUp s_keptPixel;

inline uint64_t PixelPlacementNow()
{
    return Tilemap_PlacementChanges + ResourceNames_Changes;
}

// Every case of tilemap_get_at_pixel: the element looked up, each failure reported. A look-up
// in the live room keeps its element and block for the next calls. It takes the built-in's
// own parameters, kept as they are (no clone with fewer), so that the built-in hands on to
// it with no register moved.
[[gnu::noipa]] void TilemapGetAtPixelGeneral(ScriptValue* result, CInstance*, CInstance*, int argc,
                                             ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("tilemap_get_at_pixel", 3, argc)) return;
    CRoom* room = LayerTargetRoom == -1 ? CurrentRoom : TargetRoom();
    if (!room) return;
    const int32_t id = IdArg(args, 0);
    CLayerElementBase* e = room->layers.lastHit;
    if (!e || e->id != id) e = Room_FindLayerElement(room, id, nullptr);
    const CLayer* layer = e ? e->layer : nullptr;
    if (!layer || e->type != LAYER_ELEMENT_TILEMAP)
    {
        DebugConsole->Printf("%s", "tilemap_get_at_pixel() - couldn't find specified tilemap\n");
        return;
    }
    const auto* tm = static_cast<const CLayerTilemapElement*>(e);
    if (!tm->cells)
    {
        Error_Report("tilemap_get_at_pixel() - tilemap element corrupted", false);
        return;
    }
    const CBackground* set = TileSetOf(tm->tileSet);
    if (!set)
    {
        Error_Report("tilemap_get_at_pixel() - could not find tileset for this map", false);
        return;
    }
    double x = args[1].real, y = args[2].real;
    if (!args[1].Is(ValueKind::Real) || !args[2].Is(ValueKind::Real))
    {
        x = Arg_GetReal(args, 1);
        y = Arg_GetReal(args, 2);
        // A script object's valueOf run by a conversion may have removed the tilemap (its cells
        // freed), destroyed its layer or deleted its tile set: all are found again.
        e = Room_FindLayerElement(room, id, nullptr);
        layer = e ? e->layer : nullptr;
        if (!layer || e->type != LAYER_ELEMENT_TILEMAP) return;
        tm = static_cast<const CLayerTilemapElement*>(e);
        if (!tm->cells || !(set = TileSetOf(tm->tileSet))) return;
    }
    const TilemapPixelView view =
        TilemapPixelView::Of(tm->Grid(), *set, tm->x + layer->xoffset, tm->y + layer->yoffset);
    if (room == CurrentRoom && LayerTargetRoom == -1 && room->layers.lastHit == e)
    {
        s_keptPixel.element = e;
        s_keptPixel.idBits = std::bit_cast<uint64_t>(static_cast<double>(e->id));
        s_keptPixel.at = PixelPlacementNow();
        s_keptPixel.view = view;
    }
    uint32_t value;
    if (view.GetAt(x, y, &value)) result->real = static_cast<double>(value);
}
} // namespace

// On the road of the game's collision scripts, which ask the same tilemap many times a step:
// the common case (three real arguments, the first the id of the kept tilemap exactly, bit
// for bit, that tilemap still the live room's last-hit element, nothing changed since it was
// kept, a result holding nothing) reads the kept block and makes no call, so it saves no
// register; anything else, every failure included (and an id with a fraction, or -0 for the
// id 0), takes the general path, which gives the same result for it. Nothing is allocated on
// the found path.
ELEMENT_BUILTIN(tilemap_get_at_pixel)
{
    const CLayerElementBase* e = CurrentRoom && LayerTargetRoom == -1 ? CurrentRoom->layers.lastHit : nullptr;
    if (argc != 3) e = nullptr; // the arguments are read only when there are three
    const auto real = static_cast<uint32_t>(ValueKind::Real);
    const KeptPixelLookUp& kept = s_keptPixel;
    if (e && e == kept.element && ((args[0].kind | args[1].kind | args[2].kind) & VALUE_KIND_MASK) == real &&
        !result->IsOwningKind() && args[0].i64 == static_cast<int64_t>(kept.idBits) &&
        kept.at == PixelPlacementNow())
    {
        uint32_t value;
        if (kept.view.GetAt(args[1].real, args[2].real, &value)) [[likely]]
            ScriptValue_SetReal(result, static_cast<double>(value));
        else
            ScriptValue_SetReal(result, -1.0);
        return;
    }
    TilemapGetAtPixelGeneral(result, self, other, argc, args);
}

ELEMENT_BUILTIN(tilemap_get_cell_x_at_pixel)
{
    SetReal(result, -1.0);
    PixelTarget t;
    if (!FindPixelTarget("tilemap_get_cell_x_at_pixel", argc, 3, args,
                         "tilemap_get_cell_x_at_pixel() - couldn't find specified tilemap\n",
                         "tilemap_get_cell_x_at_pixel() - tilemap element corrupted",
                         "tilemap_get_cell_x_at_pixel() - could not find tileset for this map", &t))
        return;
    const int32_t id = t.tilemap->id;
    const double x = Arg_GetReal(args, 1);
    const double y = Arg_GetReal(args, 2);
    if (!PixelTargetAgain(id, &t)) return;
    result->real = Tilemap_CellXAtPixel(t.tilemap->Grid(), *t.set, t.OriginX(), t.OriginY(), x, y);
}

ELEMENT_BUILTIN(tilemap_get_cell_y_at_pixel)
{
    SetReal(result, -1.0);
    PixelTarget t;
    if (!FindPixelTarget("tilemap_get_cell_y_at_pixel", argc, 3, args,
                         "tilemap_get_cell_y_at_pixel() - couldn't find specified tilemap\n",
                         "tilemap_get_cell_y_at_pixel() - tilemap element corrupted",
                         "tilemap_get_cell_y_at_pixel() - could not find tileset for this map", &t))
        return;
    const int32_t id = t.tilemap->id;
    const double x = Arg_GetReal(args, 1);
    const double y = Arg_GetReal(args, 2);
    if (!PixelTargetAgain(id, &t)) return;
    result->real = Tilemap_CellYAtPixel(t.tilemap->Grid(), *t.set, t.OriginX(), t.OriginY(), x, y);
}

ELEMENT_BUILTIN(tilemap_clear)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("tilemap_clear", 2, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    CLayer* layer;
    CLayerTilemapElement* tm = FindTilemapWithLayer(room, args, &layer);
    if (!tm) return;
    if (!tm->cells)
    {
        Error_Report("tilemap_clear() - tilemap element corrupted", false);
        return;
    }
    const int32_t id = tm->id;
    const auto value = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // Found again: the conversion's valueOf may have removed it, its cells freed.
    tm = ElementById<CLayerTilemapElement>(room, id, LAYER_ELEMENT_TILEMAP);
    if (tm && tm->cells) Tilemap_ClearCells(tm->Grid(), value);
}

// Draws through the drawing hook, at the calling instance's depth; nothing is drawn until
// the renderer installs the hook.
ELEMENT_BUILTIN(draw_tilemap)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("draw_tilemap", 3, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    auto* tm = FindElement<CLayerTilemapElement>(room, args, 0, LAYER_ELEMENT_TILEMAP);
    if (!tm)
    {
        DebugConsole->Printf("%s", "draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    if (!tm->cells)
    {
        Error_Report("draw_tilemap() - tilemap element corrupted", false);
        return;
    }
    const int32_t id = tm->id;
    float x = static_cast<float>(Arg_GetReal(args, 1));
    float y = static_cast<float>(Arg_GetReal(args, 2));
    // Found again: a conversion's valueOf may have removed it, its cells freed.
    tm = ElementById<CLayerTilemapElement>(room, id, LAYER_ELEMENT_TILEMAP);
    if (tm && tm->cells && ElementDrawTilemapHook)
        ElementDrawTilemapHook(tm, x, y, self ? self->depth : 0.0f);
}

ELEMENT_BUILTIN(draw_tile)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("draw_tile", 5, argc)) return;
    const int32_t setIndex = Arg_GetInt32(args, 0);
    const CBackground* set = Background_Data(setIndex);
    if (!set)
    {
        DebugConsole->Printf("%s", "draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    uint32_t value = Arg_GetUint32(args, 1);
    if (static_cast<int64_t>(value & TILE_INDEX_MASK) >= set->GetTileCount())
    {
        DebugConsole->Printf("%s", "draw_tile() - tile index outside tile set count\n");
        return;
    }
    int32_t frame = Arg_GetInt32(args, 2);
    float x = static_cast<float>(Arg_GetReal(args, 3));
    float y = static_cast<float>(Arg_GetReal(args, 4));
    // Found again: a conversion's valueOf may have deleted or replaced the tile set.
    set = Background_Data(setIndex);
    if (!set || static_cast<int64_t>(value & TILE_INDEX_MASK) >= set->GetTileCount()) return;
    if (ElementDrawTileHook) ElementDrawTileHook(set, value, frame, x, y, self ? self->depth : 0.0f);
}

ELEMENT_BUILTIN(tilemap_set_global_mask)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("tilemap_set_global_mask", 1, argc)) return;
    Tilemap_GlobalMask = Arg_GetUint32(args, 0);
}

// No count check.
ELEMENT_BUILTIN(tilemap_get_global_mask)
{
    SetReal(result, static_cast<double>(Tilemap_GlobalMask));
}

ELEMENT_BUILTIN(tilemap_set_mask)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("tilemap_set_mask", 2, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    auto* tm = FindElement<CLayerTilemapElement>(room, args, 0, LAYER_ELEMENT_TILEMAP);
    if (!tm)
    {
        DebugConsole->Printf("%s", "tilemap_set_mask() - couldn't find specified tilemap\n");
        return;
    }
    const int32_t id = tm->id;
    const uint32_t mask = Arg_GetUint32(args, 1);
    if ((tm = ElementById<CLayerTilemapElement>(room, id, LAYER_ELEMENT_TILEMAP))) tm->mask = mask;
}

ELEMENT_BUILTIN(tilemap_get_mask)
{
    TilemapMember(result, "tilemap_get_mask", 1, argc, args,
                  [&](CLayerTilemapElement& tm) { result->real = static_cast<double>(tm.mask); });
}

ELEMENT_BUILTIN(tilemap_get_frame)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("tilemap_get_frame", 1, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    auto* tm = FindElement<CLayerTilemapElement>(room, args, 0, LAYER_ELEMENT_TILEMAP);
    if (!tm)
    {
        DebugConsole->Printf("%s", "tilemap_get_frame() - couldn't find specified tilemap\n");
        return;
    }
    result->real = tm->frameTime;
}

// ---- Cell values ------------------------------------------------------------------------------

namespace
{
// A cell-value member: its count checked under its reported name, then its result.
template <typename Fn>
void CellValue(ScriptValue* result, const char* reportedName, int count, int argc, Fn fn)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs(reportedName, count, argc)) return;
    result->real = fn();
}
uint32_t ArgCell(const ScriptValue* args, int n)
{
    return static_cast<uint32_t>(Arg_GetInt32(args, n));
}
double Signed(uint32_t v)
{
    return static_cast<double>(static_cast<int32_t>(v));
}
} // namespace

ELEMENT_BUILTIN(tile_set_empty)
{
    CellValue(result, "tile_set_empty", 1, argc, [&] { return Signed(Tile_SetEmpty(ArgCell(args, 0))); });
}
// The two-value members convert the cell value before the second value (a call's own
// arguments would be converted in whatever order the compiler picks), so that a type error
// names the first wrong argument.
ELEMENT_BUILTIN(tile_set_index)
{
    CellValue(result, "tile_set_index", 2, argc,
              [&]
              {
                  const uint32_t value = ArgCell(args, 0);
                  return Signed(Tile_SetIndex(value, ArgCell(args, 1)));
              });
}
ELEMENT_BUILTIN(tile_set_flip)
{
    CellValue(result, "tile_set_flip", 2, argc,
              [&]
              {
                  const uint32_t value = ArgCell(args, 0);
                  return Signed(Tile_SetFlip(value, Arg_GetReal(args, 1)));
              });
}
ELEMENT_BUILTIN(tile_set_mirror)
{
    CellValue(result, "tile_set_mirror", 2, argc,
              [&]
              {
                  const uint32_t value = ArgCell(args, 0);
                  return Signed(Tile_SetMirror(value, Arg_GetReal(args, 1)));
              });
}
ELEMENT_BUILTIN(tile_set_rotate)
{
    CellValue(result, "tile_set_rotate", 2, argc,
              [&]
              {
                  const uint32_t value = ArgCell(args, 0);
                  return Signed(Tile_SetRotate(value, Arg_GetReal(args, 1)));
              });
}
ELEMENT_BUILTIN(tile_get_empty)
{
    CellValue(result, "tilemap_tile_get_empty", 1, argc,
              [&] { return static_cast<double>(Tile_GetEmpty(ArgCell(args, 0))); });
}
ELEMENT_BUILTIN(tile_get_index)
{
    CellValue(result, "tilemap_tile_get_index", 1, argc,
              [&] { return static_cast<double>(Tile_GetIndex(ArgCell(args, 0))); });
}
ELEMENT_BUILTIN(tile_get_flip)
{
    CellValue(result, "tilemap_tile_get_flip", 1, argc,
              [&] { return static_cast<double>(Tile_GetFlip(ArgCell(args, 0))); });
}
ELEMENT_BUILTIN(tile_get_mirror)
{
    CellValue(result, "tilemap_tile_get_mirror", 1, argc,
              [&] { return static_cast<double>(Tile_GetMirror(ArgCell(args, 0))); });
}
ELEMENT_BUILTIN(tile_get_rotate)
{
    CellValue(result, "tilemap_tile_get_rotate", 1, argc,
              [&] { return static_cast<double>(Tile_GetRotate(ArgCell(args, 0))); });
}

// ---- Single tile elements ---------------------------------------------------------------------

ELEMENT_BUILTIN(layer_tile_exists)
{
    SetReal(result, 0.0);
    if (argc != 1 && argc != 2)
    {
        Error_Report("layer_tile_exists() - takes one or two parameters", false);
        return;
    }
    CRoom* room = TargetRoom();
    if (!room) return;
    if (argc == 1)
    {
        // One argument: an element of any kind with that id.
        if (Room_FindLayerElement(room, Arg_GetInt32(args, 0), nullptr)) result->real = 1.0;
        return;
    }
    if (CLayer* layer = FindLayerArg(room, args, 0))
        result->real = LayerHoldsKind(room, layer, args, LAYER_ELEMENT_TILE);
}

ELEMENT_BUILTIN(layer_tile_create)
{
    SetReal(result, -1.0);
    if (!Function_ArgCountIs("layer_tile_create", 8, argc)) return;
    CRoom* room = TargetRoom();
    if (!room) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (!layer)
    {
        DebugConsole->Printf("%s", "layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    const int32_t layerId = layer->id; // the record may be another layer's after a conversion
    const int32_t sprite = Arg_GetInt32(args, 3);
    const auto x = static_cast<float>(Arg_GetReal(args, 1));
    const auto y = static_cast<float>(Arg_GetReal(args, 2));
    const int32_t left = Arg_GetInt32(args, 4);
    const int32_t top = Arg_GetInt32(args, 5);
    const int32_t width = Arg_GetInt32(args, 6);
    const int32_t height = Arg_GetInt32(args, 7);
    if (!(layer = LayerAgain(room, layerId))) return;
    CLayerTileElement* e = Layer_NewTileElement();
    if (!e) return;
    e->spriteIndex = sprite;
    e->x = x;
    e->y = y;
    e->sourceLeft = left;
    e->sourceTop = top;
    e->width = width;
    e->height = height;
    e->visible = 1;
    e->name = nullptr;
    SetReal(result, Layer_AddElement(room, layer, e, IsLiveRoom(room)));
}

ELEMENT_BUILTIN(layer_tile_destroy)
{
    DestroyElement(result, "layer_tile_destroy", argc, args);
}

#define TILE_SET(member, conversion, field)                                                                  \
    ELEMENT_BUILTIN(layer_tile_##member)                                                                     \
    {                                                                                                        \
        SetOnElement<CLayerTileElement>(                                                                     \
            result, -1.0, QuotedCountIs("layer_tile_" #member, 2, argc), LAYER_ELEMENT_TILE, args,           \
            [&] { return conversion; }, [](CLayerTileElement& e, auto v) { e.field = v; });                  \
    }
#define TILE_GET(member, preset, value)                                                                      \
    ELEMENT_BUILTIN(layer_tile_##member)                                                                     \
    {                                                                                                        \
        TileMember(result, "layer_tile_" #member, true, 1, preset, argc, args,                               \
                   [&](CLayerTileElement& e) { SetReal(result, static_cast<double>(value)); });              \
    }

TILE_SET(change, Arg_GetInt32(args, 1), spriteIndex)
TILE_SET(xscale, static_cast<float>(Arg_GetReal(args, 1)), xscale)
TILE_SET(yscale, static_cast<float>(Arg_GetReal(args, 1)), yscale)
TILE_SET(blend, LowBitsOfReal(Arg_GetReal(args, 1)), blend)
TILE_SET(alpha, static_cast<float>(Arg_GetReal(args, 1)), alpha)
TILE_SET(x, static_cast<float>(Arg_GetReal(args, 1)), x)
TILE_SET(y, static_cast<float>(Arg_GetReal(args, 1)), y)
// Any value but 0 shows the tile (a NaN too): not the boolean conversion.
TILE_SET(visible, Arg_GetReal(args, 1) != 0.0 ? 1 : 0, visible)

ELEMENT_BUILTIN(layer_tile_region)
{
    struct Region
    {
        int32_t left, top, width, height;
    };
    SetOnElement<CLayerTileElement>(
        result, -1.0, Function_ArgCountIs("layer_tile_region", 5, argc), LAYER_ELEMENT_TILE, args,
        [&]
        {
            return Region{Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                          Arg_GetInt32(args, 4)};
        },
        [](CLayerTileElement& e, Region r)
        {
            e.sourceLeft = r.left;
            e.sourceTop = r.top;
            e.width = r.width;
            e.height = r.height;
        });
}

TILE_GET(get_sprite, -1.0, e.spriteIndex)
TILE_GET(get_xscale, 1.0, e.xscale)
TILE_GET(get_yscale, 1.0, e.yscale)
TILE_GET(get_blend, 0.0, Unsigned(e.blend))
TILE_GET(get_alpha, 0.0, e.alpha)
TILE_GET(get_x, 0.0, e.x)
TILE_GET(get_y, 0.0, e.y)
TILE_GET(get_visible, 0.0, e.visible ? 1 : 0)

// [source left, source top, width, height]; an unknown element leaves the real -1.
ELEMENT_BUILTIN(layer_tile_get_region)
{
    TileMember(result, "layer_tile_get_region", false, 1, -1.0, argc, args,
               [&](CLayerTileElement& e)
               {
                   const double parts[4] = {static_cast<double>(e.sourceLeft), static_cast<double>(e.sourceTop),
                                            static_cast<double>(e.width), static_cast<double>(e.height)};
                   Value_MakeRealArray(result, 4, parts);
               });
}

// ---- Tile sets ------------------------------------------------------------------------------------
// A tile set is a background: its texture, its texture coordinates and its name.

namespace
{
// The tile set named by argument 0; null after the report when there is none.
const CBackground* TileSetForTexture(int argc, ScriptValue* args)
{
    const CBackground* set = argc >= 1 ? Background_Data(Arg_GetInt32(args, 0)) : nullptr;
    if (!set) Error_ReportAction("Trying to get texture from non-existing background.", false);
    return set;
}
} // namespace

// A pointer value holding the texture the tile set draws with: the handle number of its page
// entry, else its texture id (never an address).
ELEMENT_BUILTIN(tileset_get_texture)
{
    const CBackground* set = TileSetForTexture(argc, args);
    if (!set) return;
    int64_t texture = GR_Texture_ValueOf(TextureHandle{set->PageEntry(), set->GetTextureId()});
    ScriptValue_Release(result);
    result->i64 = texture;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Pointer);
}

// [left u, top v, right u, bottom v, target x, target y, source width / untrimmed width,
// source height / untrimmed height] of the tile set's page entry; [0, 0, 1, 1, 0, 0, 1, 1]
// without one. A page whose texture is missing or empty, or an entry without an untrimmed
// size, gives the plain coordinates of those parts rather than divisions by zero.
ELEMENT_BUILTIN(tileset_get_uvs)
{
    const CBackground* set = TileSetForTexture(argc, args);
    if (!set) return;
    TexturePageEntry e;
    double uvs[8];
    Texture_PageEntryUvs(set->GetPageEntry(&e) ? &e : nullptr, uvs);
    Value_MakeRealArray(result, 8, uvs);
}

// The tile set's name, "<undefined>" when there is none.
ELEMENT_BUILTIN(tileset_get_name)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, Background_GetName(argc >= 1 ? Arg_GetInt32(args, 0) : -1));
}
