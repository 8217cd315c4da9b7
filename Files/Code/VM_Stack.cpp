// VM_Stack: the interpreter's push, pop and dup instructions: constants, variables of every
// target onto the operand stack, typed stores back into variables, and stack copies.
#include <climits>
#include <cstring>
#include <utility>

#include "Files/Javascript/JS_Array.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Code/VM_Ops.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_Form.h"

namespace
{
const char* const NOT_SET = "Variable %s.%s(%d, %d) not set before reading it.";
const char* const NO_INSTANCE = "Unable to find any instance for object index '%d' name '%s'";
// The reference and type errors of these instructions (this one among them) are script
// exceptions: a try block around the instruction catches them, and one that no handler takes
// is the fatal report of an unhandled exception.
const char* const CANNOT_RESOLVE = "Variable %s.%s(%d, %d) cannot be resolved.";

// Games with the object-model flag let unset variables be read and stored without a message.
bool RuntimeFlag() { return (GameInfo.flags & GAMEINFO_FLAG_GENERATIONAL_GC) != 0; }

uint32_t KindWord(ValueKind k) { return static_cast<uint32_t>(k); }
bool IsUnset(const ScriptValue& v) { return v.kind == KindWord(ValueKind::Unset); }

void SetUnset(ScriptValue* v) { ScriptValue_SetKind(v, ValueKind::Unset); }

const char* CodeName(const VMFrame* frame) { return frame && frame->name ? frame->name : "<unknown>"; }

const char* VariableName(const VMFrame* frame, int32_t scope, int32_t slot)
{
    const char* name = Code_Variable_GetName(CodeName(frame), scope, slot);
    return name ? name : "<unknown variable>";
}

// The variable of a local or object slot without creating a map cell (null when absent).
ScriptValue* FindVariable(TBObjectBase* object, int32_t n)
{
    if (!object || n < 0) return nullptr;
    if (object->slots && n < object->slotCount) return &object->slots[n];
    return object->GetVariableBySlot(n);
}

// Takes a 4-byte int32 (index or target) off the stack; false when there is none.
bool PopInt(VMFrame* frame, uint8_t** sp, int32_t* out)
{
    if (!VM_StackCheck(frame, *sp, VMT_INT)) return false;
    *out = VM_Load<int32_t>(*sp);
    *sp += 4;
    return true;
}

// Takes a 16-byte value off the stack (the value moves to out); false when there is none.
bool PopValue(VMFrame* frame, uint8_t** sp, ScriptValue* out)
{
    if (!VM_StackCheck(frame, *sp, VMT_VARIABLE)) return false;
    std::memcpy(out, *sp, sizeof *out);
    *sp += 16;
    return true;
}

void Release(ScriptValue* v)
{
    if (v->IsOwningKind()) ScriptValue::Free(v);
    ScriptValue_SetUndefined(v);
}

// A variable reference decoded from the word and its operand.
struct Reference
{
    int32_t slot = -1;
    int32_t target = 0;
    int32_t index = ARRAY_INDEX_NONE;
    uint32_t bits = 0;
    bool hasOperand = false;
};

// Decodes the reference and pops what it names: the array index, then the target.
bool PopReference(uint32_t word, const uint8_t* operand, VMFrame* frame, uint8_t** sp, Reference* ref)
{
    ref->target = VM_Immediate(word);
    ref->hasOperand = VM_HasOperand(word) && operand;
    if (!ref->hasOperand) return true;
    ref->bits = VM_Load<uint32_t>(operand);
    if (!(ref->bits & VM_REF_NO_INDEX) && !PopInt(frame, sp, &ref->index)) return false;
    if (!(ref->bits & VM_REF_TARGET_IMMEDIATE) && !PopInt(frame, sp, &ref->target)) return false;
    ref->slot = VM_RefSlot(ref->bits);
    if (ref->bits & VM_REF_TARGET_ID) // wraps like the 32-bit addition it is
        ref->target = static_cast<int32_t>(static_cast<uint32_t>(ref->target) + static_cast<uint32_t>(VM_VARIABLE_GAME_BASE));
    return true;
}

// Pops the object (-9) or the container and key (-10) of a reference.
bool PopStackObjects(VMFrame* frame, uint8_t** sp, int32_t target, ScriptValue* object, ScriptValue* key)
{
    SetUnset(object);
    SetUnset(key);
    if (target == VM_TARGET_STACK_OBJECT) return PopValue(frame, sp, object);
    if (target != VM_TARGET_STACK_KEY) return true;
    if (!PopValue(frame, sp, object)) return false;
    if (PopValue(frame, sp, key)) return true;
    Release(object);
    return false;
}

// The object a -9 / -10 access works on; null after the message when there is none.
TBObjectBase* ObjectOf(VMFrame* frame, const ScriptValue& value, const Reference& ref, bool read)
{
    if (value.kind == KindWord(ValueKind::Object) && value.obj) return value.obj;
    char text[512];
    if (value.kind == KindWord(ValueKind::Undefined) || IsUnset(value) ||
        value.kind == KindWord(ValueKind::Pointer))
    {
        // A pointer is an opaque number here, never an address to follow.
        if (read && VM_IgnoreBadRefs) return nullptr;
        std::snprintf(text, sizeof text, CANNOT_RESOLVE, "<object>", VariableName(frame, ref.target, ref.slot),
                      ref.slot, ref.index);
        if (IsUnset(value))
            JS_ThrowReferenceError(text);
        else
            JS_ThrowTypeError(text);
        return nullptr;
    }
    // A number, bool or string is read through its wrapper object (its prototype's
    // properties, a string's length and characters).
    const ValueKind kind = value.Kind();
    if (read && (kind == ValueKind::Real || kind == ValueKind::Int32 || kind == ValueKind::Int64 ||
                 kind == ValueKind::Bool || kind == ValueKind::String))
    {
        ScriptValue wrapper;
        ScriptValue_SetUndefined(&wrapper);
        if (F_JS_ToObject(&wrapper, &value) == 0 && wrapper.Is(ValueKind::Object) && wrapper.obj)
            return wrapper.obj;
    }
    JS_ThrowTypeError("unable to convert to object");
    return nullptr;
}

// Local n of the first scope of the locals chain, from the frame's locals object outward, that
// has it (more than n slots) set; null when none has. The scope holding it goes to *scope.
ScriptValue* FindInLocalsChain(TBObjectBase* locals, int32_t n, TBObjectBase** scope = nullptr)
{
    if (n < 0) return nullptr;
    for (int depth = 0; locals && depth < 1024; locals = locals->scopeParent, ++depth)
        if (locals->slots && n < locals->slotCount && !IsUnset(locals->slots[n]))
        {
            if (scope) *scope = locals;
            return &locals->slots[n];
        }
    return nullptr;
}

// Argument n of the call depth scopes out from the frame's locals object (depth above 0): the
// element of that scope's arguments object. Null when the scope has no arguments object, or
// (with *pastEnd set) when the chain ends before the depth. The object holding the element
// goes to *holder.
ScriptValue* OuterArgument(TBObjectBase* locals, int32_t depth, int32_t n, bool* pastEnd,
                           TBObjectBase** holder = nullptr)
{
    *pastEnd = false;
    TBObjectBase* scope = locals;
    for (int32_t d = 0; scope && d < depth; ++d)
        scope = scope->scopeParent;
    if (!scope)
    {
        *pastEnd = true;
        return nullptr;
    }
    ScriptValue* arguments = scope->GetVariableBySlot(JS_ARGUMENTS_VARIABLE);
    if (!arguments || !arguments->Is(ValueKind::Object) || !arguments->obj) return nullptr;
    TBObjectBase* elements = JS_InternalSlotObject(arguments->obj, JS_SLOT_ELEMENTS);
    if (!elements) return nullptr;
    if (holder) *holder = elements;
    return elements->GetVarRef(n); // an element never written is undefined
}

// ---- Reading a variable --------------------------------------------------------------------------

// The property of an object by slot, along its prototype chain.
bool ReadProperty(TBObjectBase* object, int32_t slot, int32_t index, ScriptValue* out)
{
    TBObjectBase* const self = object;
    for (int depth = 0; object && depth < 1024; object = object->prototype, ++depth)
    {
        ScriptValue* v = FindVariable(object, slot - VM_VARIABLE_GAME_BASE);
        if (v && !IsUnset(*v))
        {
            if (JS_IsAccessorPair(v))
            {
                // The getter runs with the object read from as this.
                ScriptValue pair = *v;
                ScriptValue_SetUndefined(out);
                JS_CallGetter(self, out, &pair);
                return true;
            }
            return ScriptValue_GetElement(out, v, index);
        }
    }
    ScriptValue_SetUndefined(out);
    return true;
}

// The container and key form: an array element, or an object's property named by the key.
bool ReadKeyed(VMFrame* frame, ScriptValue& container, ScriptValue& key, const Reference& ref, ScriptValue* out)
{
    if (container.kind == KindWord(ValueKind::Array))
    {
        int32_t index = Real_TruncToInt32(key.kind == KindWord(ValueKind::Real) ? key.real : ScriptValue::ToReal(&key));
        return ScriptValue_GetElement(out, &container, index);
    }
    if (IsUnset(container) || container.kind == KindWord(ValueKind::Undefined))
    {
        char text[512];
        std::snprintf(text, sizeof text, CANNOT_RESOLVE, "<container>", VariableName(frame, ref.target, ref.slot),
                      ref.slot, ref.index);
        if (IsUnset(container))
            JS_ThrowReferenceError(text);
        else
            JS_ThrowTypeError(text);
        return true;
    }
    TBObjectBase* object = ObjectOf(frame, container, ref, true);
    if (!object) return true;
    // A key that is no string names the property by its text.
    ScriptValue keyText;
    ScriptValue_InitUnset(&keyText);
    if (key.kind != KindWord(ValueKind::String) && JS_ToString(&keyText, &key) != 0) return true;
    const char* name = ScriptValue_GetStringText(keyText.Is(ValueKind::String) ? &keyText : &key);
    // The object runtime's read: an Array's elements and a String's characters come from
    // the object's own lookup, then the prototype chain is searched.
    ScriptValue found;
    JS_GetProperty(object, &found, name ? name : "");
    if (JS_IsAccessorPair(&found))
    {
        ScriptValue_SetUndefined(out);
        JS_CallGetter(object, out, &found);
    }
    else if (found.kind != VALUE_KIND_UNSET)
        ScriptValue_GetElement(out, &found, ARRAY_INDEX_NONE);
    if (keyText.Is(ValueKind::String)) ScriptValue_Release(&keyText);
    return true;
}

// Reads the referenced variable into out; false when the read failed. Sets *noInstance when
// the target named no instance.
bool ReadVariable(VMFrame* frame, const Reference& ref, ScriptValue& object, ScriptValue& key, ScriptValue* out,
                  bool* noInstance)
{
    const int32_t t = ref.target, slot = ref.slot, index = ref.index;
    TBObjectBase* locals = frame->locals;
    switch (t)
    {
    case VM_TARGET_SELF: return Variable_GetValue(frame->self, slot, index, out);
    case VM_TARGET_OTHER: return Variable_GetValue(frame->other, slot, index, out);
    case VM_TARGET_NOONE: *noInstance = true; return false;
    case VM_TARGET_GLOBAL: return Variable_Global_Get(slot, index, out);
    case VM_TARGET_BUILTIN:
        if (Variable_IsGlobalVar(slot)) return Variable_Global_Get(slot, index, out);
        return Variable_GetValue(frame->self, slot, index, out);
    case VM_TARGET_LOCAL:
    {
        if (!locals || locals->slotCount < 1) return false;
        ScriptValue* v = FindVariable(locals, slot - VM_VARIABLE_GAME_BASE);
        return v && ScriptValue_GetElement(out, v, index);
    }
    case VM_TARGET_LOCAL_SELF:
    {
        if (slot >= VM_VARIABLE_GAME_BASE && locals)
        {
            ScriptValue* v = FindVariable(locals, slot - VM_VARIABLE_GAME_BASE);
            if (v && !IsUnset(*v) && ScriptValue_GetElement(out, v, index) && !IsUnset(*out)) return true;
            SetUnset(out);
        }
        return Variable_GetValue(frame->self, slot, index, out);
    }
    case VM_TARGET_STACK_OBJECT:
    {
        TBObjectBase* o = ObjectOf(frame, object, ref, true);
        if (!o)
        {
            ScriptValue_SetUndefined(out);
            return true;
        }
        // Only an element read out of range fails here; the caller reports it.
        return ReadProperty(o, slot, index, out);
    }
    case VM_TARGET_STACK_KEY:
    {
        bool ok = ReadKeyed(frame, object, key, ref, out);
        if (IsUnset(*out)) ScriptValue_SetUndefined(out);
        return ok;
    }
    case VM_TARGET_GLOBAL_CHAIN: return Variable_Scope_Get(slot, index, out);
    case VM_TARGET_LOCAL_CHAIN:
    {
        ScriptValue* v = FindInLocalsChain(locals, slot - VM_VARIABLE_GAME_BASE);
        return v && ScriptValue_GetElement(out, v, index);
    }
    case VM_TARGET_ARGUMENTS:
    {
        int32_t depth = (slot >> 8) & 0xff, n = slot & 0xff;
        if (depth > 0)
        {
            bool pastEnd = false;
            ScriptValue* v = OuterArgument(locals, depth, n, &pastEnd);
            return v && ScriptValue_GetElement(out, v, index);
        }
        if (n >= VM_ArgumentCount || !VM_Arguments) return false;
        // The element the index names, as the store into the argument scope writes it.
        return ScriptValue_GetElement(out, &VM_Arguments[n], index);
    }
    case VM_TARGET_UNSET: return true;
    default:
    {
        // -3, an object index, an instance id, and targets below -14.
        VariableNotFound = false;
        bool ok = Variable_GetFromTarget(t, slot, index, out);
        if (!ok && (VariableNotFound || t < VM_TARGET_UNSET)) *noInstance = true;
        VariableNotFound = false;
        return ok;
    }
    }
}

// The target as messages name it: self's object index for -1.
int32_t TargetForMessage(const VMFrame* frame, int32_t target)
{
    if (target == VM_TARGET_SELF && frame->self) return frame->self->object_index;
    return target;
}

uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    Reference ref;
    ScriptValue object, key;
    if (!PopReference(word, operand, frame, &sp, &ref)) return sp;
    if (!PopStackObjects(frame, &sp, ref.target, &object, &key)) return sp;

