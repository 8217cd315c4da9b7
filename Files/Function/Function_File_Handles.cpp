// Function_File: the text-file, binary-file and legacy-file built-ins and their tables.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "Files/Base/Common.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/LoadSaveFOpen.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "host/os/os_files.h"

#define FILE_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define UNUSED_CALL_ARGS (void)self, (void)other, (void)argc

namespace
{
constexpr int32_t FILE_SLOTS = 32; // slot 0 is never given out by the openers

// The line feeds of one block of a file's bytes, one bit per byte (4 KB: it stays in the
// first-level cache with the lines read from it).
constexpr int32_t LINE_FEED_WORDS = 64;
constexpr int32_t LINE_FEED_BLOCK = LINE_FEED_WORDS * 64;

// A text file: free (0), open for reading (1) or for writing (2). A file read line by line
// keeps where the line feeds lie in the block of its bytes being read: one pass marks a whole
// block, and the lines of the block are found from the marks (the bytes do not change while
// the file is open for reading).
struct TextSlot
{
    char* name = nullptr;
    LoadSaveFile* handle = nullptr;
    int32_t state = 0;
    // The handle's bytes while the file is open for reading (state 1 with a handle), else null:
    // the reading built-ins test and reach them in one step.
    IBuffer* reading = nullptr;
    int32_t lineFeedBlock = -1; // the marked block's first byte, -1 while none is marked
    // Two words past the block stay without marks: the search of a line may read them.
    uint64_t lineFeeds[LINE_FEED_WORDS + 2] = {};
};
TextSlot s_text[FILE_SLOTS];

// A binary file: mode 0 read, 1 write, 2 read and write.
struct BinarySlot
{
    char* name = nullptr; // the resolved path
    int32_t mode = 0;
    LoadSaveFile* handle = nullptr;
    bool inUse = false;
};
BinarySlot s_binary[FILE_SLOTS];

// The single legacy file: closed (0), reading (1) or writing (2).
struct LegacyFile
{
    char* name = nullptr;
    FILE* stream = nullptr;
    int32_t state = 0;
};
LegacyFile s_legacy;

constexpr int32_t LEGACY_LINE = 1024; // 1023 characters and the terminator

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

void SetText(ScriptValue* result, const char* text, size_t length)
{
    ScriptValue_Release(result);
    // No bytes (a line read at the end of a file) still make a text, the empty one.
    ScriptValue_MakeStringLen(result, text ? text : "", length);
}

void Report(const char* text)
{
    Error_ReportAction(text, false);
}

void FreeName(char** name)
{
    MemoryManager::Free(*name);
    *name = nullptr;
}

std::string Mapped(int (*map)(char*, size_t, const char*), const char* name)
{
    char path[LOADSAVE_PATH_SIZE];
    map(path, sizeof path, name);
    return path;
}

// The path a file opened for writing takes: the name mapped into the save area (and its
// folders made); empty for a name the mapping refuses, which opens nothing.
std::string SaveAreaWritePath(const char* name)
{
    std::string path = Mapped(LoadSave_MapToSave, name);
    if (!path.empty()) File_CreateParentDirectory(path.c_str());
    return path;
}

// The path of a file opened for reading: the save area's copy, else the one shipped with the
// game; empty when there is neither.
std::string ExistingFilePath(const char* name)
{
    if (LoadSave_SaveFileExists(name)) return Mapped(LoadSave_MapToSave, name);
    if (LoadSave_BundleFileExists(name)) return Mapped(LoadSave_MapToBundle, name);
    return {};
}

// ---- Text files ---------------------------------------------------------------------------------

// The first free text slot, or 0 after the report.
int32_t FreeTextSlot()
{
    for (int32_t i = 1; i < FILE_SLOTS; ++i)
        if (s_text[i].state == 0) return i;
    Report("Cannot open another file (maximum exceeded).");
    return 0;
}

bool ValidText(int32_t id)
{
    return id >= 1 && id < FILE_SLOTS;
}

// A file id argument with the common case (a real inside the 32-bit range) inline; other kinds
// and values take the general conversion, which gives the same result for those reals.
inline int32_t FileIdArg(const ScriptValue* args, int n)
{
    const ScriptValue& a = args[n];
    if (a.Is(ValueKind::Real) && a.real > -2147483649.0 && a.real < 2147483648.0) return static_cast<int32_t>(a.real);
    return Arg_GetInt32(args, n);
}

// The slot of a text file open for reading, or null after the report (every read of a line
// or value starts here, so inline).
inline TextSlot* TextSlotForReading(const ScriptValue* args)
{
    // A real naming a slot (the common case) is its id truncated, as the conversion gives it.
    const ScriptValue& a = args[0];
    if (a.Is(ValueKind::Real) && a.real >= 1.0 && a.real < FILE_SLOTS)
    {
        TextSlot& slot = s_text[static_cast<int32_t>(a.real)];
        if (slot.reading) return &slot;
    }
    else
    {
        int32_t id = FileIdArg(args, 0);
        if (ValidText(id) && s_text[id].reading) return &s_text[id];
    }
    Report("File is not opened for reading.");
    return nullptr;
}

// The handle of a text file open for reading, or null after the report.
inline LoadSaveFile* TextForReading(const ScriptValue* args)
{
    TextSlot* slot = TextSlotForReading(args);
    return slot ? slot->handle : nullptr;
}

// The handle of the text file of that id open for writing, or null after the report. The
// writers that convert a value after finding the file find it again once the value is
// converted: a script object's toString or valueOf, run by that conversion, may close it.
LoadSaveFile* TextForWritingId(int32_t id)
{
    if (ValidText(id) && s_text[id].state == 2 && s_text[id].handle) return s_text[id].handle;
    Report("File not opened for writing.");
    return nullptr;
}

LoadSaveFile* TextForWriting(const ScriptValue* args)
{
    return TextForWritingId(Arg_GetInt32(args, 0));
}

void CloseTextSlot(TextSlot& slot)
{
    FreeName(&slot.name);
    LoadSave_CloseFile(slot.handle);
    slot.handle = nullptr;
    slot.state = 0;
    slot.reading = nullptr;
    slot.lineFeedBlock = -1;
}

// Opens the path into the slot with the mode; -1 with the line on the release console when
// the path is empty or does not open.
int32_t OpenTextSlot(int32_t slot, const std::string& path, const char* mode, int32_t state, const char* shown)
{
    LoadSaveFile* handle = path.empty() ? nullptr : LoadSave_OpenFile(path.c_str(), mode);
    if (!handle)
    {
        ReleaseConsole->Printf("ERROR!!! :: Failed to open file: %s\n", path.empty() ? shown : path.c_str());
        return -1;
    }
    s_text[slot].name = Text_Duplicate(path.c_str());
    s_text[slot].handle = handle;
    s_text[slot].state = state;
    s_text[slot].reading = state == 1 ? handle->buffer : nullptr;
    s_text[slot].lineFeedBlock = -1;
    return slot;
}

// A slot is claimed: its old name goes; a slot left with a handle (never the case after a
// close) is closed first.
int32_t ClaimTextSlot()
{
    int32_t slot = FreeTextSlot();
    if (slot == 0) return 0;
    FreeName(&s_text[slot].name);
    if (s_text[slot].handle) CloseTextSlot(s_text[slot]);
    return slot;
}

// The name argument of a text file's opener and a claimed slot (0 after the report). The name
// is converted before the slot is claimed: a script object's toString, run by the conversion,
// may open files of its own, and it takes the free slot it finds then.
int32_t ClaimTextSlotForName(const ScriptValue* args, const char** name)
{
    *name = Arg_GetString(args, 0);
    return ClaimTextSlot();
}

// The file's bytes from the position to the end (none when the position is past it).
std::string_view Remaining(const LoadSaveFile* file)
{
    int32_t position = LoadSave_Tell(file);
    int32_t size = LoadSave_Size(file);
    if (position >= size) return {};
    return {reinterpret_cast<const char*>(file->buffer->data) + position, static_cast<size_t>(size - position)};
}

// Reads bytes from the position up to a CR or LF (not taken; the position stays on it) or
// the end; 255 bytes are passed over.
std::string ReadTextUpToLineEnd(LoadSaveFile* file)
{
    std::string_view rest = Remaining(file);
    size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) end = rest.size();
    std::string text;
    text.reserve(end);
    for (char c : rest.substr(0, end))
        if (static_cast<unsigned char>(c) != 255) text += c;
    LoadSave_Seek(file, static_cast<int32_t>(end), 1);
    return text;
}

