// VM_Listing: bytecode as text for people: the instruction listing, and the source line and
// text of a code position.
#include "Files/Code/VM_Listing.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Base/Utf8.h"
#include "Files/Buffer/Buffer_Vertex.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Instr.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

// Turns bytecode into readable listing lines and maps a code position back to a line of source
// text. Code_DumpText walks a body instruction by instruction into a TextBuilder, and Code_Dump
// sends that text to a console. For an error report, VM_GetErrorLocation takes the current frame's
// mark, finds the table entry that covers it, and walks the source text up to that entry's
// character position. Code_LoadDebugTables attaches such a table and text to a body. The location
// results sit in static storage, so the next call overwrites them. The release-mode flag at the
// end also switches the vertex writers and grid accessors.
bool VM_CodeDumpFlag = false;

namespace
{
// Handed to the memory manager with __LINE__ to mark where an allocation was made.
const char* const LISTING_FILE = "Files\\Code\\VM_Listing";

// Sixteen entries, so that a type code masked with 15 stays inside the table: code 2 gives ".i",
// code 15 gives ".e".
const char* const TYPE_SUFFIXES[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                       ".~", ".u", "",   "",   "",   "",   "",   ".e"};

struct OpcodeName
{
    uint8_t opcode;
    const char* name;
};
// Searched from the front by Code_OpcodeName. Both VMOP_CALLV and VMOP_CALL read as "call", so the
// name alone does not tell them apart in a listing; the instruction word does.
constexpr OpcodeName OPCODE_NAMES[] = {
    {VMOP_POPV, "popv"},   {VMOP_CONV, "conv"},     {VMOP_MUL, "mul"},     {VMOP_DIV, "div"},
    {VMOP_REM, "rem"},     {VMOP_MOD, "mod"},       {VMOP_ADD, "add"},     {VMOP_SUB, "sub"},
    {VMOP_AND, "and"},     {VMOP_OR, "or"},         {VMOP_XOR, "xor"},     {VMOP_NEG, "neg"},
    {VMOP_NOT, "not"},     {VMOP_SHL, "shl"},       {VMOP_SHR, "shr"},     {VMOP_SET, "set"},
    {VMOP_POP, "pop"},     {VMOP_PUSHV, "pushv"},   {VMOP_PUSHI, "push.i"}, {VMOP_DUP, "dup"},
    {VMOP_CALLV, "call"},  {VMOP_RET, "ret"},       {VMOP_EXIT, "exit"},   {VMOP_POPZ, "popz"},
    {VMOP_B, "b"},         {VMOP_BT, "bt"},         {VMOP_BF, "bf"},       {VMOP_PUSHENV, "pushenv"},
    {VMOP_POPENV, "popenv"}, {VMOP_PUSH, "push"},   {VMOP_PUSHL, "push.l"}, {VMOP_PUSHG, "push.g"},
    {VMOP_PUSHB, "push.b"}, {VMOP_CALL, "call"},    {VMOP_BREAK, "break"},
};

constexpr const char UNKNOWN_SOURCE_LINE[] = "<unknown source line>";
// Static, because Code_GetSourceLineText returns a pointer to it. It holds at most 1023 bytes of a
// line and the terminator.
char s_lineText[1024];

// The text of game string table entry index, or null.
const char* GameString(uint32_t index)
{
    // The bound is checked before the table is touched, since the index comes straight from an
    // operand in the bytecode.
    if (!StringChunkList || index >= StringChunkCount) return nullptr;
    uint32_t record;
    // Each table entry is a 4-byte offset. The 4ull keeps the multiplication in 64 bits, so a
    // large index cannot wrap, and memcpy puts no alignment demand on the chunk.
    std::memcpy(&record, StringChunkList + 4ull * index, 4);
    const GameDataReader& r = GameDataView;
    const char* text;
    uint32_t length;
    // An offset of 0 counts as no string, just like a record that the reader rejects.
    if (record == 0 || !r.LengthText(record, &text, &length)) return nullptr;
    return text;
}

// The column counts from lineStart and not from the start of the text, because the builder already
// holds the earlier lines.
void PadTo(TextBuilder* out, size_t lineStart, size_t column)
{
    // At least one space, so that the columns stay apart when one runs long.
    do
        TextBuilder_Printf(out, " ");
    while (out->length - lineStart < column);
}

// The operand column of an instruction whose operand bytes are all inside the code.
void Operand(TextBuilder* out, uint32_t word, const uint8_t* operand, int32_t position, const char* codeName)
{
    uint8_t opcode = VM_Opcode(word);
    // Without bit 0x40 there is no operand to decode. Bit 0x20 then marks a branch, whose offset
    // counts 4-byte words from the branch itself: at position 0x20 an offset of -3 gives 0x20 - 12
    // = 0x14.
    if (!(opcode & 0x40))
    {
        if (opcode & 0x20)
            TextBuilder_Printf(out, "0x%08x", static_cast<uint32_t>(position + 4 * VM_BranchOffset(word)));
        return;
    }
    // The first type decides how the operand bytes are read. They are copied with memcpy because
    // an 8-byte operand follows a 4-byte word and need not lie on an 8-byte boundary.
    switch (VM_Type1(word))
    {
    case VMT_DOUBLE:
    {
        double d;
        std::memcpy(&d, operand, 8);
        TextBuilder_Printf(out, "%f", d);
        break;
    }
    case VMT_FLOAT:
    {
        float f;
        std::memcpy(&f, operand, 4);
        TextBuilder_Printf(out, "%f", static_cast<double>(f));
        break;
    }
    case VMT_INT:
    {
        int32_t i;
        std::memcpy(&i, operand, 4);
        // For a call, a value from 0 up to FUNCTION_ID_SCRIPT_BASE is an index into the built-in
        // functions. If that table is absent or shorter than the index, the plain number is
        // printed instead.
        if (opcode == VMOP_CALL && i >= 0 && i < FUNCTION_ID_SCRIPT_BASE)
        {
            if (i < BuiltinFunctionCount && BuiltinFunctions)
                TextBuilder_Printf(out, "%s", BuiltinFunctions[i].name);
            else
                TextBuilder_Printf(out, "%d", i);
        }
        else
        {
            TextBuilder_Printf(out, "%d", i);
        }
        break;
    }
    case VMT_INT64:
    {
        int64_t l;
        std::memcpy(&l, operand, 8);
        TextBuilder_Printf(out, "%lld", static_cast<long long>(l));
        break;
    }
    case VMT_BOOL:
    {
        int32_t b;
        std::memcpy(&b, operand, 4);
        TextBuilder_Printf(out, "%s", b ? "true" : "false");
        break;
    }
    case VMT_VARIABLE:
    {
        uint32_t ref;
        std::memcpy(&ref, operand, 4);
        // Without this flag the reference is not looked up, because the scope below is taken from
        // the word's immediate.
        if (!(ref & VM_REF_TARGET_IMMEDIATE))
        {
            TextBuilder_Printf(out, "$unknown$");
            break;
        }
        // The name lookup expects ids shifted by 100000: an immediate of 5 with VM_REF_TARGET_ID
        // set is looked up as scope 100005, without it as scope 5.
        int32_t scope = VM_Immediate(word) + ((ref & VM_REF_TARGET_ID) ? 100000 : 0);
        const char* name = Code_Variable_GetName(codeName, scope, VM_RefSlot(ref));
        TextBuilder_Printf(out, "$%s$", name ? name : "<unknown variable>");
        break;
    }
    case VMT_STRING:
    {
        uint32_t index;
        std::memcpy(&index, operand, 4);
        const char* text = GameString(index);
        // A missing string prints as an empty pair of quotes, so the listing goes on.
        TextBuilder_Printf(out, "\"%s\"", text ? text : "");
        break;
    }
    case VMT_SECSTRING:
    {
        // The secondary table: the texts of the debugger expression that runs now.
        uint32_t index;
        std::memcpy(&index, operand, 4);
        const char* text = Debug_StringTableEntry(index);
        TextBuilder_Printf(out, "\"%s\"", text ? text : "");
        break;
    }
    // The value sits in the instruction word itself, so the operand pointer is not read.
    case VMT_INT16:
        TextBuilder_Printf(out, "%d", VM_Immediate(word));
        break;
    default:
        break;
    }
}
} // namespace