    uint8_t* top = VM_StackPush(frame, sp, 16, VMT_VARIABLE);
    if (!top)
    {
        Release(&object);
        Release(&key);
        return sp;
    }
    ScriptValue result;
    SetUnset(&result);
    GC_PushContext(nullptr);
    ArrayIndexErrorState.pending = false;
    bool noInstance = false;
    bool ok = ReadVariable(frame, ref, object, key, &result, &noInstance);
    GC_PopContext();
    Release(&object);
    Release(&key);

    const int32_t t = ref.target;
    const bool targetForm = t >= 0 || t == VM_TARGET_ALL || t < VM_TARGET_UNSET;
    bool noInstanceReported = false;
    if (targetForm && noInstance)
    {
        VM_FrameError(frame, NO_INSTANCE, t, Object_GetName(t));
        noInstance = false; // reported once
        noInstanceReported = true;
    }
    if (IsUnset(result) && !RuntimeFlag())
    {
        const char* objectName = t == VM_TARGET_SELF && frame->self
                                     ? Object_GetName(frame->self->object_index)
                                     : Variable_TargetObjectName(t);
        VM_FrameError(frame, NOT_SET, objectName, VariableName(frame, t, ref.slot), ref.slot, ref.index);
    }
    if (!ok)
    {
        const ArrayIndexError& e = ArrayIndexErrorState;
        // The index message names the target as the reference gave it (-1 for self); only
        // the failed get names self by its object index.
        if (e.pending)
            VM_FrameError(frame, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                          e.row, e.column, e.rowCount, e.rowLength, t, VariableName(frame, t, ref.slot), ref.slot,
                          ref.index);
        else if (noInstance)
            VM_FrameError(frame, NO_INSTANCE, t, Object_GetName(t));
        else if (!noInstanceReported) // a read that found its instance and failed there too
            VM_FrameError(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", TargetForMessage(frame, t),
                          VariableName(frame, t, ref.slot), ref.slot, ref.index);
    }
    ArrayIndexErrorState.pending = false;
    std::memcpy(top, &result, sizeof result);
    return top;
}

