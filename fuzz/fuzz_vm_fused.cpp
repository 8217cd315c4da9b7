// Checks the interpreter's fused handlers against the loop of single instructions: the input
// bytes pick a short program made of the sequences the index gives one handler (a load
// compared with a constant and a branch, a load combined with a constant and stored into a
// local with the jump after it, a constant combined with the top of the stack, two loads
// combined, a load returned, the loop counter's step and test) and of their near misses
// (operands of every kind, constants of the wrong encoding or type, other operations,
// comparison kinds and loads). The program is written as assembler text, assembled, loaded
// and run twice, with an instance as self or none: through the usual loop (the fused
// handlers) and through the trace's loop (the table's handlers only). The result's kind and
// text, the runtime error and what the program noted on the way (values' kinds and bits at
// points it picks, each local's at the end) must agree, else the target prints what differed
// and aborts.
//
// The input is read byte by byte as choices (its end reads as zeros): the branch count the
// runs start at (the window's turn comes every 4096 branches), the program, then self. The
// program is a script with three arguments called from the outermost code, with four locals
// and helper scripts that return an argument or an operation of two. Every program ends:
// its branches jump forward, except a loop's step back to its test, and each loop's body
// counts its turns in a local nothing else writes and leaves after a bounded number of them.
// Texts stay small: a local's text longer than 1 KB is replaced after each statement, and a
// text that may be on top of a multiplication is added instead (a number times a text
// repeats it). With FUZZ_VM_FUSED_SHOW set in the environment, each program and what its
// fused run gave are printed to the standard error.
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/os/os_process.h"
#include "tools/asm/Asm.h"
#include "tools/gamedata/GameData_Writer.h"

namespace
{
void Quiet(const char*, size_t) {}
void NoExit(int) {}

// What the program noted during one run.
std::string s_notes;

// A value as the notes record it: its kind and its exact contents. Every NaN reads the same:
// when both operands of an add or a multiplication are NaNs, the one the result carries
// depends on the order the compiler gave the operands of that commutative operation (its
// text is "NaN" either way).
std::string Describe(const ScriptValue& v)
{
    char buffer[64];
    switch (v.kind)
    {
    case static_cast<uint32_t>(ValueKind::Real):
    case static_cast<uint32_t>(ValueKind::Bool):
    {
        if (std::isnan(v.real)) return std::to_string(v.kind) + ":nan";
        uint64_t bits;
        std::memcpy(&bits, &v.real, sizeof bits);
        std::snprintf(buffer, sizeof buffer, "%u:%016" PRIx64, v.kind, bits);
        return buffer;
    }
    case static_cast<uint32_t>(ValueKind::Int32):
        std::snprintf(buffer, sizeof buffer, "i32:%d", v.i32);
        return buffer;
    case static_cast<uint32_t>(ValueKind::Int64):
        std::snprintf(buffer, sizeof buffer, "i64:%" PRId64, v.i64);
        return buffer;
    case static_cast<uint32_t>(ValueKind::String):
        return std::string("s:") + (v.str && v.str->text ? v.str->text : "<null>");
    default: std::snprintf(buffer, sizeof buffer, "k%u", v.kind); return buffer;
    }
}

// fzf_note(v): records v (and the runtime error pending, if any); gives 0.
void F_note(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    s_notes += argc > 0 ? Describe(args[0]) : std::string("none");
    if (RuntimeErrorPending) s_notes += std::string("!") + VM_GetPendingErrorText();
    s_notes += ';';
    ScriptValue_SetReal(r, 0);
}
// fzf_int32(x): x as an int32 (x is one); fzf_int64(x): x as an int64.
void F_int32(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const double d = argc > 0 && args[0].Is(ValueKind::Real) ? args[0].real : 0.0;
    ScriptValue_SetInt32(r, d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int32_t>(d) : 0);
}
void F_int64(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const double d = argc > 0 && args[0].Is(ValueKind::Real) ? args[0].real : 0.0;
    ScriptValue_SetInt64(r, d >= -9.2e18 && d <= 9.2e18 ? static_cast<int64_t>(d) : 0);
}
// fzf_undefined(): undefined; fzf_array(): a new empty array.
void F_undefined(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { ScriptValue_SetUndefined(r); }
void F_array(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_Release(r);
    ScriptValue_SetKind(r, ValueKind::Array);
    r->arr = ValueArray_Create(r);
}

// fzf_clamp(): every local of the running script that holds a text longer than 1024 bytes
// holds "long" instead, so that texts joined to themselves turn after turn stay small; gives 0.
void F_clamp(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    TBObjectBase* locals = VM_CurrentFrame ? VM_CurrentFrame->locals : nullptr;
    if (locals && locals->slots)
        for (int32_t i = 0; i < locals->slotCount; ++i)
        {
            ScriptValue* slot = &locals->slots[i];
            if (slot->Is(ValueKind::String) && slot->str && slot->str->text && std::strlen(slot->str->text) > 1024)
            {
                ScriptValue_Release(slot);
                ScriptValue_MakeString(slot, "long");
            }
        }
    ScriptValue_SetReal(r, 0);
}

// The input as a stream of choices; its end reads as zeros.
struct Choices
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t Byte() { return at < size ? data[at++] : 0u; }
    uint32_t Below(uint32_t n) { return n ? Byte() % n : 0u; }
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
    uint64_t Wide() { return static_cast<uint64_t>(Word()) << 32 | Word(); }
};

const char* const LOCALS[] = {"$a$", "$b$", "$c$", "$d$"};
const char* const OPERATIONS[] = {"add", "sub", "mul"};
const char* const OTHER_OPERATIONS[] = {"div", "rem", "mod", "and", "or", "xor", "shl", "shr"};
const char* const KINDS[] = {"lt", "le", "eq", "ne", "ge", "gt"};
const char* const TEXTS[] = {"", "ab", "12", "1.5", "x", "-3", "0"};

std::string RealText(double d)
{
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    return buffer;
}

class Generator
{
  public:
    explicit Generator(Choices* in) : m_in(in) {}

