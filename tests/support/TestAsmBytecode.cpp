// TestAsmBytecode: assembled bytecode loaded through the real loader and run by the
// interpreter, and the built-ins that look inside a call.
#include "tests/support/TestAsmBytecode.h"

#include "Files/Javascript/JS_Object.h"
#include "tests/support/TestScriptObjects.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Script/Script_Main.h"

// Built-ins registered by the TestBytecode constructor let assembled bytecode return known
// numbers, and report through Probe what a running call looks like. The constructor registers
// them, clears Probe, then assembles, loads and prepares the source; Run executes one body by name
// and Global reads what it left behind. Probe is shared by the whole process, so a test sets its
// fields after constructing TestBytecode and reads them before constructing another.
ProbeRecord Probe;
int32_t TestBytecode::NestedBody = -1;

namespace
{
void Real(ScriptValue* result, double d)
{
    ScriptValue_SetReal(result, d);
}
void F_t_one(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { Real(r, 1); }
void F_t_two(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { Real(r, 2); }
void F_t_three(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { Real(r, 3); }
void F_t_five(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*) { Real(r, 5); }
// Makes argument order visible in one number: 1, 2, 3 gives 123 and 3, 2, 1 gives 321. An argument
// count other than three gives -1.
void F_t_digits(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Real(r, argc == 3 ? args[0].real * 100 + args[1].real * 10 + args[2].real : -1);
}
void F_t_sum(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    double total = 0;
    for (int i = 0; i < argc; ++i)
        total += args[i].real;
    Real(r, total);
}
void F_t_probe(ScriptValue* r, CInstance* self, CInstance* other, int, ScriptValue*)
{
    ProbeRecord& p = Probe;
    ++p.calls;
    VMFrame* f = VM_CurrentFrame;
    p.self = self;
    p.other = other;
    p.argumentCount = VM_ArgumentCount;
    p.arguments.clear();
    for (int i = 0; i < VM_ArgumentCount; ++i)
        p.arguments.push_back(VM_Arguments[i].real);
    // The stack grows downwards, so the distance from its limit to sp is what the frame has in
    // use; -1 means no frame was running.
    p.depth = f ? static_cast<int32_t>(VM_StackLimit(f) - f->sp) : -1;
    // The depth test comes first so that an empty or nearly empty stack is never read for a tag or
    // a value.
    p.topIsValue = f && p.depth >= 16 && VM_StackTag(f, f->sp) == VMT_VARIABLE;
    if (p.topIsValue) p.top = VM_Load<ScriptValue>(f->sp);
    p.stackSize = f ? f->stackSize : 0;
    p.codeName = f && f->name ? f->name : "";
    // Unlike the fields above, which hold the latest call, this list grows with each call, giving
    // the order of instances visited.
    p.selves.push_back(self);
    Real(r, 7);
}
void F_t_unset(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_InitUnset(r);
}
void F_t_countdown(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    // Drives loops: a countdown of 2 answers 1, 1, then 0.
    Real(r, Probe.countdown-- > 0 ? 1 : 0);
}
void F_t_run(ScriptValue* r, CInstance* self, CInstance* other, int, ScriptValue*)
{
    CCode code(TestBytecode::NestedBody, 0);
    VM_ExecCode(&code, self, other, r, nullptr, 0, nullptr);
}

void Register(const char* name, BuiltinFunction function)
{
    int32_t id = -1;
    // A name already in the table keeps its function, so constructing a second TestBytecode adds
    // no duplicates.
    if (!Function_Find(name, &id)) Function_Add(name, function, -1, false);
}
} // namespace

TestBytecode::TestBytecode(const std::string& source, GameDataDescription d) : description(std::move(d))
{
    Register("t_one", F_t_one);
    Register("t_two", F_t_two);
    Register("t_three", F_t_three);
    Register("t_five", F_t_five);
    Register("t_digits", F_t_digits);
    Register("t_sum", F_t_sum);
    Register("t_probe", F_t_probe);
    Register("t_run", F_t_run);
    Register("t_countdown", F_t_countdown);
    Register("t_unset", F_t_unset);
    Probe = ProbeRecord{};
    if (!Asm_Assemble(source, &description, &error)) return;
    // Script_Prepare runs only after a successful load, and both must succeed before Run executes
    // anything.
    loaded = m_game.Load(GameData_Write(description)) && Script_Prepare();
}

TestBytecode::~TestBytecode()
{
    // The script objects the runs made (method values, structs) go with the test, collector
    // on or off, as no later test sweeps them.
    TestScriptObjects_FreeAll();
    VM_Reset();
}

int32_t TestBytecode::CodeIndex(const std::string& name) const
{
    return Asm_CodeIndex(description, name);
}

ScriptValue TestBytecode::Run(const std::string& name, CInstance* self, CInstance* other)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    int32_t index = CodeIndex(name);
    // An undefined result can therefore also mean a failed load or an unknown name.
    if (!loaded || index < 0) return result;
    CCode body(index, 0);
    VM_ExecCode(&body, self, other, &result, nullptr, 0, nullptr);
    return result;
}

ScriptValue TestBytecode::Global(const char* name) const
{
    ScriptValue out;
    // Stays Unset when no global has that name, which tells it apart from a global holding
    // undefined.
    ScriptValue_SetKind(&out, ValueKind::Unset);
    int32_t n = Code_Variable_FindGlobal(name);
    if (n >= 0) Variable_Global_Get(VARIABLE_SLOT_GAME_BASE + n, ARRAY_INDEX_NONE, &out);
    return out;
}