// ---- Constants ---------------------------------------------------------------------------------------

// The text of game string i: entry i of the string table holds the offset of the record
// {length, text} in the game data. Null for offset 0 or an index outside the table.
const char* GameString(uint32_t index)
{
    if (!StringChunkList || !GameDataImage || index >= StringChunkCount) return nullptr;
    uint32_t offset = VM_Load<uint32_t>(StringChunkList + 4ull * index);
    if (offset == 0) return nullptr;
    return reinterpret_cast<const char*>(GameDataImage + offset + 4);
}

// The operand bytes of a constant; zeros where the word carries no operand or the code ends.
void ReadConstant(const VMFrame* frame, uint32_t word, const uint8_t* operand, void* out, size_t size)
{
    std::memset(out, 0, size);
    if (!VM_HasOperand(word) || !operand) return;
    if (frame->code && operand + size > frame->code + frame->codeSize) return;
    std::memcpy(out, operand, size);
}

uint8_t* PushConstant(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int type = VM_Type1(word);
    switch (type)
    {
    case VMT_DOUBLE:
    case VMT_INT64:
    {
        uint8_t bytes[8];
        ReadConstant(frame, word, operand, bytes, 8);
        uint8_t* top = VM_StackPush(frame, sp, 8, static_cast<uint8_t>(type));
        if (!top) return sp;
        std::memcpy(top, bytes, 8);
        return top;
    }
    case VMT_FLOAT:
    case VMT_INT:
    case VMT_BOOL:
    {
        uint8_t bytes[4];
        ReadConstant(frame, word, operand, bytes, 4);
        uint8_t* top = VM_StackPush(frame, sp, 4, static_cast<uint8_t>(type));
        if (!top) return sp;
        std::memcpy(top, bytes, 4);
        return top;
    }
    case VMT_STRING:
    case VMT_SECSTRING:
    {
        uint32_t index = 0;
        ReadConstant(frame, word, operand, &index, 4);
        // Type 7 names a string of the debugger expression that runs now.
        const char* text = type == VMT_STRING ? GameString(index) : Debug_StringTableEntry(index);
        uint8_t* top = VM_StackPush(frame, sp, VMOPS_STRING_BYTES, VMT_STRING);
        if (!top) return sp;
        VMOps_StoreString(top, text ? SharedString_Create(text, std::strlen(text)) : nullptr);
        return top;
    }
    case VMT_INT16:
    {
        uint8_t* top = VM_StackPush(frame, sp, 4, VMT_INT);
        if (!top) return sp;
        VM_Store<int32_t>(top, VM_Immediate(word));
        return top;
    }
    default: return sp; // delete, undefined and the empty types push nothing
    }
}

