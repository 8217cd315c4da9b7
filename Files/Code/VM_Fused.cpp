// VM_Fused: handlers that run a short common sequence of instructions in one dispatch.
//
// Loops spend their time in a few shapes: a local (or argument) compared with a constant and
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
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Window.h"

namespace
{
// A number as the arithmetic sees it: a double or an int32.
struct FusedNumber
{
    double d = 0.0;
    int32_t i = 0;
    bool isDouble = false;
};

double AsReal(const FusedNumber& n) { return n.isDouble ? n.d : static_cast<double>(n.i); }

// A variable's value as a number: reals and bools read as doubles, int32s as themselves.
inline bool NumberOf(const ScriptValue* v, FusedNumber* out)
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

// A load: push.l of a local, or push.v of a script argument, by a plain reference.
bool IsLoad(uint32_t word)
{
    if (!VM_HasOperand(word)) return false;
    if (VM_Opcode(word) == VMOP_PUSHL) return VM_Type1(word) == VMT_VARIABLE;
    return VM_Opcode(word) == VMOP_PUSH && VM_Type1(word) == VMT_VARIABLE && VM_Immediate(word) == VM_TARGET_ARGUMENTS;
}
bool LoadRefIsPlain(uint32_t word, const uint8_t* operand)
{
    const uint32_t bits = WordAt(operand);
    if (VM_Opcode(word) == VMOP_PUSHL) return true; // only the slot counts
    return (bits & PLAIN_REF_MASK) == PLAIN_REF;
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

// The variable a load reads, when it is there and holds a number.
inline const ScriptValue* LoadedValue(const VMFrame* f, uint32_t word, const uint8_t* operand)
{
    const int32_t slot = VM_RefSlot(WordAt(operand));
    if (VM_Opcode(word) == VMOP_PUSHL)
    {
        const TBObjectBase* locals = f->locals;
        const int32_t n = slot - VM_VARIABLE_GAME_BASE;
        if (!locals || !locals->slots || n < 0 || n >= locals->slotCount) return nullptr;
        return &locals->slots[n];
    }
    if (slot >= 256 || slot >= VM_ArgumentCount || !VM_Arguments) return nullptr;
    return &VM_Arguments[slot];
}

// The constant of a push.e, push.i or push.d.
inline FusedNumber Constant(uint32_t word, const uint8_t* operand)
{
    FusedNumber n;
    if (VM_Type1(word) == VMT_INT16)
    {
        n.isDouble = false;
        n.i = VM_Immediate(word);
    }
    else if (VM_Type1(word) == VMT_INT)
    {
        n.isDouble = false;
        n.i = VM_Load<int32_t>(operand);
    }
    else
    {
        n.isDouble = true;
        n.d = VM_Load<double>(operand);
    }
    return n;
}

// left op right as add, sub and mul of a variable and a constant give it: a real when
// either is a double, else the int32 wrapped.
inline void Arithmetic(uint8_t op, const FusedNumber& left, const FusedNumber& right, ScriptValue* out)
{
    out->i64 = 0;
    out->flags = 0;
    if (left.isDouble || right.isDouble)
    {
        const double x = AsReal(left), y = AsReal(right);
        out->real = op == VMOP_ADD ? x + y : (op == VMOP_SUB ? x - y : x * y);
        out->kind = static_cast<uint32_t>(ValueKind::Real);
        return;
    }
    const uint32_t x = static_cast<uint32_t>(left.i), y = static_cast<uint32_t>(right.i);
    out->i32 = static_cast<int32_t>(op == VMOP_ADD ? x + y : (op == VMOP_SUB ? x - y : x * y));
    out->kind = static_cast<uint32_t>(ValueKind::Int32);
}

// The answer of a comparison kind (1-6) as set gives it for these numbers.
inline bool Compare(int kind, const FusedNumber& left, const FusedNumber& right)
{
    int sign;
    if (left.isDouble || right.isDouble)
    {
        const double x = AsReal(left), y = AsReal(right);
        double d = x - y;
        if (std::isnan(d) && std::isinf(x) && std::isinf(y)) d = 0.0;
        const double e = MathEpsilon;
        switch (kind)
        {
        case VMCMP_LT: return d < -e;
        case VMCMP_LE: return d <= e;
        case VMCMP_EQ: return -e <= d && d <= e;
        case VMCMP_NE: return d < -e || d > e;
        case VMCMP_GE: return d >= -e;
        default: return d > e;
        }
    }
    sign = left.i < right.i ? -1 : (left.i > right.i ? 1 : 0);
    switch (kind)
    {
    case VMCMP_LT: return sign < 0;
    case VMCMP_LE: return sign <= 0;
    case VMCMP_EQ: return sign == 0;
    case VMCMP_NE: return sign != 0;
    case VMCMP_GE: return sign >= 0;
    default: return sign > 0;
    }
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
inline bool VariableArithmetic(uint8_t op, const ScriptValue* left, const ScriptValue* right, ScriptValue* out)
{
    FusedNumber x, y;
    if (NumberOf(left, &x) && NumberOf(right, &y))
    {
        Arithmetic(op, x, y, out);
        return true;
    }
    if (op == VMOP_ADD && left->kind == static_cast<uint32_t>(ValueKind::String) &&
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

// The local slot a plain pop.v.v stores into, when it may take a value's bytes directly
// (it holds no array or object).
inline ScriptValue* StoreTarget(const VMFrame* f, const uint8_t* storeOperand)
{
    TBObjectBase* locals = f->locals;
    const int32_t n = VM_RefSlot(WordAt(storeOperand)) - VM_VARIABLE_GAME_BASE;
    if (!locals || !locals->slots || n < 0 || n >= locals->slotCount) return nullptr;
    ScriptValue* target = &locals->slots[n];
    if (target->Is(ValueKind::Array) || target->Is(ValueKind::Object)) return nullptr;
    return target;
}

// Moves the value into the slot and releases what the slot held.
inline void StoreInto(ScriptValue* target, const ScriptValue& value)
{
    if (target->IsOwningKind())
    {
        ScriptValue old = *target;
        *target = value;
        ScriptValue::Free(&old);
    }
    else
        *target = value;
}

// Ends a sequence whose last instruction is the pop.v.v at storeAt; with jump, the `b` after
// it runs too.
template <bool jump> inline void FinishStore(VMFrame* f, const uint8_t* storeAt)
{
    const int32_t storePosition = static_cast<int32_t>(storeAt - f->code);
    if (!jump)
    {
        f->mark = storePosition;
        f->position = storePosition + 8;
        return;
    }
    const int32_t branchPosition = storePosition + 8;
    if ((++VM_BranchCount & 0xfffu) == 0) ProcessMessages();
    f->mark = branchPosition;
    f->position = branchPosition + 4 * VM_BranchOffset(WordAt(storeAt + 8));
}

// The first instruction alone, through the handler it has without fusing.
inline uint8_t* RunFirst(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return VM_HandlerTable[VM_HandlerIndexOf(word)](word, sp, operand, f);
}

// Room below sp for the values the instructions would push.
inline bool HasRoom(const VMFrame* f, const uint8_t* sp, int bytes)
{
    return f->tags && sp - f->stackBlock >= bytes && sp <= f->stackBlock + f->stackSize;
}
} // namespace

// load, constant, set, bt/bf.
uint8_t* VM_FusedCompareBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const uint8_t* const start = operand - 4;
    const uint8_t* const constantAt = start + VM_InstructionSize(word);
    const uint32_t constantWord = WordAt(constantAt);
    const uint8_t* const setAt = constantAt + VM_InstructionSize(constantWord);
    const uint8_t* const branchAt = setAt + 4;
    FusedNumber left;
    const ScriptValue* v = LoadedValue(f, word, operand);
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32)) return RunFirst(word, sp, operand, f);
    const bool answer = Compare(VM_Mode(WordAt(setAt)), left, Constant(constantWord, constantAt + 4));
    const uint32_t branch = WordAt(branchAt);
    if ((++VM_BranchCount & 0xfffu) == 0) ProcessMessages();
    const int32_t branchPosition = static_cast<int32_t>(branchAt - f->code);
    f->mark = branchPosition;
    const bool taken = VM_Opcode(branch) == VMOP_BT ? answer : !answer;
    f->position = taken ? branchPosition + 4 * VM_BranchOffset(branch) : branchPosition + 4;
    return sp;
}

// load, constant, add/sub/mul, pop.v.v into a local (and with jump the b after it).
template <bool jump> uint8_t* FusedArithmeticStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const uint8_t* const start = operand - 4;
    const uint8_t* const constantAt = start + VM_InstructionSize(word);
    const uint32_t constantWord = WordAt(constantAt);
    const uint8_t* const opAt = constantAt + VM_InstructionSize(constantWord);
    const uint8_t* const storeAt = opAt + 4;
    FusedNumber left;
    const ScriptValue* v = LoadedValue(f, word, operand);
    ScriptValue* target = StoreTarget(f, storeAt + 4);
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32) || !target) return RunFirst(word, sp, operand, f);
    ScriptValue result;
    Arithmetic(VM_Opcode(WordAt(opAt)), left, Constant(constantWord, constantAt + 4), &result);
    StoreInto(target, result);
    FinishStore<jump>(f, storeAt);
    return sp;
}