void TextBuilder_Printf(TextBuilder* text, const char* format, ...)
{
    char part[4096];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(part, sizeof part, format, args);
    va_end(args);
    // A formatting error (negative) and an empty result (zero) both leave the text as it was.
    if (n <= 0) return;
    // vsnprintf returns the length the whole text would have had, not what it stored. A result of
    // 5000 is therefore cut to the 4095 bytes that part really holds.
    size_t add = static_cast<size_t>(n) < sizeof part ? static_cast<size_t>(n) : sizeof part - 1;
    // The extra byte is for the terminator, which length does not count.
    if (text->length + add + 1 > text->capacity)
    {
        // Doubling the need keeps the number of reallocations low: a first append of 10 bytes asks
        // for (0 + 10 + 1) * 2 = 22.
        size_t capacity = (text->length + add + 1) * 2;
        void* grown = MemoryManager::Realloc(text->data, capacity, LISTING_FILE, __LINE__);
        // The builder's fields change only after the allocation succeeded; otherwise this append
        // is dropped and the earlier text stays.
        if (!grown) return;
        text->data = static_cast<char*>(grown);
        text->capacity = capacity;
    }
    std::memcpy(text->data + text->length, part, add);
    text->length += add;
    text->data[text->length] = '\0';
}

void TextBuilder_Free(TextBuilder* text)
{
    // Resetting the fields after the free leaves an empty builder, with no pointer to the released
    // text.
    MemoryManager::Free(text->data);
    *text = TextBuilder{};
}