    // A real worth trying: edges of int32, the comparison epsilon, signed zero, NaN, the
    // infinities, or any bits.
    double Real()
    {
        static const double TABLE[] = {0.0,           -0.0,          1.0,         -1.0,         0.5,
                                       2.5,           3.0,           7.0,         100.0,        1e-11,
                                       1.00000000001, 0.3,           2147483647., 2147483648., -2147483648.,
                                       -2147483649.,  4294967296.,   1e300,       NAN,          INFINITY,
                                       -INFINITY,     4.9e-324,      -1.5,        65536.0};
        const uint32_t pick = m_in->Below(32);
        if (pick < sizeof TABLE / sizeof TABLE[0]) return TABLE[pick];
        const uint64_t bits = m_in->Wide();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    int32_t Int32()
    {
        static const int32_t TABLE[] = {0, 1, -1, 2, 3, 7, 31, 32, 33, 64, 2147483647, -2147483647 - 1, 65536, -65536};
        const uint32_t pick = m_in->Below(20);
        if (pick < sizeof TABLE / sizeof TABLE[0]) return TABLE[pick];
        return static_cast<int32_t>(m_in->Word());
    }
    int32_t Int16()
    {
        static const int32_t TABLE[] = {0, 1, -1, 2, 3, 5, 7, 31, 32, 33, 64, 100, 32767, -32768};
        const uint32_t pick = m_in->Below(18);
        if (pick < sizeof TABLE / sizeof TABLE[0]) return TABLE[pick];
        return static_cast<int16_t>(m_in->Word() & 0xffff);
    }

    // Lines that push one value of a kind the input picks; whether it is a text.
    bool Value()
    {
        switch (m_in->Below(12))
        {
        case 0:
        case 1:
        case 2: Line("push.d " + RealText(Real())); Line("conv.d.v"); return false;
        case 3:
        case 4:
            Line("push.d " + std::to_string(Int32()));
            Line("conv.d.v");
            Line("call.i fzf_int32 1");
            return false;
        case 5: Line("push.e " + std::to_string(Int16())); Line("conv.i.v"); return false;
        case 6:
            Line("push.d " + RealText(static_cast<double>(static_cast<int64_t>(m_in->Wide()) >> m_in->Below(64))));
            Line("conv.d.v");
            Line("call.i fzf_int64 1");
            return false;
        case 7: Line(std::string("push.b ") + (m_in->Below(2) ? "true" : "false")); Line("conv.b.v"); return false;
        case 8:
        case 9:
            Line(std::string("push.s \"") + TEXTS[m_in->Below(sizeof TEXTS / sizeof TEXTS[0])] + "\"");
            Line("conv.s.v");
            return true;
        case 10: Line("call.i fzf_undefined 0"); return false;
        default: Line("call.i fzf_array 0"); return false;
        }
    }

    // A load in one of the forms the fused handlers read (or, rarely, one they do not);
    // whether what it reads may be a text.
    bool Load()
    {
        const uint32_t pick = m_in->Below(16);
        const uint32_t n = m_in->Below(4); // argument 3 is past the three given
        const std::string number = std::to_string(n);
        if (pick < 9)
        {
            const uint32_t local = m_in->Below(4);
            Line(std::string("push.l.v ") + LOCALS[local]);
            return m_localText[local];
        }
        if (pick < 12)
            Line("push.v $#" + number + "$ -13");
        else if (pick < 14)
            Line("push.b.v $argument" + number + "$");
        else if (pick < 15)
            Line("push.v $argument" + number + "$"); // through self, which the run has not
        else
        {
            Line("push.g.v $fv_g$");
            return m_globalText;
        }
        return m_argumentText[n];
    }

    // A constant push; gives the type suffix of what it pushes.
    std::string Constant()
    {
        switch (m_in->Below(16))
        {
        case 0:
        case 1:
        case 2:
        case 3: Line("push.e " + std::to_string(Int16())); return "i";
        case 4: Line("push.i.e " + std::to_string(static_cast<uint32_t>(Int16()) & 0xffffu)); return "i";
        case 5:
        case 6:
        case 7: Line("push.i " + std::to_string(Int32())); return "i";
        case 8:
        case 9:
        case 10:
        case 11:
        case 12: Line("push.d " + RealText(Real())); return "d";
        case 13: Line("push.l " + std::to_string(static_cast<int64_t>(m_in->Wide()))); return "l";
        case 14: Line(std::string("push.b ") + (m_in->Below(2) ? "true" : "false")); return "b";
        default:
            Line(std::string("push.s \"") + TEXTS[m_in->Below(sizeof TEXTS / sizeof TEXTS[0])] + "\"");
            return "s";
        }
    }

    // The type suffix an operation on the constant names: its own, rarely another.
    std::string Suffix(const std::string& constant)
    {
        if (m_in->Below(24) != 0) return constant;
        static const char* const OTHERS[] = {"i", "d", "l", "b", "v"};
        return OTHERS[m_in->Below(5)];
    }

    // add, sub or mul; a text on top is added rather than multiplied, as a number times a
    // text repeats the text that many times (up to 2 GB).
    std::string Arithmetic(uint32_t pick, bool rightText)
    {
        const char* op = OPERATIONS[pick % 3];
        return rightText && pick % 3 == 2 ? "add" : op;
    }

    // An operation of the constant (type suffix t) with the variable beneath it; whether
    // the result may be a text.
    bool Operation(const std::string& t, bool leftText)
    {
        const uint32_t pick = m_in->Below(20);
        const bool rightText = t == "s";
        const std::string types = "." + Suffix(t) + ".v";
        if (pick < 16)
            Line(Arithmetic(pick, rightText) + types);
        else if (pick < 19)
            Line(OTHER_OPERATIONS[m_in->Below(8)] + types);
        else
            Line(Arithmetic(m_in->Byte(), rightText) + types + " mode=1");
        return leftText || rightText;
    }
    bool ConstantOperation(bool leftText) { return Operation(Constant(), leftText); }
    // add, sub or mul of two variables (rarely another operation); whether the result may be
    // a text.
    bool VariableOperation(bool leftText, bool rightText)
    {
        if (m_in->Below(10) == 0)
            Line(std::string(OTHER_OPERATIONS[m_in->Below(8)]) + ".v.v");
        else
            Line(Arithmetic(m_in->Byte(), rightText) + ".v.v");
        return leftText || rightText;
    }
    // set of the constant (type t) with the variable beneath it, then a branch to label.
    void CompareBranch(const std::string& t, const std::string& label)
    {
        const uint32_t kind = m_in->Below(14);
        Line("set." + Suffix(t) + ".v " + (kind < 12 ? KINDS[kind % 6] : (kind == 12 ? "0" : "7")));
        Line(std::string(m_in->Below(2) ? "bt " : "bf ") + label);
    }

    std::string NewLabel() { return "l" + std::to_string(m_labels++); }
    void Label(const std::string& label) { m_text += label + ":\n"; }
    void Line(const std::string& line) { m_text += "    " + line + "\n"; }
    void Clamp()
    {
        Line("call.i fzf_clamp 0");
        Line("popz.v");
    }
    void Note(const char* local)
    {
        Line(std::string("push.l.v ") + local);
        Line("call.i fzf_note 1");
        Line("popz.v");
    }

    // What happens to a value left on the stack (text: it may be one).
    void Consume(bool text)
    {
        switch (m_in->Below(8))
        {
        case 0:
        case 1:
        case 2: Store(text); break;
        case 3:
        case 4: Line("call.i fzf_note 1"); Line("popz.v"); break;
        case 5: Line("call.i fv_id 1"); Store(text); break;
        case 6: Line("popz.v"); break;
        default: Store(ConstantOperation(text)); break;
        }
    }
    // A store into a local, sometimes followed by a jump to what comes next or to a
    // comparison and branch after it.
    void Store(bool text)
    {
        const uint32_t local = m_in->Below(4);
        Line(std::string("pop.v.v ") + LOCALS[local] + " local");
        m_localText[local] = m_localText[local] || text;
        const uint32_t pick = m_in->Below(6);
        if (pick == 4)
        {
            const std::string next = NewLabel();
            Line("b " + next);
            Label(next);
        }
        else if (pick == 5)
        {
            const std::string test = NewLabel(), skip = NewLabel();
            Line("b " + test);
            Label(test);
            Load();
            CompareBranch(Constant(), skip);
            // Nested at most twice: each level may join a text to itself once more.
            if (m_depth < 2)
            {
                ++m_depth;
                Simple();
                --m_depth;
            }
            else
                Note(LOCALS[m_in->Below(4)]);
            Label(skip);
        }
    }

    // A statement that does not branch.
    void Simple()
    {
        switch (m_in->Below(9))
        {
        case 0:
        case 1:
        case 2:
            // load, constant, operation, then the value's use
            Consume(ConstantOperation(Load()));
            break;
        case 3:
        case 4:
        {
            // (a value or) a load, load, constant, operation, operation of the two
            const bool left = m_in->Below(3) == 0 ? Value() : Load();
            const bool inner = ConstantOperation(Load());
            Consume(VariableOperation(left, inner));
            break;
        }
        case 5:
        {
            // load, load, operation
            const bool left = Load();
            const bool right = Load();
            Consume(VariableOperation(left, right));
            break;
        }
        case 6:
            // a value, constant, operation
            Consume(ConstantOperation(Value()));
            break;
        case 7:
            // a value into a local
            Store(Value());
            break;
        default:
        {
            // a script that returns an operation of its two arguments, or the first: the
            // value pushed last is its first argument, the one pushed first its right operand
            const bool right = Load();
            const bool left = Load();
            static const char* const SCRIPTS[] = {"fv_add 2", "fv_sub 2", "fv_mul 2", "fv_sum 2", "fv_id 1"};
            uint32_t pick = m_in->Below(5);
            if (pick == 2 && right) pick = 0;
            if (pick == 4) Line("popz.v");
            Line(std::string("call.i ") + SCRIPTS[pick]);
            Consume(pick == 4 ? right : left || right);
            break;
        }
        }
    }

    // A statement: one that does not branch, a comparison that skips one, or a note.
    void Statement()
    {
        const uint32_t pick = m_in->Below(8);
        if (pick < 4)
            Simple();
        else if (pick < 7)
        {
            const std::string skip = NewLabel();
            Load();
            CompareBranch(Constant(), skip);
            Simple();
            Label(skip);
        }
        else
            Note(LOCALS[m_in->Below(4)]);
    }

    // A loop: the test of a counter, a body, the turn count that bounds it and the counter's
    // step, which jumps back to the test.
    void Loop()
    {
        const std::string test = NewLabel(), step = NewLabel(), end = NewLabel();
        const uint32_t counter = m_in->Below(4);
        const std::string counterName = LOCALS[counter];
        Line("push.e 0");
        Line("conv.i.v");
        Line("pop.v.v $g$ local");
        if (m_in->Below(4) == 0) Line("b " + step);
        Label(test);
        if (m_in->Below(8))
            Line("push.l.v " + counterName);
        else
            Load();
        CompareBranch(Constant(), end);
        // The texts a turn may store are known only after the body and the step: both are
        // written again from the same choices until no local gains a text (each pass adds one
        // at least, so five suffice), and only the last is kept.
        const size_t at = m_text.size();
        const size_t in = m_in->at;
        const int labels = m_labels;
        for (bool changed = true; changed;)
        {
            bool before[4];
            std::memcpy(before, m_localText, sizeof before);
            m_text.resize(at);
            m_in->at = in;
            m_labels = labels;
            for (uint32_t n = m_in->Below(4); n > 0; --n)
                Statement();
            Clamp();
            Line("push.l.v $g$");
            Line("push.e 1");
            Line("add.i.v");
            Line("pop.v.v $g$ local");
            Line("push.l.v $g$");
            Line("push.e " + std::to_string(1 + m_in->Below(80)));
            Line("set.i.v ge");
            Line("bt " + end);
            Label(step);
            bool text;
            if (m_in->Below(8))
            {
                Line("push.l.v " + counterName);
                text = m_localText[counter];
            }
            else
                text = Load();
            text = ConstantOperation(text);
            Line("pop.v.v " + counterName + " local");
            m_localText[counter] = m_localText[counter] || text;
            Line("b " + test);
            changed = std::memcmp(before, m_localText, sizeof before) != 0;
        }
        Label(end);
    }

    std::string Program()
    {
        m_text = R"(.builtin argument0 argument1 argument2 argument3
.code fv_id
.script fv_id
.arguments 1
    push.v $#0$ -13
    ret.v
.code fv_sum
.script fv_sum
.arguments 2
    push.v $#0$ -13
    push.v $#1$ -13
    add.v.v
    ret.v
)";
        for (const char* op : OPERATIONS)
            m_text += std::string(".code fv_") + op + "\n.script fv_" + op +
                      "\n.arguments 2\n    push.v $#0$ -13\n    call.i fv_id 1\n    push.v $#1$ -13\n"
                      "    call.i fv_id 1\n    " +
                      op + ".v.v\n    ret.v\n";
        m_text += ".code fv_main\n";
        m_globalText = Value();
        Line("pop.v.v $fv_g$ global");
        // The value pushed last is argument0.
        for (int i = 2; i >= 0; --i)
            m_argumentText[i] = Value();
        Line("call.i fv_body 3");
        Line("call.i fzf_note 1");
        // The end of the outermost code is chosen after the body (below).
        std::string outer;
        outer.swap(m_text);
        m_text += ".code fv_body\n.script fv_body\n.arguments 3\n";
        // Each local starts with a value, or (rarely) none.
        for (int i = 0; i < 4; ++i)
            if (m_in->Below(12) != 11)
            {
                m_localText[i] = Value();
                Line(std::string("pop.v.v ") + LOCALS[i] + " local");
            }
        for (uint32_t n = 1 + m_in->Below(8); n > 0; --n)
        {
            if (m_in->Below(6) == 0)
                Loop();
            else
                Statement();
            Clamp();
        }
        for (const char* local : LOCALS)
            Note(local);
        switch (m_in->Below(3))
        {
        case 0: Load(); break;
        case 1: ConstantOperation(Load()); break;
        default:
        {
            const bool left = Load();
            const bool right = Load();
            VariableOperation(left, right);
            break;
        }
        }
        Line("ret.v");
        // The outermost code returns the note's 0, or a value through a local, where a load
        // and its return are not fused.
        std::string body;
        body.swap(m_text);
        m_text.swap(outer);
        switch (m_in->Below(3))
        {
        case 0: break;
        case 1:
            Line("pop.v.v $r$ local");
            Line("push.l.v $r$");
            break;
        default:
            Line("pop.v.v $r$ local");
            Line("push.l.v $r$");
            Line("push.l.v $r$");
            VariableOperation(false, false);
            break;
        }
        Line("ret.v");
        return m_text + body;
    }

