// TestBytecode: writer-made bytecode games and the built-ins that look inside a call.
#include "tests/support/TestBytecode.h"

#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Script/Script_Main.h"

// The built-ins are plain functions with no object to write to, so what t_probe sees goes into
// this one global, which each new BytecodeGame starts afresh.
ProbeRecord Probe;
// Neither the constructor nor the destructor resets this, so set it before running a body that
// calls t_run.
int32_t BytecodeGame::NestedBody = -1;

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
void F_t_digits(ScriptValue* r, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The weights make argument order visible: 1, 2, 3 gives 1 * 100 + 2 * 10 + 3 = 123, while the
    // reverse order gives 321. Any count other than 3 gives -1.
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
    // Only the last call's arguments are kept, whereas calls and selves grow over all calls.
    p.arguments.clear();
    for (int i = 0; i < VM_ArgumentCount; ++i)
        p.arguments.push_back(VM_Arguments[i].real);
    p.depth = f ? static_cast<int32_t>(VM_StackLimit(f) - f->sp) : -1;
    // Below 16 bytes there is no whole value to look at, and the tests run left to right, so a
    // null frame is never read. When this is false, top still holds what an earlier call left
    // there.
    p.topIsValue = f && p.depth >= 16 && VM_StackTag(f, f->sp) == VMT_VARIABLE;
    if (p.topIsValue) p.top = VM_Load<ScriptValue>(f->sp);
    p.stackSize = f ? f->stackSize : 0;
    p.codeName = f && f->name ? f->name : "";
    p.selves.push_back(self);
    Real(r, 7);
}
void F_t_countdown(ScriptValue* r, CInstance*, CInstance*, int, ScriptValue*)
{
    // The comparison uses the value before the decrement: a countdown of 2 gives 1, 1, 0 and then
    // stands at -1.
    Real(r, Probe.countdown-- > 0 ? 1 : 0);
}
void F_t_run(ScriptValue* r, CInstance* self, CInstance* other, int, ScriptValue*)
{
    CCode code(BytecodeGame::NestedBody, 0);
    // The nested body writes straight into r, so its value becomes the value of the t_run call.
    VM_ExecCode(&code, self, other, r, nullptr, 0, nullptr);
}

int32_t Register(const char* name, BuiltinFunction function)
{
    Function_Add(name, function, -1, false);
    int32_t id = -1;
    Function_Find(name, &id);
    return id;
}
} // namespace

BytecodeGame::BytecodeGame()
{
    one = Register("t_one", F_t_one);
    two = Register("t_two", F_t_two);
    three = Register("t_three", F_t_three);
    five = Register("t_five", F_t_five);
    digits = Register("t_digits", F_t_digits);
    sum = Register("t_sum", F_t_sum);
    probe = Register("t_probe", F_t_probe);
    run = Register("t_run", F_t_run);
    countdown = Register("t_countdown", F_t_countdown);
    Probe = ProbeRecord{};
    d.writeCode = true;
}

BytecodeGame::~BytecodeGame()
{
    VM_Reset();
}

int32_t BytecodeGame::AddCode(const std::string& name, const CodeWords& code, uint16_t locals, uint16_t arguments)
{
    GDCode c;
    c.name = name;
    c.words = code.words;
    c.locals = locals;
    c.arguments = arguments;
    d.codes.push_back(c);
    // The index is the position just filled, so the first body is 0.
    return static_cast<int32_t>(d.codes.size()) - 1;
}

int32_t BytecodeGame::AddScript(const std::string& name, int32_t code)
{
    d.scripts.push_back(GDScript{true, name, code});
    return static_cast<int32_t>(d.scripts.size()) - 1;
}

bool BytecodeGame::Load()
{
    // The description is written out at this moment, so codes and scripts added afterwards need
    // another Load. Scripts are prepared only when the game loaded.
    return m_game.Load(GameData_Write(d)) && Script_Prepare();
}

void BytecodeGame::Run(int32_t index, ScriptValue* result, CInstance* self, CInstance* other)
{
    CCode code(index, 0);
    VM_ExecCode(&code, self, other, result, nullptr, 0, nullptr);
}