const char* Code_TypeSuffix(int type)
{
    return TYPE_SUFFIXES[type & 15];
}

const char* Code_OpcodeName(uint8_t opcode)
{
    for (const OpcodeName& o : OPCODE_NAMES)
        if (o.opcode == opcode) return o.name;
    return "unknown";
}

int VM_StackSize(int type)
{
    // The size a value of the type has on the stack by itself: the secondary string and
    // int16, which take 4 bytes only in the form their push gives them, count 0 here.
    switch (type)
    {
    case VMT_DOUBLE:
    case VMT_INT64:
        return 8;
    case VMT_VARIABLE:
        return 16;
    case VMT_FLOAT:
    case VMT_INT:
    case VMT_BOOL:
    case VMT_STRING:
        return 4;
    default:
        return 0;
    }
}

const CodeLineEntry* Code_FindLineEntry(const VMBuffer* table, int32_t position)
{
    // The table's size is in bytes, and a table shorter than one entry counts as none. This also
    // guards the read of entries[0] below.
    if (!table || !table->words || table->size < static_cast<int32_t>(sizeof(CodeLineEntry))) return nullptr;
    const auto* entries = reinterpret_cast<const CodeLineEntry*>(table->words);
    size_t count = static_cast<size_t>(table->size) / sizeof(CodeLineEntry);
    // Needed by the search below, which takes for granted that the entry at low is not above the
    // position.
    if (entries[0].codePosition > position) return nullptr;
    // The last entry at or before the position (the table is sorted by code position).
    size_t low = 0, high = count;
    // Throughout, the entry at low is at or before the position and the one at high is past it, or
    // high is the count. With positions 0, 8 and 20 and a query of 12, low moves to 1, high to 2,
    // and entry 1 is returned.
    while (high - low > 1)
    {
        size_t mid = low + (high - low) / 2;
        if (entries[mid].codePosition <= position)
            low = mid;
        else
            high = mid;
    }
    return &entries[low];
}