// The line feeds of 64 bytes as bits (bit i for byte i).
inline uint64_t LineFeedsOf64(const uint8_t* bytes)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    auto bitsOf = [&](int at)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))));
    };
    return bitsOf(0) | (bitsOf(16) << 16) | (bitsOf(32) << 32) | (bitsOf(48) << 48);
#else
    uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= static_cast<uint64_t>(bytes[i] == '\n') << i;
    return bits;
#endif
}

// The line feeds of the whole 64-byte words of a block into their bits, the next block fetched
// meanwhile (a hint, also past the bytes, where it fetches nothing).
void MarkWholeWords(uint64_t* bits, const uint8_t* bytes, int32_t words, uintptr_t next)
{
    for (int32_t w = 0; w < words; ++w)
    {
        __builtin_prefetch(reinterpret_cast<const void*>(next + 64 * static_cast<uintptr_t>(w)));
        bits[w] = LineFeedsOf64(bytes + 64 * w);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 32-byte compares where the processor has them (the marks are the same bits).
[[gnu::target("avx2")]] void MarkWholeWordsWide(uint64_t* bits, const uint8_t* bytes, int32_t words, uintptr_t next)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    for (int32_t w = 0; w < words; ++w)
    {
        __builtin_prefetch(reinterpret_cast<const void*>(next + 64 * static_cast<uintptr_t>(w)));
        const auto* at = reinterpret_cast<const __m256i*>(bytes + 64 * w);
        const uint32_t low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), lf)));
        const uint32_t high =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), lf)));
        bits[w] = static_cast<uint64_t>(low) | (static_cast<uint64_t>(high) << 32);
    }
}
#endif

