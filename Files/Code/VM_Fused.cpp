// VM_Fused: handlers that run a short common sequence of instructions in one dispatch.
//
// Loops spend their time in a few shapes: a local (or argument, in any of its forms) compared with a constant and
// a branch on the answer, a local combined with a constant and stored into a local, and a
// constant combined with the value on top of the stack. VMBuffer::BuildIndex gives the first
// instruction of such a sequence one of these handlers once it has checked the sequence's
// words. A handler checks what only the running state tells (the values' kinds, room on the
// stack); when that holds it does what the instructions together do and moves the position
// past the last of them, else it runs only the first instruction through its own handler and
// the loop goes on with the next one. Every other instruction keeps its handler, so a jump
// into the middle of a sequence runs the rest one by one.
#include <cmath>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_Direct.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Script/Script_Main.h"

// The small steps below must be inlined into each handler for its decisions to fold away.
#define FUSED_INLINE inline __attribute__((always_inline))

namespace
{
// A number as the arithmetic sees it: a double or an int32.
struct FusedNumber
{
    double d = 0.0;
    int32_t i = 0;
    bool isDouble = false;
};

FUSED_INLINE double AsReal(const FusedNumber& n) { return n.isDouble ? n.d : static_cast<double>(n.i); }

// A variable's value as a number: reals and bools read as doubles, int32s as themselves.
FUSED_INLINE bool NumberOf(const ScriptValue* v, FusedNumber* out)
{
    if (v->kind == static_cast<uint32_t>(ValueKind::Real) || v->kind == static_cast<uint32_t>(ValueKind::Bool))
    {
        out->isDouble = true;
        out->d = v->real;
        return true;
    }
    if (v->kind == static_cast<uint32_t>(ValueKind::Int32))
    {
        out->isDouble = false;
        out->i = v->i32;
        return true;
    }
    return false;
}

// ---- Recognising the instructions of a sequence ---------------------------------------------------

constexpr uint32_t PLAIN_REF = VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE;
constexpr uint32_t PLAIN_REF_MASK = VM_REF_NO_INDEX | VM_REF_TARGET_IMMEDIATE | VM_REF_TARGET_ID;

uint32_t WordAt(const uint8_t* at) { return VM_Load<uint32_t>(at); }

// The built-in variables argument0 .. argument15 read a script argument too. Their slots
// follow each other; the slot of argument0, once a load of one of them was recognised.
constexpr int32_t ARGUMENT_VARIABLES = 16;
int32_t s_argumentVariableBase = -1;

// N when the built-in variable of the slot is argumentN (0 to 15) and argument0 sits N slots
// before it; else -1.
int32_t ArgumentVariableNumber(int32_t slot)
{
    if (slot < 0 || slot >= BuiltinVariableCount || !BuiltinVariables[slot].name) return -1;
    const char* name = BuiltinVariables[slot].name;
    if (std::strncmp(name, "argument", 8) != 0) return -1;
    const char* digits = name + 8;
    int32_t n = 0, count = 0;
    for (; digits[count] >= '0' && digits[count] <= '9' && count < 3; ++count)
        n = n * 10 + (digits[count] - '0');
    if (count == 0 || digits[count] != '\0' || (count > 1 && digits[0] == '0') || n >= ARGUMENT_VARIABLES)
        return -1;
    const int32_t base = slot - n;
    if (base < 0 || !BuiltinVariables[base].name || std::strcmp(BuiltinVariables[base].name, "argument0") != 0)
        return -1;
    return n;
}

// A load: push.l of a local, push.v of a script argument by a plain reference, or a read of
// argumentN (push.b.v, or push.v of the self target by a plain reference).
bool IsLoad(uint32_t word)
{
    if (!VM_HasOperand(word) || VM_Type1(word) != VMT_VARIABLE) return false;
    if (VM_Opcode(word) == VMOP_PUSHL || VM_Opcode(word) == VMOP_PUSHB) return true;
    return VM_Opcode(word) == VMOP_PUSH &&
           (VM_Immediate(word) == VM_TARGET_ARGUMENTS || VM_Immediate(word) == VM_TARGET_SELF);
}
bool LoadRefIsPlain(uint32_t word, const uint8_t* operand)
{
    const uint32_t bits = WordAt(operand);
    if (VM_Opcode(word) == VMOP_PUSHL) return true; // only the slot counts
    if (VM_Opcode(word) == VMOP_PUSH && VM_Immediate(word) == VM_TARGET_ARGUMENTS)
        return (bits & PLAIN_REF_MASK) == PLAIN_REF;
    if (VM_Opcode(word) == VMOP_PUSH && (bits & PLAIN_REF_MASK) != PLAIN_REF) return false;
    const int32_t slot = VM_RefSlot(bits);
    const int32_t n = ArgumentVariableNumber(slot);
    if (n < 0) return false;
    s_argumentVariableBase = slot - n;
    return true;
}

// A constant: push.e (a 16-bit immediate), push.i or push.d. The stack type it pushes, or -1.
int ConstantType(uint32_t word)
{
    if (VM_Type1(word) == VMT_INT16 && (VM_Opcode(word) == VMOP_PUSHI || VM_Opcode(word) == VMOP_PUSH))
        return VMT_INT;
    if (VM_Opcode(word) == VMOP_PUSH && VM_HasOperand(word))
    {
        if (VM_Type1(word) == VMT_INT) return VMT_INT;
        if (VM_Type1(word) == VMT_DOUBLE) return VMT_DOUBLE;
    }
    return -1;
}

// add, sub or mul of the constant (type 1) with a variable beneath it (type 2).
bool IsArithmetic(uint32_t word, int constantType)
{
    const uint8_t op = VM_Opcode(word);
    return (op == VMOP_ADD || op == VMOP_SUB || op == VMOP_MUL) && VM_Mode(word) == 0 &&
           VM_Type1(word) == constantType && VM_Type2(word) == VMT_VARIABLE && !VM_HasOperand(word);
}

// A comparison of the variable beneath (type 2) with the constant (type 1).
bool IsCompare(uint32_t word, int constantType)
{
    const int mode = VM_Mode(word);
    return VM_Opcode(word) == VMOP_SET && mode >= VMCMP_LT && mode <= VMCMP_GT && VM_Type1(word) == constantType &&
           VM_Type2(word) == VMT_VARIABLE && !VM_HasOperand(word);
}

// ret.v: the return of a whole value.
bool IsValueReturn(uint32_t word)
{
    return VM_Opcode(word) == VMOP_RET && VM_Type1(word) == VMT_VARIABLE;
}

bool IsConditionalBranch(uint32_t word)
{
    return VM_Opcode(word) == VMOP_BT || VM_Opcode(word) == VMOP_BF;
}

// pop.v.v into a local by a plain reference.
bool IsLocalStore(uint32_t word, const uint8_t* operand)
{
    return VM_Opcode(word) == VMOP_POP && VM_Type1(word) == VMT_VARIABLE && VM_Type2(word) == VMT_VARIABLE &&
           VM_Immediate(word) == VM_TARGET_LOCAL && VM_HasOperand(word) &&
           (WordAt(operand) & PLAIN_REF_MASK) == PLAIN_REF;
}

// ---- Running them ----------------------------------------------------------------------------------
//
// Each handler is built for the arithmetic opcode, the comparison kind and the constant's
// encoding it serves (chosen once, when the index is built), so that it decodes nothing the
// words already fixed: the offsets of the instructions, the operation and the constant's
// size are known when it is compiled.

// The constant's encoding: the word's immediate (push.e), an int32 operand or a double operand.
constexpr int CONST_IMMEDIATE = VMT_INT16;
constexpr int CONST_INT = VMT_INT;
constexpr int CONST_DOUBLE = VMT_DOUBLE;
template <int E> constexpr int ConstantSize = E == CONST_IMMEDIATE ? 4 : (E == CONST_INT ? 8 : 12);
// A load (push.l.v or push.v of an argument, each with its 4-byte reference) takes 8 bytes,
// a local store (pop.v.v with its reference) 8, an operation 4.
constexpr int LOAD_SIZE = 8;
constexpr int STORE_SIZE = 8;

// The variable a load reads, when it is there.
FUSED_INLINE const ScriptValue* LoadedValue(const VMFrame* f, uint32_t word, const uint8_t* operand)
{
    const int32_t slot = VM_RefSlot(WordAt(operand));
    if (VM_Opcode(word) == VMOP_PUSHL)
    {
        const TBObjectBase* locals = f->locals;
        const int32_t n = slot - VM_VARIABLE_GAME_BASE;
        if (!locals || !locals->slots || n < 0 || n >= locals->slotCount) return nullptr;
        return &locals->slots[n];
    }
    if (VM_Opcode(word) == VMOP_PUSH && VM_Immediate(word) == VM_TARGET_ARGUMENTS)
    {
        if (slot >= 256 || slot >= VM_ArgumentCount || !VM_Arguments) return nullptr;
        return &VM_Arguments[slot];
    }
    // argumentN: the argument itself while the script has it (the variable reads undefined
    // past the arguments, which the instruction's own handler gives); a read through self
    // needs an instance, as the variable access does.
    const int32_t n = slot - s_argumentVariableBase;
    if (s_argumentVariableBase < 0 || n < 0 || n >= ARGUMENT_VARIABLES || n >= VM_ArgumentCount || !VM_Arguments)
        return nullptr;
    if (VM_Opcode(word) == VMOP_PUSH && !f->self) return nullptr;
    return &VM_Arguments[n];
}

// The local slot n of the frame's locals object, when there is one; the same tests as
// LoadedValue's for a push.l.
FUSED_INLINE ScriptValue* LocalSlot(const VMFrame* f, int32_t n)
{
    TBObjectBase* locals = f->locals;
    if (!locals || !locals->slots || n < 0 || n >= locals->slotCount) return nullptr;
    return &locals->slots[n];
}

// How a load reads its variable, when its word fixed it: a push.l, or a push.v of a script
// argument through the argument scope; LOAD_ANY decides from the word as it runs.
constexpr int LOAD_ANY = 0;
constexpr int LOAD_LOCAL = 1;
constexpr int LOAD_ARGUMENT = 2;

// The form of the load word (one IsLoad accepted with a plain reference).
int LoadKindOf(uint32_t word)
{
    if (VM_Opcode(word) == VMOP_PUSHL) return LOAD_LOCAL;
    if (VM_Opcode(word) == VMOP_PUSH && VM_Immediate(word) == VM_TARGET_ARGUMENTS) return LOAD_ARGUMENT;
    return LOAD_ANY;
}

// LoadedValue for a load of the form L.
template <int L> FUSED_INLINE const ScriptValue* LoadedValueAs(const VMFrame* f, uint32_t word, const uint8_t* operand)
{
    if constexpr (L == LOAD_LOCAL)
        return LocalSlot(f, VM_RefSlot(WordAt(operand)) - VM_VARIABLE_GAME_BASE);
    else if constexpr (L == LOAD_ARGUMENT)
    {
        const int32_t slot = VM_RefSlot(WordAt(operand));
        if (slot >= 256 || slot >= VM_ArgumentCount || !VM_Arguments) return nullptr;
        return &VM_Arguments[slot];
    }
    else
        return LoadedValue(f, word, operand);
}

// The constant of the instruction at (its word first) as its encoding gives it.
template <int E> FUSED_INLINE FusedNumber ConstantAt(const uint8_t* at)
{
    FusedNumber n;
    if constexpr (E == CONST_IMMEDIATE)
        n.i = VM_Immediate(WordAt(at));
    else if constexpr (E == CONST_INT)
        n.i = VM_Load<int32_t>(at + 4);
    else
    {
        n.isDouble = true;
        n.d = VM_Load<double>(at + 4);
    }
    return n;
}

// A whole value, made in registers and written with one 16-byte copy.
FUSED_INLINE ScriptValue RealValue(double d)
{
    ScriptValue v;
    v.real = d;
    v.flags = 0;
    v.kind = static_cast<uint32_t>(ValueKind::Real);
    return v;
}
FUSED_INLINE ScriptValue IntValue(uint32_t i)
{
    ScriptValue v;
    v.i64 = static_cast<int64_t>(i); // the upper half stays zero
    v.flags = 0;
    v.kind = static_cast<uint32_t>(ValueKind::Int32);
    return v;
}

template <uint8_t Op> FUSED_INLINE double ApplyReal(double x, double y)
{
    if constexpr (Op == VMOP_ADD) return x + y;
    else if constexpr (Op == VMOP_SUB) return x - y;
    else return x * y;
}
template <uint8_t Op> FUSED_INLINE uint32_t ApplyInt(uint32_t x, uint32_t y)
{
    if constexpr (Op == VMOP_ADD) return x + y;
    else if constexpr (Op == VMOP_SUB) return x - y;
    else return x * y;
}

// left op right as add, sub and mul of a variable and a constant give it: a real when
// either is a double, else the int32 wrapped.
template <uint8_t Op> FUSED_INLINE ScriptValue Arithmetic(const FusedNumber& left, const FusedNumber& right)
{
    if (left.isDouble || right.isDouble) return RealValue(ApplyReal<Op>(AsReal(left), AsReal(right)));
    return IntValue(ApplyInt<Op>(static_cast<uint32_t>(left.i), static_cast<uint32_t>(right.i)));
}

// The answer of a comparison kind (1-6) as set gives it for these numbers. With
// rightFinite the right one is known to be finite (an integer constant), so the rule for two
// infinities has nothing to check.
template <int Kind, bool rightFinite = false> FUSED_INLINE bool Compare(const FusedNumber& left, const FusedNumber& right)
{
    if (left.isDouble || right.isDouble)
    {
        const double x = AsReal(left), y = AsReal(right);
        double d = x - y;
        if (!rightFinite && std::isnan(d) && std::isinf(x) && std::isinf(y)) d = 0.0;
        const double e = MathEpsilon;
        if constexpr (Kind == VMCMP_LT) return d < -e;
        else if constexpr (Kind == VMCMP_LE) return d <= e;
        else if constexpr (Kind == VMCMP_EQ) return -e <= d && d <= e;
        else if constexpr (Kind == VMCMP_NE) return d < -e || d > e;
        else if constexpr (Kind == VMCMP_GE) return d >= -e;
        else return d > e;
    }
    if constexpr (Kind == VMCMP_LT) return left.i < right.i;
    else if constexpr (Kind == VMCMP_LE) return left.i <= right.i;
    else if constexpr (Kind == VMCMP_EQ) return left.i == right.i;
    else if constexpr (Kind == VMCMP_NE) return left.i != right.i;
    else if constexpr (Kind == VMCMP_GE) return left.i >= right.i;
    else return left.i > right.i;
}

// Concatenation of two texts into a new record (null texts count as empty).
SharedString* Concatenate(const char* a, const char* b)
{
    const size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
    SharedString* joined = SharedString_CreateForFill(la + lb);
    if (joined && joined->text)
    {
        if (la) std::memcpy(joined->text, a, la);
        if (lb) std::memcpy(joined->text + la, b, lb);
    }
    return joined;
}

const char* TextOf(const SharedString* s) { return s && s->text ? s->text : nullptr; }

// left op right of two variables as add.v.v, sub.v.v and mul.v.v give it for two numbers,
// or two strings added; false for every other pair.
template <uint8_t Op> FUSED_INLINE bool VariableArithmetic(const ScriptValue* left, const ScriptValue* right, ScriptValue* out)
{
    FusedNumber x, y;
    if (NumberOf(left, &x) && NumberOf(right, &y))
    {
        *out = Arithmetic<Op>(x, y);
        return true;
    }
    if (Op == VMOP_ADD && left->kind == static_cast<uint32_t>(ValueKind::String) &&
        right->kind == static_cast<uint32_t>(ValueKind::String))
    {
        out->i64 = 0;
        out->flags = 0;
        out->kind = static_cast<uint32_t>(ValueKind::String);
        out->str = Concatenate(TextOf(left->str), TextOf(right->str));
        return true;
    }
    return false;
}

// Two strings added into a local that holds the only reference to a string whose block (the
// record with its text right after it) has room for the joined text: the text is written
// there and the record stays the local's, where a new record would replace it and the old
// one be freed. False, with nothing changed, for every other case (either text the local's
// own, the string shared, the block too small).
FUSED_INLINE bool JoinIntoTarget(ScriptValue* target, const ScriptValue* left, const ScriptValue* right)
{
    constexpr uint32_t string = static_cast<uint32_t>(ValueKind::String);
    if (target->kind != string || left->kind != string || right->kind != string) return false;
    SharedString* record = target->str;
    if (!record || record == left->str || record == right->str || record->text != reinterpret_cast<char*>(record + 1) ||
        record->refCount.load(std::memory_order_acquire) != 1)
        return false;
    const char* a = TextOf(left->str);
    const char* b = TextOf(right->str);
    const size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
    if (record->length < 0 || la + lb > static_cast<size_t>(record->length)) return false;
    if (la) std::memcpy(record->text, a, la);
    if (lb) std::memcpy(record->text + la, b, lb);
    record->text[la + lb] = '\0';
    record->length = static_cast<int32_t>(la + lb);
    target->flags = 0; // as the new value's
    return true;
}

// The local slot a plain pop.v.v stores into, when it may take a value's bytes directly
// (it holds no array or object).
FUSED_INLINE ScriptValue* StoreTarget(const VMFrame* f, const uint8_t* storeOperand)
{
    TBObjectBase* locals = f->locals;
    const int32_t n = VM_RefSlot(WordAt(storeOperand)) - VM_VARIABLE_GAME_BASE;
    if (!locals || !locals->slots || n < 0 || n >= locals->slotCount) return nullptr;
    ScriptValue* target = &locals->slots[n];
    if (target->Is(ValueKind::Array) || target->Is(ValueKind::Object)) return nullptr;
    return target;
}

// The slot a plain pop.v.v stores into when the sequence's load at loadOperand has read the
// value loaded: a push.l of the same local found that very slot, so it is not looked up
// again. The caller goes on only when the loaded value is a number (or, withKindCheck, the
// slot is checked as StoreTarget checks it), so the answer is StoreTarget's.
template <bool withKindCheck = false>
FUSED_INLINE ScriptValue* StoreTargetAfterLoad(const VMFrame* f, uint32_t loadWord, const uint8_t* loadOperand,
                                               const ScriptValue* loaded, const uint8_t* storeOperand)
{
    if (loaded && VM_Opcode(loadWord) == VMOP_PUSHL &&
        VM_RefSlot(WordAt(loadOperand)) == VM_RefSlot(WordAt(storeOperand)))
    {
        if (withKindCheck && (loaded->Is(ValueKind::Array) || loaded->Is(ValueKind::Object))) return nullptr;
        return const_cast<ScriptValue*>(loaded);
    }
    return StoreTarget(f, storeOperand);
}

// Moves the value into the slot and releases what the slot held.
FUSED_INLINE void StoreInto(ScriptValue* target, const ScriptValue& value)
{
    if (target->IsOwningKind())
    {
        ScriptValue old = *target;
        std::memcpy(target, &value, sizeof value);
        ScriptValue::Free(&old);
    }
    else
        std::memcpy(target, &value, sizeof value);
}

// The byte position of the sequence's first instruction.
FUSED_INLINE int32_t StartOf(const VMFrame* f, const uint8_t* operand)
{
    return static_cast<int32_t>(operand - 4 - f->code);
}

// Ends a sequence whose last instruction (4 bytes long) is at position: the loop goes on
// after it.
FUSED_INLINE void FinishAt(VMFrame* f, int32_t position)
{
    f->mark = position;
    f->position = position + 4;
}

// The first instruction alone, through the handler it has without fusing.
FUSED_INLINE uint8_t* RunFirst(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return VM_HandlerTable[VM_HandlerIndexOf(word)](word, sp, operand, f);
}

// Room below sp for the values the instructions would push.
FUSED_INLINE bool HasRoom(const VMFrame* f, const uint8_t* sp, int bytes)
{
    return f->tags && sp - f->stackBlock >= bytes && sp <= f->stackBlock + f->stackSize;
}

// The answer of the comparison kind (the set word's mode) for two numbers (with rightFinite,
// the right one an integer constant).
template <bool rightFinite = false>
FUSED_INLINE bool CompareOfMode(int mode, const FusedNumber& left, const FusedNumber& right)
{
    switch (mode)
    {
    case VMCMP_LT: return Compare<VMCMP_LT, rightFinite>(left, right);
    case VMCMP_LE: return Compare<VMCMP_LE, rightFinite>(left, right);
    case VMCMP_EQ: return Compare<VMCMP_EQ, rightFinite>(left, right);
    case VMCMP_NE: return Compare<VMCMP_NE, rightFinite>(left, right);
    case VMCMP_GE: return Compare<VMCMP_GE, rightFinite>(left, right);
    default: return Compare<VMCMP_GT, rightFinite>(left, right);
    }
}

// The load, constant, set, bt/bf sequence at position (its words were checked when the index
// was built: the handler there is a CompareBranch) run as that handler runs it, the stack
// pointer being sp; false, with nothing done, when that handler would run only the load.
// stored is the local slot the sequence before it stored into (by the reference storedRef):
// a push.l of that same slot reads it without looking it up again. With roomKnown the room
// on the stack below sp was checked already.
template <bool roomKnown>
FUSED_INLINE bool ThreadedCompare(VMFrame* f, const uint8_t* sp, int32_t position, const ScriptValue* stored,
                                  uint32_t storedRef)
{
    const uint8_t* const at = f->code + position;
    const uint32_t load = WordAt(at);
    FusedNumber left;
    const ScriptValue* v = VM_Opcode(load) == VMOP_PUSHL && VM_RefSlot(WordAt(at + 4)) == VM_RefSlot(storedRef)
                               ? stored
                               : LoadedValue(f, load, at + 4);
    if (!v || !NumberOf(v, &left) || (!roomKnown && !HasRoom(f, sp, 32))) return false;
    const uint8_t* const constantAt = at + LOAD_SIZE;
    const uint32_t constantWord = WordAt(constantAt);
    // An integer constant is finite: its comparison has no infinities to check.
    int32_t constantSize;
    bool answer;
    switch (VM_Type1(constantWord) == VMT_INT16 ? CONST_IMMEDIATE : VM_Type1(constantWord))
    {
    case CONST_IMMEDIATE:
        constantSize = ConstantSize<CONST_IMMEDIATE>;
        answer = CompareOfMode<true>(VM_Mode(WordAt(constantAt + constantSize)), left,
                                     ConstantAt<CONST_IMMEDIATE>(constantAt));
        break;
    case CONST_INT:
        constantSize = ConstantSize<CONST_INT>;
        answer = CompareOfMode<true>(VM_Mode(WordAt(constantAt + constantSize)), left, ConstantAt<CONST_INT>(constantAt));
        break;
    default:
        constantSize = ConstantSize<CONST_DOUBLE>;
        answer = CompareOfMode(VM_Mode(WordAt(constantAt + constantSize)), left, ConstantAt<CONST_DOUBLE>(constantAt));
        break;
    }
    const int32_t branchPosition = position + LOAD_SIZE + constantSize + 4;
    const uint32_t branch = WordAt(f->code + branchPosition);
    if ((++VM_BranchCount & 0xfffu) == 0) ProcessMessages();
    f->mark = branchPosition;
    const bool taken = VM_Opcode(branch) == VMOP_BT ? answer : !answer;
    f->position = taken ? branchPosition + 4 * VM_BranchOffset(branch) : branchPosition + 4;
    return true;
}

// How a sequence that ends in a local store goes on: the store is the last instruction, the
// `b` after it runs too, or the `b` runs and so does the compare-branch sequence it jumps to.
constexpr int END_STORE = 0;
constexpr int END_JUMP = 1;
constexpr int END_JUMP_COMPARE = 2;

// Ends a sequence whose last instruction is the pop.v.v at storePosition into the local slot
// target, leaving the stack pointer at sp, as End says (roomKnown: the sequence checked the
// room a compare-branch needs below sp).
template <int End, bool roomKnown = false>
FUSED_INLINE void FinishStore(VMFrame* f, int32_t storePosition, const uint8_t* sp, const ScriptValue* target)
{
    if constexpr (End == END_STORE)
    {
        f->mark = storePosition;
        f->position = storePosition + STORE_SIZE;
    }
    else
    {
        const int32_t branchPosition = storePosition + STORE_SIZE;
        if ((++VM_BranchCount & 0xfffu) == 0) ProcessMessages();
        f->mark = branchPosition;
        f->position = branchPosition + 4 * VM_BranchOffset(WordAt(f->code + branchPosition));
        if constexpr (End == END_JUMP_COMPARE)
            ThreadedCompare<roomKnown>(f, sp, f->position, target, WordAt(f->code + storePosition + 4));
    }
}

// load, constant, set, bt/bf.
template <int Kind, int E>
__attribute__((noinline)) uint8_t* CompareBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    FusedNumber left;
    const ScriptValue* v = LoadedValue(f, word, operand);
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32)) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    const uint8_t* const constantAt = operand - 4 + LOAD_SIZE;
    const bool answer = Compare<Kind, E != CONST_DOUBLE>(left, ConstantAt<E>(constantAt));
    const uint8_t* const branchAt = constantAt + ConstantSize<E> + 4;
    const uint32_t branch = WordAt(branchAt);
    if ((++VM_BranchCount & 0xfffu) == 0) ProcessMessages();
    const int32_t branchPosition = StartOf(f, operand) + LOAD_SIZE + ConstantSize<E> + 4;
    f->mark = branchPosition;
    const bool taken = VM_Opcode(branch) == VMOP_BT ? answer : !answer;
    f->position = taken ? branchPosition + 4 * VM_BranchOffset(branch) : branchPosition + 4;
    return sp;
}

