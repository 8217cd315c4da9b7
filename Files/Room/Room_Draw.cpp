// Room_Draw: drawing the live room for one view, the draw-event passes and layer scripts.
#include "Files/Room/Room_Draw.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Files/Background/Background_Class.h"
#include "Files/Base/Common.h"
#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_DrawTilemap.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Draw.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Debug/Profiler.h"

RoomCullRect RoomDrawCull;

void Room_SetCullRect(const RoomCullRect& cull)
{
    RoomDrawCull = cull;
    GR_InvalidateCullRect();
}

bool Room_HasLayers(const CRoom* room)
{
    return room && room->layers.first != nullptr;
}

namespace
{

constexpr int32_t DRAW_NORMAL = 0;
constexpr int32_t DRAW_BEGIN = 72;
constexpr int32_t DRAW_END = 73;

// A layer's shader around its drawing. A layer naming a shader that does not exist draws
// without one (and without an error every frame).
bool LayerHasShader(const CLayer* layer)
{
    return layer->shader >= 0 && layer->shader < Shader_Count();
}
// True when the layer's shader was set: the reset after the layer's turn goes by that, since
// game code run in the turn may have destroyed the layer and handed its record to another.
bool LayerShaderSet(const CLayer* layer)
{
    if (!LayerHasShader(layer)) return false;
    Shader_Set(layer->shader);
    return true;
}
void LayerShaderReset(bool shaded)
{
    if (shaded) Shader_Reset();
}

void SetLayerDrawDepth(const CLayer* layer)
{
    if (LayerForceDrawDepth)
        GR_SetCurrentDrawDepth(LayerForcedDrawDepth);
    else
        GR_SetDrawDepth(static_cast<float>(layer->depth));
}

bool Drawable(const CInstance* instance)
{
    return (instance->instFlags & INSTANCE_FLAG_VISIBLE) != 0 &&
           (instance->instFlags & INSTANCE_FLAGS_NOT_LIVE) == 0;
}

bool HasEvent(const CInstance* instance, int32_t type, int32_t subtype)
{
    CObjectPN* object = instance->ObjectRecord();
    return object && object->HasEvent(type, subtype);
}

// ---- Legacy backgrounds and tiles ------------------------------------------------------------

// The cull rectangle's width and height, taken in 64 bits: the edges of a very large view
// lie further apart than a 32-bit difference holds.
float CullWidth(const RoomCullRect& cull)
{
    return static_cast<float>(int64_t{cull.right} - cull.left);
}
float CullHeight(const RoomCullRect& cull)
{
    return static_cast<float>(int64_t{cull.bottom} - cull.top);
}

// Whether the rectangle from (x, y) over w x h (either way round) meets the cull rectangle,
// edges included.
bool MeetsCull(const RoomCullRect& cull, float x, float y, float w, float h)
{
    const float x1 = std::min(x, x + w), x2 = std::max(x, x + w);
    const float y1 = std::min(y, y + h), y2 = std::max(y, y + h);
    return x2 >= static_cast<float>(cull.left) && x1 <= static_cast<float>(cull.right) &&
           y2 >= static_cast<float>(cull.top) && y1 <= static_cast<float>(cull.bottom);
}

void DrawLegacyBackgrounds(const CRoom* room, const RoomCullRect& cull, bool foreground)
{
    for (const RoomBackground& slot : room->backgrounds)
    {
        if (!slot.visible || slot.foreground != foreground) continue;
        const CBackground* background = Background_Data(slot.index);
        if (!background) continue;
        background->DrawTiled(slot.x, slot.y, slot.xscale, slot.yscale, slot.htiled, slot.vtiled,
                              static_cast<float>(cull.left), static_cast<float>(cull.top), CullWidth(cull),
                              CullHeight(cull), slot.blend, slot.alpha);
    }
}

void DrawLegacyTile(const RoomTile& tile, const RoomCullRect& cull)
{
    const CBackground* background = Background_Data(tile.background);
    if (!background) return;
    const float w = static_cast<float>(tile.width) * tile.xscale;
    const float h = static_cast<float>(tile.height) * tile.yscale;
    if (!MeetsCull(cull, tile.x, tile.y, w, h)) return;
    background->DrawPart(static_cast<float>(tile.left), static_cast<float>(tile.top),
                         static_cast<float>(tile.width), static_cast<float>(tile.height), tile.x, tile.y,
                         tile.xscale, tile.yscale, tile.blend, tile.alpha);
}

// ---- Legacy depth walks ----------------------------------------------------------------------
// The room's instance list runs from the nearest to the deepest, the tile table from the
// deepest to the nearest: instances are walked from the list's end.

CInstance* NextDrawable(CInstance* from)
{
    while (from && !Drawable(from))
        from = from->listPrev;
    return from;
}

int32_t NextVisibleTile(CRoom* room, int32_t from)
{
    while (from < room->TileCount() && !room->Tile(from)->visible)
        ++from;
    return from;
}

void SetWalkDepth(float depth)
{
    GR_SetDrawDepth(std::min(depth, 11000.0f));
}

void Room_DrawDepthMerged(CRoom* room, const RoomCullRect& cull)
{
    CInstance* instance = NextDrawable(RoomInstanceList.last);
    int32_t tile = NextVisibleTile(room, 0);
    float particles = ParticleSystem_GetMaxDepth();
    for (;;)
    {
        const bool haveInstance = instance != nullptr;
        const bool haveTile = tile < room->TileCount();
        const bool haveParticles = particles > -1e8f;
        if (!haveInstance && !haveTile && !haveParticles) break;
        const float tileDepth = haveTile ? room->Tile(tile)->depth : 0.0f;
        if (haveParticles && (!haveInstance || particles > instance->depth) &&
            (!haveTile || particles >= tileDepth))
        {
            SetWalkDepth(particles);
            ParticleSystem_DrawAtDepth(particles);
            particles = ParticleSystem_GetDepthBelow(particles);
        }
        else if (haveInstance && (!haveTile || instance->depth >= tileDepth))
        {
            CInstance* next = instance->listPrev;
            SetWalkDepth(instance->depth);
            Room_DrawInstance(instance);
            instance = NextDrawable(next);
        }
        else
        {
            SetWalkDepth(tileDepth);
            // A copy: a draw event earlier in the walk may have changed the table.
            RoomTile copy = *room->Tile(tile);
            DrawLegacyTile(copy, cull);
            tile = NextVisibleTile(room, tile + 1);
        }
    }
}

void Room_DrawInstancesAndParticles(bool withParticles)
{
    CInstance* instance = NextDrawable(RoomInstanceList.last);
    float particles = withParticles ? ParticleSystem_GetMaxDepth() : PARTICLE_NO_DEPTH;
    const bool threeD = GR_Get3DMode();
    for (;;)
    {
        const bool haveParticles = particles > -1e8f;
        if (!instance && !haveParticles) break;
        if (haveParticles && (!instance || particles > instance->depth))
        {
            if (threeD) SetWalkDepth(particles);
            ParticleSystem_DrawAtDepth(particles);
            particles = ParticleSystem_GetDepthBelow(particles);
            continue;
        }
        CInstance* next = instance->listPrev;
        if (threeD) SetWalkDepth(instance->depth);
        Room_DrawInstance(instance);
        instance = NextDrawable(next);
    }
}

void DrawLegacyRoom(CRoom* room, const RoomCullRect& cull)
{
    GR_SetDrawDepth(12000.0f);
    DrawLegacyBackgrounds(room, cull, false);
    const bool haveParticles = ParticleSystem_GetMaxDepth() > PARTICLE_NO_DEPTH;
    const bool haveTiles = room->TileCount() > 0;
    const bool haveInstances = RoomInstanceList.first != nullptr;
    if (haveTiles || !haveInstances)
        Room_DrawDepthMerged(room, cull);
    else
        Room_DrawInstancesAndParticles(haveParticles);
    GR_SetDrawDepth(-12000.0f);
    DrawLegacyBackgrounds(room, cull, true);
    GR_SetDrawDepth(-13000.0f);
}

// ---- Draw-event passes -----------------------------------------------------------------------

// One step of a walk from the deepest layer: the layer to go to after this one, taken before
// its events ran. Game code in them may destroy that layer (a managed layer goes with its last
// element, a particle system's say), which returns it to its pool and leaves it without a
// neighbour, or makes a new layer from the record: the walk then goes on from this layer's
// neighbour while this layer is still the room's, else it ends.
struct LayerStep
{
    explicit LayerStep(const CLayer* layer)
        : id(layer->id), prev(layer->prev), prevId(layer->prev ? layer->prev->id : -1)
    {
    }
    CLayer* Next(const CLayer* layer) const
    {
        if (!prev || prev->id == prevId) return prev;
        return layer->id == id ? layer->prev : nullptr;
    }
    int32_t id;
    CLayer* prev;
    int32_t prevId;
};

struct PassState
{
    bool setDepth;
    bool clearPending; // clear before the first handler
    bool cleared = false;
};

void RunHandler(CInstance* instance, int32_t type, int32_t subtype, PassState& pass)
{
    if (pass.clearPending)
    {
        GR_Clear(Window_GetColour() | 0xFF000000u);
        pass.clearPending = false;
        pass.cleared = true;
    }
    PerformEventInst(instance, instance, type, subtype);
}

// The instance elements at the head of the layer's list: a deactivated instance ends them.
void RunLayerInstances(CLayer* layer, int32_t type, int32_t subtype, PassState& pass)
{
    CLayerElementBase* next = nullptr;
    for (CLayerElementBase* e = layer->first; e && e->type == LAYER_ELEMENT_INSTANCE; e = next)
    {
        next = e->next;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!instance) continue;
        if (instance->instFlags & INSTANCE_FLAG_DEACTIVATED) break;
        if (!(instance->instFlags & INSTANCE_FLAG_VISIBLE) || (instance->instFlags & INSTANCE_FLAG_MARKED))
            continue;
        if (!HasEvent(instance, type, subtype)) continue;
        RunHandler(instance, type, subtype, pass);
        // The event may have removed the next element (its instance moved to another layer):
        // back in its pool, it links to the pool's free records or was taken again for another
        // layer. The walk then goes on after this element while that is still on the layer,
        // else it ends.
        if (next && next->layer != layer) next = e->layer == layer ? e->next : nullptr;
    }
}

