// VM_Control: the interpreter's branch, call, with, return, exit and break instructions.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Direct.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Debug/Profiler.h"
#include "Files/Extension/Extension_Main.h"
#include "Files/Javascript/JS_Convert.h"
#include "Files/Javascript/JS_Exception.h"
#include "Files/Javascript/JS_Function.h"
#include "Files/Javascript/JS_Object.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"

namespace
{
// Every branch counts; every 4096th pumps the window messages so that a long loop keeps
// the window alive.
void CountBranch()
{
    if ((++VM_BranchCount & 0xfffu) == 0) ProcessMessages();
}

uint8_t* PopCondition(uint8_t* sp, VMFrame* f, bool* value)
{
    if (!VM_StackCheck(f, sp, VMT_BOOL)) return nullptr;
    *value = VM_Load<int32_t>(sp) != 0;
    return sp + 4;
}

// Calls extension function id - 500000 with the n values on top of the stack; its result
// takes their place.
uint8_t* CallExtension(int32_t id, int n, uint8_t* sp, VMFrame* f)
{
    for (int i = 0; i < n; ++i)
        if (!VM_StackCheck(f, sp + 16 * i, VMT_VARIABLE)) return sp;
    std::vector<ScriptValue> args(static_cast<size_t>(n > 0 ? n : 1));
    if (n > 0) std::memcpy(args.data(), sp, sizeof(ScriptValue) * static_cast<size_t>(n));
    ScriptValue result;
    ScriptValue_SetReal(&result, 0.0);
    f->sp = sp;
    if (!Extension_Call(id - VM_CALL_EXTENSION_BASE, n, args.data(), &result))
    {
        VM_FrameError(f, "call to non-existent function %d", id);
        return sp;
    }
    VM_CurrentFrame = f;
    VM_ReleaseStackRange(f, sp, sp + 16 * n);
    return VM_PushValue(f, sp + 16 * n, &result);
}

// The instance pointer by which an object value's object acts as self: the instance itself,
// or any other script object as it is.
CInstance* SelfOf(TBObjectBase* object)
{
    if (CInstance* instance = dynamic_cast<CInstance*>(static_cast<CInstanceBase*>(object))) return instance;
    return reinterpret_cast<CInstance*>(object);
}

// A function made by bind: it has neither a script nor a native body, only its target, which
// the object runtime's call runs with the bound this and arguments before the call's own.
bool IsBoundFunction(CScriptRef* function)
{
    if (function->script || function->nativeFunction) return false;
    ScriptValue target;
    JS_DefaultGetOwnProperty(function, &target, "[[TargetFunction]]");
    return JS_FunctionOf(&target) != nullptr;
}

// Calls `call(result, args)` with the n arguments at sp (each checked to be a value first)
// moved into an array of the call's own; the result takes the arguments' place, and a throw
// inside the call moves execution to its handler.
template <typename Call> uint8_t* CallWithCopiedArguments(int n, uint8_t* sp, VMFrame* f, Call&& call)
{
    for (int i = 0; i < n; ++i)
        if (!VM_StackCheck(f, sp + 16 * i, VMT_VARIABLE)) return sp;
    std::vector<ScriptValue> args(static_cast<size_t>(n > 0 ? n : 1));
    if (n > 0) std::memcpy(args.data(), sp, sizeof(ScriptValue) * static_cast<size_t>(n));
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    f->sp = sp;
    call(&result, args.data());
    VM_CurrentFrame = f;
    // What the call left in its arguments goes, as after a built-in's call: a function may have
    // replaced one in place (releasing what it was given), so the values on the stack are
    // only forgotten.
    for (int i = 0; i < n; ++i)
        ScriptValue_Release(&args[i]);
    if (n > 0) VM_StackRetag(f, sp, 16 * n, VM_TAG_NONE);
    uint8_t* slot = VM_PushValue(f, sp + 16 * n, &result);
    if (JS_Exception.unwinding) return VM_UnwindToHandler(f, slot);
    return slot;
}

uint8_t* CallBoundFunction(CScriptRef* function, TBObjectBase* self, int n, uint8_t* sp, VMFrame* f)
{
    return CallWithCopiedArguments(
        n, sp, f, [&](ScriptValue* result, ScriptValue* args) { JS_Call(self, result, function, n, args); });
}

// A native function that is no row of the built-in table (one of the object runtime's own):
// called like a built-in with the n arguments at sp and a null entry on the collector's
// context stack.
uint8_t* CallNative(BuiltinFunction function, CInstance* self, int n, uint8_t* sp, VMFrame* f)
{
    return CallWithCopiedArguments(n, sp, f,
                                   [&](ScriptValue* result, ScriptValue* args)
                                   {
                                       GC_PushContext(nullptr);
                                       function(result, self, f->other, n, args);
                                       GC_PopContext();
                                   });
}

// Adds undefined arguments after the n at sp until there are count: the arguments keep where
// they end (the caller's stack below them) and move down by the added ones. Returns their new
// place; null after the message when the stack has no room.
uint8_t* PadArguments(int n, int count, uint8_t* sp, VMFrame* f)
{
    for (int i = 0; i < n; ++i)
        if (!VM_StackCheck(f, sp + 16 * i, VMT_VARIABLE)) return nullptr;
    uint8_t* at = VM_StackPush(f, sp, 16 * (count - n), VMT_VARIABLE);
    if (!at) return nullptr;
    std::memmove(at, sp, 16 * static_cast<size_t>(n));
    ScriptValue undefined;
    ScriptValue_SetUndefined(&undefined);
    for (int i = 0; i < count; ++i)
    {
        VM_StackRetag(f, at + 16 * i, 16, VMT_VARIABLE);
        if (i >= n) VM_Store(at + 16 * i, undefined);
    }
    return at;
}

// A call through a method value: the function value on top, the self value beneath it,
// then the arguments.
uint8_t* CallFunctionValue(uint32_t word, uint8_t* sp, VMFrame* f)
{
    const int n = static_cast<int>(VM_ImmediateU(word));
    if (!VM_StackCheck(f, sp, VMT_VARIABLE) || !VM_StackCheck(f, sp + 16, VMT_VARIABLE)) return sp;
    ScriptValue function = VM_Load<ScriptValue>(sp);
    // The call's faults are script exceptions: a try block around the call catches them.
    if (function.Kind() == ValueKind::Unset)
    {
        JS_ThrowReferenceError("Invalid callv target");
        return sp;
    }
    CScriptRef* method = function.Kind() == ValueKind::Object ? dynamic_cast<CScriptRef*>(function.obj) : nullptr;
    if (!method)
    {
        if (VM_IgnoreBadRefs)
        {
            VM_ReleaseStackRange(f, sp, sp + 16);
            return sp + 16;
        }
        JS_ThrowTypeError("Invalid callv target #2");
        return sp;
    }
    const int32_t id = method->functionId;
    // The script a method runs: the one it holds (a function the object runtime made of a
    // script), else the one its id names.
    const bool isScript = method->script || (id >= VM_CALL_SCRIPT_BASE && id < VM_CALL_SCRIPT_EXECUTE);
    const bool bound = !isScript && IsBoundFunction(method);
    if (!isScript && !method->nativeFunction && !bound)
    {
        JS_ThrowTypeError("Invalid callv target #1");
        return sp;
    }
    // The self value: an instance becomes self for the call.
    ScriptValue selfValue = VM_Load<ScriptValue>(sp + 16);
    if (bound)
    {
        TBObjectBase* boundSelf = selfValue.Kind() == ValueKind::Object && selfValue.obj ? selfValue.obj : f->self;
        VM_ReleaseStackRange(f, sp, sp + 32);
        return CallBoundFunction(method, boundSelf, n, sp + 32, f);
    }
    // An object value becomes self as it is: an instance, or a plain script object passed
    // through the instance pointer, as the object runtime's calls of script bodies pass it.
    CInstance* self = f->self;
    if (selfValue.Kind() == ValueKind::Object)
    {
        if (selfValue.obj) self = SelfOf(selfValue.obj);
    }
    else if (selfValue.Kind() != ValueKind::Pointer)
    {
        // A number, bool or text is self through its wrapper object, as a method of the
        // object runtime called on it expects; a value that has no wrapper cannot be self. A
        // game without the object runtime has no wrappers to make: there the caller's self
        // stays.
        const ValueKind kind = selfValue.Kind();
        const bool primitive = kind == ValueKind::Real || kind == ValueKind::Int32 || kind == ValueKind::Int64 ||
                               kind == ValueKind::Bool || kind == ValueKind::String;
        ScriptValue wrapper;
        ScriptValue_SetUndefined(&wrapper);
        if (F_JS_ToObject(&wrapper, &selfValue) == 0 && wrapper.Is(ValueKind::Object) && wrapper.obj)
            self = SelfOf(wrapper.obj);
        else if (!primitive)
        {
            VM_FrameError(f, "could not convert rvalue of kind=%d to object", static_cast<int>(kind));
            return sp;
        }
    }
    // The function and self values leave the stack; the arguments stay for the call.
    VM_ReleaseStackRange(f, sp, sp + 32);
    sp += 32;
    if (isScript)
    {
        CScript* script = method->script ? method->script : Script_Get(id - VM_CALL_SCRIPT_BASE);
        // Fewer arguments than the method declares: the missing ones are undefined.
        int argc = n;
        if (const double length = JS_FunctionLength(method); length > n && length < 65536.0)
        {
            argc = static_cast<int>(length);
            uint8_t* padded = PadArguments(n, argc, sp, f);
            if (!padded) return sp;
            sp = padded;
        }
        // The call's locals: hung from the function's scope, and holding the call's arguments
        // object when the body asks for one (code flag 1).
        CCode* body = script ? script->GetCode() : nullptr;
        TBObjectBase* locals = nullptr;
        if (body && body->bytecode && !(body->codeFlags & CODE_FLAG_NO_LOCALS) &&
            ((body->codeFlags & 1) || body->localsCount > 0 || method->scope.Is(ValueKind::Object)))
        {
            std::vector<ScriptValue> args(static_cast<size_t>(argc > 0 ? argc : 1));
            if (argc > 0) std::memcpy(args.data(), sp, sizeof(ScriptValue) * static_cast<size_t>(argc));
            f->sp = sp;
            locals = JS_NewCallLocals(method, body, argc, args.data());
        }
        uint8_t* entered = VM_CallScript(script, argc, sp, f, locals, nullptr);
        if (f->callRecord == entered) // the call was entered
        {
            f->self = self;
            // The call owns its locals, unless the body keeps them for the functions it makes
            // (code flag 2): the collector frees them then.
            if (locals && !(body->codeFlags & 2))
            {
                f->localsBorrowed = 0;
                reinterpret_cast<VMCallRecord*>(entered)->calleeOwnsLocals = 1;
            }
        }
        else
            VM_FreeLocalsObject(locals);
        return entered;
    }
    CInstance* savedSelf = f->self;
    f->self = self;
    // The method's id is the row it was bound from; only a method whose id no longer names a
    // row of its function looks the function up in the whole table. A function of no row runs
    // as it is.
    int32_t row = -1;
    if (id >= 0 && id < BuiltinFunctionCount && BuiltinFunctions[id].function == method->nativeFunction)
        row = id;
    else
        for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
            if (BuiltinFunctions[i].function == method->nativeFunction)
            {
                row = i;
                break;
            }
    uint8_t* result;
    uint8_t* const callRecord = f->callRecord;
    if (row >= 0)
        result = VM_CallBuiltinById(row, n, sp, f);
    else
        result = CallNative(method->nativeFunction, self, n, sp, f);
    // A throw may have unwound this call: the popped records restored self already.
    if (f->callRecord == callRecord) f->self = savedSelf;
    return result;
}

void CollectWithInstances(int32_t target, VMFrame* f, std::vector<CInstance*>* out)
{
    CInstance** list = nullptr;
    int32_t count = 0;
    VM_CollectWithInstances(target, f->self, f->other, &list, &count);
    if (list) out->assign(list, list + count);
    std::free(list);
}

uint8_t* PushWithRecord(uint8_t* sp, VMFrame* f, const VMWithRecord& record)
{
    uint8_t* at = VM_StackPush(f, sp, VM_WITH_RECORD_SIZE, VM_TAG_WITH);
    if (!at) return sp;
    VM_Store(at, record);
    return at;
}
} // namespace

uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f)
{
    CountBranch();
    VM_Jump(f, word);
    return sp;
}

uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f)
{
    CountBranch();
    bool value;
    uint8_t* next = PopCondition(sp, f, &value);
    if (!next) return sp;
    if (value) VM_Jump(f, word);
    return next;
}

uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f)
{
    CountBranch();
    bool value;
    uint8_t* next = PopCondition(sp, f, &value);
    if (!next) return sp;
    if (!value) VM_Jump(f, word);
    return next;
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const int type = VM_Type1(word);
    if (type == VMT_VARIABLE) return CallFunctionValue(word, sp, f);
    if (type != VMT_INT)
    {
        VM_FrameError(f, "DoCall :: Execution Engine type error");
        return sp;
    }
    int32_t id = VM_Load<int32_t>(operand);
    int n = static_cast<int>(VM_ImmediateU(word));
    if (id >= 0 && id < VM_CALL_SCRIPT_BASE) return VM_CallBuiltinById(id, n, sp, f);
    if (id >= VM_CALL_EXTENSION_BASE) return CallExtension(id, n, sp, f);
    if (id == VM_CALL_SCRIPT_EXECUTE)
    {
        // The first argument names the script; the rest are its arguments.
        if (n < 1)
        {
            VM_FrameError(f, "call to non-existent script\n");
            return sp;
        }
        if (!VM_StackCheck(f, sp, VMT_VARIABLE)) return sp;
        ScriptValue first = VM_Load<ScriptValue>(sp);
        int32_t index = Arg_GetInt32(&first, 0);
        VM_ReleaseStackRange(f, sp, sp + 16);
        sp += 16;
        --n;
        id = index + VM_CALL_SCRIPT_BASE;
        if (index < 0 || !Script_Get(index))
        {
            VM_FrameError(f, "call to non-existent script\n");
            return sp;
        }
    }
    if (id < VM_CALL_SCRIPT_BASE)
    {
        VM_FrameError(f, "call to non-existent script\n");
        return sp;
    }
    return VM_CallScript(Script_Get(id - VM_CALL_SCRIPT_BASE), n, sp, f, nullptr, nullptr);
}

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f)
{
    VMWithRecord record{f->self, f->other, nullptr, 0, 0};
    if (word & 0x00800000u)
    {
        // An object value: one visit with it as self.
        if (!VM_StackCheck(f, sp, VMT_VARIABLE)) return sp;
        ScriptValue value = VM_Load<ScriptValue>(sp);
        VM_ReleaseStackRange(f, sp, sp + 16);
        sp += 16;
        CInstance* instance = nullptr;
        if (value.Kind() == ValueKind::Object && value.obj)
            instance = dynamic_cast<CInstance*>(static_cast<CInstanceBase*>(value.obj));
        if (value.Kind() != ValueKind::Object)
        {
            VM_FrameError(f, "FOo");
            return sp;
        }
        // A plain script object becomes self as it is: the object runtime passes its objects
        // through the instance pointer, as its calls of script bodies do.
        if (!instance) instance = reinterpret_cast<CInstance*>(value.obj);
        uint8_t* at = PushWithRecord(sp, f, record);
        if (at == sp) return sp;
        f->other = f->self;
        f->self = instance;
        return at;
    }
    if (!VM_StackCheck(f, sp, VMT_INT)) return sp;
    const int32_t target = VM_Load<int32_t>(sp);
    sp += 4;
    if (target == VM_TARGET_GLOBAL)
    {
        VM_FrameError(f, "Cannot use global in with statement");
        return sp;
    }
    if (target == VM_TARGET_LOCAL)
    {
        VM_FrameError(f, "Cannot use local in with statement");
        return sp;
    }
    uint8_t* at = PushWithRecord(sp, f, record);
    if (at == sp) return sp;
    if (target == VM_TARGET_SELF || target == VM_TARGET_BUILTIN)
    {
        f->other = f->self;
        return at;
    }
    if (target == VM_TARGET_OTHER)
    {
        f->self = record.savedOther;
        f->other = record.savedSelf;
        return at;
    }
    std::vector<CInstance*> found;
    if (target == VM_TARGET_ALL || (target >= 0 && target < VM_CALL_SCRIPT_BASE) || target >= VM_CALL_SCRIPT_BASE)
        CollectWithInstances(target, f, &found);
    if (found.empty())
    {
        VM_Jump(f, word);
        return at;
    }
    // Visited from the last collected back to the first.
    f->other = f->self;
    f->self = found.back();
    found.pop_back();
    if (!found.empty())
    {
        record.instances = static_cast<CInstance**>(std::malloc(sizeof(CInstance*) * found.size()));
        if (record.instances)
        {
            std::memcpy(record.instances, found.data(), sizeof(CInstance*) * found.size());
            record.remaining = static_cast<int32_t>(found.size());
        }
        VM_Store(at, record);
    }
    return at;
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f)
{
    if (VM_StackTag(f, sp) != VM_TAG_WITH || sp + VM_WITH_RECORD_SIZE > VM_StackLimit(f))
    {
        VM_FrameError(f, "popenv without a with block in %s", f->name ? f->name : "<unknown>");
        return sp;
    }
    VMWithRecord record = VM_Load<VMWithRecord>(sp);
    const bool leaving = ((word >> 16) & 0xffu) == 0xf0u;
    if (!leaving && record.instances && record.remaining > 0)
    {
        f->self = record.instances[--record.remaining];
        VM_Store(sp, record);
        VM_Jump(f, word);
        return sp;
    }
    f->self = record.savedSelf;
    f->other = record.savedOther;
    VM_ReleaseStackRange(f, sp, sp + VM_WITH_RECORD_SIZE); // frees the array
    return sp + VM_WITH_RECORD_SIZE;
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* f)
{
    ++VM_ReturnCount;
    if (f->callDepth <= 0)
    {
        f->position = f->codeSize;
        return sp;
    }
    // The return value becomes a whole value: a typed one is converted rather than left
    // as a few bytes in a 16-byte slot.
    const int type = VM_Type1(word);
    if (type == VMT_VARIABLE && VM_StackHas(f, sp, VMT_VARIABLE))
    {
        // The common case: a whole value moves from the callee's stack to the caller's.
        const ScriptValue value = VM_Load<ScriptValue>(sp);
        std::memset(f->tags + ((sp - f->stackBlock) >> 2), VM_TAG_NONE, 4);
        return VM_PopFrameAndPush(sp + 16, f, value);
    }
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    if (type != VMT_INT16)
    {
        const int size = VM_StackValueSize(type);
        if (size > 0)
        {
            if (!VM_StackCheck(f, sp, static_cast<uint8_t>(type))) return sp;
            StackValueToScriptValue(&value, type, sp);
            for (uint8_t* p = sp; p < sp + size; p += 4) // the value moved out
                f->tags[(p - f->stackBlock) >> 2] = VM_TAG_NONE;
            sp += size;
        }
    }
    uint8_t* end = VM_PopFrame(sp, f);
    return VM_PushValue(f, end, &value);
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* f)
{
    if (f->callDepth <= 0)
    {
        f->position = f->codeSize;
        return sp;
    }
    uint8_t* end = VM_PopFrame(sp, f);
    ScriptValue zero;
    ScriptValue_SetReal(&zero, 0.0);
    return VM_PushValue(f, end, &zero);
}

