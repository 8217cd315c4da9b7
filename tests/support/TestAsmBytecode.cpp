// TestBytecode: assembled bytecode loaded through the real loader and run by the interpreter.
#include "tests/support/TestAsmBytecode.h"

#ifdef PONDREL_HAVE_ASM

#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Script/Script_Main.h"

TestBytecode::TestBytecode(const std::string& source, GameDataDescription d) : description(std::move(d))
{
    if (!Asm_Assemble(source, &description, &error)) return;
    loaded = m_game.Load(GameData_Write(description)) && Script_Prepare();
}

TestBytecode::~TestBytecode()
{
    VM_Reset();
}

ScriptValue TestBytecode::Run(const std::string& name, CInstance* self, CInstance* other)
{
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    int32_t index = Asm_CodeIndex(description, name);
    if (!loaded || index < 0) return result;
    CCode body(index, 0);
    VM_ExecCode(&body, self, other, &result, nullptr, 0, nullptr);
    return result;
}

ScriptValue TestBytecode::Global(const char* name) const
{
    ScriptValue out;
    ScriptValue_SetKind(&out, ValueKind::Unset);
    int32_t n = Code_Variable_FindGlobal(name);
    if (n >= 0) Variable_Global_Get(VARIABLE_SLOT_GAME_BASE + n, ARRAY_INDEX_NONE, &out);
    return out;
}
#endif
