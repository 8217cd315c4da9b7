// Room_LayerFunctions: the layer built-ins and the registration of the layer, element,
// tilemap and tile families.
//
// Every built-in presets its result, checks its argument count (a wrong count is a non-fatal
// error naming it), picks the room afresh (Layer_GetTargetRoom) and finds its layer by name
// (a string argument) or by id (anything else). Missing layers and elements leave the preset
// result; some members say so on the debug console.
#include "Files/Room/Room_LayerFunctions.h"

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_ElementFunctions.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"

#define LAYER_BUILTIN(name)                                                                                  \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

namespace
{
constexpr double NOONE = -4.0;
constexpr float FORCED_DEPTH_LIMIT = 16000.0f;

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

void ReportError(const char* text)
{
    Error_Report(text, false);
}

// "NAME() - wrong number of arguments" unless the count is the expected one.
bool CountIs(const char* name, int expected, int argc)
{
    return Function_ArgCountIs(name, expected, argc);
}

// The same check with the member's own error text.
bool CountIs(int expected, int argc, const char* message)
{
    if (argc == expected) return true;
    ReportError(message);
    return false;
}

void Say(const char* text)
{
    DebugConsole->Printf("%s", text);
}

// A string argument names the layer (any case); anything else is its id.
CLayer* LayerArg(CRoom* room, ScriptValue* args, int n)
{
    if (!room) return nullptr;
    if (args[n].Is(ValueKind::String)) return Room_FindLayerByName(room, Arg_GetString(args, n));
    return Room_FindLayerById(room, Arg_GetInt32(args, n));
}

// The result becomes an empty array, filled by Append.
void MakeArray(ScriptValue* result)
{
    ScriptValue_Release(result);
    result->i64 = 0;
    result->flags = 0;
    result->kind = static_cast<uint32_t>(ValueKind::Array);
    result->arr = ValueArray_Create(result);
}

void Append(ScriptValue* result, int32_t index, double value)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, value);
    ValueArray_SetElement(result, &v, index);
}

// The common shape of the one-layer getters and setters: preset, count check, room, layer.
// Null when the built-in is to return with its preset result.
CLayer* CommonLayer(ScriptValue* result, const char* name, double preset, int expected, int argc,
                    ScriptValue* args, const char* notFound = nullptr)
{
    SetReal(result, preset);
    if (!CountIs(name, expected, argc)) return nullptr;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer && notFound) Say(notFound);
    return layer;
}

// The layer a setter found, found again by its id in the same room once the setter's later
// argument is converted: a script object's valueOf or toString run by the conversion may have
// destroyed it (its record back in the pool, or taken again for a new layer), and the value
// then goes nowhere. Layer ids are never given twice.
struct FoundLayer
{
    CRoom* room = nullptr;
    int32_t id = -1;
    explicit FoundLayer(const CLayer* layer) : room(Layer_GetTargetRoom()), id(layer ? layer->id : -1) {}
    CLayer* Again() const { return Room_FindLayerById(room, id); }
};

CLayerInstanceElement* AsInstanceElement(CLayerElementBase* e)
{
    return e && e->type == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(e) : nullptr;
}

} // namespace

CRoom* Layer_GetTargetRoom()
{
    if (LayerTargetRoom != -1)
        if (CRoom* stored = Room_Get(LayerTargetRoom)) return stored;
    return CurrentRoom;
}

// ---- Finding layers -----------------------------------------------------------------------------