  private:
    Choices* m_in;
    std::string m_text;
    int m_labels = 0;
    int m_depth = 0;
    // Whether each local, argument and the global may hold a text (a text never leaves one).
    bool m_localText[4] = {false, false, false, false};
    bool m_argumentText[4] = {false, false, false, false};
    bool m_globalText = false;
};

// What one run gave.
struct Outcome
{
    uint32_t kind = 0;
    std::string text;
    std::string report;
    std::string notes;
};

// Forgets the runtime error state of a run, as a fresh process has none.
void ForgetErrors()
{
    RuntimeErrorPending = false;
    VM_SetPendingErrorText("");
    Error_Reset();
    SharedString_Release(error_last);
    error_last = nullptr;
    error_occurred = false;
    RoomSwitchCode = ROOM_SWITCH_NONE;
    Window_ResetQuit();
    Runner.quitReceived = false;
}

Outcome Run(int32_t index, bool tableOnly, uint32_t branchCount, CInstance* self)
{
    ForgetErrors();
    s_notes.clear();
    // Both runs meet the window's turn at the same branch.
    VM_BranchCount = branchCount;
    VM_TraceOn = tableOnly;
    CCode body(index, 0);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    VM_ExecCode(&body, self, self, &result, nullptr, 0, nullptr);
    VM_TraceOn = false;
    Outcome out;
    out.kind = result.kind;
    char* text = ScriptValue_ToText(&result);
    out.text = text ? text : "";
    MemoryManager::Free(text);
    out.notes = s_notes + "=" + Describe(result);
    ScriptValue_Release(&result);
    out.report = RuntimeErrorPending ? VM_GetPendingErrorText() : "";
    ForgetErrors();
    return out;
}

[[noreturn]] void Differ(const char* what, const std::string& fused, const std::string& plain)
{
    std::fprintf(stderr, "fuzz_vm_fused: the %s differ: fused \"%s\", one by one \"%s\"\n", what, fused.c_str(),
                 plain.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        OS_SetExitHook(NoExit);
        CommandLine.headless = true;
        ErrorCaptureFlag = true;
        Variable_BuiltIn_Init();
        Function_Add("fzf_note", F_note, 1, false);
        Function_Add("fzf_int32", F_int32, 1, false);
        Function_Add("fzf_int64", F_int64, 1, false);
        Function_Add("fzf_undefined", F_undefined, 0, false);
        Function_Add("fzf_array", F_array, 0, false);
        Function_Add("fzf_clamp", F_clamp, 0, false);
        return true;
    }();
    (void)ready;
    if (size > 512) return 0;

    Choices in{data, size};
    const uint32_t branchCount = 0xfffu - in.Below(64) + (in.Byte() << 12);
    Generator generator(&in);
    const std::string source = generator.Program();
    // The bodies run with an instance as self, or none.
    const bool withSelf = in.Below(2) != 0;
    if (std::getenv("FUZZ_VM_FUSED_SHOW")) std::fprintf(stderr, "%s", source.c_str());

    GameDataDescription d;
    std::string error;
    if (!Asm_Assemble(source, &d, &error))
    {
        // Every program the generator writes assembles.
        std::fprintf(stderr, "fuzz_vm_fused: the program does not assemble: %s\n", error.c_str());
        std::abort();
    }
    const int32_t entry = Asm_CodeIndex(d, "fv_main");
    CompiledCodeFlag = true;
    CompiledCode_MakeDescriptor();
    std::vector<uint8_t> image = GameData_Write(d);
    GameData_SetImage(image.data(), image.size(), true);
    if (Code_Load(GameDataImage, GameDataSize) && LoadGameData() && Script_Prepare())
    {
        CInstance* self = withSelf ? new CInstance(0.0f, 0.0f, 100000, 0, false) : nullptr;
        const Outcome fused = Run(entry, false, branchCount, self);
        const Outcome plain = Run(entry, true, branchCount, self);
        delete self;
        if (std::getenv("FUZZ_VM_FUSED_SHOW"))
            std::fprintf(stderr, "fused: %s | %s | %s\n", fused.text.c_str(), fused.report.c_str(), fused.notes.c_str());
        if (fused.kind != plain.kind) Differ("result kinds", std::to_string(fused.kind), std::to_string(plain.kind));
        if (fused.text != plain.text) Differ("result texts", fused.text, plain.text);
        if (fused.report != plain.report) Differ("reports", fused.report, plain.report);
        if (fused.notes != plain.notes) Differ("notes", fused.notes, plain.notes);
    }
    else
    {
        std::fprintf(stderr, "fuzz_vm_fused: the program does not load\n");
        std::abort();
    }
    Script_Release();
    Object_Release();
    GameData_Release();
    Code_Variable_Reset();
    VM_Reset();
    Error_Reset();
    return 0;
}