// After the begin script, and again after the layer's instances or elements: while the
// layer is still the one the walk came to. Game code run there may have destroyed it, which
// returns its record to the pool, or made a new layer from the record, walked in its own
// turn: nothing more of this layer is drawn or run then.
struct LayerTurn
{
    explicit LayerTurn(const CLayer* layer) : id(layer->id) {}
    bool Goes(const CLayer* layer) const { return layer->id == id; }
    int32_t id;
};

void RunOnLayer(CLayer* layer, int32_t type, int32_t subtype, PassState& pass)
{
    const LayerTurn turn(layer);
    const bool shaded = LayerShaderSet(layer);
    Layer_RunScript(layer->id, layer->beginScript, type, subtype);
    if (turn.Goes(layer))
    {
        if (pass.setDepth) SetLayerDrawDepth(layer);
        RunLayerInstances(layer, type, subtype, pass);
    }
    if (turn.Goes(layer)) Layer_RunScript(layer->id, layer->endScript, type, subtype);
    LayerShaderReset(shaded);
}

// The one instance of the one object that has the event, when that is the case.
CInstance* SoleHandler(int32_t type, int32_t subtype)
{
    if (ObjectLists_Count(type, subtype) != 1) return nullptr;
    CObjectPN* object = Object_FindByIndex(ObjectLists_Indices(type, subtype)[0]);
    if (!object || object->instances.count != 1 || !object->instances.first) return nullptr;
    return object->instances.first->item;
}