// Marks the line feeds of the block starting at the byte (a multiple of the block size); bytes
// past the used ones are never read and carry no mark.
void MarkLineFeeds(TextSlot& slot, const uint8_t* data, int32_t used, int32_t blockStart)
{
    const int32_t whole = std::min(LINE_FEED_BLOCK, used - blockStart) / 64;
    // The next block is fetched while this one is marked: the reading goes on there.
    const uintptr_t next =
        reinterpret_cast<uintptr_t>(data) + static_cast<uintptr_t>(blockStart) + LINE_FEED_BLOCK;
#if defined(__x86_64__) && defined(__GNUC__)
    if (Cpu_HasWideVectors())
        MarkWholeWordsWide(slot.lineFeeds, data + blockStart, whole, next);
    else
#endif
        MarkWholeWords(slot.lineFeeds, data + blockStart, whole, next);
    for (int32_t w = whole; w < LINE_FEED_WORDS; ++w)
    {
        uint64_t bits = 0;
        const int64_t first = static_cast<int64_t>(blockStart) + 64 * w;
        for (int64_t i = first; i < used && i < first + 64; ++i)
            bits |= static_cast<uint64_t>(data[i] == '\n') << (i - first);
        slot.lineFeeds[w] = bits;
    }
    slot.lineFeedBlock = blockStart;
}