int32_t Code_GetSourceLine(const CodeLineEntry* entry, const char* text, char** name)
{
    if (!entry || !text) return -1;
    // The limit is a byte count while textPosition counts characters; a text never has more
    // characters than bytes, so the clamp only cuts positions past the end. An empty text gives a
    // limit of -1 and so no line.
    int64_t limit = static_cast<int64_t>(std::strlen(text)) - 1;
    int64_t p = entry->textPosition < limit ? entry->textPosition : limit;
    if (p < 0) return -1;
    static const char DIRECTIVE[] = "#line ";
    int32_t n = 0;
    const char* cursor = text;
    for (int64_t consumed = 0; consumed < p && *cursor; ++consumed)
    {
        uint32_t c = Utf8_Decode(&cursor);
        // A sequence cut off by the end of the text ends the walk.
        if (c == UTF8_TRUNCATED && !*cursor) break;
        if (c != '\n') continue;
        ++n;
        // The test runs just after a newline was consumed, with the cursor on the first character
        // of the new line.
        if (std::strncmp(cursor, DIRECTIVE, sizeof DIRECTIVE - 1) != 0) continue;
        // "#line NAME N": the walk stops at the directive.
        const char* run = cursor + sizeof DIRECTIVE - 1;
        const char* runEnd = run;
        while (*runEnd && *runEnd != ' ' && *runEnd != '\n')
            ++runEnd;
        const char* number = runEnd;
        while (*number == ' ')
            ++number;
        int32_t value = 0;
        bool negative = *number == '-';
        if (negative) ++number;
        // The bound keeps the value inside int32: the last step starts from at most 99999999 and
        // ends at most at 999999999.
        while (*number >= '0' && *number <= '9' && value < 100000000)
            value = value * 10 + (*number++ - '0');
        if (negative) value = -value;
        if (name)
        {
            size_t length = static_cast<size_t>(runEnd - run);
            *name = static_cast<char*>(MemoryManager::Alloc(length + 1, LISTING_FILE, __LINE__, false));
            // After a failed allocation *name is null, and the line is still returned.
            if (*name)
            {
                std::memcpy(*name, run, length);
                (*name)[length] = '\0';
            }
        }
        // n counts the newline in front of the directive too. For "#line foo 10" on the third
        // line, n is 2 and the result is 10 + 2 - 1 = 11.
        return value + n - 1;
    }
    return n + 1;
}

const char* Code_GetSourceLineText(const CodeLineEntry* entry, const char* text)
{
    if (!entry || !text) return UNKNOWN_SOURCE_LINE;
    int64_t limit = static_cast<int64_t>(std::strlen(text)) - 1;
    // Same clamp as in Code_GetSourceLine, but an empty text gives an empty line here, because the
    // loop does not run.
    int64_t p = entry->textPosition < limit ? entry->textPosition : limit;
    const char* cursor = text;
    const char* lineStart = text;
    for (int64_t consumed = 0; consumed < p && *cursor; ++consumed)
    {
        uint32_t c = Utf8_Decode(&cursor);
        // Directives are ignored here: the text shown is the physical line, whatever number a
        // "#line" gives it.
        if (c == '\n') lineStart = cursor;
    }
    size_t length = 0;
    while (lineStart[length] && lineStart[length] != '\n' && length < sizeof s_lineText - 1)
        ++length;
    std::memcpy(s_lineText, lineStart, length);
    s_lineText[length] = '\0';
    return s_lineText;
}

bool VM_GetErrorLocation(VMErrorLocation* out)
{
    // Owned by this function and handed out as out->sourceName, which therefore stays valid only
    // until a later call frees it.
    static char* s_sourceName = nullptr; // from the last "#line " directive met
    *out = VMErrorLocation{false, false, nullptr, nullptr, -1, nullptr};
    const VMFrame* f = VM_CurrentFrame;
    if (!f) return false;
    out->running = true;
    out->codeName = f->name;
    // A frame without a table still counts as running; the caller sees its name, with line -1 and
    // no text.
    if (!f->positionTable) return true;
    out->hasLineTable = true;
    MemoryManager::Free(s_sourceName);
    // Cleared because Code_GetSourceLine writes the name only when it meets a directive; otherwise
    // the freed pointer would be handed out again.
    s_sourceName = nullptr;
    const CodeLineEntry* entry = Code_FindLineEntry(f->positionTable, f->mark);
    out->line = Code_GetSourceLine(entry, f->sourceText, &s_sourceName);
    out->lineText = Code_GetSourceLineText(entry, f->sourceText);
    out->sourceName = s_sourceName;
    return true;
}