// A 16-byte value pushed as a copy of v (unset when v is null).
uint8_t* PushCopy(VMFrame* frame, uint8_t* sp, const ScriptValue* v)
{
    uint8_t* top = VM_StackPush(frame, sp, 16, VMT_VARIABLE);
    if (!top) return sp;
    ScriptValue copy;
    if (v)
        ScriptValue::CopyConstruct(&copy, v);
    else
        SetUnset(&copy);
    std::memcpy(top, &copy, sizeof copy);
    return top;
}

// The slot of a push.l / push.g / push.b reference (none without an operand).
int32_t OperandSlot(uint32_t word, const uint8_t* operand)
{
    if (!VM_HasOperand(word) || !operand) return -1;
    return VM_RefSlot(VM_Load<uint32_t>(operand));
}
} // namespace

namespace
{
// Whether a value copies by its bytes alone (a number or a bool), or by its bytes and one
// more reference (a string): the kinds a push may copy without the general rules.
inline bool CopiesPlainly(const ScriptValue& v)
{
    switch (v.kind)
    {
    case static_cast<uint32_t>(ValueKind::Real):
    case static_cast<uint32_t>(ValueKind::Int32):
    case static_cast<uint32_t>(ValueKind::Int64):
    case static_cast<uint32_t>(ValueKind::Bool):
    case static_cast<uint32_t>(ValueKind::String): return true;
    default: return false;
    }
}

// Pushes a copy of v (CopiesPlainly); null when the stack has no room.
inline uint8_t* PushPlainCopy(VMFrame* frame, uint8_t* sp, const ScriptValue* v)
{
    uint8_t* top = VM_StackPush(frame, sp, 16, VMT_VARIABLE);
    if (!top) return nullptr;
    if (v->kind == static_cast<uint32_t>(ValueKind::String)) SharedString_AddRef(v->str);
    std::memcpy(top, v, sizeof *v);
    return top;
}

// A push of a script argument by a plain reference (no index, immediate target).
constexpr uint32_t ARGUMENT_REF_MASK = VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE | VM_REF_TARGET_ID;
constexpr uint32_t ARGUMENT_REF_PLAIN = VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE;
} // namespace

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    if (VM_Type1(word) == VMT_VARIABLE)
    {
        if (VM_Immediate(word) == VM_TARGET_ARGUMENTS && VM_HasOperand(word) && operand)
        {
            const uint32_t bits = VM_Load<uint32_t>(operand);
            const int32_t slot = VM_RefSlot(bits);
            if ((bits & ARGUMENT_REF_MASK) == ARGUMENT_REF_PLAIN && slot >= 0 && slot < 256 && slot < VM_ArgumentCount &&
                VM_Arguments && CopiesPlainly(VM_Arguments[slot]))
                if (uint8_t* top = PushPlainCopy(frame, sp, &VM_Arguments[slot])) return top;
        }
        return PushVariable(word, sp, operand, frame);
    }
    return PushConstant(word, sp, operand, frame);
}

uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int32_t slot = OperandSlot(word, operand);
    const int32_t n = slot - VM_VARIABLE_GAME_BASE;
    ScriptValue* v = nullptr;
    TBObjectBase* locals = frame->locals;
    if (locals && locals->slots && n >= 0 && n < locals->slotCount && CopiesPlainly(locals->slots[n]))
        if (uint8_t* top = PushPlainCopy(frame, sp, &locals->slots[n])) return top;
    if (frame->locals && n >= 0)
        v = frame->locals->slots ? FindVariable(frame->locals, n) : frame->locals->GetVarRef(n);
    uint8_t* top = PushCopy(frame, sp, v);
    if (!v || IsUnset(*v))
        VM_FrameError(frame, "local variable %s(%d, %d) not set before reading it.",
                      VariableName(frame, VM_TARGET_LOCAL, slot), slot, ARRAY_INDEX_NONE);
    return top;
}

uint8_t* DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int32_t slot = OperandSlot(word, operand);
    const int32_t n = slot - VM_VARIABLE_GAME_BASE;
    ScriptValue* v = GlobalObject && n >= 0 ? FindVariable(GlobalObject, n) : nullptr;
    uint8_t* top = PushCopy(frame, sp, v);
    if (!v || IsUnset(*v))
        VM_FrameError(frame, "global variable name '%s' index (%d) not set before reading it.",
                      VariableName(frame, VM_TARGET_GLOBAL, slot), slot);
    return top;
}

uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int32_t slot = OperandSlot(word, operand);
    uint8_t* top = VM_StackPush(frame, sp, 16, VMT_VARIABLE);
    if (!top) return sp;
    ScriptValue result;
    std::memset(&result, 0, sizeof result);
    if (slot >= 0 && slot < BuiltinVariableCount && BuiltinVariables[slot].getter)
        BuiltinVariables[slot].getter(nullptr, ARRAY_INDEX_NONE, &result);
    else
        VM_FrameError(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", slot,
                      BuiltinVariableCount);
    std::memcpy(top, &result, sizeof result);
    return top;
}

uint8_t* DoPushI(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    uint8_t* top = VM_StackPush(frame, sp, 4, VMT_INT);
    if (!top) return sp;
    VM_Store<int32_t>(top, VM_Immediate(word));
    return top;
}

// ---- Pop ------------------------------------------------------------------------------------------------