// CompareBranch for a load of the form L (a local or an argument) and a branch of opcode B
// (bt or bf, fixed by the words like the rest): when the value is a number, the stack has
// room and the branch count is not at the window's turn, the branch goes without a call;
// anything else goes to CompareBranch.
template <int Kind, int E, int L, uint8_t B>
uint8_t* CompareBranchOf(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    FusedNumber left;
    const ScriptValue* v = LoadedValueAs<L>(f, word, operand);
    const uint32_t count = VM_BranchCount + 1;
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32) || (count & 0xfffu) == 0) [[unlikely]]
        return CompareBranch<Kind, E>(word, sp, operand, f);
    VM_BranchCount = count;
    const uint8_t* const constantAt = operand - 4 + LOAD_SIZE;
    const bool answer = Compare<Kind, E != CONST_DOUBLE>(left, ConstantAt<E>(constantAt));
    const uint8_t* const branchAt = constantAt + ConstantSize<E> + 4;
    const uint32_t branch = WordAt(branchAt);
    const int32_t branchPosition = static_cast<int32_t>(branchAt - f->code);
    f->mark = branchPosition;
    const bool taken = B == VMOP_BT ? answer : !answer;
    f->position = taken ? branchPosition + 4 * VM_BranchOffset(branch) : branchPosition + 4;
    return sp;
}