bool RunDrawPass(const RoomCullRect& cull, int32_t type, int32_t subtype, bool setDepth, bool clear)
{
    Room_SetCullRect(cull);
    PassState pass{setDepth, clear};
    CRoom* room = CurrentRoom;
    if (!room) return false;
    if (!Room_HasLayers(room))
    {
        CInstance* next = nullptr;
        for (CInstance* instance = RoomInstanceList.last; instance; instance = next)
        {
            next = instance->listPrev;
            if (Drawable(instance) && HasEvent(instance, type, subtype))
                RunHandler(instance, type, subtype, pass);
        }
        return pass.cleared;
    }
    if (!LayerScriptInstance)
    {
        if (ObjectLists_Count(type, subtype) == 0) return false;
        if (CInstance* only = SoleHandler(type, subtype))
        {
            CLayer* layer = Room_FindLayerById(room, only->layer);
            if (layer && layer->visible)
            {
                const bool shaded = LayerShaderSet(layer);
                Layer_RunScript(layer->id, layer->beginScript, type, subtype);
                if (Drawable(only) && HasEvent(only, type, subtype))
                {
                    if (setDepth) SetLayerDrawDepth(layer);
                    RunHandler(only, type, subtype, pass);
                }
                Layer_RunScript(layer->id, layer->endScript, type, subtype);
                LayerShaderReset(shaded);
            }
            return pass.cleared;
        }
    }
    CLayer* prev = nullptr;
    for (CLayer* layer = room->layers.last; layer; layer = prev)
    {
        const LayerStep step(layer);
        if (layer->visible) RunOnLayer(layer, type, subtype, pass);
        prev = step.Next(layer);
    }
    return pass.cleared;
}