void Code_LoadDebugTables(CCode* code, int32_t codeIndex)
{
    if (!code || codeIndex < 0 || !DebugInfoDBGI || !DebugInfoImage) return;
    const GameDataReader r(DebugInfoImage, DebugInfoSize);
    uint64_t table = static_cast<uint64_t>(DebugInfoDBGI - DebugInfoImage);
    uint32_t count, record, textOffset, words;
    // The table is a count followed by 4-byte record offsets. A record holds the text offset, the
    // number of table words and then the words. An offset that is no multiple of 4 is refused
    // because the words are used in place as uint32_t.
    if (!r.U32(table, &count) || static_cast<uint32_t>(codeIndex) >= count ||
        !r.U32(table + 4 + 4ull * static_cast<uint32_t>(codeIndex), &record) || record == 0 || record % 4 != 0 ||
        !r.U32(record, &textOffset) || !r.U32(record + 4ull, &words))
        return;
    const char* text = nullptr;
    // A text offset of 0, or a string that does not read, leaves the body's present source text in
    // place.
    if (textOffset != 0 && r.String(textOffset, &text) && text) code->sourceText = text;
    code->textCopy = code->sourceText;
    // Whole entries only: a table whose words run outside the side file is left out.
    uint64_t bytes = 4ull * (words & ~1u);
    // Clearing the low bit of the word count above drops half an entry: 7 words become 6, which is
    // 24 bytes or three entries. The upper bound is there because VMBuffer takes the size as an
    // int32.
    if (bytes == 0 || !r.Has(record + 8ull, bytes) || bytes > INT32_MAX) return;
    auto* entries = reinterpret_cast<uint32_t*>(DebugInfoImage + record + 8);
    // A table from an earlier load is deleted first, so loading twice does not leak it.
    delete code->positionTable;
    code->positionTable = new VMBuffer(static_cast<int32_t>(bytes), 0, 0, entries, false);
}

void Code_DumpText(const VMBuffer* code, TextBuilder* out, const char* codeName)
{
    if (!code || !code->words || code->size <= 0) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(code->words);
    // Rounded down to whole words, so that a full word can be read at each position: a size of 10
    // lists 8 bytes.
    const int32_t size = code->size & ~3;
    for (int32_t position = 0; position < size;)
    {
        uint32_t word;
        std::memcpy(&word, bytes + position, 4);
        int32_t length = VM_InstructionSize(word);
        bool whole = length <= size - position; // an operand cut off by the end is not read
        int32_t shown = whole ? length : size - position;
        size_t lineStart = out->length;
        TextBuilder_Printf(out, "[%08x] %08x : ", static_cast<uint32_t>(position), word);
        for (int32_t i = 0; i < shown; ++i)
            TextBuilder_Printf(out, "%02x", bytes[position + i]);
        // The prefix takes 22 characters. A 4-byte instruction adds 8 hex digits and is padded
        // from 30 to 36; an 8-byte one already ends at 38 and gets a single space.
        PadTo(out, lineStart, 36);
        uint8_t opcode = VM_Opcode(word);
        TextBuilder_Printf(out, "%s", Code_OpcodeName(opcode));
        // Opcodes with bit 0x20 get no type suffix, and bit 0x80 leaves out the second one.
        if (!(opcode & 0x20))
        {
            TextBuilder_Printf(out, "%s", Code_TypeSuffix(VM_Type1(word)));
            if (!(opcode & 0x80)) TextBuilder_Printf(out, "%s", Code_TypeSuffix(VM_Type2(word)));
        }
        PadTo(out, lineStart, 46);
        if (whole) Operand(out, word, bytes + position + 4, position, codeName);
        TextBuilder_Printf(out, "\n");
        if (!whole) break;
        position += length;
    }
}

void Code_Dump(const VMBuffer* code, tagIConsole* console, const char* codeName)
{
    if (!console) return;
    TextBuilder text;
    Code_DumpText(code, &text, codeName);
    // One line at a time: a console formats into a bounded buffer.
    for (char* line = text.data; line && *line;)
    {
        // The line is cut in place by overwriting its newline, which is fine because the text is
        // freed right after.
        char* end = std::strchr(line, '\n');
        if (end) *end = '\0';
        console->Printf("%s\n", line);
        if (!end) break;
        line = end + 1;
    }
    TextBuilder_Free(&text);
}

// ---- The release-mode switch ------------------------------------------------------------------

namespace
{
bool s_releaseMode = false;
}

void ReleaseMode_Set(bool on)
{
    s_releaseMode = on;
    // Both selectors take the opposite of the release flag: true asks for the checking forms.
    VertexBuffer_SelectWriters(!on);
    DsGrid_SelectAccessors(!on);
}

bool ReleaseMode_Get()
{
    return s_releaseMode;
}