// load, constant, add/sub/mul, pop.v.v into a local (and what follows as End says).
template <int End, uint8_t Op, int E>
__attribute__((noinline)) uint8_t* ArithmeticStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    constexpr int storeOffset = LOAD_SIZE + ConstantSize<E> + 4;
    FusedNumber left;
    const ScriptValue* v = LoadedValue(f, word, operand);
    ScriptValue* target = StoreTargetAfterLoad(f, word, operand, v, operand - 4 + storeOffset + 4);
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32) || !target) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    StoreInto(target, Arithmetic<Op>(left, ConstantAt<E>(operand - 4 + LOAD_SIZE)));
    FinishStore<End, true>(f, StartOf(f, operand) + storeOffset, sp, target);
    return sp;
}

// A loop's counter step: push.l of a local, a constant, add/sub, pop.v.v into that same
// local, then the `b` to a compare-branch that pushes that local again (i = i + 1 and the
// loop's test). It does what ArithmeticStore<END_JUMP_COMPARE> does, with what the words
// fixed when the index was built: the local is looked up once and the compare reads the
// number just computed; its kind (Kind) and constant's encoding (E2) are known. Anything
// else (no local or no number there, no room on the stack, the branch count reaching the
// window's turn) goes to ArithmeticStore, which runs the same words as before.
template <uint8_t Op, int E, int Kind, int E2>
uint8_t* CounterStep(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    constexpr int jumpOffset = LOAD_SIZE + ConstantSize<E> + 4 + STORE_SIZE;
    ScriptValue* const counter = LocalSlot(f, VM_RefSlot(WordAt(operand)) - VM_VARIABLE_GAME_BASE);
    // Both branches count; either count may be the one that pumps the window.
    const uint32_t count = VM_BranchCount + 2;
    FusedNumber left;
    if (!counter || !NumberOf(counter, &left) || !HasRoom(f, sp, 32) || (count & 0xfffu) < 2u) [[unlikely]]
        return ArithmeticStore<END_JUMP_COMPARE, Op, E>(word, sp, operand, f);
    const ScriptValue result = Arithmetic<Op>(left, ConstantAt<E>(operand - 4 + LOAD_SIZE));
    std::memcpy(counter, &result, sizeof result); // a number: nothing to release
    VM_BranchCount = count;
    const uint8_t* const jumpAt = operand - 4 + jumpOffset;
    const uint8_t* const testAt = jumpAt + 4 * VM_BranchOffset(WordAt(jumpAt));
    const uint8_t* const branchAt = testAt + LOAD_SIZE + ConstantSize<E2> + 4;
    FusedNumber stored;
    stored.isDouble = result.kind == static_cast<uint32_t>(ValueKind::Real);
    stored.d = result.real;
    stored.i = result.i32;
    const bool answer = Compare<Kind, E2 != CONST_DOUBLE>(stored, ConstantAt<E2>(testAt + LOAD_SIZE));
    const uint32_t branch = WordAt(branchAt);
    const int32_t branchPosition = static_cast<int32_t>(branchAt - f->code);
    f->mark = branchPosition;
    const bool taken = VM_Opcode(branch) == VMOP_BT ? answer : !answer;
    f->position = taken ? branchPosition + 4 * VM_BranchOffset(branch) : branchPosition + 4;
    return sp;
}