// ---- Layer walk ---

// Fills the whole target with the colour and alpha: a strip over clip space with identity
// matrices and culling off (a background element without a sprite).
void FillTarget(int32_t colour, float alpha)
{
    float saved[3][16];
    GR_GetMatrix(GR_MATRIX_WORLD, saved[0]);
    GR_GetMatrix(GR_MATRIX_VIEW, saved[1]);
    GR_GetMatrix(GR_MATRIX_PROJECTION, saved[2]);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GR_SetMatrices(identity, identity, identity);
    GR_StatePush();
    GR_RenderState_Set(GR_RS_CULLMODE, 0);
    const uint32_t word = GR_ColourWithAlpha(colour, alpha);
    // With a game shader and a texture at stage 0, the shader gets that texture over the
    // whole target.
    DeviceTexture* stage0 = GR_Shader_UserCurrent() ? GR_D3D_GetStageTexture(0) : nullptr;
    if (stage0)
    {
        auto* v = static_cast<GR_VertexTextured*>(
            GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, stage0, GR_FORMAT_TEXTURED, 4));
        if (v)
        {
            v[0] = {0.0f, 0.0f, word, -1.0f, 1.0f, 1.0f};
            v[1] = {1.0f, 0.0f, word, 1.0f, 1.0f, 1.0f};
            v[2] = {0.0f, 1.0f, word, -1.0f, -1.0f, 1.0f};
            v[3] = {1.0f, 1.0f, word, 1.0f, -1.0f, 1.0f};
        }
    }
    else if (auto* v = static_cast<GR_VertexColour*>(
                 GR_Batch_Reserve(GR_PRIM_TRIANGLESTRIP, nullptr, GR_FORMAT_COLOUR, 4)))
    {
        v[0] = {-1.0f, 1.0f, 1.0f, word};
        v[1] = {1.0f, 1.0f, 1.0f, word};
        v[2] = {-1.0f, -1.0f, 1.0f, word};
        v[3] = {1.0f, -1.0f, 1.0f, word};
    }
    GR_Batch_Flush();
    GR_SetMatrices(saved[0], saved[1], saved[2]);
    GR_StatePop();
}

void DrawSpriteElement(CLayer* layer, CLayerSpriteElement* element)
{
    CSprite* sprite = Sprite_Get(element->spriteIndex);
    if (!sprite) return;
    sprite->Draw(element->imageIndex, element->x + layer->xoffset, element->y + layer->yoffset,
                 element->xscale, element->yscale, element->angle, element->blend, element->alpha);
}

