// Code_Code: code bodies (compiled, bytecode or constant), the code table, and running a body.
#include "Files/Code/Code_Code.h"

#include <cstring>

#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Listing.h"
#include "Files/Code/Code_Function.h"
#include "Files/Debug/Profiler.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

// Builds runnable code bodies from a compiled table or from bytecode, depending on
// CompiledCodeFlag, or from a constant value, and runs them. Code_AddEntry stores bodies under
// consecutive ids in a growing table that owns them, and Code_ClearEntries destroys them. Bodies
// with an index of 0 or more also join a doubly linked list, which their destructor leaves.
// Code_RunOther picks the way to run by the body's kind. The compiled table must be set before
// bodies are made, as each constructor looks its entry up once.
const CompiledCodeEntry* CompiledCodeTable = nullptr;
int32_t CompiledCodeCount = 0;
CCode* CodeListHead = nullptr;
int32_t CodeListCount = 0;

namespace
{
const char* const CODE_FILE = "Files\\Code\\Code_Code";

CCode** s_codeTable = nullptr;
int32_t s_codeTableCount = 0;
int32_t s_codeTableCapacity = 0;

// Overwrites the pointers and the constant without releasing them, so it suits only a body under
// construction. The index of -1 is what keeps a constant body out of the list handling in the
// destructor.
void ClearFields(CCode* code)
{
    code->next = nullptr;
    code->prev = nullptr;
    code->kind = 0;
    code->status = 0;
    code->sourceText = "";
    std::memset(code->reserved, 0, sizeof code->reserved);
    ScriptValue_SetUndefined(&code->constant);
    code->bytecode = nullptr;
    code->positionTable = nullptr;
    code->textCopy = nullptr;
    code->name = nullptr;
    code->index = -1;
    code->compiled = nullptr;
    code->unlisted = false;
    code->entryPosition = 0;
    code->startPosition = 0;
    code->localsCount = 0;
    code->argumentCount = 0;
    code->codeFlags = 0;
    code->sharesCode = false;
}

// A body with no prev that is not the head is not in the list, so it returns before the count
// drops. Clearing both links makes a second call harmless to the count.
void Unlink(CCode* code)
{
    // A body without a link back is in the list only as its head.
    if (code->prev)
        code->prev->next = code->next;
    else if (CodeListHead == code)
        CodeListHead = code->next;
    else
        return;
    if (code->next) code->next->prev = code->prev;
    code->next = code->prev = nullptr;
    --CodeListCount;
}

// Whether a code index names a body this program can run.
bool HasCode(int32_t codeIndex)
{
    if (codeIndex < 0) return false;
    if (CompiledCodeFlag) return CompiledCode_Get(codeIndex) != nullptr;
    return codeIndex < BytecodeEntryCount;
}

bool GrowCodeTable()
{
    // The first growth takes the program's whole code count, later ones add half, rounded up: 5
    // becomes (15 + 1) / 2 = 8. A program with no code gives 0, which the next line raises to 1.
    int32_t capacity = s_codeTableCapacity == 0 ? (CompiledCodeFlag ? CompiledCodeCount : BytecodeEntryCount)
                                                : (s_codeTableCapacity * 3 + 1) / 2;
    if (capacity <= s_codeTableCount) capacity = s_codeTableCount + 1;
    void* grown = MemoryManager::Realloc(s_codeTable, sizeof(CCode*) * static_cast<size_t>(capacity),
                                         CODE_FILE, __LINE__);
    if (!grown) return false;
    s_codeTable = static_cast<CCode**>(grown);
    s_codeTableCapacity = capacity;
    return true;
}

// A compiled entry wins over bytecode, and its event function over its script function. An event
// gets no result pointer, so the caller's result stays as it was. Empty bytecode does nothing.
void RunBody(CInstance* self, CInstance* other, CCode* code, ScriptValue* result)
{
    if (const CompiledCodeEntry* entry = code->compiled)
    {
        if (entry->event)
            entry->event(self, other);
        else if (entry->script)
            entry->script(self, other, result, 0, nullptr);
        return;
    }
    if (code->bytecode && code->bytecode->size > 0)
    {
        ProfileScope region(PROFILE_CODE, code->index);
        VM_ExecCode(code, self, other, result, nullptr, 0, nullptr);
    }
}
} // namespace