// load, constant, add/sub/mul: the result is pushed.
template <uint8_t Op, int E>
__attribute__((noinline)) uint8_t* LoadArithmetic(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    FusedNumber left;
    const ScriptValue* v = LoadedValue(f, word, operand);
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32)) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    const ScriptValue result = Arithmetic<Op>(left, ConstantAt<E>(operand - 4 + LOAD_SIZE));
    uint8_t* top = VM_StackPush(f, sp, 16, VMT_VARIABLE);
    std::memcpy(top, &result, sizeof result);
    FinishAt(f, StartOf(f, operand) + LOAD_SIZE + ConstantSize<E>);
    return top;
}

// Pushes a number onto the stack with the tags VM_StackPush gives it, the caller having found
// room for it (HasRoom): no room or block check.
FUSED_INLINE uint8_t* PushWithRoomKnown(VMFrame* f, uint8_t* sp, const ScriptValue& result)
{
    uint8_t* const top = sp - 16;
    if (top < f->lowWater) f->lowWater = top;
    uint8_t* const tags = f->tags + ((top - f->stackBlock) >> 2);
    tags[0] = VMT_VARIABLE;
    tags[1] = VM_TAG_NONE;
    tags[2] = VM_TAG_NONE;
    tags[3] = VM_TAG_NONE;
    std::memcpy(top, &result, sizeof result);
    return top;
}

// LoadArithmetic for a load of the form L (a local or an argument): a number read with room
// on the stack is pushed with the tags VM_StackPush gives it, that room known; anything else
// goes to LoadArithmetic.
template <uint8_t Op, int E, int L>
uint8_t* LoadArithmeticOf(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    FusedNumber left;
    const ScriptValue* v = LoadedValueAs<L>(f, word, operand);
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32)) [[unlikely]]
        return LoadArithmetic<Op, E>(word, sp, operand, f);
    const ScriptValue result = Arithmetic<Op>(left, ConstantAt<E>(operand - 4 + LOAD_SIZE));
    uint8_t* const top = PushWithRoomKnown(f, sp, result);
    FinishAt(f, StartOf(f, operand) + LOAD_SIZE + ConstantSize<E>);
    return top;
}

// load, constant, add/sub/mul, then add/sub/mul.v.v (Outer) of the variable on top of the
// stack with that result: the final result takes the top variable's place.
template <uint8_t Op, int E, uint8_t Outer>
uint8_t* LoadArithmeticTop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    FusedNumber loaded, top;
    const ScriptValue* v = LoadedValue(f, word, operand);
    if (!v || !NumberOf(v, &loaded) || !HasRoom(f, sp, 32) || !VM_StackHas(f, sp, VMT_VARIABLE)) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    ScriptValue topValue;
    std::memcpy(&topValue, sp, sizeof topValue);
    if (!NumberOf(&topValue, &top)) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    const ScriptValue inner = Arithmetic<Op>(loaded, ConstantAt<E>(operand - 4 + LOAD_SIZE));
    FusedNumber right;
    NumberOf(&inner, &right);
    const ScriptValue result = Arithmetic<Outer>(top, right);
    std::memcpy(sp, &result, sizeof result);
    FinishAt(f, StartOf(f, operand) + LOAD_SIZE + ConstantSize<E> + 4);
    return sp;
}

// load, load, constant, add/sub/mul, then add/sub/mul.v.v (Outer) of the first load with
// that result: the final result is pushed (x + i * k read from two variables).
// The first load's variable goes to firstLoaded when it is given.
template <uint8_t Op, int E, uint8_t Outer>
FUSED_INLINE bool TwoLoadsResult(uint32_t word, const uint8_t* sp, const uint8_t* operand, const VMFrame* f,
                                 ScriptValue* out, const ScriptValue** firstLoaded = nullptr)
{
    const uint8_t* const secondAt = operand - 4 + LOAD_SIZE;
    FusedNumber first, second;
    const ScriptValue* a = LoadedValue(f, word, operand);
    if (firstLoaded) *firstLoaded = a;
    const ScriptValue* b = LoadedValue(f, WordAt(secondAt), secondAt + 4);
    if (!a || !b || !NumberOf(a, &first) || !NumberOf(b, &second) || !HasRoom(f, sp, 48)) return false;
    const ScriptValue inner = Arithmetic<Op>(second, ConstantAt<E>(secondAt + LOAD_SIZE));
    FusedNumber right;
    NumberOf(&inner, &right);
    *out = Arithmetic<Outer>(first, right);
    return true;
}

