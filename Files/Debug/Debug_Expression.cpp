// Debugger-compiled expressions (watches and breakpoint conditions): read with the tables
// that link them to the running game, then run as bytecode with runtime errors caught.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Object/Instance_Class.h"
#include "Platform/MemoryManager.h"

namespace
{
// The string constants of the expression that runs now.
std::vector<std::string>* s_strings = nullptr;

// Bounds-checked reads from the request buffer: a read past its end fails.
bool ReadU32(IBuffer* b, uint32_t* out)
{
    // A failed check consumes nothing and leaves *out as it was.
    if (b->BytesLeft() < 4) return false;
    uint8_t bytes[4];
    // The bytes are joined by shifts, so the value is little-endian on the wire whatever the
    // host's order: 2c 01 00 00 reads as 300.
    b->ReadBytes(bytes, 1, 4);
    *out = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

// A text is a u32 byte count and then that many bytes. It is cut at the first NUL, so a terminator
// that was counted does not stay in the string: count 3 with 'a', 'b', NUL gives "ab".
bool ReadText(IBuffer* b, std::string* out)
{
    uint32_t n = 0;
    // The count is compared with the bytes left before the string is sized by it, so a bad count
    // fails here instead of causing a huge allocation.
    if (!ReadU32(b, &n) || n > static_cast<uint32_t>(b->BytesLeft())) return false;
    out->assign(n, '\0');
    if (n > 0) b->ReadBytes(out->data(), 1, static_cast<int32_t>(n));
    const size_t nul = out->find('\0');
    if (nul != std::string::npos) out->resize(nul);
    return true;
}

// A code word the tables may change: inside the code, after the first word of an instruction.
bool WordAt(std::vector<uint32_t>& code, uint32_t offset, uint32_t** word)
{
    // With three words of code, offsets 0, 4 and 8 pass; 12 is index 3 and fails, as does 6, which
    // is not on a word.
    if (offset % 4 != 0 || offset / 4 >= code.size()) return false;
    *word = &code[offset / 4];
    return true;
}

struct Expression
{
    std::vector<uint32_t> code;
    std::vector<std::string> strings;
};

// Reads one expression and links it; false when the request is malformed.
bool ReadExpression(IBuffer* b, Expression* e)
{
    // The name is read to move past it; linking does not use it.
    std::string name;
    uint32_t size = 0;
    if (!ReadText(b, &name) || !ReadU32(b, &size)) return false;
    if (size > static_cast<uint32_t>(b->BytesLeft()) || size % 4 != 0) return false;
    e->code.assign(size / 4, 0);
    if (size > 0) b->ReadBytes(e->code.data(), 1, static_cast<int32_t>(size));
    for (uint32_t& w : e->code) // the code arrives little-endian
    {
        // Rewriting in place works because the whole value is built from the bytes before w is
        // assigned.
        const auto* p = reinterpret_cast<const uint8_t*>(&w);
        w = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
            static_cast<uint32_t>(p[3]) << 24;
    }
    // First table: a variable name, a count, then that many pairs of kind and offset.
    uint32_t refs = 0;
    if (!ReadU32(b, &refs)) return false;
    for (uint32_t i = 0; i < refs; ++i)
    {
        std::string variable;
        uint32_t count = 0;
        if (!ReadText(b, &variable) || !ReadU32(b, &count)) return false;
        for (uint32_t k = 0; k < count; ++k)
        {
            uint32_t kind = 0, offset = 0;
            if (!ReadU32(b, &kind) || !ReadU32(b, &offset)) return false;
            uint32_t* word = nullptr;
            // The offset names the instruction's first word and the word after it is patched:
            // offset 8 changes word 3. The limit keeps offset + 4 from wrapping round to the start
            // of the code.
            if (offset > UINT32_MAX - 4 || !WordAt(e->code, offset + 4, &word)) return false;
            // The lookup is repeated for each use because the kind may differ between them. The id
            // replaces the low 28 bits and the word's top four bits stay: 0xa0000000 with id 0x12
            // becomes 0xa0000012.
            const int32_t id = Code_Variable_FindByName(variable.c_str(), static_cast<int32_t>(kind));
            *word = (*word & 0xf0000000u) | (static_cast<uint32_t>(id) & 0x0fffffffu);
        }
    }
    // Second table: a function name, a count, then offsets alone. The name is looked up once and
    // the id replaces the whole operand word.
    if (!ReadU32(b, &refs)) return false;
    for (uint32_t i = 0; i < refs; ++i)
    {
        std::string function;
        uint32_t count = 0;
        if (!ReadText(b, &function) || !ReadU32(b, &count)) return false;
        int32_t id = FUNCTION_ID_NONE;
        Function_Find(function.c_str(), &id);
        for (uint32_t k = 0; k < count; ++k)
        {
            uint32_t offset = 0;
            uint32_t* word = nullptr;
            if (!ReadU32(b, &offset) || offset > UINT32_MAX - 4 || !WordAt(e->code, offset + 4, &word)) return false;
            *word = static_cast<uint32_t>(id);
        }
    }
    uint32_t strings = 0;
    // Each text needs at least its 4-byte count, so 40 bytes left can hold 10 strings at most.
    // Checking this first bounds the resize.
    if (!ReadU32(b, &strings) || strings > static_cast<uint32_t>(b->BytesLeft()) / 4) return false;
    e->strings.resize(strings);
    for (std::string& s : e->strings)
        if (!ReadText(b, &s)) return false;
    // Last table: each offset marks the word before it, so 12 rewrites word 2. Offsets below 4
    // have no word before them.
    uint32_t marks = 0;
    if (!ReadU32(b, &marks)) return false;
    for (uint32_t k = 0; k < marks; ++k)
    {
        uint32_t offset = 0;
        uint32_t* word = nullptr;
        if (!ReadU32(b, &offset) || offset < 4 || !WordAt(e->code, offset - 4, &word)) return false;
        *word = 0xc0070000u;
    }
    return !e->code.empty();
}

// The stack an expression runs on.
constexpr int32_t EXPRESSION_STACK_BYTES = 16384;

// Runs the linked expression with self and other of the paused code, or of a scratch
// instance when no code runs; false when it raised a runtime error.
bool RunExpression(Expression* e, ScriptValue* result)
{
    const size_t bytes = e->code.size() * 4;
    auto* words = static_cast<uint32_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    std::memcpy(words, e->code.data(), bytes);
    CCode body(-1, 0);
    body.name = "watch";
    body.bytecode = new VMBuffer(static_cast<int32_t>(bytes), 0, 0, words, true);
    std::unique_ptr<CInstance> scratch;
    // With no frame to borrow from, one temporary instance serves as both self and other; it lives
    // until this function returns, after the code has run.
    if (!VM_CurrentFrame) scratch = std::make_unique<CInstance>(0.0f, 0.0f, 0, 0, false);
    CInstance* self = VM_CurrentFrame ? VM_CurrentFrame->self : scratch.get();
    CInstance* other = VM_CurrentFrame ? VM_CurrentFrame->other : scratch.get();
    TBObjectBase* locals = VM_CurrentFrame ? VM_CurrentFrame->locals : nullptr;
    // The step request waits while the expression runs; errors end only the expression.
    const DebuggerStateRecord saved = DebuggerState;
    DebuggerState.stepKind = DEBUG_STEP_NONE;
    DebuggerState.pauseRequested = false;
    // The outer table is kept so that a nested run puts it back. The pointer must not outlive this
    // call, since the strings belong to the caller's Expression.
    std::vector<std::string>* outerStrings = s_strings;
    s_strings = &e->strings;
    const bool capture = ErrorCaptureFlag;
    const bool pending = RuntimeErrorPending;
    // Clearing the pending flag makes its value after the run speak for this expression alone.
    ErrorCaptureFlag = true;
    RuntimeErrorPending = false;
    // The result must hold a valid value on entry, as it is released here; it reads undefined if
    // the code returns nothing.
    ScriptValue_Release(result);
    ScriptValue_SetUndefined(result);
    VM_ExecCodeOnStack(EXPRESSION_STACK_BYTES, &body, self, other, result, locals);
    // Read before the next lines put the outer flags back over it.
    const bool failed = RuntimeErrorPending;
    ErrorCaptureFlag = capture;
    RuntimeErrorPending = pending;
    s_strings = outerStrings;
    // Two fields are restored rather than the whole record, so other changes made to DebuggerState
    // during the run remain.
    DebuggerState.stepKind = saved.stepKind;
    DebuggerState.pauseRequested = saved.pauseRequested;
    return !failed;
}
} // namespace

// Null when no expression is running or the index is past its strings. The text is valid only
// while that expression's strings live.
const char* Debug_StringTableEntry(uint32_t index)
{
    if (!s_strings || index >= s_strings->size()) return nullptr;
    return (*s_strings)[index].c_str();
}

void Debug_EvaluateExpression(ScriptValue* result, IBuffer* request)
{
    Expression e;
    if (!ReadExpression(request, &e) || !RunExpression(&e, result))
    {
        ScriptValue_Release(result);
        ScriptValue_InitUnset(result);
        // RunExpression has already restored the outer error flag, so failure is signalled again
        // after the message is stored.
        ScriptValue_MakeString(result, "Unable to evaluate");
        RuntimeErrorPending = true;
    }
}

// Failure returns 0.0, the same number as a condition that is false; RuntimeErrorPending tells the
// two apart.
double Debug_EvaluateCondition(const uint8_t* condition, int32_t size)
{
    if (!condition || size <= 0)
    {
        RuntimeErrorPending = true;
        return 0.0;
    }
    IBuffer view(const_cast<uint8_t*>(condition), size, buffer_fixed, 1, false);
    Expression e;
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    if (!ReadExpression(&view, &e) || !RunExpression(&e, &value))
    {
        ScriptValue_Release(&value);
        RuntimeErrorPending = true;
        return 0.0;
    }
    const double d = ScriptValue::ToReal(&value);
    ScriptValue_Release(&value);
    return d;
}
