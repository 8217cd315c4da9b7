// Script_Class: one script resource: its name and the code it runs.
#include "Files/Script/Script_Class.h"

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VMBuffer.h"
#include "Platform/MemoryManager.h"

CScript::CScript(const char* scriptName)
    : textStream(nullptr), code(nullptr), compiled(nullptr), codeIndex(-1), sourceText(nullptr),
      name(scriptName), reserved(0)
{
}

CScript::~CScript()
{
    delete code;
    MemoryManager::Free(sourceText);
}

bool CScript::BindCode()
{
    if (CompiledCodeFlag)
    {
        compiled = CompiledCode_Get(codeIndex);
        return compiled != nullptr;
    }
    if (codeIndex < 0 || codeIndex >= BytecodeEntryCount) return false;
    delete code;
    code = new CCode(codeIndex, 0);
    return true;
}

const char* CScript::GetText() const
{
    return sourceText ? sourceText : "";
}

void CScript_Delete(CScript* script)
{
    delete script;
}