// The end of the line starting at the position (past its LF, or the end of the bytes) when the
// position's block is not marked yet or holds no LF after it: the blocks are marked in turn.
[[gnu::noinline]] int32_t LineEndFromLaterBlocks(TextSlot& slot, const uint8_t* data, int32_t used, int32_t position)
{
    int64_t at = position; // 64 bits: the block after the last may start past 2^31 - 1
    while (at < used)
    {
        const int32_t blockStart = static_cast<int32_t>(at) & ~(LINE_FEED_BLOCK - 1);
        if (slot.lineFeedBlock != blockStart) MarkLineFeeds(slot, data, used, blockStart);
        int32_t w = static_cast<int32_t>(at - blockStart) >> 6;
        uint64_t bits = slot.lineFeeds[w] & (~uint64_t{0} << (at & 63));
        while (bits == 0 && ++w < LINE_FEED_WORDS)
            bits = slot.lineFeeds[w];
        if (bits != 0) return blockStart + 64 * w + __builtin_ctzll(bits) + 1;
        at = static_cast<int64_t>(blockStart) + LINE_FEED_BLOCK; // no LF in the rest of the block: the next one
    }
    return used;
}

// The bytes up to and including the next LF, or up to the end; the position moves past them.
// Works on the handle's bytes directly, finding the LF from the marks of its block: every
// line of a file read line by line comes here, and most find their LF in the block already
// marked (the rest of the search stays out of line).
// The end of the line starting at the position (before the end of the bytes) when its LF lies in
// the marked block, past the LF; -1 when the block is not the marked one or holds no LF after it.
// The word of the position and the two after it are read at once and the first LF taken from
// them by selects, not a branch per word (the word of a line's LF changes from line to line
// with its length, and a loop over the words was mispredicted about once a line); a line
// longer than those words goes on word by word.
[[gnu::always_inline]] inline int32_t LineEndInMarkedBlock(const TextSlot& slot, int32_t position)
{
    const int32_t blockStart = position & ~(LINE_FEED_BLOCK - 1);
    if (slot.lineFeedBlock != blockStart) return -1;
    int32_t w = (position - blockStart) >> 6;
    const uint64_t first = slot.lineFeeds[w] & (~uint64_t{0} << (position & 63));
    const uint64_t second = slot.lineFeeds[w + 1], third = slot.lineFeeds[w + 2];
    // The lowest mark of each word that has one (the top bit added changes nothing there); the
    // masks (all ones where a word has no mark) pick the first word with one.
    constexpr uint64_t TOP = uint64_t{1} << 63;
    const int32_t inFirst = __builtin_ctzll(first | TOP), inSecond = 64 + __builtin_ctzll(second | TOP),
                  inThird = 128 + __builtin_ctzll(third | TOP);
    const int32_t noFirst = -static_cast<int32_t>(first == 0), noSecond = -static_cast<int32_t>(second == 0);
    const int32_t offset = inFirst + (noFirst & ((inSecond - inFirst) + (noSecond & (inThird - inSecond))));
    if ((first | second | third) == 0) [[unlikely]]
    {
        w += 2;
        uint64_t bits = 0;
        while (bits == 0 && ++w < LINE_FEED_WORDS)
            bits = slot.lineFeeds[w];
        if (bits == 0) return -1;
        return blockStart + 64 * w + __builtin_ctzll(bits) + 1;
    }
    return blockStart + 64 * w + offset + 1;
}

inline std::string_view ReadLineWithEnd(TextSlot& slot)
{
    IBuffer* b = slot.reading;
    const int32_t position = b->position;
    const int32_t used = b->usedSize;
    if (position >= used) return {};
    int32_t end = LineEndInMarkedBlock(slot, position);
    if (end < 0) end = LineEndFromLaterBlocks(slot, b->data, used, position);
    b->position = end;
    return {reinterpret_cast<const char*>(b->data) + position, static_cast<size_t>(end - position)};
}

// ---- Binary files -------------------------------------------------------------------------------

BinarySlot* OpenBinary(int32_t id)
{
    if (id < 1 || id >= FILE_SLOTS || !s_binary[id].inUse || !s_binary[id].handle) return nullptr;
    return &s_binary[id];
}

// The slot of the binary file of that id, or null after the report (the built-in's own text,
// else the common one); found again, as the text writers do, by the built-ins that convert a
// later argument.
BinarySlot* OpenBinaryOrReportId(int32_t id, const char* notOpenText = "File is not opened.")
{
    BinarySlot* slot = OpenBinary(id);
    if (!slot) Report(notOpenText);
    return slot;
}