LAYER_BUILTIN(layer_get_id)
{
    SetReal(result, -1.0);
    if (!CountIs("layer_get_id", 1, argc)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    // Always a name, even when given a number.
    if (CLayer* layer = Room_FindLayerByName(room, Arg_GetString(args, 0))) SetReal(result, layer->id);
}

LAYER_BUILTIN(layer_get_id_at_depth)
{
    SetReal(result, -1.0);
    CRoom* room = nullptr;
    int32_t depth = 0;
    if (CountIs(1, argc, "layer_get_id_at_depth() - takes a single argument"))
    {
        room = Layer_GetTargetRoom();
        depth = Arg_GetInt32(args, 0);
    }
    MakeArray(result);
    int32_t n = 0;
    if (room)
        for (CLayer* l = room->layers.first; l; l = l->next)
            if (!l->managed && l->depth == depth) Append(result, n++, l->id);
    if (n == 0) Append(result, 0, -1.0);
}

LAYER_BUILTIN(layer_get_depth)
{
    if (CLayer* layer = CommonLayer(result, "layer_get_depth", -1.0, 1, argc, args,
                                    "layer_get_depth() - layer not found in current room\n"))
        SetReal(result, layer->depth);
}

LAYER_BUILTIN(layer_exists)
{
    if (CommonLayer(result, "layer_exists", 0.0, 1, argc, args)) SetReal(result, 1.0);
}

LAYER_BUILTIN(layer_get_all)
{
    SetReal(result, -1.0);
    if (!CountIs(0, argc, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    MakeArray(result);
    int32_t n = 0;
    for (CLayer* l = room->layers.first; l; l = l->next)
        if (!l->managed) Append(result, n++, l->id);
}

LAYER_BUILTIN(layer_get_all_elements)
{
    SetReal(result, -1.0);
    if (!CountIs(1, argc, "layer_get_all_elements() - takes one argument")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer)
    {
        Say("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    MakeArray(result);
    int32_t n = 0;
    for (CLayerElementBase* e = layer->first; e; e = e->next)
        Append(result, n++, e->id);
}

LAYER_BUILTIN(layer_get_name)
{
    SetReal(result, -1.0);
    if (!CountIs(1, argc, "layer_get_name() - takes a layer name or ID")) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, layer->name ? layer->name : "");
}

// ---- Creating and destroying --------------------------------------------------------------------

LAYER_BUILTIN(layer_create)
{
    SetReal(result, -1.0);
    if (argc < 1)
    {
        ReportError("layer_create() - must have at least 1 argument");
        return;
    }
    int32_t depth = Arg_GetInt32(args, 0);
    // The name is copied by the layer before the argument can go away.
    const char* name = argc >= 2 ? Arg_GetString(args, 1) : nullptr;
    CLayer* layer = Layer_CreateWithDefaultName(Layer_GetTargetRoom(), depth, name);
    if (!layer)
    {
        ReportError("layer_create() - can't create layer");
        return;
    }
    SetReal(result, layer->id);
}

LAYER_BUILTIN(layer_destroy)
{
    CRoom* room = Layer_GetTargetRoom();
    if (CLayer* layer = CommonLayer(result, "layer_destroy", -1.0, 1, argc, args,
                                    "layer_destroy() - layer not found in current room\n"))
        Room_DestroyLayer(room, layer->id);
}

LAYER_BUILTIN(layer_destroy_instances)
{
    SetReal(result, -1.0);
    if (!CountIs(1, argc, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        Say("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    // The instance elements are listed by id first: the destroy events of the instances may
    // remove or move other elements of the layer, or destroy the layer, so the walk never
    // follows a link of an element already removed. Element ids are never reused, so an id
    // still found names the same element; one that has left this layer is skipped. The layer
    // is known by its id from here on, never by its record: a destroy event that destroys it
    // can have a new layer made in the same pooled record.
    std::vector<int32_t> ids;
    for (CLayerElementBase* e = layer->first; e; e = e->next)
        if (e->type == LAYER_ELEMENT_INSTANCE) ids.push_back(e->id);
    const int32_t layerId = layer->id;
    layer = nullptr;
    for (int32_t id : ids)
    {
        CLayer* owner = nullptr;
        CLayerElementBase* found = Room_FindLayerElement(room, id, &owner);
        if (found && owner && owner->id == layerId) Layer_RemoveElement(room, owner, found, true);
    }
}

// ---- Instances on layers ------------------------------------------------------------------------

LAYER_BUILTIN(layer_add_instance)
{
    SetReal(result, -1.0);
    if (!CountIs("layer_add_instance", 2, argc)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        ReportError("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t layerId = layer->id;
    int32_t id = Arg_GetInt32(args, 1);
    // Found again: the id's conversion may have destroyed the layer, and the instance then
    // stays where it is.
    if (!(layer = Room_FindLayerById(room, layerId))) return;
    if (room == CurrentRoom)
    {
        CInstance* instance = Instance_FindByID(id);
        if (!instance)
        {
            ReportError("layer_add_instance() - could not find specified instance");
            return;
        }
        // Alone on a managed layer that is this one: leaving it first would empty and destroy
        // the layer it is to join, so the instance stays where it is. On a named layer, or
        // one it shares, it leaves and joins again like any instance: a new element at the
        // front of the list.
        const bool onIt = (instance->instFlags & INSTANCE_FLAG_ON_LAYER) && instance->layer == layer->id;
        if (onIt && layer->managed && layer->elementCount == 1)
        {
            instance->depth = static_cast<float>(layer->depth);
            return;
        }
        Layer_RemoveInstance(room, instance);
        Layer_AddInstanceToLayer(room, layer, instance);
        instance->depth = static_cast<float>(layer->depth);
        return;
    }
    // Another room: the element names the instance and is bound when that room starts.
    int32_t oldLayerId = Room_GetInstanceLayerId(room, id);
    if (oldLayerId != -1) Layer_RemoveInstanceById(room, Room_FindLayerById(room, oldLayerId), id);
    CLayerInstanceElement* element = Layer_NewInstanceElement();
    element->instanceId = id;
    Layer_AddElement(room, layer, element, false);
}

LAYER_BUILTIN(layer_has_instance)
{
    CLayer* found = CommonLayer(result, "layer_has_instance", -1.0, 2, argc, args,
                                "layer_has_instance() - could not find specified layer in current room\n");
    if (!found) return;
    const FoundLayer at(found);
    int32_t value = Arg_GetInt32(args, 1);
    // Found again: the value's conversion may have destroyed the layer (its record then
    // another layer's), which then holds nothing.
    CLayer* layer = at.Again();
    if (!layer) return;
    if (value >= LAST_INSTANCE_ID_START)
    {
        CInstance* instance = Instance_FindByID(value);
        if (!instance)
        {
            Say("layer_has_instance() - could not find specified instance\n");
            return;
        }
        if ((instance->instFlags & INSTANCE_FLAG_ON_LAYER) && instance->layer == layer->id) SetReal(result, 1.0);
        return;
    }
    for (CLayerElementBase* e = layer->first; e; e = e->next)
    {
        CLayerInstanceElement* ie = AsInstanceElement(e);
        if (!ie || !ie->instance) continue;
        CInstance* instance = ie->instance;
        if (instance->object_index == value || (instance->objectRec && instance->objectRec->HasAncestor(value)))
        {
            SetReal(result, 1.0);
            return;
        }
    }
}

LAYER_BUILTIN(layer_instance_get_instance)
{
    SetReal(result, NOONE);
    if (!CountIs("layer_instance_get_instance", 1, argc)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    if (CLayerInstanceElement* ie = AsInstanceElement(Room_FindLayerElement(room, Arg_GetInt32(args, 0), nullptr)))
        SetReal(result, ie->instanceId);
}

// Deactivated instance elements sit at the end of a layer's list, so deactivation walks from
// the front and stops at the first deactivated instance, activation from the back and stops
// at the first active one.
LAYER_BUILTIN(instance_deactivate_layer)
{
    CLayer* layer = CommonLayer(result, "instance_deactivate_layer", 0.0, 1, argc, args);
    if (!layer) return;
    for (CLayerElementBase* e = layer->first; e; e = e->next)
    {
        CLayerInstanceElement* ie = AsInstanceElement(e);
        if (!ie || !ie->instance) continue;
        CInstance* instance = ie->instance;
        if (instance->instFlags & INSTANCE_FLAG_DEACTIVATED) break;
        instance->SetDeactivated(true);
        PendingActivationArrays.deactivations.Add(instance);
    }
}

LAYER_BUILTIN(instance_activate_layer)
{
    CLayer* layer = CommonLayer(result, "instance_activate_layer", 0.0, 1, argc, args);
    if (!layer) return;
    for (CLayerElementBase* e = layer->last; e; e = e->prev)
    {
        CLayerInstanceElement* ie = AsInstanceElement(e);
        if (!ie || !ie->instance) continue;
        CInstance* instance = ie->instance;
        if (!(instance->instFlags & INSTANCE_FLAG_DEACTIVATED)) break;
        instance->SetDeactivated(false);
        PendingActivationArrays.activations.Add(instance);
    }
}

// ---- Layer properties ---------------------------------------------------------------------------

LAYER_BUILTIN(layer_set_visible)
{
    if (CLayer* layer = CommonLayer(result, "layer_set_visible", -1.0, 2, argc, args,
                                    "layer_set_visible() - could not find specified layer in current room\n"))
        layer->visible = Arg_GetBool(args, 1) ? 1 : 0;
}

LAYER_BUILTIN(layer_get_visible)
{
    if (CLayer* layer = CommonLayer(result, "layer_get_visible", 0.0, 1, argc, args,
                                    "layer_get_visible() - could not find specified layer in current room\n"))
        SetReal(result, layer->visible ? 1.0 : 0.0);
}

// A layer's offsets are part of its tilemaps' placement (the other fields count as well:
// one rule for the four setters).
#define LAYER_FLOAT_SETTER(name, field)                                                                      \
    LAYER_BUILTIN(name)                                                                                      \
    {                                                                                                        \
        if (CLayer* found = CommonLayer(result, #name, -1.0, 2, argc, args))                                 \
        {                                                                                                    \
            const FoundLayer at(found);                                                                      \
            const float value = Arg_GetFloat(args, 1);                                                       \
            if (CLayer* layer = at.Again())                                                                  \
            {                                                                                                \
                layer->field = value;                                                                        \
                Tilemap_TouchPlacement();                                                                    \
            }                                                                                                \
        }                                                                                                    \
    }
#define LAYER_GETTER(name, field, preset)                                                                    \
    LAYER_BUILTIN(name)                                                                                      \
    {                                                                                                        \
        if (CLayer* layer = CommonLayer(result, #name, preset, 1, argc, args)) SetReal(result, layer->field); \
    }

LAYER_FLOAT_SETTER(layer_x, xoffset)
LAYER_FLOAT_SETTER(layer_y, yoffset)
LAYER_FLOAT_SETTER(layer_hspeed, hspeed)
LAYER_FLOAT_SETTER(layer_vspeed, vspeed)
LAYER_GETTER(layer_get_x, xoffset, 0.0)
LAYER_GETTER(layer_get_y, yoffset, 0.0)
LAYER_GETTER(layer_get_hspeed, hspeed, 0.0)
LAYER_GETTER(layer_get_vspeed, vspeed, 0.0)
LAYER_GETTER(layer_get_script_begin, beginScript, -1.0)
LAYER_GETTER(layer_get_script_end, endScript, -1.0)
LAYER_GETTER(layer_get_shader, shader, -1.0)

#undef LAYER_FLOAT_SETTER
#undef LAYER_GETTER

// Begin and end scripts run on an instance of no object, made when a script is first set.
LAYER_BUILTIN(layer_script_begin)
{
    if (CLayer* found = CommonLayer(result, "layer_script_begin", -1.0, 2, argc, args))
    {
        const FoundLayer at(found);
        const int32_t script = Arg_GetInt32(args, 1);
        CLayer* layer = at.Again();
        if (!layer) return;
        layer->beginScript = script;
        Layer_EnsureScriptInstance();
    }
}

LAYER_BUILTIN(layer_script_end)
{
    if (CLayer* found = CommonLayer(result, "layer_script_end", -1.0, 2, argc, args))
    {
        const FoundLayer at(found);
        const int32_t script = Arg_GetInt32(args, 1);
        CLayer* layer = at.Again();
        if (!layer) return;
        layer->endScript = script;
        Layer_EnsureScriptInstance();
    }
}

LAYER_BUILTIN(layer_shader)
{
    if (CLayer* found = CommonLayer(result, "layer_shader", -1.0, 2, argc, args))
    {
        const FoundLayer at(found);
        const int32_t shader = Arg_GetInt32(args, 1);
        if (CLayer* layer = at.Again()) layer->shader = shader;
    }
}

// The layer moves to its new place in the depth order (without merging with a layer already
// there); its bound instances take the depth and are queued as depth-changed.
LAYER_BUILTIN(layer_depth)
{
    SetReal(result, -1.0);
    if (!CountIs(2, argc, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (!layer)
    {
        Say("layer_depth() - can't find specified layer\n");
        return;
    }
    const FoundLayer at(layer);
    int32_t depth = Arg_GetInt32(args, 1);
    layer = at.Again();
    if (!layer || depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    for (CLayerElementBase* e = layer->first; e; e = e->next)
    {
        CLayerInstanceElement* ie = AsInstanceElement(e);
        if (!ie || !ie->instance) continue;
        ie->instance->depth = static_cast<float>(depth);
        PendingDepthChange.AddUnique(ie->instance);
    }
}

// ---- Elements -----------------------------------------------------------------------------------

LAYER_BUILTIN(layer_get_element_layer)
{
    SetReal(result, -1.0);
    if (!CountIs(1, argc, "layer_get_element_layer() - takes a single parameter")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room)
    {
        Say("layer_get_element_layer() - room is invalid\n");
        return;
    }
    CLayer* layer = nullptr;
    CLayerElementBase* element = Room_FindLayerElement(room, Arg_GetInt32(args, 0), &layer);
    if (!element)
        Say("layer_get_element_layer() - can't find specified element\n");
    else if (!layer)
        Say("layer_get_element_layer() - element is not on a valid layer\n");
    else
        SetReal(result, layer->id);
}

LAYER_BUILTIN(layer_get_element_type)
{
    SetReal(result, -1.0);
    if (!CountIs(1, argc, "layer_get_element_type() - takes a single parameter")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room)
    {
        Say("layer_get_element_type() - room is invalid\n");
        return;
    }
    CLayerElementBase* element = Room_FindLayerElement(room, Arg_GetInt32(args, 0), nullptr);
    if (!element)
        Say("layer_get_element_type() - can't find specified element\n");
    else
        SetReal(result, element->type);
}

LAYER_BUILTIN(layer_element_move)
{
    SetReal(result, -1.0);
    if (!CountIs(2, argc, "layer_element_move() - takes two parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room)
    {
        Say("layer_element_move() - room is invalid\n");
        return;
    }
    const int32_t elementId = Arg_GetInt32(args, 0);
    if (!Room_FindLayerElement(room, elementId, nullptr))
    {
        Say("layer_element_move() - can't find specified element\n");
        return;
    }
    CLayer* target = Room_FindLayerById(room, Arg_GetInt32(args, 1));
    if (!target)
    {
        Say("layer_element_move() - can't find target layer\n");
        return;
    }
    // Found again after the conversion of the layer id, whose valueOf may have removed it.
    if (CLayerElementBase* element = Room_FindLayerElement(room, elementId, nullptr))
        Layer_MoveElement(room, element, target);
}

// ---- Target room and forced depth ---------------------------------------------------------------

LAYER_BUILTIN(layer_set_target_room)
{
    if (argc >= 1) LayerTargetRoom = Arg_GetInt32(args, 0);
}

LAYER_BUILTIN(layer_get_target_room)
{
    SetReal(result, LayerTargetRoom);
}

LAYER_BUILTIN(layer_reset_target_room)
{
    LayerTargetRoom = -1;
}

LAYER_BUILTIN(layer_force_draw_depth)
{
    if (!CountIs(2, argc, "layer_force_draw_depth() - takes two parameters")) return;
    LayerForceDrawDepth = Arg_GetBool(args, 0);
    float depth = static_cast<float>(Arg_GetInt32(args, 1));
    if (depth < -FORCED_DEPTH_LIMIT) depth = -FORCED_DEPTH_LIMIT;
    if (depth > FORCED_DEPTH_LIMIT) depth = FORCED_DEPTH_LIMIT;
    LayerForcedDrawDepth = depth;
}

LAYER_BUILTIN(layer_is_draw_depth_forced)
{
    SetReal(result, LayerForceDrawDepth ? 1.0 : 0.0);
}

LAYER_BUILTIN(layer_get_forced_depth)
{
    SetReal(result, LayerForcedDrawDepth);
}

// ---- Registration -------------------------------------------------------------------------------

void RoomLayers_Register()
{
#define ROW BUILTIN_ROW
    static const BuiltinRow rows[] = {
        ROW(layer_get_id, 1),
        ROW(layer_get_id_at_depth, 1),
        ROW(layer_get_depth, 1),
        ROW(layer_create, 2),
        ROW(layer_destroy, 1),
        ROW(layer_destroy_instances, 1),
        ROW(layer_add_instance, 2),
        ROW(layer_has_instance, 2),
        ROW(layer_set_visible, 2),
        ROW(layer_get_visible, 1),
        ROW(layer_exists, 1),
        ROW(layer_x, 2),
        ROW(layer_y, 2),
        ROW(layer_get_x, 1),
        ROW(layer_get_y, 1),
        ROW(layer_hspeed, 2),
        ROW(layer_vspeed, 2),
        ROW(layer_get_hspeed, 1),
        ROW(layer_get_vspeed, 1),
        ROW(layer_script_begin, 2),
        ROW(layer_script_end, 2),
        ROW(layer_shader, 2),
        ROW(layer_get_script_begin, 1),
        ROW(layer_get_script_end, 1),
        ROW(layer_get_shader, 1),
        ROW(layer_set_target_room, 1),
        ROW(layer_get_target_room, 0),
        ROW(layer_reset_target_room, 0),
        ROW(layer_get_all, 0),
        ROW(layer_get_all_elements, 1),
        ROW(layer_get_name, 1),
        ROW(layer_depth, 2),
        ROW(layer_get_element_layer, 1),
        ROW(layer_get_element_type, 1),
        ROW(layer_element_move, 2),
        ROW(layer_force_draw_depth, 2),
        ROW(layer_is_draw_depth_forced, 0),
        ROW(layer_get_forced_depth, 0),

        ROW(layer_background_get_id, 1),
        ROW(layer_background_exists, 2),
        ROW(layer_background_create, 2),
        ROW(layer_background_destroy, 1),
        ROW(layer_background_visible, 2),
        ROW(layer_background_htiled, 2),
        ROW(layer_background_vtiled, 2),
        ROW(layer_background_xscale, 2),
        ROW(layer_background_yscale, 2),
        ROW(layer_background_stretch, 2),
        ROW(layer_background_blend, 2),
        ROW(layer_background_alpha, 2),
        ROW(layer_background_index, 2),
        ROW(layer_background_speed, 2),
        ROW(layer_background_sprite, 2),
        ROW(layer_background_change, 2),
        ROW(layer_background_get_visible, 1),
        ROW(layer_background_get_sprite, 1),
        ROW(layer_background_get_htiled, 1),
        ROW(layer_background_get_vtiled, 1),
        ROW(layer_background_get_xscale, 1),
        ROW(layer_background_get_yscale, 1),
        ROW(layer_background_get_stretch, 1),
        ROW(layer_background_get_blend, 1),
        ROW(layer_background_get_alpha, 1),
        ROW(layer_background_get_index, 1),
        ROW(layer_background_get_speed, 1),

        ROW(layer_sprite_get_id, 2),
        ROW(layer_sprite_exists, 2),
        ROW(layer_sprite_create, 4),
        ROW(layer_sprite_destroy, 1),
        ROW(layer_sprite_change, 2),
        ROW(layer_sprite_index, 2),
        ROW(layer_sprite_speed, 2),
        ROW(layer_sprite_xscale, 2),
        ROW(layer_sprite_yscale, 2),
        ROW(layer_sprite_angle, 2),
        ROW(layer_sprite_blend, 2),
        ROW(layer_sprite_alpha, 2),
        ROW(layer_sprite_x, 2),
        ROW(layer_sprite_y, 2),
        ROW(layer_sprite_get_sprite, 1),
        ROW(layer_sprite_get_index, 1),
        ROW(layer_sprite_get_speed, 1),
        ROW(layer_sprite_get_xscale, 1),
        ROW(layer_sprite_get_yscale, 1),
        ROW(layer_sprite_get_angle, 1),
        ROW(layer_sprite_get_blend, 1),
        ROW(layer_sprite_get_alpha, 1),
        ROW(layer_sprite_get_x, 1),
        ROW(layer_sprite_get_y, 1),

        ROW(instance_activate_layer, 1),
        ROW(instance_deactivate_layer, 1),

        ROW(layer_tilemap_get_id, 1),
        ROW(layer_tilemap_exists, 2),
        ROW(layer_tilemap_create, 6),
        ROW(layer_tilemap_destroy, 1),
        ROW(tilemap_tileset, 2),
        ROW(tilemap_x, 2),
        ROW(tilemap_y, 2),
        ROW(tilemap_set, 4),
        ROW(tilemap_set_at_pixel, 4),
        ROW(tileset_get_texture, 1),
        ROW(tileset_get_uvs, 1),
        ROW(tileset_get_name, 1),
        ROW(tilemap_get_tileset, 1),
        ROW(tilemap_get_tile_width, 1),
        ROW(tilemap_get_tile_height, 1),
        ROW(tilemap_get_width, 1),
        ROW(tilemap_get_height, 1),
        ROW(tilemap_set_width, 1),
        ROW(tilemap_set_height, 1),
        ROW(tilemap_get_x, 1),
        ROW(tilemap_get_y, 1),
        ROW(tilemap_get, 3),
        ROW(tilemap_get_at_pixel, 3),
        ROW(tilemap_get_cell_x_at_pixel, 3),
        ROW(tilemap_get_cell_y_at_pixel, 3),
        ROW(tilemap_clear, 2),
        ROW(draw_tilemap, 3),
        ROW(draw_tile, 5),
        ROW(tilemap_set_global_mask, 1),
        ROW(tilemap_get_global_mask, 0),
        ROW(tilemap_set_mask, 2),
        ROW(tilemap_get_mask, 1),
        ROW(tilemap_get_frame, 1),

        ROW(tile_set_empty, 1),
        ROW(tile_set_index, 2),
        ROW(tile_set_flip, 2),
        ROW(tile_set_mirror, 2),
        ROW(tile_set_rotate, 2),
        ROW(tile_get_empty, 1),
        ROW(tile_get_index, 1),
        ROW(tile_get_flip, 1),
        ROW(tile_get_mirror, 1),
        ROW(tile_get_rotate, 1),

        ROW(layer_tile_exists, 2),
        ROW(layer_tile_create, 8),
        ROW(layer_tile_destroy, 1),
        ROW(layer_tile_change, 2),
        ROW(layer_tile_xscale, 2),
        ROW(layer_tile_yscale, 2),
        ROW(layer_tile_blend, 2),
        ROW(layer_tile_alpha, 2),
        ROW(layer_tile_x, 2),
        ROW(layer_tile_y, 2),
        ROW(layer_tile_region, 5),
        ROW(layer_tile_visible, 2),
        ROW(layer_tile_get_sprite, 1),
        ROW(layer_tile_get_xscale, 1),
        ROW(layer_tile_get_yscale, 1),
        ROW(layer_tile_get_blend, 1),
        ROW(layer_tile_get_alpha, 1),
        ROW(layer_tile_get_x, 1),
        ROW(layer_tile_get_y, 1),
        ROW(layer_tile_get_region, 1),
        ROW(layer_tile_get_visible, 1),

        ROW(layer_instance_get_instance, 1),
    };
#undef ROW
    Function_AddRows(rows);
}