void CompiledCode_SetTable(const CompiledCodeEntry* table, int32_t count)
{
    CompiledCodeTable = table;
    // The table is kept by pointer, not copied, so it must outlive its use. A null table or
    // negative count becomes 0, which makes every look-up return null.
    CompiledCodeCount = table && count > 0 ? count : 0;
}

const CompiledCodeEntry* CompiledCode_Get(int32_t index)
{
    if (index < 0 || index >= CompiledCodeCount) return nullptr;
    return &CompiledCodeTable[index];
}

CCode::CCode(int32_t codeIndex, int flag)
{
    ClearFields(this);
    kind = flag == 1 ? CODE_KIND_SCRIPT : CODE_KIND_CODE;
    status = 1;
    index = codeIndex;
    if (CompiledCodeFlag)
    {
        compiled = CompiledCode_Get(codeIndex);
        if (compiled) name = compiled->name;
    }
    else if (codeIndex >= 0 && codeIndex < BytecodeEntryCount)
    {
        VMBuffer_LoadCodeEntry(this, codeIndex);
        Code_LoadDebugTables(this, codeIndex);
    }
    textCopy = sourceText;
    // The destructor tests the same condition before unlinking, so the two must change together.
    if (codeIndex >= 0)
    {
        next = CodeListHead;
        if (next) next->prev = this;
        CodeListHead = this;
        ++CodeListCount;
    }
}

CCode::CCode(const ScriptValue* value)
{
    ClearFields(this);
    kind = CODE_KIND_CONSTANT;
    status = 1;
    textCopy = sourceText;
    ScriptValue::CopyConstruct(&constant, value);
}

CCode::~CCode()
{
    if (!unlisted && index >= 0) Unlink(this);
    delete bytecode;
    delete positionTable;
    ScriptValue_Release(&constant);
}

int32_t Code_AddEntry(int32_t codeIndex, int flag)
{
    if (s_codeTableCount >= s_codeTableCapacity && !GrowCodeTable()) return -1;
    // An index without code still takes a slot, holding null, so later ids keep their places.
    // Callers of Code_GetEntry must therefore expect null for a valid id too.
    CCode* code = HasCode(codeIndex) ? new CCode(codeIndex, flag) : nullptr;
    s_codeTable[s_codeTableCount] = code;
    return s_codeTableCount++;
}

CCode* Code_GetEntry(int32_t id)
{
    if (id < 0 || id >= s_codeTableCount) return nullptr;
    return s_codeTable[id];
}

void Code_ClearEntries()
{
    for (int32_t i = 0; i < s_codeTableCount; ++i)
        delete s_codeTable[i];
    MemoryManager::Free(s_codeTable);
    s_codeTable = nullptr;
    s_codeTableCount = 0;
    s_codeTableCapacity = 0;
}

void Code_RunOther(CInstance* self, CInstance* other, CCode* code, ScriptValue* result)
{
    switch (code->kind)
    {
    case CODE_KIND_CODE:
    case CODE_KIND_SCRIPT:
        RunBody(self, other, code, result);
        break;
    case CODE_KIND_CONSTANT:
        ScriptValue::Assign(result, &code->constant);
        break;
    default:
        break;
    }
}

void Code_ReportPendingError()
{
    Error_ReportAction(VM_GetPendingErrorText(), false);
    // Cleared only after the report, so the flag is still set while the error is being reported.
    RuntimeErrorPending = false;
}

bool Code_ExecuteOrErrorText(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int flag)
{
    bool ok = Code_Execute(self, other, code, result, flag);
    if (!ok)
    {
        // A failed run may have left a partial value, so it is released before the text replaces
        // it. The result must hold a valid value on entry.
        ScriptValue_Release(result);
        ScriptValue_MakeString(result, "ERROR");
    }
    return ok;
}

void Text_SetTrimmed(char** slot, const char* text)
{
    // The old string goes first, so text must not point into it. If the allocation fails, the slot
    // stays null.
    MemoryManager::Free(*slot);
    *slot = nullptr;
    if (!text) text = "";
    size_t start = 0, end = std::strlen(text);
    // The unsigned cast keeps UTF-8 bytes above 127 from comparing as negative and being trimmed.
    // For " ab " start ends at 1 and end at 3, so 3 bytes are allocated: two letters and the NUL.
    while (start < end && static_cast<unsigned char>(text[start]) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    char* copy = static_cast<char*>(MemoryManager::Alloc(end - start + 1, CODE_FILE, __LINE__, false));
    if (!copy) return;
    std::memcpy(copy, text + start, end - start);
    copy[end - start] = '\0';
    *slot = copy;
}