uint8_t* VM_Break(uint32_t word, uint8_t* sp, VMFrame* f, bool rewind)
{
    const uint32_t immediate = VM_ImmediateU(word);
    if (immediate == 0xffffu)
    {
        if (!VM_StackCheck(f, sp, VMT_INT)) return sp;
        const int32_t index = VM_Load<int32_t>(sp);
        if (index < 0)
            VM_FrameError(f, "Array index must be positive");
        else if (index >= ARRAY_ROW_STRIDE)
            VM_FrameError(f, "Array index must be < %d", ARRAY_ROW_STRIDE);
        return sp;
    }
    if (immediate != 0) return sp;
    // A debugger break: the word planted over an instruction at a breakpoint, or put in
    // for a debugger step. A breakpoint with a condition stops when the condition's value
    // is above 0.5 or its evaluation raised an error.
    uint32_t* address = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(f->code + f->mark));
    bool stop = true;
    if (BreakpointSlot* slot = Debug_FindBreakpoint(address); slot && slot->condition)
    {
        const bool pending = RuntimeErrorPending;
        RuntimeErrorPending = false;
        const double value = Debug_EvaluateCondition(slot->condition, slot->conditionSize);
        stop = RuntimeErrorPending || value > 0.5;
        RuntimeErrorPending = pending;
    }
    // The time the game stands at the break is not the game's: the profiler stops recording.
    if (stop) Profiler::Pause(true);
    if (!rewind) return sp;
    // Back to the instruction word, the covered instructions back in the code; the debugger
    // holds the game while it is stopped; then the covered instruction runs once and the
    // break words go back in.
    f->position = f->mark;
    Debug_RestoreBreakpointWords();
    if (stop && Debug_IsConnected()) Debug_WaitWhilePaused();
    const uint32_t covered = VM_Load<uint32_t>(f->code + f->mark);
    if (VM_Opcode(covered) == VMOP_BREAK && VM_ImmediateU(covered) == 0)
    {
        // A break word that no breakpoint saved an instruction for covers nothing: it is
        // passed over rather than run again.
        f->position = f->mark + 4;
        return sp;
    }
    f->position = f->mark + VM_InstructionSize(covered);
    sp = VM_HandlerTable[VM_HandlerIndexOf(covered)](covered, sp, f->code + f->mark + 4, f);
    Debug_ApplyBreakpoints();
    return sp;
}