void DrawLayerElements(const RoomCullRect& cull, CLayer* layer)
{
    CLayerElementBase* next = nullptr;
    for (CLayerElementBase* e = layer->first; e; e = next)
    {
        next = e->next;
        switch (e->type)
        {
        case LAYER_ELEMENT_BACKGROUND:
            LayerElement_DrawBackground(cull, layer, static_cast<CLayerBackgroundElement*>(e));
            break;
        case LAYER_ELEMENT_INSTANCE:
            if (LayerElement_DrawInstance(cull, layer, static_cast<CLayerInstanceElement*>(e))) return;
            // The draw event may have removed the next element: back in its pool, it links to
            // the pool's free records or was taken again for another layer. The walk then goes
            // on after this element while that is still on the layer, else it ends.
            if (next && next->layer != layer) next = e->layer == layer ? e->next : nullptr;
            break;
        case LAYER_ELEMENT_SPRITE:
            DrawSpriteElement(layer, static_cast<CLayerSpriteElement*>(e));
            break;
        case LAYER_ELEMENT_TILEMAP:
            Tilemap_Draw(&cull, layer, static_cast<CLayerTilemapElement*>(e), 0.0f, 0.0f, 0.0f);
            break;
        case LAYER_ELEMENT_PARTICLE:
            ParticleSystem_DrawElement(static_cast<CLayerParticleElement*>(e)->systemIndex);
            break;
        case LAYER_ELEMENT_TILE:
            LayerElement_DrawTile(cull, layer, static_cast<CLayerTileElement*>(e));
            break;
        default:
            break; // no other kind is drawn
        }
    }
}
} // namespace

// ---- Entry points ----------------------------------------------------------------------------

void Room_DrawInstance(CInstance* instance)
{
    if (!instance) return;
    if (HasEvent(instance, EVENT_DRAW, DRAW_NORMAL))
    {
        CInstance* saved = Instance_DrawingSelf;
        Instance_DrawingSelf = instance;
        PerformEventInst(instance, instance, EVENT_DRAW, DRAW_NORMAL);
        Instance_DrawingSelf = saved;
        return;
    }
    if (CSprite* sprite = Sprite_Get(instance->sprite_index)) Sprite_DrawInstance(sprite, instance);
}

void DrawTheRoom(const RoomCullRect& cull)
{
    ProfileScope region(PROFILE_REGION, PROFILE_DRAW_THE_ROOM);
    Room_SetCullRect(cull);
    CRoom* room = CurrentRoom;
    if (room && (GR_Get3DMode() || g_CameraMode || room->showColour))
    {
        uint32_t flags = 2;
        if (room->showColour) flags |= 1;
        // The clear counts towards the frame's clear-and-target time.
        const int64_t start = Timing_Time();
        GR_D3D_Clear(static_cast<uint32_t>(room->colour) | 0xFF000000u, 1.0f, 0, flags);
        RoomFrame.clearTargetTime += Timing_Time() - start;
    }
    Room_RunDrawEvent(cull, EVENT_DRAW, DRAW_BEGIN);
    room = CurrentRoom;
    if (room)
    {
        if (Room_HasLayers(room))
            Room_DrawLayers(cull);
        else
            DrawLegacyRoom(room, cull);
    }
    Room_RunDrawEvent(cull, EVENT_DRAW, DRAW_END);
}

void Room_DrawLayers(const RoomCullRect& cull)
{
    Room_SetCullRect(cull);
    CRoom* room = CurrentRoom;
    if (!room) return;
    CLayer* prev = nullptr;
    for (CLayer* layer = room->layers.last; layer; layer = prev)
    {
        const LayerStep step(layer);
        prev = layer->prev;
        if (!layer->visible) continue;
        SetLayerDrawDepth(layer);
        const LayerTurn turn(layer);
        const bool shaded = LayerShaderSet(layer);
        Layer_RunScript(layer->id, layer->beginScript, EVENT_DRAW, DRAW_NORMAL);
        if (turn.Goes(layer)) DrawLayerElements(cull, layer);
        if (turn.Goes(layer)) Layer_RunScript(layer->id, layer->endScript, EVENT_DRAW, DRAW_NORMAL);
        LayerShaderReset(shaded);
        prev = step.Next(layer);
    }
    GR_Batch_Flush();
}

void Room_RunDrawEvent(const RoomCullRect& cull, int32_t type, int32_t subtype)
{
    RunDrawPass(cull, type, subtype, true, false);
}

bool Room_RunPreDrawEvent(const RoomCullRect& cull, int32_t type, int32_t subtype, bool clear)
{
    return RunDrawPass(cull, type, subtype, false, clear);
}

void Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t subtype)
{
    if (script == -1) return;
    // Games with the generational collector run layer scripts on the global instance; the
    // others on the layer-script instance, made on first need.
    const bool onGlobal = GC_Enabled;
    std::unique_ptr<CInstance> global;
    CInstance* self = nullptr;
    if (onGlobal)
    {
        global.reset(Script_NewGlobalStandIn());
        self = global.get();
    }
    else
    {
        Layer_EnsureScriptInstance();
        self = LayerScriptInstance;
    }
    if (!self) return;
    const int32_t savedObject = CurrentEventObject, savedType = CurrentEventType;
    const int32_t savedSubtype = CurrentEventSubtype;
    CurrentEventObject = layerId;
    CurrentEventType = type;
    CurrentEventSubtype = subtype;
    if (!onGlobal)
    {
        self->layer = layerId;
        self->instFlags |= INSTANCE_FLAG_ON_LAYER;
    }
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    Script_Perform(script, self, self, 0, &result, nullptr);
    ScriptValue_Release(&result);
    // The script may have ended the game, which deletes the instance.
    if (!onGlobal && LayerScriptInstance == self) self->instFlags &= ~INSTANCE_FLAG_ON_LAYER;
    CurrentEventObject = savedObject;
    CurrentEventType = savedType;
    CurrentEventSubtype = savedSubtype;
}

void LayerElement_DrawBackground(const RoomCullRect& cull, CLayer* layer, CLayerBackgroundElement* element)
{
    const CLayerBackgroundSettings* s = element ? element->settings : nullptr;
    if (!s || !s->visible) return;
    const float lx = layer ? layer->xoffset : 0.0f, ly = layer ? layer->yoffset : 0.0f;
    if (CSprite* sprite = Sprite_Get(s->spriteIndex))
    {
        float xscale = s->xscale, yscale = s->yscale;
        if (s->stretch && CurrentRoom && sprite->width > 0 && sprite->height > 0)
        {
            xscale = static_cast<float>(CurrentRoom->width) / static_cast<float>(sprite->width);
            yscale = static_cast<float>(CurrentRoom->height) / static_cast<float>(sprite->height);
        }
        const int32_t xo = sprite->xOrigin, yo = sprite->yOrigin;
        sprite->xOrigin = 0;
        sprite->yOrigin = 0;
        const float frame = std::isfinite(s->imageIndex) ? std::trunc(s->imageIndex) : 0.0f;
        const int32_t f = std::fabs(frame) < 2147483520.0f ? static_cast<int32_t>(frame) : 0;
        sprite->DrawTiled(f, lx, ly, xscale, yscale, s->htiled != 0, s->vtiled != 0,
                          static_cast<float>(cull.left), static_cast<float>(cull.top), CullWidth(cull),
                          CullHeight(cull), s->blend, s->alpha);
        sprite->xOrigin = xo;
        sprite->yOrigin = yo;
        return;
    }
    FillTarget(s->blend, s->alpha);
}

bool LayerElement_DrawInstance(const RoomCullRect&, CLayer*, CLayerInstanceElement* element)
{
    if (!element) return false;
    CInstance* instance = element->instance;
    if (!instance) return false;
    if (instance->instFlags & INSTANCE_FLAG_DEACTIVATED) return true;
    if (Drawable(instance)) Room_DrawInstance(instance);
    return false;
}

void LayerElement_DrawTile(const RoomCullRect& cull, CLayer* layer, CLayerTileElement* element)
{
    if (!element || !element->visible) return;
    CSprite* sprite = Sprite_Get(element->spriteIndex);
    if (!sprite) return;
    const float x = element->x + (layer ? layer->xoffset : 0.0f);
    const float y = element->y + (layer ? layer->yoffset : 0.0f);
    const float w = static_cast<float>(element->width) * element->xscale;
    const float h = static_cast<float>(element->height) * element->yscale;
    if (!MeetsCull(cull, x, y, w, h)) return;
    sprite->DrawPart(0, static_cast<float>(element->sourceLeft), static_cast<float>(element->sourceTop),
                     static_cast<float>(element->width), static_cast<float>(element->height), x, y,
                     element->xscale, element->yscale, element->blend, element->alpha);
}