template <uint8_t Op, int E, uint8_t Outer>
uint8_t* LoadLoadArithmetic(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    ScriptValue result;
    if (!TwoLoadsResult<Op, E, Outer>(word, sp, operand, f, &result)) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    uint8_t* top = VM_StackPush(f, sp, 16, VMT_VARIABLE);
    std::memcpy(top, &result, sizeof result);
    FinishAt(f, StartOf(f, operand) + 2 * LOAD_SIZE + ConstantSize<E> + 4);
    return top;
}

// The constant of a push.e, push.i or push.d at `at`, whose encoding only its word tells, and
// the bytes of that instruction.
FUSED_INLINE FusedNumber ConstantOfWord(const uint8_t* at, int* size)
{
    const int type = VM_Type1(WordAt(at));
    if (type == CONST_IMMEDIATE)
    {
        *size = ConstantSize<CONST_IMMEDIATE>;
        return ConstantAt<CONST_IMMEDIATE>(at);
    }
    if (type == CONST_INT)
    {
        *size = ConstantSize<CONST_INT>;
        return ConstantAt<CONST_INT>(at);
    }
    *size = ConstantSize<CONST_DOUBLE>;
    return ConstantAt<CONST_DOUBLE>(at);
}

// load, load, constant, add/sub/mul, add/sub/mul.v.v, then a constant, add/sub/mul of it and
// a plain pop.v.v into a local with nothing fused after it (x = x + i * k - c): the value
// goes into the local without passing through the stack. The last three are read from their
// words (one handler serves every operation and encoding of them). When the local cannot
// take the value, the first five run as LoadLoadArithmetic runs them, and the rest by their
// own handlers.
template <uint8_t Op, int E, uint8_t Outer>
__attribute__((noinline)) uint8_t* LoadLoadArithmeticStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    constexpr int tailOffset = 2 * LOAD_SIZE + ConstantSize<E> + 8;
    const uint8_t* const tailAt = operand - 4 + tailOffset;
    int tailSize = 0;
    const FusedNumber constant = ConstantOfWord(tailAt, &tailSize);
    const uint8_t* const opAt = tailAt + tailSize;
    ScriptValue value;
    const ScriptValue* first = nullptr;
    if (!TwoLoadsResult<Op, E, Outer>(word, sp, operand, f, &value, &first)) [[unlikely]]
        return LoadLoadArithmetic<Op, E, Outer>(word, sp, operand, f);
    // The first load was a number: a store into its local takes that slot.
    ScriptValue* target = StoreTargetAfterLoad(f, word, operand, first, opAt + 8);
    if (!target) [[unlikely]]
        return LoadLoadArithmetic<Op, E, Outer>(word, sp, operand, f);
    FusedNumber left;
    NumberOf(&value, &left);
    switch (VM_Opcode(WordAt(opAt)))
    {
    case VMOP_ADD: StoreInto(target, Arithmetic<VMOP_ADD>(left, constant)); break;
    case VMOP_SUB: StoreInto(target, Arithmetic<VMOP_SUB>(left, constant)); break;
    default: StoreInto(target, Arithmetic<VMOP_MUL>(left, constant)); break;
    }
    FinishStore<END_STORE>(f, StartOf(f, operand) + tailOffset + tailSize + 4, sp, target);
    return sp;
}

// LoadLoadArithmeticStore's sequence when both loads are push.l and the store goes into the
// local loaded first (x = x + i * k - c): both locals are looked up by their slots alone and
// the value goes into the first. When either is not a number there, or the stack has no room
// for what the instructions would push, LoadLoadArithmeticStore runs the words.
template <uint8_t Op, int E, uint8_t Outer>
uint8_t* LocalsArithmeticStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    constexpr int tailOffset = 2 * LOAD_SIZE + ConstantSize<E> + 8;
    const uint8_t* const secondAt = operand - 4 + LOAD_SIZE;
    ScriptValue* const target = LocalSlot(f, VM_RefSlot(WordAt(operand)) - VM_VARIABLE_GAME_BASE);
    const ScriptValue* const second = LocalSlot(f, VM_RefSlot(WordAt(secondAt + 4)) - VM_VARIABLE_GAME_BASE);
    FusedNumber x, y;
    if (!target || !second || !NumberOf(target, &x) || !NumberOf(second, &y) || !HasRoom(f, sp, 48)) [[unlikely]]
        return LoadLoadArithmeticStore<Op, E, Outer>(word, sp, operand, f);
    const ScriptValue inner = Arithmetic<Op>(y, ConstantAt<E>(secondAt + LOAD_SIZE));
    FusedNumber right;
    NumberOf(&inner, &right);
    const ScriptValue value = Arithmetic<Outer>(x, right);
    FusedNumber left;
    NumberOf(&value, &left);
    const uint8_t* const tailAt = operand - 4 + tailOffset;
    int tailSize = 0;
    const FusedNumber constant = ConstantOfWord(tailAt, &tailSize);
    const uint8_t* const opAt = tailAt + tailSize;
    ScriptValue result;
    switch (VM_Opcode(WordAt(opAt)))
    {
    case VMOP_ADD: result = Arithmetic<VMOP_ADD>(left, constant); break;
    case VMOP_SUB: result = Arithmetic<VMOP_SUB>(left, constant); break;
    default: result = Arithmetic<VMOP_MUL>(left, constant); break;
    }
    std::memcpy(target, &result, sizeof result); // it held a number: nothing to release
    const int32_t storePosition = static_cast<int32_t>(opAt + 4 - f->code);
    f->mark = storePosition;
    f->position = storePosition + STORE_SIZE;
    return sp;
}

// constant, add/sub/mul with the variable on top of the stack: the result takes its place
// (with store it goes on into a local by the pop.v.v after them, and End tells what runs after
// that runs too).
template <bool store, int End, uint8_t Op, int E>
uint8_t* ConstantArithmetic(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    constexpr int opOffset = ConstantSize<E>;
    FusedNumber left;
    ScriptValue top;
    if (!HasRoom(f, sp, 8) || !VM_StackHas(f, sp, VMT_VARIABLE)) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    std::memcpy(&top, sp, sizeof top);
    ScriptValue* target = store ? StoreTarget(f, operand - 4 + opOffset + 8) : nullptr;
    if (!NumberOf(&top, &left) || (store && !target)) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    const ScriptValue result = Arithmetic<Op>(left, ConstantAt<E>(operand - 4));
    if constexpr (store)
    {
        // The value leaves the stack for the local.
        StoreInto(target, result);
        FinishStore<End>(f, StartOf(f, operand) + opOffset + 4, sp + 16, target);
        return sp + 16;
    }
    std::memcpy(sp, &result, sizeof result);
    FinishAt(f, StartOf(f, operand) + opOffset);
    return sp;
}

// load, load, add/sub/mul of the two, and with a plain pop.v.v into a local (store) or
// without (the result is pushed).
template <bool store, int End, uint8_t Op>
uint8_t* Variables(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const uint8_t* const secondAt = operand - 4 + LOAD_SIZE;
    constexpr int opOffset = 2 * LOAD_SIZE;
    const ScriptValue* left = LoadedValue(f, word, operand);
    const ScriptValue* right = LoadedValue(f, WordAt(secondAt), secondAt + 4);
    ScriptValue* target =
        store ? StoreTargetAfterLoad<true>(f, word, operand, left, operand - 4 + opOffset + 8) : nullptr;
    ScriptValue result;
    if constexpr (store && Op == VMOP_ADD)
        if (left && right && target && HasRoom(f, sp, 32) && JoinIntoTarget(target, left, right))
        {
            FinishStore<End, true>(f, StartOf(f, operand) + opOffset + 4, sp, target);
            return sp;
        }
    if (!left || !right || (store && !target) || !HasRoom(f, sp, 32) || !VariableArithmetic<Op>(left, right, &result))
        [[unlikely]] return RunFirst(word, sp, operand, f);
    if constexpr (store)
    {
        StoreInto(target, result);
        FinishStore<End, true>(f, StartOf(f, operand) + opOffset + 4, sp, target);
        return sp;
    }
    uint8_t* top = VM_StackPush(f, sp, 16, VMT_VARIABLE);
    std::memcpy(top, &result, sizeof result);
    FinishAt(f, StartOf(f, operand) + opOffset);
    return top;
}