namespace
{
// The instances a `with` walk has met: an open-addressing set of pointers whose places carry
// the number of the walk that filled them, so a new walk starts empty without clearing the
// table. Kept from one collection to the next with the list of those found (a collection
// runs no script, so no collection starts inside another).
class WithSeenSet
{
  public:
    void Start()
    {
        m_found.clear();
        m_count = 0;
        if (++m_walk == 0) // the numbers wrapped: places of an old walk could read as this one's
        {
            std::fill(m_places.begin(), m_places.end(), Place{});
            m_walk = 1;
        }
    }
    // Adds the instance in walk order; false when this walk met it already.
    bool Add(CInstance* instance)
    {
        if ((m_count + 1) * 2 > m_places.size()) Grow();
        if (!Insert(instance)) return false;
        m_found.push_back(instance);
        return true;
    }
    const std::vector<CInstance*>& Found() const { return m_found; }

  private:
    struct Place
    {
        CInstance* instance = nullptr;
        uint32_t walk = 0;
    };
    static size_t Hash(const CInstance* instance)
    {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(instance) >> 4) * 0x9E3779B97F4A7C15ull >> 17);
    }
    bool Insert(CInstance* instance)
    {
        const size_t mask = m_places.size() - 1;
        for (size_t i = Hash(instance) & mask;; i = (i + 1) & mask)
        {
            Place& place = m_places[i];
            if (place.walk != m_walk)
            {
                place = {instance, m_walk};
                ++m_count;
                return true;
            }
            if (place.instance == instance) return false;
        }
    }
    void Grow()
    {
        std::vector<Place> old;
        old.swap(m_places);
        m_places.assign(old.empty() ? 64 : old.size() * 2, Place{});
        m_count = 0;
        for (const Place& place : old)
            if (place.walk == m_walk) Insert(place.instance);
    }

    std::vector<Place> m_places;
    std::vector<CInstance*> m_found;
    size_t m_count = 0;
    uint32_t m_walk = 0;
};
WithSeenSet s_withSeen;
} // namespace