BinarySlot* OpenBinaryOrReport(const ScriptValue* args)
{
    return OpenBinaryOrReportId(Arg_GetInt32(args, 0));
}

void CloseBinarySlot(BinarySlot& slot)
{
    LoadSave_CloseFile(slot.handle);
    slot.handle = nullptr;
    FreeName(&slot.name);
    slot.inUse = false;
}

// ---- The legacy file ----------------------------------------------------------------------------

void CloseLegacy()
{
    if (s_legacy.stream) std::fclose(s_legacy.stream);
    s_legacy.stream = nullptr;
    FreeName(&s_legacy.name);
    s_legacy.state = 0;
}

// Opens the legacy file on a mapped path; it stays closed when that fails.
void OpenLegacy(const std::string& path, const char* mode, int32_t state)
{
    CloseLegacy();
    if (path.empty()) return;
    FILE* f = LoadSave_fopen(path.c_str(), mode);
    if (!f) return;
    s_legacy.stream = f;
    s_legacy.name = Text_Duplicate(path.c_str());
    s_legacy.state = state;
}

// Opens the legacy file for writing on the name argument mapped into the save area; an empty
// name is reported with the text and opens nothing.
void OpenLegacyForWriting(const ScriptValue* args, const char* mode, const char* emptyNameText)
{
    const char* name = Arg_GetString(args, 0);
    if (!*name)
    {
        Report(emptyNameText);
        return;
    }
    OpenLegacy(SaveAreaWritePath(name), mode, 2);
}

bool LegacyReading(const char* message)
{
    if (s_legacy.state == 1 && s_legacy.stream) return true;
    Report(message);
    return false;
}

bool LegacyWriting()
{
    if (s_legacy.state == 2 && s_legacy.stream) return true;
    Report("File not opened for writing.");
    return false;
}
} // namespace

// ---- Text files ---------------------------------------------------------------------------------

FILE_BUILTIN(file_text_open_read)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    SetReal(result, -1.0);
    const char* name = nullptr;
    const int32_t slot = ClaimTextSlotForName(args, &name);
    if (slot == 0) return;
    const std::string path = ExistingFilePath(name);
    if (path.empty())
    {
        ReleaseConsole->Printf("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    SetReal(result, OpenTextSlot(slot, path, "rt", 1, name));
}

FILE_BUILTIN(file_text_open_write)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    SetReal(result, -1.0);
    const char* name = nullptr;
    const int32_t slot = ClaimTextSlotForName(args, &name);
    if (slot == 0) return;
    SetReal(result, OpenTextSlot(slot, SaveAreaWritePath(name), "w", 2, name));
}

FILE_BUILTIN(file_text_open_append)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    SetReal(result, -1.0);
    const char* name = nullptr;
    const int32_t slot = ClaimTextSlotForName(args, &name);
    if (slot == 0) return;
    const std::string path = SaveAreaWritePath(name);
    // A file shipped with the game is copied into the save area first; the game's own copy is
    // never changed.
    if (!path.empty() && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name))
    {
        int size = 0;
        if (char* bytes = LoadSave_ReadBundleFile(name, &size))
        {
            LoadSave_WriteSaveFile(name, bytes, size);
            MemoryManager::Free(bytes);
        }
    }
    SetReal(result, OpenTextSlot(slot, path, "a+", 2, name));
}

FILE_BUILTIN(file_text_open_from_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    SetReal(result, -1.0);
    if (!args[0].Is(ValueKind::String))
    {
        ReleaseConsole->Printf("ERROR!!! :: wrong type for filename\n");
        return;
    }
    int32_t slot = ClaimTextSlot();
    if (slot == 0) return;
    const char* text = ScriptValue_GetStringText(&args[0]);
    size_t length = text ? std::strlen(text) : 0;
    if (length > static_cast<size_t>(INT32_MAX - 1)) return;
    s_text[slot].handle = LoadSave_OpenFromBytes(text, static_cast<int32_t>(length));
    s_text[slot].name = Text_Duplicate("FileFromString");
    s_text[slot].state = 1;
    s_text[slot].reading = s_text[slot].handle ? s_text[slot].handle->buffer : nullptr;
    s_text[slot].lineFeedBlock = -1;
    SetReal(result, slot);
}