// load, ret.v inside a script call: a number read from a local or an argument is the call's
// value. Other values, and the return of the outermost body, go one by one.
template <int L> uint8_t* LoadReturn(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const ScriptValue* v = LoadedValueAs<L>(f, word, operand);
    FusedNumber number;
    if (!v || f->callDepth <= 0 || (!NumberOf(v, &number) && v->kind != static_cast<uint32_t>(ValueKind::Int64)) ||
        !HasRoom(f, sp, 16)) [[unlikely]]
        return RunFirst(word, sp, operand, f);
    // Copied before the call ends: the local or argument goes with it.
    const ScriptValue value = *v;
    ++VM_ReturnCount;
    f->mark = StartOf(f, operand) + LOAD_SIZE;
    return VM_PopFrameAndPush(sp, f, value);
}

// Two instructions in one dispatch: the first (FirstSize bytes, a fused sequence included)
// through First; when that leaves the position at the second (nothing jumped, stopped or ran
// only part of the sequence), the second runs through Second as the loop would run it.
template <VMHandler First, VMHandler Second, int FirstSize>
uint8_t* Pair(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const int32_t second = StartOf(f, operand) + FirstSize;
    sp = First(word, sp, operand, f);
    if (f->position != second) [[unlikely]]
        return sp;
    f->mark = second;
    const uint32_t next = WordAt(f->code + second);
    f->position = f->nextPositions[second >> 2];
    return Second(next, sp, f->code + second + 4, f);
}

// ---- Choosing the handler built for the words ------------------------------------------------------

// The handler for the operation, from a maker with `template <uint8_t Op> static VMHandler Get()`.
template <class Maker> VMHandler ForOperation(uint8_t op)
{
    switch (op)
    {
    case VMOP_ADD: return Maker::template Get<VMOP_ADD>();
    case VMOP_SUB: return Maker::template Get<VMOP_SUB>();
    default: return Maker::template Get<VMOP_MUL>();
    }
}

// The handler for the operation and the constant's encoding (a maker with
// `template <uint8_t Op, int E> static VMHandler Get()`).
template <class Maker, uint8_t Op> VMHandler ForEncoding(int encoding)
{
    switch (encoding)
    {
    case CONST_IMMEDIATE: return Maker::template Get<Op, CONST_IMMEDIATE>();
    case CONST_INT: return Maker::template Get<Op, CONST_INT>();
    default: return Maker::template Get<Op, CONST_DOUBLE>();
    }
}
template <class Maker> VMHandler ForOperationAndEncoding(uint8_t op, int encoding)
{
    switch (op)
    {
    case VMOP_ADD: return ForEncoding<Maker, VMOP_ADD>(encoding);
    case VMOP_SUB: return ForEncoding<Maker, VMOP_SUB>(encoding);
    default: return ForEncoding<Maker, VMOP_MUL>(encoding);
    }
}

template <int End> struct ArithmeticStoreMaker
{
    template <uint8_t Op, int E> static VMHandler Get() { return ArithmeticStore<End, Op, E>; }
};
// The load-constant-operation handler for a load of the form L.
template <uint8_t Op, int E, int L>
constexpr VMHandler LoadArithmeticHandler = L == LOAD_ANY ? LoadArithmetic<Op, E> : LoadArithmeticOf<Op, E, L>;
template <int L> struct LoadArithmeticMaker
{
    template <uint8_t Op, int E> static VMHandler Get() { return LoadArithmeticHandler<Op, E, L>; }
};
template <uint8_t Outer> struct LoadArithmeticTopMaker
{
    template <uint8_t Op, int E> static VMHandler Get() { return LoadArithmeticTop<Op, E, Outer>; }
};
template <bool store, int End> struct ConstantArithmeticMaker
{
    template <uint8_t Op, int E> static VMHandler Get() { return ConstantArithmetic<store, End, Op, E>; }
};
template <bool store, int End> struct VariablesMaker
{
    template <uint8_t Op> static VMHandler Get() { return Variables<store, End, Op>; }
};
// load, constant, add/sub/mul, then call.i of a script with the result among its arguments,
// for a load of the form L (a local or an argument): what Pair runs for the two, with the
// pushed result's position known and the call made from here; anything LoadArithmeticOf would
// not run itself goes to that Pair of LoadArithmetic and the call.
template <uint8_t Op, int E, int L>
uint8_t* LoadArithmeticCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    constexpr int callOffset = LOAD_SIZE + ConstantSize<E> + 4;
    FusedNumber left;
    const ScriptValue* v = LoadedValueAs<L>(f, word, operand);
    // The pushed result lies inside the running call's values when sp is at or below the
    // call's record: then the call need not check it again.
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32) || (f->callRecord && sp > f->callRecord)) [[unlikely]]
        return Pair<LoadArithmetic<Op, E>, VM_CallScriptDirect, callOffset>(word, sp, operand, f);
    const ScriptValue result = Arithmetic<Op>(left, ConstantAt<E>(operand - 4 + LOAD_SIZE));
    uint8_t* const top = PushWithRoomKnown(f, sp, result);
    const uint8_t* const callAt = operand - 4 + callOffset;
    const int32_t second = static_cast<int32_t>(callAt - f->code);
    f->mark = second;
    f->position = f->nextPositions[second >> 2];
    // A plain call is made here, as VM_CallScriptFirstPushed would make it; any other goes there.
    const uint32_t callWord = WordAt(callAt);
    CScript* const script = Script_Get(VM_Load<int32_t>(callAt + 4) - VM_CALL_SCRIPT_BASE);
    const int argc = static_cast<int>(VM_ImmediateU(callWord));
    if (vm_call::PlainCall<true>(script, argc, top, f)) [[likely]]
        return vm_call::EnterPlain(script->GetCode(), argc, top, f);
    return VM_CallScriptFirstPushed(callWord, top, callAt + 4, f);
}

template <int L> struct LoadArithmeticCallMaker
{
    template <uint8_t Op, int E> static VMHandler Get()
    {
        if constexpr (L == LOAD_ANY)
            return Pair<LoadArithmetic<Op, E>, VM_CallScriptDirect, LOAD_SIZE + ConstantSize<E> + 4>;
        else
            return LoadArithmeticCall<Op, E, L>;
    }
};
// add/sub/mul.v.v of two numbers inside a script call, then ret.v of the result: the two
// values leave the stack (the lower one's tags cleared, as the operation's result moving out
// clears them) and the result is the call's value. Any other pair, and the return of the
// outermost body, go through the operation's and the return's own handlers.
template <uint8_t Op, VMHandler Slow>
uint8_t* StackArithmeticReturn(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    if (f->callDepth <= 0 || !VM_StackHas(f, sp, VMT_VARIABLE) || !VM_StackHas(f, sp + 16, VMT_VARIABLE))
        [[unlikely]] return Slow(word, sp, operand, f);
    ScriptValue left, right;
    std::memcpy(&right, sp, sizeof right);
    std::memcpy(&left, sp + 16, sizeof left);
    FusedNumber x, y;
    if (!NumberOf(&left, &x) || !NumberOf(&right, &y)) [[unlikely]]
        return Slow(word, sp, operand, f);
    const ScriptValue result = Arithmetic<Op>(x, y);
    VM_Store<uint32_t>(f->tags + ((sp + 16 - f->stackBlock) >> 2), 0xffffffffu);
    ++VM_ReturnCount;
    f->mark = StartOf(f, operand) + 4;
    return VM_PopFrameAndPush(sp + 32, f, result);
}
VMHandler VariableArithmeticReturn(uint8_t op)
{
    switch (op)
    {
    case VMOP_ADD: return StackArithmeticReturn<VMOP_ADD, Pair<DoAdd, DoRet, 4>>;
    case VMOP_SUB: return StackArithmeticReturn<VMOP_SUB, Pair<DoSub, DoRet, 4>>;
    default: return StackArithmeticReturn<VMOP_MUL, Pair<DoMul, DoRet, 4>>;
    }
}
template <uint8_t Outer> struct LoadLoadArithmeticMaker
{
    template <uint8_t Op, int E> static VMHandler Get() { return LoadLoadArithmetic<Op, E, Outer>; }
};
template <uint8_t Outer> struct LoadLoadArithmeticStoreMaker
{
    template <uint8_t Op, int E> static VMHandler Get() { return LoadLoadArithmeticStore<Op, E, Outer>; }
};
// The handler of Maker<outer> for the inner operation and the constant's encoding.
template <template <uint8_t> class Maker> VMHandler ForOuterOperationAndEncoding(uint8_t outer, uint8_t op, int encoding)
{
    switch (outer)
    {
    case VMOP_ADD: return ForOperationAndEncoding<Maker<VMOP_ADD>>(op, encoding);
    case VMOP_SUB: return ForOperationAndEncoding<Maker<VMOP_SUB>>(op, encoding);
    default: return ForOperationAndEncoding<Maker<VMOP_MUL>>(op, encoding);
    }
}
VMHandler LoadLoadArithmeticStoreFor(uint8_t outer, uint8_t op, int encoding)
{
    return ForOuterOperationAndEncoding<LoadLoadArithmeticStoreMaker>(outer, op, encoding);
}
template <uint8_t Outer> struct LocalsArithmeticStoreMaker
{
    template <uint8_t Op, int E> static VMHandler Get() { return LocalsArithmeticStore<Op, E, Outer>; }
};
VMHandler LocalsArithmeticStoreFor(uint8_t outer, uint8_t op, int encoding)
{
    return ForOuterOperationAndEncoding<LocalsArithmeticStoreMaker>(outer, op, encoding);
}