namespace
{
// Moves the top value (valueBytes) beneath the block of blockBytes under it, tags with it.
bool RotateDown(VMFrame* frame, uint8_t* sp, int valueBytes, int blockBytes)
{
    if (valueBytes < 0 || blockBytes < 0 || (valueBytes | blockBytes) & 3) return false;
    int total = valueBytes + blockBytes;
    if (sp + total > VM_StackLimit(frame)) return false;
    // Only whole values move: the block must begin and end where a value begins (or at the
    // stack's end), or a malformed word would cut a value in two.
    if (frame->tags)
    {
        const uint8_t* limit = VM_StackLimit(frame);
        for (const uint8_t* edge : {sp + valueBytes, sp + total})
            if (edge != limit && VM_StackTag(frame, edge) == VM_TAG_NONE) return false;
    }
    uint8_t bytes[16];
    std::memcpy(bytes, sp, static_cast<size_t>(valueBytes));
    std::memmove(sp, sp + valueBytes, static_cast<size_t>(blockBytes));
    std::memcpy(sp + blockBytes, bytes, static_cast<size_t>(valueBytes));
    if (frame->tags)
    {
        uint8_t* tags = frame->tags + ((sp - frame->stackBlock) >> 2);
        uint8_t saved[4];
        int vu = valueBytes >> 2, bu = blockBytes >> 2;
        std::memcpy(saved, tags, static_cast<size_t>(vu));
        std::memmove(tags, tags + vu, static_cast<size_t>(bu));
        std::memcpy(tags + bu, saved, static_cast<size_t>(vu));
    }
    return true;
}

uint8_t* PopShuffle(uint32_t word, uint8_t* sp, VMFrame* frame)
{
    const int type = VM_Type2(word);
    const int valueBytes = VM_StackSizeTable[type];
    const int blockBytes = static_cast<int8_t>(word & 0xff) * 4;
    const int rise = static_cast<int8_t>((word >> 8) & 0xff) * 4;
    if (valueBytes > 0 && !VM_StackCheck(frame, sp, static_cast<uint8_t>(type))) return sp;
    if (!RotateDown(frame, sp, valueBytes, blockBytes) || sp + rise > VM_StackLimit(frame) ||
        sp + rise < frame->stackBlock)
    {
        VM_FrameError(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    // Bytes uncovered below the old top hold nothing that may be read.
    if (rise < 0) VM_StackRetag(frame, sp + rise, -rise, VM_TAG_NONE);
    return sp + rise;
}

// Takes the value of a store off the stack by type 2. False (value unset) after the
// message when the type cannot be stored.
bool PopStoredValue(VMFrame* frame, uint8_t** sp, int type, bool int32Form, ScriptValue* value)
{
    SetUnset(value);
    const uint8_t t = static_cast<uint8_t>(type);
    switch (type)
    {
    case VMT_DOUBLE:
        if (!VM_StackCheck(frame, *sp, t)) return false;
        ScriptValue_SetReal(value, VM_Load<double>(*sp));
        *sp += 8;
        return true;
    case VMT_INT:
        if (!VM_StackCheck(frame, *sp, t)) return false;
        ScriptValue_SetReal(value, VM_Load<int32_t>(*sp));
        *sp += 4;
        return true;
    case VMT_INT64:
        if (!VM_StackCheck(frame, *sp, t)) return false;
        if (int32Form)
            ScriptValue_SetReal(value, static_cast<double>(VM_Load<int64_t>(*sp)));
        else
            ScriptValue_SetInt64(value, VM_Load<int64_t>(*sp));
        *sp += 8;
        return true;
    case VMT_BOOL:
        if (!VM_StackCheck(frame, *sp, t)) return false;
        ScriptValue_SetBool(value, VM_Load<int32_t>(*sp) != 0);
        *sp += 4;
        return true;
    case VMT_VARIABLE: return PopValue(frame, sp, value);
    case VMT_STRING:
        if (!VM_StackCheck(frame, *sp, t)) return false;
        ScriptValue_SetKind(value, ValueKind::String);
        value->str = VMOps_TakeString(*sp);
        *sp += VMOPS_STRING_BYTES;
        return true;
    case VMT_DELETE:
    case VMT_UNDEFINED:
        if (!int32Form) return true; // no bytes: the delete and declaration forms
        break;
    default: break;
    }
    VM_FrameError(frame, "Pop :: Execution Engine");
    return false;
}

// The delete form: the answer pushed as a 16-byte bool.
bool DeleteVariable(VMFrame* frame, const Reference& ref, ScriptValue& object, ScriptValue& key)
{
    const int32_t n = ref.slot - VM_VARIABLE_GAME_BASE;
    switch (ref.target)
    {
    case VM_TARGET_GLOBAL_CHAIN: return Variable_Scope_Delete(ref.slot, ref.index);
    case VM_TARGET_LOCAL_CHAIN:
    {
        ScriptValue* v = FindInLocalsChain(frame->locals, n);
        if (!v || !(v->flags & VARIABLE_FLAG_DELETABLE)) return false;
        Release(v);
        return true;
    }
    case VM_TARGET_LOCAL:
    {
        ScriptValue* v = FindVariable(frame->locals, n);
        return v && v->kind == KindWord(ValueKind::Undefined);
    }
    case VM_TARGET_STACK_OBJECT:
    case VM_TARGET_STACK_KEY:
    {
        if (IsUnset(object))
        {
            JS_ThrowReferenceError("Cannot find variable to delete");
            return false;
        }
        TBObjectBase* o = ObjectOf(frame, object, ref, false);
        if (!o) return false;
        // The property's name: the variable's for an object target, the key's text for a key.
        ScriptValue keyText;
        ScriptValue_InitUnset(&keyText);
        const char* name = nullptr;
        if (ref.target == VM_TARGET_STACK_OBJECT)
            name = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_INSTANCE, ref.slot);
        else if (key.kind == KindWord(ValueKind::String))
            name = ScriptValue_GetStringText(&key);
        else if (JS_ToString(&keyText, &key) == 0)
            name = ScriptValue_GetStringText(&keyText);
        ScriptValue answer;
        ScriptValue_SetBool(&answer, false);
        if (name) JS_DefaultDelete(o, &answer, name, false);
        if (keyText.Is(ValueKind::String)) ScriptValue_Release(&keyText);
        return answer.real != 0.0;
    }
    default: return false;
    }
}

// Stores the value by target; false when the store failed (the caller reports).
bool StoreVariable(VMFrame* frame, const Reference& ref, ScriptValue& object, ScriptValue& key,
                   const ScriptValue* value, bool* reported)
{
    const int32_t t = ref.target, slot = ref.slot, index = ref.index;
    const int32_t n = slot - VM_VARIABLE_GAME_BASE;
    switch (t)
    {
    case VM_TARGET_SELF: return Variable_SetValue(frame->self, slot, index, value);
    case VM_TARGET_OTHER: return Variable_SetValue(frame->other, slot, index, value);
    case VM_TARGET_GLOBAL: Variable_Global_Set(slot, index, value); return true;
    case VM_TARGET_BUILTIN:
    case VM_TARGET_LOCAL_SELF:
        if (Variable_IsGlobalVar(slot))
        {
            Variable_Global_Set(slot, index, value);
            return true;
        }
        return Variable_SetValue(frame->self, slot, index, value);
    case VM_TARGET_LOCAL:
    {
        TBObjectBase* locals = frame->locals;
        if (!locals || locals->slotCount < 1 || n < 0) return true; // nothing is stored
        GC_PushContext(locals);
        ScriptValue_SetElement(locals->GetVarRef(n), value, index);
        GC_PopContext();
        return true;
    }
    case VM_TARGET_STACK_OBJECT:
    {
        if (object.kind != KindWord(ValueKind::Object) || !object.obj)
        {
            *reported = true;
            if (VM_IgnoreBadRefs) return true;
            char text[512];
            std::snprintf(text, sizeof text, CANNOT_RESOLVE, "<object>", VariableName(frame, t, slot), slot, index);
            JS_ThrowTypeError(text);
            return true;
        }
        // An accessor property, the object's own or one along its prototype chain: its setter
        // takes the value. The first set property met decides: an own value hides the
        // prototypes' accessors.
        TBObjectBase* o = slot >= VM_VARIABLE_GAME_BASE ? object.obj : nullptr;
        for (int depth = 0; o && depth < 1024; o = o->prototype, ++depth)
        {
            ScriptValue* v = FindVariable(o, n);
            if (!v || IsUnset(*v)) continue;
            if (!JS_IsAccessorPair(v)) break;
            ScriptValue pair = *v;
            JS_CallSetter(object.obj, value, &pair);
            return true;
        }
        GC_PushContext(object.obj);
        bool ok = Variable_SetValue(object.obj, slot, index, value);
        GC_PopContext();
        return ok;
    }
    case VM_TARGET_STACK_KEY:
    {
        *reported = true;
        if (object.kind == KindWord(ValueKind::Array))
        {
            int32_t at = Real_TruncToInt32(key.kind == KindWord(ValueKind::Real) ? key.real : ScriptValue::ToReal(&key));
            ScriptValue_SetElement(&object, value, at);
            *reported = false;
            return !ArrayIndexErrorState.pending;
        }
        if (object.kind == KindWord(ValueKind::Object) && object.obj)
        {
            // The property named by the key's text: an accessor's setter runs, anything
            // else is stored.
            ScriptValue keyText;
            ScriptValue_InitUnset(&keyText);
            if (key.kind != KindWord(ValueKind::String) && JS_ToString(&keyText, &key) != 0)
            {
                // A key without a text names no property: nothing is stored. A conversion that
                // threw leaves the exception to its handler.
                if (!JS_Exception.unwinding)
                    VM_FrameError(frame, "could not convert array-style access key to a string");
                return true;
            }
            const char* name = ScriptValue_GetStringText(keyText.Is(ValueKind::String) ? &keyText : &key);
            if (JS_IsArrayObject(object.obj))
            {
                // An Array's elements live in its own store: the object runtime's store puts an
                // index name there (and runs a setter or stores any other name).
                GC_PushContext(object.obj);
                JS_Put(object.obj, value, name ? name : "", false);
                GC_PopContext();
            }
            else if (ScriptValue* v = name ? object.obj->GetOrCreateVariableByName(name) : nullptr)
            {
                if (JS_IsAccessorPair(v))
                {
                    ScriptValue pair = *v;
                    JS_CallSetter(object.obj, value, &pair);
                }
                else
                {
                    GC_PushContext(object.obj);
                    ScriptValue_SetElement(v, value, ARRAY_INDEX_NONE);
                    GC_PopContext();
                }
            }
            if (keyText.Is(ValueKind::String)) ScriptValue_Release(&keyText);
            *reported = false;
            return true;
        }
        if (VM_IgnoreBadRefs) return true;
        char text[512];
        std::snprintf(text, sizeof text, "Variable %s[%s](%d, %d) cannot be resolved.", "<container>",
                      VariableName(frame, t, slot), slot, index);
        JS_ThrowTypeError(text);
        return true;
    }
    case VM_TARGET_GLOBAL_CHAIN: Variable_Scope_Set(slot, index, value); return true;
    case VM_TARGET_LOCAL_CHAIN:
    {
        // The scope that holds the variable, wherever along the chain.
        TBObjectBase* scope = nullptr;
        ScriptValue* v = FindInLocalsChain(frame->locals, n, &scope);
        if (!v) return false;
        GC_PushContext(scope);
        ScriptValue_SetElement(v, value, index);
        GC_PopContext();
        return true;
    }
    case VM_TARGET_ARGUMENTS:
    {
        int32_t depth = (slot >> 8) & 0xff, a = slot & 0xff;
        if (depth > 0)
        {
            bool pastEnd = false;
            TBObjectBase* holder = nullptr;
            ScriptValue* v = OuterArgument(frame->locals, depth, a, &pastEnd, &holder);
            if (pastEnd)
            {
                *reported = true;
                VM_FrameError(frame, "Unable to find any instance for argument scope '%d / %d'", depth, a);
                return false;
            }
            if (!v) return false;
            GC_PushContext(holder);
            ScriptValue_SetElement(v, value, index);
            GC_PopContext();
            return true;
        }
        if (!VM_Arguments || a >= VM_ArgumentCount)
        {
            *reported = true;
            VM_FrameError(frame, "Unable to find any instance for argument scope '%d / %d'", depth, a);
            return false;
        }
        ScriptValue_SetElement(&VM_Arguments[a], value, index);
        return true;
    }
    default:
        if (t >= 0) return Variable_SetOnTarget(t, slot, index, value);
        // -3, -4 and targets below -13: never a store to all instances.
        *reported = true;
        VM_FrameError(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", t,
                      VariableName(frame, t, slot));
        return false;
    }
}
} // namespace

uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)
{
    const int type1 = VM_Type1(word), type2 = VM_Type2(word);
    if (type1 != VMT_INT && type1 != VMT_VARIABLE && type1 != VMT_INT16)
    {
        VM_FrameError(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    if (type1 == VMT_INT16) return PopShuffle(word, sp, frame);

    const bool int32Form = type1 == VMT_INT;
    Reference ref;
    ScriptValue value, object, key;
    SetUnset(&value);
    SetUnset(&object);
    SetUnset(&key);
    bool popped = int32Form ? PopStoredValue(frame, &sp, type2, true, &value) &&
                                  PopReference(word, operand, frame, &sp, &ref)
                            : PopReference(word, operand, frame, &sp, &ref) &&
                                  PopStoredValue(frame, &sp, type2, false, &value);
    popped = popped && PopStackObjects(frame, &sp, ref.target, &object, &key);
    if (!popped)
    {
        Release(&value);
        Release(&object);
        Release(&key);
        return sp;
    }
    if (ref.bits & VM_REF_NOT_DELETABLE) value.flags &= ~VARIABLE_FLAG_DELETABLE;

    if (type2 == VMT_DELETE)
    {
        bool answer = DeleteVariable(frame, ref, object, key);
        Release(&object);
        Release(&key);
        uint8_t* top = VM_StackPush(frame, sp, 16, VMT_VARIABLE);
        if (!top) return sp;
        ScriptValue b;
        ScriptValue_SetBool(&b, answer);
        std::memcpy(top, &b, sizeof b);
        return top;
    }
    if (type2 == VMT_UNDEFINED && ref.target == VM_TARGET_LOCAL_CHAIN)
    {
        // A declaration: the local becomes undefined.
        const int32_t n = ref.slot - VM_VARIABLE_GAME_BASE;
        if (frame->locals && n > 0 && n < frame->locals->slotCount) Release(&frame->locals->slots[n]);
        Release(&object);
        Release(&key);
        return sp;
    }
    if (IsUnset(value) && !RuntimeFlag())
    {
        char text[512];
        std::snprintf(text, sizeof text, "Attempting to set variable %s to an invalid value",
                      VariableName(frame, ref.target, ref.slot));
        JS_ThrowReferenceError(text);
        Release(&object);
        Release(&key);
        return sp;
    }

    ArrayIndexErrorState.pending = false;
    bool reported = false;
    bool ok = StoreVariable(frame, ref, object, key, &value, &reported);
    if (!ok && !reported)
    {
        const ArrayIndexError& e = ArrayIndexErrorState;
        const char* name = VariableName(frame, ref.target, ref.slot);
        if (e.pending)
            VM_FrameError(frame, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                          e.row, e.column, e.rowCount, e.rowLength, TargetForMessage(frame, ref.target), name,
                          ref.slot, ref.index);
        else
            VM_FrameError(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
    }
    ArrayIndexErrorState.pending = false;
    Release(&value);
    Release(&object);
    Release(&key);
    return sp;
}

// ---- Dup and popz -----------------------------------------------------------------------------------

namespace
{
// Copies one typed value from src to dst (a new string record for strings, the copy rules
// for variables).
void CopyTyped(int type, uint8_t* dst, const uint8_t* src)
{
    switch (type)
    {
    case VMT_VARIABLE:
    {
        ScriptValue from, to;
        std::memcpy(&from, src, sizeof from);
        ScriptValue::CopyConstruct(&to, &from);
        std::memcpy(dst, &to, sizeof to);
        break;
    }
    case VMT_STRING:
    {
        SharedString* s = VMOps_PeekString(src);
        SharedString* copy = nullptr;
        if (s) copy = SharedString_Create(s->text, s->text ? static_cast<size_t>(s->length) : 0);
        VMOps_StoreString(dst, copy);
        break;
    }
    default: std::memcpy(dst, src, VM_StackSizeTable[type]); break;
    }
}
} // namespace

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    const int type = VM_Type1(word);
    const uint32_t imm = VM_ImmediateU(word);
    const int size = type <= VMT_STRING ? VM_StackSizeTable[type] : 0;

    if ((imm & 0x7f00u) != 0)
    {
        // Swap form: the top (bits 4-7) values go beneath the next (bits 0-3) values.
        if (type != VMT_VARIABLE)
        {
            VM_RuntimeError("Argument type %d currently unhandled by DoDup swap mode", type);
            return sp;
        }
        const int top = static_cast<int>((imm >> 4) & 15u), next = static_cast<int>(imm & 15u);
        for (int k = 0; k < top + next; ++k)
            if (!VM_StackCheck(frame, sp + 16 * k, VMT_VARIABLE)) return sp;
        // Only variables take part, so the tags stay as they are.
        uint8_t moved[16 * 15];
        std::memcpy(moved, sp, static_cast<size_t>(16 * top));
        std::memmove(sp, sp + 16 * top, static_cast<size_t>(16 * next));
        std::memcpy(sp + 16 * next, moved, static_cast<size_t>(16 * top));
        return sp;
    }
    if (size == 0) return sp;

    const bool single = (imm & 0x8000u) != 0;
    const int count = single ? 1 : static_cast<int>(imm & 0x7fffu) + 1;
    const uint8_t* first = single ? sp + static_cast<ptrdiff_t>(imm & 0x7fffu) * size : sp;
    for (int k = 0; k < count; ++k)
        if (!VM_StackCheck(frame, first + k * size, static_cast<uint8_t>(type))) return sp;
    uint8_t* top = VM_StackPush(frame, sp, count * size, static_cast<uint8_t>(type));
    if (!top) return sp;
    for (int k = 0; k < count; ++k)
    {
        VM_StackRetag(frame, top + k * size, size, static_cast<uint8_t>(type));
        CopyTyped(type, top + k * size, first + k * size);
    }
    return top;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame)
{
    // "break" shares the handler: the opcode byte tells them apart.
    if (VM_Opcode(word) == VMOP_BREAK) return VM_Break(word, sp, frame, true);
    const int type = VM_Type1(word);
    if (type > VMT_STRING) return sp;
    if (!VM_StackCheck(frame, sp, static_cast<uint8_t>(type))) return sp;
    if (type == VMT_STRING)
        SharedString_Release(VMOps_TakeString(sp));
    else if (type == VMT_VARIABLE)
    {
        ScriptValue v;
        std::memcpy(&v, sp, sizeof v);
        if (IsUnset(v)) JS_ThrowReferenceError("DoPopNull : Could not find variable");
        Release(&v);
    }
    return sp + VM_StackSizeTable[type];
}