FILE_BUILTIN(file_text_close)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    int32_t id = Arg_GetInt32(args, 0);
    if (!ValidText(id))
    {
        Report("Trying to close text file that has not been opened.");
        return;
    }
    if (s_text[id].state != 0) CloseTextSlot(s_text[id]);
}

FILE_BUILTIN(file_text_read_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    if (LoadSaveFile* file = TextForReading(args))
    {
        std::string text = ReadTextUpToLineEnd(file);
        SetText(result, text.data(), text.size());
    }
}

namespace
{
[[gnu::noinline]] void ReadlnGeneral(ScriptValue* result, ScriptValue* args)
{
    if (TextSlot* slot = TextSlotForReading(args))
    {
        std::string_view line = ReadLineWithEnd(*slot);
        SetText(result, line.data(), line.size());
    }
}

// The slot of a real id naming a text file open for reading when the result holds nothing to
// release: the common call of the reading built-ins, which then need no call of their own
// before the result is made. Null for everything else (which takes the general path).
[[gnu::always_inline]] inline TextSlot* ReadingSlotOfCommonCall(const ScriptValue* result, const ScriptValue* args)
{
    const ScriptValue& a = args[0];
    if (!a.Is(ValueKind::Real) || !(a.real >= 1.0 && a.real < FILE_SLOTS) || result->IsOwningKind()) return nullptr;
    TextSlot& slot = s_text[static_cast<int32_t>(a.real)];
    return slot.reading ? &slot : nullptr;
}
} // namespace

FILE_BUILTIN(file_text_readln)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    // A line whose LF lies in the marked block is made straight into the result.
    if (TextSlot* slot = ReadingSlotOfCommonCall(result, args))
    {
        IBuffer* b = slot->reading;
        const int32_t position = b->position;
        if (position < b->usedSize)
        {
            const int32_t end = LineEndInMarkedBlock(*slot, position);
            if (end > 0)
            {
                b->position = end;
                ScriptValue_MakeStringLen(result, reinterpret_cast<const char*>(b->data) + position,
                                          static_cast<size_t>(end - position));
                return;
            }
        }
    }
    ReadlnGeneral(result, args);
}

FILE_BUILTIN(file_text_read_real)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    if (LoadSaveFile* file = TextForReading(args))
    {
        double value = 0.0;
        LoadSave_ReadReal(file, &value);
        SetReal(result, value);
    }
}

namespace
{
[[gnu::noinline]] void EofGeneral(ScriptValue* result, ScriptValue* args)
{
    if (const TextSlot* slot = TextSlotForReading(args))
    {
        const IBuffer* b = slot->reading;
        SetReal(result, b->position >= b->usedSize ? 1.0 : 0.0);
    }
}
} // namespace

FILE_BUILTIN(file_text_eof)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    // The handle's end test in line (a loop reading lines asks it before every line).
    if (const TextSlot* slot = ReadingSlotOfCommonCall(result, args))
    {
        const IBuffer* b = slot->reading;
        ScriptValue_SetReal(result, b->position >= b->usedSize ? 1.0 : 0.0);
        return;
    }
    EofGeneral(result, args);
}

FILE_BUILTIN(file_text_eoln)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    if (LoadSaveFile* file = TextForReading(args)) SetReal(result, LoadSave_Eoln(file) ? 1.0 : 0.0);
}

FILE_BUILTIN(file_text_write_string)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0);
    if (!TextForWritingId(id)) return;
    const char* text = Arg_GetString(args, 1);
    if (LoadSaveFile* file = TextForWritingId(id)) LoadSave_WriteText(file, text);
}

FILE_BUILTIN(file_text_write_real)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0);
    if (!TextForWritingId(id)) return;
    char text[64];
    std::snprintf(text, sizeof text, "%g ", Arg_GetReal(args, 1));
    if (LoadSaveFile* file = TextForWritingId(id)) LoadSave_WriteText(file, text);
}