// The counter step for the operation (add or sub), the counter's constant encoding, and the
// compare kind and constant encoding of the test it jumps to.
template <uint8_t Op, int E, int Kind> VMHandler CounterStepForTest(int testEncoding)
{
    switch (testEncoding)
    {
    case CONST_IMMEDIATE: return CounterStep<Op, E, Kind, CONST_IMMEDIATE>;
    case CONST_INT: return CounterStep<Op, E, Kind, CONST_INT>;
    default: return CounterStep<Op, E, Kind, CONST_DOUBLE>;
    }
}
template <uint8_t Op, int E> VMHandler CounterStepForKind(int kind, int testEncoding)
{
    switch (kind)
    {
    case VMCMP_LT: return CounterStepForTest<Op, E, VMCMP_LT>(testEncoding);
    case VMCMP_LE: return CounterStepForTest<Op, E, VMCMP_LE>(testEncoding);
    case VMCMP_EQ: return CounterStepForTest<Op, E, VMCMP_EQ>(testEncoding);
    case VMCMP_NE: return CounterStepForTest<Op, E, VMCMP_NE>(testEncoding);
    case VMCMP_GE: return CounterStepForTest<Op, E, VMCMP_GE>(testEncoding);
    default: return CounterStepForTest<Op, E, VMCMP_GT>(testEncoding);
    }
}
template <uint8_t Op> VMHandler CounterStepForEncoding(int encoding, int kind, int testEncoding)
{
    switch (encoding)
    {
    case CONST_IMMEDIATE: return CounterStepForKind<Op, CONST_IMMEDIATE>(kind, testEncoding);
    case CONST_INT: return CounterStepForKind<Op, CONST_INT>(kind, testEncoding);
    default: return CounterStepForKind<Op, CONST_DOUBLE>(kind, testEncoding);
    }
}
// The handler of a load-constant-operation sequence that ends in an Outer operation with
// one more variable: the one on top of the stack, or (withLoad) a load before them.
template <uint8_t Outer> struct LoadArithmeticTopOuter
{
    static VMHandler Get(uint8_t op, int encoding, bool withLoad)
    {
        return withLoad ? ForOperationAndEncoding<LoadLoadArithmeticMaker<Outer>>(op, encoding)
                        : ForOperationAndEncoding<LoadArithmeticTopMaker<Outer>>(op, encoding);
    }
};

template <int Kind, int E> VMHandler CompareForLoad(int load, uint8_t branch)
{
    const bool onTrue = branch == VMOP_BT;
    switch (load)
    {
    case LOAD_LOCAL:
        return onTrue ? CompareBranchOf<Kind, E, LOAD_LOCAL, VMOP_BT> : CompareBranchOf<Kind, E, LOAD_LOCAL, VMOP_BF>;
    case LOAD_ARGUMENT:
        return onTrue ? CompareBranchOf<Kind, E, LOAD_ARGUMENT, VMOP_BT>
                      : CompareBranchOf<Kind, E, LOAD_ARGUMENT, VMOP_BF>;
    default: return CompareBranch<Kind, E>;
    }
}

template <int Kind> VMHandler CompareFor(int encoding, int load, uint8_t branch)
{
    switch (encoding)
    {
    case CONST_IMMEDIATE: return CompareForLoad<Kind, CONST_IMMEDIATE>(load, branch);
    case CONST_INT: return CompareForLoad<Kind, CONST_INT>(load, branch);
    default: return CompareForLoad<Kind, CONST_DOUBLE>(load, branch);
    }
}

VMHandler CompareBranchFor(int kind, int encoding, int load, uint8_t branch)
{
    switch (kind)
    {
    case VMCMP_LT: return CompareFor<VMCMP_LT>(encoding, load, branch);
    case VMCMP_LE: return CompareFor<VMCMP_LE>(encoding, load, branch);
    case VMCMP_EQ: return CompareFor<VMCMP_EQ>(encoding, load, branch);
    case VMCMP_NE: return CompareFor<VMCMP_NE>(encoding, load, branch);
    case VMCMP_GE: return CompareFor<VMCMP_GE>(encoding, load, branch);
    default: return CompareFor<VMCMP_GT>(encoding, load, branch);
    }
}

VMHandler LoadArithmeticTopFor(uint8_t outer, uint8_t op, int encoding, bool withLoad = false)
{
    switch (outer)
    {
    case VMOP_ADD: return LoadArithmeticTopOuter<VMOP_ADD>::Get(op, encoding, withLoad);
    case VMOP_SUB: return LoadArithmeticTopOuter<VMOP_SUB>::Get(op, encoding, withLoad);
    default: return LoadArithmeticTopOuter<VMOP_MUL>::Get(op, encoding, withLoad);
    }
}

// Whether the words at position inside bytes of code start a load, constant, set, bt/bf
// sequence, the one CompareBranch runs.
bool IsCompareBranchAt(const uint8_t* code, int32_t position, int32_t bytes)
{
    auto fits = [&](int32_t p) { return p >= 0 && p + 4 <= bytes; };
    if (!fits(position) || (position & 3)) return false;
    const uint32_t first = WordAt(code + position);
    const int32_t second = position + VM_InstructionSize(first);
    if (!fits(second) || second + VM_InstructionSize(WordAt(code + second)) > bytes || !IsLoad(first) ||
        !LoadRefIsPlain(first, code + position + 4))
        return false;
    const uint32_t secondWord = WordAt(code + second);
    const int constant = ConstantType(secondWord);
    const int32_t third = second + VM_InstructionSize(secondWord);
    if (constant < 0 || !fits(third) || !IsCompare(WordAt(code + third), constant)) return false;
    return fits(third + 4) && IsConditionalBranch(WordAt(code + third + 4));
}

// Whether the instruction at position inside bytes of code is call.i of a script by its id
// (the call VM_CallScriptDirect runs).
bool IsScriptCall(const uint8_t* code, int32_t position, int32_t bytes)
{
    if (position < 0 || position + 8 > bytes) return false;
    const uint32_t word = WordAt(code + position);
    if (VM_Opcode(word) != VMOP_CALL || VM_Type1(word) != VMT_INT || VM_InstructionSize(word) != 8) return false;
    const int32_t id = VM_Load<int32_t>(code + position + 4);
    return id >= VM_CALL_SCRIPT_BASE && id < VM_CALL_SCRIPT_EXECUTE;
}

// The constant's encoding in a word ConstantType accepted.
int EncodingOf(uint32_t word)
{
    return VM_Type1(word) == VMT_INT16 ? CONST_IMMEDIATE : VM_Type1(word);
}
} // namespace