void VM_CollectWithInstances(int32_t target, CInstance* self, CInstance* other, CInstance*** out, int32_t* count)
{
    *out = nullptr;
    *count = 0;
    WithSeenSet& seen = s_withSeen;
    seen.Start();
    // Instances changed into the object during this pass are not in its lists until the pass
    // ends: they come after the object's own instances and before the queued activations.
    if (PendingObjectChange.count > 0 && target >= 0 && target < VM_CALL_SCRIPT_BASE)
        if (const CObjectPN* object = Object_FindByIndex(target))
        {
            for (auto* node = object->instancesWithDescendants.first; node; node = node->next)
                if (CInstance* instance = node->item; instance && instance->IsLive()) seen.Add(instance);
            for (int32_t i = 0; i < PendingObjectChange.count; ++i)
            {
                CInstance* instance = PendingObjectChange.elements[i];
                if (instance && instance->object_index == target && instance->IsLive()) seen.Add(instance);
            }
        }
    WithIterator it;
    it.Begin(target, self, other, false);
    for (; it.Current(); it.Advance())
    {
        CInstance* instance = it.Current();
        if (instance->IsLive()) seen.Add(instance);
    }
    const std::vector<CInstance*>& found = seen.Found();
    if (found.empty()) return;
    *out = static_cast<CInstance**>(std::malloc(sizeof(CInstance*) * found.size()));
    if (!*out) return;
    std::memcpy(*out, found.data(), sizeof(CInstance*) * found.size());
    *count = static_cast<int32_t>(found.size());
}

