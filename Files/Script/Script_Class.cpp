// Script_Class: one script resource: its name and the code it runs.
#include "Files/Script/Script_Class.h"

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

// Load takes a name and either a code index or source text from the game-data image; BindCode then
// turns the index into a compiled entry or a new bytecode body. Load comes first, because the
// starting index of -1 is refused for bytecode. The script frees its body, source text and stream,
// but only borrows the name and compiled entry.
CScript::CScript(const char* scriptName)
    : textStream(nullptr), code(nullptr), compiled(nullptr), codeIndex(-1), sourceText(nullptr),
      name(scriptName), reserved(0)
{
}

CScript::~CScript()
{
    delete code;
    MemoryManager::Free(sourceText);
    CStream::Delete(textStream);
}

bool CScript::Load(const GameDataReader& image, uint64_t offset)
{
    uint32_t nameOffset, second;
    const char* text;
    // These reads precede any change, so a failure here leaves the old contents intact. A name
    // offset of 0 passes and gives a null name.
    if (!image.U32(offset, &nameOffset) || !image.U32(offset + 4, &second) || !image.String(nameOffset, &text))
        return false;
    name = text;
    CStream::Delete(textStream);
    textStream = nullptr;
    delete code;
    code = nullptr;
    compiled = nullptr;
    MemoryManager::Free(sourceText);
    sourceText = nullptr;
    if (CompiledCodeFlag || BytecodeEntryCount > 0 || CodePresent)
    {
        // The index is not checked until BindCode.
        codeIndex = static_cast<int32_t>(second);
        return true;
    }
    const char* source;
    if (!image.String(second, &source)) return false;
    sourceText = Text_Duplicate(source ? source : "");
    return true;
}

bool CScript::BindCode()
{
    if (CompiledCodeFlag)
    {
        compiled = CompiledCode_Get(codeIndex);
        return compiled != nullptr;
    }
    // With 5 entries, indices 0 to 4 pass.
    if (codeIndex < 0 || codeIndex >= BytecodeEntryCount) return false;
    // Binding again ends the previous body, so pointers taken earlier from GetCode become invalid.
    delete code;
    code = new CCode(codeIndex, 0);
    return true;
}

char* CScript::GetText() const
{
    if (sourceText) return Text_Duplicate(sourceText);
    if (textStream) return CStream_ReadScrambledText(textStream);
    return Text_Duplicate("");
}

void CScript_Delete(CScript* script)
{
    delete script;
}