uint8_t* VM_FusedArithmeticStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return FusedArithmeticStore<false>(word, sp, operand, f);
}

uint8_t* VM_FusedArithmeticStoreJump(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return FusedArithmeticStore<true>(word, sp, operand, f);
}

// load, constant, add/sub/mul: the result is pushed.
uint8_t* VM_FusedLoadArithmetic(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const uint8_t* const start = operand - 4;
    const uint8_t* const constantAt = start + VM_InstructionSize(word);
    const uint32_t constantWord = WordAt(constantAt);
    const uint8_t* const opAt = constantAt + VM_InstructionSize(constantWord);
    FusedNumber left;
    const ScriptValue* v = LoadedValue(f, word, operand);
    if (!v || !NumberOf(v, &left) || !HasRoom(f, sp, 32)) return RunFirst(word, sp, operand, f);
    ScriptValue result;
    Arithmetic(VM_Opcode(WordAt(opAt)), left, Constant(constantWord, constantAt + 4), &result);
    uint8_t* top = VM_StackPush(f, sp, 16, VMT_VARIABLE);
    std::memcpy(top, &result, sizeof result);
    const int32_t opPosition = static_cast<int32_t>(opAt - f->code);
    f->mark = opPosition;
    f->position = opPosition + 4;
    return top;
}