VMHandler VM_FusedHandler(const uint8_t* code, int32_t at, int32_t bytes)
{
    // The words of up to four instructions, each checked to lie inside the code.
    auto fits = [&](int32_t position) { return position >= 0 && position + 4 <= bytes; };
    // A plain local store at position, and whether an unconditional branch follows it.
    auto storeAt = [&](int32_t position) {
        return fits(position) && position + 8 <= bytes && IsLocalStore(WordAt(code + position), code + position + 4);
    };
    // What follows the store at position: nothing fused, a `b`, or a `b` to a compare-branch sequence.
    auto endAfter = [&](int32_t store) {
        if (!fits(store + 8) || VM_Opcode(WordAt(code + store + 8)) != VMOP_B) return END_STORE;
        const int32_t target = store + 8 + 4 * VM_BranchOffset(WordAt(code + store + 8));
        return IsCompareBranchAt(code, target, bytes) ? END_JUMP_COMPARE : END_JUMP;
    };
    // The slot named by the reference after the word at position.
    auto slotAt = [&](int32_t position) { return VM_RefSlot(WordAt(code + position + 4)); };
    // The counter step for a push.l at load, its constant, add or sub (op) and the store at
    // store into the same local, whose `b` goes to a compare-branch that pushes that local.
    auto counterStep = [&](int32_t load, uint8_t op, int encoding, int32_t store) -> VMHandler {
        const int32_t test = store + 8 + 4 * VM_BranchOffset(WordAt(code + store + 8));
        if ((op != VMOP_ADD && op != VMOP_SUB) || VM_Opcode(WordAt(code + load)) != VMOP_PUSHL ||
            slotAt(load) != slotAt(store) || VM_Opcode(WordAt(code + test)) != VMOP_PUSHL || slotAt(test) != slotAt(store))
            return nullptr;
        const uint32_t constantWord = WordAt(code + test + LOAD_SIZE);
        const int kind = VM_Mode(WordAt(code + test + LOAD_SIZE + VM_InstructionSize(constantWord)));
        const int testEncoding = EncodingOf(constantWord);
        return op == VMOP_ADD ? CounterStepForEncoding<VMOP_ADD>(encoding, kind, testEncoding)
                              : CounterStepForEncoding<VMOP_SUB>(encoding, kind, testEncoding);
    };
    if (!fits(at)) return nullptr;
    const uint32_t first = WordAt(code + at);
    const int32_t second = at + VM_InstructionSize(first);
    if (!fits(second) || second + VM_InstructionSize(WordAt(code + second)) > bytes) return nullptr;
    const uint32_t secondWord = WordAt(code + second);

    if (IsLoad(first) && LoadRefIsPlain(first, code + at + 4) && IsLoad(secondWord) &&
        LoadRefIsPlain(secondWord, code + second + 4))
    {
        const int32_t third = second + VM_InstructionSize(secondWord);
        if (!fits(third)) return nullptr;
        const uint32_t thirdWord = WordAt(code + third);
        const int thirdConstant = ConstantType(thirdWord);
        if (thirdConstant >= 0)
        {
            // load, load, constant, operation, operation.v.v
            const int32_t fourth = third + VM_InstructionSize(thirdWord);
            const int32_t fifth = fourth + 4;
            if (fourth > bytes || !fits(fourth) || !IsArithmetic(WordAt(code + fourth), thirdConstant) ||
                !fits(fifth) || !IsArithmetic(WordAt(code + fifth), VMT_VARIABLE))
                return nullptr;
            // then constant, operation and a local store
            const int32_t sixth = fifth + 4;
            if (fits(sixth))
            {
                const uint32_t sixthWord = WordAt(code + sixth);
                const int tailConstant = ConstantType(sixthWord);
                const int32_t seventh = sixth + VM_InstructionSize(sixthWord);
                if (tailConstant >= 0 && fits(seventh) && IsArithmetic(WordAt(code + seventh), tailConstant) &&
                    storeAt(seventh + 4) && endAfter(seventh + 4) == END_STORE)
                {
                    if (VM_Opcode(first) == VMOP_PUSHL && VM_Opcode(secondWord) == VMOP_PUSHL &&
                        slotAt(at) == slotAt(seventh + 4))
                        return LocalsArithmeticStoreFor(VM_Opcode(WordAt(code + fifth)),
                                                        VM_Opcode(WordAt(code + fourth)), EncodingOf(thirdWord));
                    return LoadLoadArithmeticStoreFor(VM_Opcode(WordAt(code + fifth)), VM_Opcode(WordAt(code + fourth)),
                                                      EncodingOf(thirdWord));
                }
            }
            return LoadArithmeticTopFor(VM_Opcode(WordAt(code + fifth)), VM_Opcode(WordAt(code + fourth)),
                                        EncodingOf(thirdWord), true);
        }
        if (!IsArithmetic(thirdWord, VMT_VARIABLE)) return nullptr;
        const uint8_t op = VM_Opcode(thirdWord);
        const int32_t fourth = third + 4;
        if (storeAt(fourth))
            switch (endAfter(fourth))
            {
            case END_JUMP_COMPARE: return ForOperation<VariablesMaker<true, END_JUMP_COMPARE>>(op);
            case END_JUMP: return ForOperation<VariablesMaker<true, END_JUMP>>(op);
            default: return ForOperation<VariablesMaker<true, END_STORE>>(op);
            }
        return ForOperation<VariablesMaker<false, END_STORE>>(op);
    }
    if (IsLoad(first) && LoadRefIsPlain(first, code + at + 4) && IsValueReturn(secondWord))
        switch (LoadKindOf(first))
        {
        case LOAD_LOCAL: return LoadReturn<LOAD_LOCAL>;
        case LOAD_ARGUMENT: return LoadReturn<LOAD_ARGUMENT>;
        default: return LoadReturn<LOAD_ANY>;
        }
    const int secondConstant = ConstantType(secondWord);
    if (IsLoad(first) && LoadRefIsPlain(first, code + at + 4) && secondConstant >= 0)
    {
        const int encoding = EncodingOf(secondWord);
        const int32_t third = second + VM_InstructionSize(secondWord);
        if (!fits(third)) return nullptr;
        const uint32_t thirdWord = WordAt(code + third);
        const int32_t fourth = third + 4;
        if (IsCompare(thirdWord, secondConstant) && fits(fourth) && IsConditionalBranch(WordAt(code + fourth)))
            return CompareBranchFor(VM_Mode(thirdWord), encoding, LoadKindOf(first),
                                    VM_Opcode(WordAt(code + fourth)));
        if (IsArithmetic(thirdWord, secondConstant))
        {
            const uint8_t op = VM_Opcode(thirdWord);
            if (storeAt(fourth))
                switch (endAfter(fourth))
                {
                case END_JUMP_COMPARE:
                    if (VMHandler counter = counterStep(at, op, encoding, fourth)) return counter;
                    return ForOperationAndEncoding<ArithmeticStoreMaker<END_JUMP_COMPARE>>(op, encoding);
                case END_JUMP: return ForOperationAndEncoding<ArithmeticStoreMaker<END_JUMP>>(op, encoding);
                default: return ForOperationAndEncoding<ArithmeticStoreMaker<END_STORE>>(op, encoding);
                }
            if (fits(fourth) && IsArithmetic(WordAt(code + fourth), VMT_VARIABLE))
                return LoadArithmeticTopFor(VM_Opcode(WordAt(code + fourth)), op, encoding);
            switch (LoadKindOf(first))
            {
            case LOAD_LOCAL:
                if (IsScriptCall(code, fourth, bytes))
                    return ForOperationAndEncoding<LoadArithmeticCallMaker<LOAD_LOCAL>>(op, encoding);
                return ForOperationAndEncoding<LoadArithmeticMaker<LOAD_LOCAL>>(op, encoding);
            case LOAD_ARGUMENT:
                if (IsScriptCall(code, fourth, bytes))
                    return ForOperationAndEncoding<LoadArithmeticCallMaker<LOAD_ARGUMENT>>(op, encoding);
                return ForOperationAndEncoding<LoadArithmeticMaker<LOAD_ARGUMENT>>(op, encoding);
            default:
                if (IsScriptCall(code, fourth, bytes))
                    return ForOperationAndEncoding<LoadArithmeticCallMaker<LOAD_ANY>>(op, encoding);
                return ForOperationAndEncoding<LoadArithmeticMaker<LOAD_ANY>>(op, encoding);
            }
        }
        return nullptr;
    }
    if (IsArithmetic(first, VMT_VARIABLE) && IsValueReturn(secondWord))
        return VariableArithmeticReturn(VM_Opcode(first));
    const int firstConstant = ConstantType(first);
    if (firstConstant >= 0 && IsArithmetic(secondWord, firstConstant))
    {
        const int encoding = EncodingOf(first);
        const uint8_t op = VM_Opcode(secondWord);
        const int32_t third = second + 4;
        if (storeAt(third))
            switch (endAfter(third))
            {
            case END_JUMP_COMPARE:
                return ForOperationAndEncoding<ConstantArithmeticMaker<true, END_JUMP_COMPARE>>(op, encoding);
            case END_JUMP: return ForOperationAndEncoding<ConstantArithmeticMaker<true, END_JUMP>>(op, encoding);
            default: return ForOperationAndEncoding<ConstantArithmeticMaker<true, END_STORE>>(op, encoding);
            }
        return ForOperationAndEncoding<ConstantArithmeticMaker<false, END_STORE>>(op, encoding);
    }
    return nullptr;
}