FILE_BUILTIN(file_text_writeln)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    if (LoadSaveFile* file = TextForWriting(args)) LoadSave_WriteText(file, "\n");
}

// ---- Binary files -------------------------------------------------------------------------------

FILE_BUILTIN(file_bin_open)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    SetReal(result, -1.0);
    // The arguments are converted before a slot is chosen, as for the text files.
    const char* name = Arg_GetString(args, 0);
    const int32_t mode = Arg_GetInt32(args, 1);
    int32_t slot = 0;
    for (int32_t i = 1; i < FILE_SLOTS && slot == 0; ++i)
        if (!s_binary[i].inUse) slot = i;
    if (slot == 0)
    {
        Report("Cannot open another file (maximum exceeded).");
        return;
    }
    BinarySlot& b = s_binary[slot];
    if (b.handle) LoadSave_CloseFile(b.handle);
    b.handle = nullptr;
    FreeName(&b.name);

    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = Mapped(LoadSave_MapToSave, name);
    else if (LoadSave_BundleFileExists(name))
        path = Mapped(LoadSave_MapToBundle, name);
    else
        path = Mapped(LoadSave_MapToSave, name);

    LoadSaveFile* handle = nullptr;
    if (!path.empty())
    {
        if (mode != 0) File_CreateParentDirectory(path.c_str());
        handle = LoadSave_OpenFile(path.c_str(), mode == 0 ? "rb" : mode == 1 ? "wb" : "rw");
    }
    if (!handle)
    {
        ReleaseConsole->Printf("Error opening binary file %s\n", name);
        return;
    }
    b.handle = handle;
    b.name = Text_Duplicate(path.c_str());
    b.mode = (mode == 0 || mode == 1) ? mode : 2;
    b.inUse = true;
    SetReal(result, slot);
}

FILE_BUILTIN(file_bin_rewrite)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    BinarySlot* b = OpenBinaryOrReportId(Arg_GetInt32(args, 0), "Trying to rewrite unopened file.");
    if (!b) return;
    LoadSave_CloseFile(b->handle);
    b->handle = LoadSave_OpenFile(b->name, "wb+");
    LoadSave_Seek(b->handle, 0, 0);
    b->mode = 1;
}

FILE_BUILTIN(file_bin_close)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    BinarySlot* b = OpenBinaryOrReportId(Arg_GetInt32(args, 0), "Trying to close unopened file.");
    if (!b) return;
    CloseBinarySlot(*b);
}

FILE_BUILTIN(file_bin_position)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    if (BinarySlot* b = OpenBinaryOrReport(args)) SetReal(result, LoadSave_Tell(b->handle));
}

FILE_BUILTIN(file_bin_seek)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0);
    if (!OpenBinaryOrReportId(id)) return;
    const int32_t position = Arg_GetInt32(args, 1);
    if (BinarySlot* b = OpenBinaryOrReportId(id)) LoadSave_Seek(b->handle, position, 0);
}

FILE_BUILTIN(file_bin_size)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    if (BinarySlot* b = OpenBinaryOrReport(args))
    {
        int32_t position = LoadSave_Tell(b->handle);
        int32_t size = LoadSave_Seek(b->handle, 0, 2);
        LoadSave_Seek(b->handle, position, 0);
        SetReal(result, size);
    }
}

FILE_BUILTIN(file_bin_read_byte)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    BinarySlot* b = OpenBinaryOrReport(args);
    if (!b) return;
    if (b->mode == 1 || LoadSave_Eof(b->handle))
    {
        Report("Error reading byte.");
        SetReal(result, 0.0);
        return;
    }
    SetReal(result, LoadSave_ReadByte(b->handle));
}

FILE_BUILTIN(file_bin_write_byte)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const int32_t id = Arg_GetInt32(args, 0);
    BinarySlot* b = OpenBinaryOrReportId(id);
    if (!b || b->mode == 0) return;
    uint8_t byte = static_cast<uint8_t>(Arg_GetInt32(args, 1) & 0xFF);
    b = OpenBinaryOrReportId(id);
    if (!b || b->mode == 0) return;
    LoadSave_Write(&byte, 1, 1, b->handle);
}