// load, constant, add/sub/mul, then add/sub/mul.v.v of the variable on top of the stack
// with that result: the final result takes the top variable's place.
uint8_t* VM_FusedLoadArithmeticTop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const uint8_t* const start = operand - 4;
    const uint8_t* const constantAt = start + VM_InstructionSize(word);
    const uint32_t constantWord = WordAt(constantAt);
    const uint8_t* const opAt = constantAt + VM_InstructionSize(constantWord);
    const uint8_t* const outerAt = opAt + 4;
    FusedNumber loaded, top;
    const ScriptValue* v = LoadedValue(f, word, operand);
    if (!v || !NumberOf(v, &loaded) || !HasRoom(f, sp, 32) || !VM_StackHas(f, sp, VMT_VARIABLE))
        return RunFirst(word, sp, operand, f);
    ScriptValue topValue;
    std::memcpy(&topValue, sp, sizeof topValue);
    if (!NumberOf(&topValue, &top)) return RunFirst(word, sp, operand, f);
    ScriptValue inner, result;
    Arithmetic(VM_Opcode(WordAt(opAt)), loaded, Constant(constantWord, constantAt + 4), &inner);
    FusedNumber right;
    NumberOf(&inner, &right);
    Arithmetic(VM_Opcode(WordAt(outerAt)), top, right, &result);
    std::memcpy(sp, &result, sizeof result);
    const int32_t outerPosition = static_cast<int32_t>(outerAt - f->code);
    f->mark = outerPosition;
    f->position = outerPosition + 4;
    return sp;
}

// constant, add/sub/mul with the variable on top of the stack: the result takes its place
// (with store it goes on into a local by the pop.v.v after them, and with jump the b after
// that runs too).
template <bool store, bool jump>
uint8_t* FusedConstantArithmetic(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const uint8_t* const opAt = operand - 4 + VM_InstructionSize(word);
    FusedNumber left;
    ScriptValue top;
    if (!HasRoom(f, sp, 8) || !VM_StackHas(f, sp, VMT_VARIABLE)) return RunFirst(word, sp, operand, f);
    std::memcpy(&top, sp, sizeof top);
    ScriptValue* target = store ? StoreTarget(f, opAt + 8) : nullptr;
    if (!NumberOf(&top, &left) || (store && !target)) return RunFirst(word, sp, operand, f);
    ScriptValue result;
    Arithmetic(VM_Opcode(WordAt(opAt)), left, Constant(word, operand), &result);
    if (store)
    {
        // The value leaves the stack for the local.
        StoreInto(target, result);
        FinishStore<jump>(f, opAt + 4);
        return sp + 16;
    }
    std::memcpy(sp, &result, sizeof result);
    const int32_t opPosition = static_cast<int32_t>(opAt - f->code);
    f->mark = opPosition;
    f->position = opPosition + 4;
    return sp;
}

uint8_t* VM_FusedConstantArithmetic(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return FusedConstantArithmetic<false, false>(word, sp, operand, f);
}

uint8_t* VM_FusedConstantArithmeticStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return FusedConstantArithmetic<true, false>(word, sp, operand, f);
}

uint8_t* VM_FusedConstantArithmeticStoreJump(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return FusedConstantArithmetic<true, true>(word, sp, operand, f);
}

