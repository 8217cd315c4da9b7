// VM_Listing: bytecode as text for people: the instruction listing, and the source line and
// text of a code position for error reports and the debugger.
#pragma once

#include <cstddef>
#include <cstdint>

class CCode;
struct tagIConsole;
class VMBuffer;

// A growable text that the listing builds line by line.
struct TextBuilder
{
    char* data = nullptr;
    size_t capacity = 0;
    size_t length = 0;
};
// Formats (up to 4096 bytes) and appends, growing the text as needed.
void TextBuilder_Printf(TextBuilder* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TextBuilder_Free(TextBuilder* text);

// The suffix of a type code (".d" ... ".e"; "" for codes 10 to 14) and the mnemonic of an
// opcode byte ("unknown" for a byte without one).
const char* Code_TypeSuffix(int type);
const char* Code_OpcodeName(uint8_t opcode);

// Bytes a value of the type takes on the operand stack: 8 for double and int64, 16 for
// variable, 4 for float, int32, bool and string, 0 for every other code.
int VM_StackSize(int type);

// One entry of a code body's position table: a code position and the text position (in
// characters) of the source it came from. The table is a VMBuffer of such entries sorted
// by code position; its size is in bytes.
struct CodeLineEntry
{
    int32_t codePosition;
    int32_t textPosition;
};
// The entry with the greatest code position not above position; null without a table or
// when the first entry is already above it.
const CodeLineEntry* Code_FindLineEntry(const VMBuffer* table, int32_t position);
// The source line (from 1) of the entry in the text; -1 without an entry or text. A
// "#line NAME N" directive met at the start of a line ends the walk: the line is N plus the
// lines before the directive, minus 1, and *name (when given) becomes a new copy of NAME
// (freed with MemoryManager::Free); otherwise *name is left alone.
int32_t Code_GetSourceLine(const CodeLineEntry* entry, const char* text, char** name);
// The text of the entry's source line (in a buffer that the next call reuses), or
// "<unknown source line>" without an entry or text.
const char* Code_GetSourceLineText(const CodeLineEntry* entry, const char* text);

// Gives a bytecode body its source text and position table from the debug side file's
// "DBGI" record of the code index, when the side file is loaded and the record lies whole
// inside it; otherwise the body keeps none.
void Code_LoadDebugTables(CCode* code, int32_t codeIndex);

// The listing of a body's code: one line per instruction with its position, word, bytes,
// mnemonic and decoded operand, printed to the console. codeName names the body's local
// variables.
void Code_Dump(const VMBuffer* code, tagIConsole* console, const char* codeName = nullptr);
// The listing as text (the caller frees it with TextBuilder_Free).
void Code_DumpText(const VMBuffer* code, TextBuilder* out, const char* codeName = nullptr);

// When set, VM_ExecCode prints the listing of every body it starts to the debug console.
extern bool VM_CodeDumpFlag;

// The release-mode switch of psl_release_mode: stores the flag, then installs the fast forms
// of the checked built-ins (on) or the forms that report bad arguments (off).
void ReleaseMode_Set(bool on);
// The last choice (false at start: the reporting forms).
bool ReleaseMode_Get();