// ---- The legacy file ----------------------------------------------------------------------------

FILE_BUILTIN(file_open_read)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    CloseLegacy();
    const std::string path = ExistingFilePath(Arg_GetString(args, 0));
    if (!path.empty() && OS_IsFile(path.c_str())) OpenLegacy(path, "r", 1);
}

FILE_BUILTIN(file_open_write)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    OpenLegacyForWriting(args, "w+", "Error opening file for writing.");
}

FILE_BUILTIN(file_open_append)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    OpenLegacyForWriting(args, "a+", "Error opening file for appending.");
}

FILE_BUILTIN(file_close)
{
    UNUSED_CALL_ARGS;
    (void)result, (void)args;
    CloseLegacy();
}

FILE_BUILTIN(file_eof)
{
    UNUSED_CALL_ARGS;
    (void)args;
    if (!LegacyReading("File is not opened for reading.")) return;
    SetReal(result, std::feof(s_legacy.stream) ? 1.0 : 0.0);
}

FILE_BUILTIN(file_readln)
{
    UNUSED_CALL_ARGS;
    (void)args;
    if (!LegacyReading("File not opened for reading.")) return;
    char line[LEGACY_LINE];
    if (!std::fgets(line, sizeof line, s_legacy.stream)) line[0] = '\0';
    SetText(result, line, std::strlen(line));
}

FILE_BUILTIN(file_read_string)
{
    UNUSED_CALL_ARGS;
    (void)args;
    if (!LegacyReading("File not opened for reading.")) return;
    std::string text;
    while (text.size() < LEGACY_LINE - 1)
    {
        int c = std::fgetc(s_legacy.stream);
        if (c == EOF || c == '\r' || c == '\n') break;
        text += static_cast<char>(c);
    }
    SetText(result, text.data(), text.size());
}

FILE_BUILTIN(file_read_real)
{
    UNUSED_CALL_ARGS;
    (void)args;
    if (!LegacyReading("File not opened for reading.")) return;
    double value = 0.0;
    if (std::fscanf(s_legacy.stream, "%lf", &value) != 1) value = 0.0;
    SetReal(result, value);
}

FILE_BUILTIN(file_writeln)
{
    UNUSED_CALL_ARGS;
    (void)result, (void)args;
    if (LegacyWriting()) std::fputs("\n", s_legacy.stream);
}

FILE_BUILTIN(file_write_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    if (!LegacyWriting()) return;
    // Checked again: the text's conversion may run a script that closes the file.
    const char* text = Arg_GetString(args, 0);
    if (LegacyWriting()) std::fputs(text, s_legacy.stream);
}

FILE_BUILTIN(file_write_real)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    if (!LegacyWriting()) return;
    // Checked again: the value's conversion may run a script that closes the file.
    const double value = Arg_GetReal(args, 0);
    if (LegacyWriting()) std::fprintf(s_legacy.stream, "%10.4f", value);
}

// ---- Tables -------------------------------------------------------------------------------------

void FileHandles_ClearTables()
{
    // Whatever a table still holds is let go without being written.
    for (int32_t i = 0; i < FILE_SLOTS; ++i)
    {
        for (LoadSaveFile* handle : {s_text[i].handle, s_binary[i].handle})
            if (handle)
            {
                handle->write = false;
                LoadSave_CloseFile(handle);
            }
        FreeName(&s_text[i].name);
        FreeName(&s_binary[i].name);
        s_text[i] = TextSlot{};
        s_binary[i] = BinarySlot{};
    }
    CloseLegacy();
}

void FileHandles_CloseAll()
{
    for (int32_t i = 1; i < FILE_SLOTS; ++i)
    {
        if (s_binary[i].inUse || s_binary[i].handle) CloseBinarySlot(s_binary[i]);
        FreeName(&s_binary[i].name);
        if (s_text[i].state != 0 || s_text[i].handle) CloseTextSlot(s_text[i]);
        FreeName(&s_text[i].name);
    }
    CloseLegacy();
}