// load, load, add/sub/mul of the two, and with a plain pop.v.v into a local (store) or
// without (the result is pushed).
template <bool store, bool jump = false>
uint8_t* FusedVariables(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    const uint8_t* const secondAt = operand - 4 + VM_InstructionSize(word);
    const uint32_t secondWord = WordAt(secondAt);
    const uint8_t* const opAt = secondAt + VM_InstructionSize(secondWord);
    const ScriptValue* left = LoadedValue(f, word, operand);
    const ScriptValue* right = LoadedValue(f, secondWord, secondAt + 4);
    ScriptValue* target = store ? StoreTarget(f, opAt + 8) : nullptr;
    ScriptValue result;
    if (!left || !right || (store && !target) || !HasRoom(f, sp, 32) ||
        !VariableArithmetic(VM_Opcode(WordAt(opAt)), left, right, &result))
        return RunFirst(word, sp, operand, f);
    if (store)
    {
        StoreInto(target, result);
        FinishStore<jump>(f, opAt + 4);
        return sp;
    }
    uint8_t* top = VM_StackPush(f, sp, 16, VMT_VARIABLE);
    std::memcpy(top, &result, sizeof result);
    const int32_t opPosition = static_cast<int32_t>(opAt - f->code);
    f->mark = opPosition;
    f->position = opPosition + 4;
    return top;
}

uint8_t* VM_FusedVariablesStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return FusedVariables<true>(word, sp, operand, f);
}

uint8_t* VM_FusedVariablesStoreJump(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return FusedVariables<true, true>(word, sp, operand, f);
}

uint8_t* VM_FusedVariables(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f)
{
    return FusedVariables<false>(word, sp, operand, f);
}

VMHandler VM_FusedHandler(const uint8_t* code, int32_t at, int32_t bytes)
{
    // The words of up to four instructions, each checked to lie inside the code.
    auto fits = [&](int32_t position) { return position >= 0 && position + 4 <= bytes; };
    // A plain local store at position, and whether an unconditional branch follows it.
    auto storeAt = [&](int32_t position) {
        return fits(position) && position + 8 <= bytes && IsLocalStore(WordAt(code + position), code + position + 4);
    };
    auto jumpAfter = [&](int32_t store) { return fits(store + 8) && VM_Opcode(WordAt(code + store + 8)) == VMOP_B; };
    if (!fits(at)) return nullptr;
    const uint32_t first = WordAt(code + at);
    const int32_t second = at + VM_InstructionSize(first);
    if (!fits(second) || second + VM_InstructionSize(WordAt(code + second)) > bytes) return nullptr;
    const uint32_t secondWord = WordAt(code + second);

    if (IsLoad(first) && LoadRefIsPlain(first, code + at + 4) && IsLoad(secondWord) &&
        LoadRefIsPlain(secondWord, code + second + 4))
    {
        const int32_t third = second + VM_InstructionSize(secondWord);
        if (!fits(third) || !IsArithmetic(WordAt(code + third), VMT_VARIABLE)) return nullptr;
        const int32_t fourth = third + 4;
        if (storeAt(fourth)) return jumpAfter(fourth) ? VM_FusedVariablesStoreJump : VM_FusedVariablesStore;
        return VM_FusedVariables;
    }
    const int secondConstant = ConstantType(secondWord);
    if (IsLoad(first) && LoadRefIsPlain(first, code + at + 4) && secondConstant >= 0)
    {
        const int32_t third = second + VM_InstructionSize(secondWord);
        if (!fits(third)) return nullptr;
        const uint32_t thirdWord = WordAt(code + third);
        const int32_t fourth = third + 4;
        if (IsCompare(thirdWord, secondConstant) && fits(fourth) && IsConditionalBranch(WordAt(code + fourth)))
            return VM_FusedCompareBranch;
        if (IsArithmetic(thirdWord, secondConstant))
        {
            if (storeAt(fourth)) return jumpAfter(fourth) ? VM_FusedArithmeticStoreJump : VM_FusedArithmeticStore;
            if (fits(fourth) && IsArithmetic(WordAt(code + fourth), VMT_VARIABLE)) return VM_FusedLoadArithmeticTop;
            return VM_FusedLoadArithmetic;
        }
        return nullptr;
    }
    const int firstConstant = ConstantType(first);
    if (firstConstant >= 0 && IsArithmetic(secondWord, firstConstant))
    {
        const int32_t third = second + 4;
        if (storeAt(third))
            return jumpAfter(third) ? VM_FusedConstantArithmeticStoreJump : VM_FusedConstantArithmeticStore;
        return VM_FusedConstantArithmetic;
    }
    return nullptr;
}