int32_t VM_WithBegin(VMWithState* record, CInstance** self, CInstance** other, int32_t target)
{
    *record = VMWithState{*self, *other, nullptr, 0};
    switch (target)
    {
    case VM_TARGET_SELF:
    case VM_TARGET_BUILTIN:
        *other = record->savedSelf;
        return 1;
    case VM_TARGET_OTHER:
        *self = record->savedOther;
        *other = record->savedSelf;
        return 1;
    case VM_TARGET_NOONE:
    case VM_TARGET_GLOBAL:
    case VM_TARGET_LOCAL:
        return -1;
    default:
        break;
    }
    if (target < 0 && target != VM_TARGET_ALL) return 0;
    CInstance** list = nullptr;
    int32_t count = 0;
    VM_CollectWithInstances(target, record->savedSelf, record->savedOther, &list, &count);
    if (count <= 0) return 0;
    // Visited from the last collected back to the first.
    *other = record->savedSelf;
    *self = list[count - 1];
    record->instances = list;
    record->cursor = count - 1;
    return count;
}

bool VM_WithNext(VMWithState* record, CInstance** self)
{
    if (!record->instances || record->cursor <= 0) return false;
    *self = record->instances[--record->cursor];
    return true;
}

void VM_WithEnd(VMWithState* record, CInstance** self, CInstance** other)
{
    std::free(record->instances);
    record->instances = nullptr;
    record->cursor = 0;
    *self = record->savedSelf;
    *other = record->savedOther;
}
