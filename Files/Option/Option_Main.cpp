// Option_Main: the game options of the "OPTN" chunk and their reset.
#include "Files/Option/Option_Main.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

// Reads the options chunk into GameOptions and keeps its named constants as two lists of texts.
// Options_Load picks one of two layouts by the sign of the first word, gathers the fields in a
// ReadOptions, checks every constant's text, and only then applies the result. ApplySwitches turns
// option bits into the booleans and globals other modules read, so it has to run after GameOptions
// is assigned. Options_Init restores the defaults, and Options_Release drops the constants but
// leaves GameOptions alone.
GameOptionSwitches GameOptions;

namespace
{
const char* const OPTION_FILE = "Files\\Option\\Option_Main";

// Parallel arrays: s_names[i] belongs to s_values[i] for i below s_count. They own their texts,
// which Options_Release frees.
char** s_names = nullptr;
char** s_values = nullptr;
int32_t s_count = 0;

// Size of the fixed part of the current layout, and of the older word layout.
constexpr uint32_t CURRENT_FIXED = 64;
// Counted in 32-bit words, unlike CURRENT_FIXED, which is in bytes: 36 words make 144 bytes.
constexpr uint32_t OLDER_WORDS = 36;

// The C library's atoi, without its undefined overflow: out-of-range values are clamped.
int32_t TextToInt(const char* text)
{
    if (!text) return 0;
    // Parsing stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives
    // 0, while "3000000000" is clamped to 2147483647.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(v);
}

// strtoul with base 0: "0x" hexadecimal, a leading 0 octal, else decimal; kept to 32 bits.
uint32_t TextToColour(const char* text)
{
    if (!text) return 0;
    // "0xFF" gives 255 and "010" gives 8. The cast matters where unsigned long has 64 bits.
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 0));
}

// Adds one pair at the end without looking for an equal name. The count goes up last, so when
// either array cannot grow, it still covers complete pairs only.
bool AppendConstant(const char* name, const char* value)
{
    const size_t n = static_cast<size_t>(s_count) + 1;
    if (!MemoryManager::ReallocSlot(reinterpret_cast<void**>(&s_names), sizeof(char*) * n, OPTION_FILE,
                                    __LINE__) ||
        !MemoryManager::ReallocSlot(reinterpret_cast<void**>(&s_values), sizeof(char*) * n, OPTION_FILE,
                                    __LINE__))
        return false;
    s_names[s_count] = Text_Duplicate(name);
    s_values[s_count] = Text_Duplicate(value);
    ++s_count;
    return true;
}

// What a chunk gives, gathered before anything is applied.
struct ReadOptions
{
    GameOptionSwitches values;
    uint32_t constantCount = 0;
    uint64_t constantsAt = 0; // offset in the chunk of the {name, value} pairs
};

// Returns false in every case, so a reader can report and fail in one return statement.
bool Damaged(const char* why)
{
    GameData_Damaged("%s", why);
    return false;
}

bool ReadCurrentLayout(const GameDataReader& r, uint32_t size, ReadOptions* out, bool* ignored)
{
    uint32_t layout;
    if (!r.U32(4, &layout)) return Damaged("it ends before its layout version");
    // An unknown layout version is no failure: ignored tells Options_Load to stop with success and
    // leave options and constants as they are.
    if (layout != 2)
    {
        DebugConsole->Printf("Options chunk: layout version %u is not read; the default options stay\n",
                             layout);
        *ignored = true;
        return true;
    }
    // This check covers the reads below, whose results are not tested: the last one, at 60, ends
    // exactly at byte 64.
    if (size < CURRENT_FIXED) return Damaged("it ends inside its fixed fields");
    GameOptionSwitches& o = out->values;
    uint32_t low = 0, high = 0, windowColour = 0, offset = 0, flagWord = 0, count = 0;
    r.U32(8, &low);
    r.U32(12, &high);
    o.flags = (static_cast<uint64_t>(high) << 32) | low;
    r.I32(16, &o.storedValue);
    r.U32(20, &windowColour);
    o.windowColour = windowColour;
    r.I32(24, &o.colourDepthCode);
    r.I32(28, &o.resolutionCode);
    r.I32(32, &o.frequencyCode);
    r.I32(36, &o.storedWord1);
    r.I32(40, &o.storedWord2);
    r.U32(52, &offset);
    o.storedOffset = offset;
    r.U32(56, &flagWord);
    o.storedFlag = flagWord != 0;
    r.U32(60, &count);
    // Dividing the remaining bytes avoids the overflow that count * 8 could have. A chunk of 80
    // bytes has room for (80 - 64) / 8 = 2 pairs.
    if (count > (size - CURRENT_FIXED) / 8) return Damaged("its constant table runs past its end");
    out->constantCount = count;
    out->constantsAt = CURRENT_FIXED;
    return true;
}

bool ReadOlderLayout(const GameDataReader& r, uint32_t size, ReadOptions* out)
{
    if (size < OLDER_WORDS * 4) return Damaged("it ends inside its fixed fields");
    uint32_t w[OLDER_WORDS];
    for (uint32_t i = 0; i < OLDER_WORDS; ++i)
        r.U32(4ull * i, &w[i]);
    GameOptionSwitches& o = out->values;
    // Word of each option bit (-1: the layout has no word for it).
    static const int8_t WORD_OF_BIT[24] = {0,  1,  2,  3,  4,  6,  7,  9,  13, 15, 16, 17,
                                           18, 19, 20, 22, 23, 27, 29, -1, 31, 32, 33, 34};
    // The values arrive as a copy of the present options, so old bits must go first. Bits 24 and
    // up stay clear in this layout, which leaves the collision switches to version2Data alone.
    o.flags = 0;
    // Each option has a whole word here, and any non-zero value sets the bit: w[6] decides bit 5,
    // while bit 19 has no word and is skipped.
    for (int bit = 0; bit < 24; ++bit)
        if (WORD_OF_BIT[bit] >= 0 && w[WORD_OF_BIT[bit]] != 0) o.flags |= OptionBit(bit);
    o.storedValue = static_cast<int32_t>(w[5]);
    o.windowColour = w[8];
    o.colourDepthCode = static_cast<int32_t>(w[10]);
    o.resolutionCode = static_cast<int32_t>(w[11]);
    o.frequencyCode = static_cast<int32_t>(w[12]);
    o.storedWord1 = static_cast<int32_t>(w[14]);
    o.storedWord2 = static_cast<int32_t>(w[21]);
    o.storedOffset = w[26];
    o.storedFlag = w[28] != 0;
    const uint32_t count = w[35];
    if (count > (size - OLDER_WORDS * 4) / 8) return Damaged("its constant table runs past its end");
    out->constantCount = count;
    out->constantsAt = OLDER_WORDS * 4;
    return true;
}

// The switches other modules read, from the option bits.
void ApplySwitches(GameOptionSwitches& o)
{
    // The command line overrides the stored full-screen choice. Both corrections must come before
    // f is copied, since the switches are derived from that copy.
    if (CommandLine.inAWindow) o.flags &= ~OptionBit(0);
    // Option 23 only exists from format version 5 on.
    if (GameInfo.version < 5) o.flags &= ~OptionBit(23);
    const uint64_t f = o.flags;
    const bool version2 = Runner.version2Data;
    o.fullScreen = (f & OptionBit(0)) != 0;
    o.showCursor = (f & OptionBit(4)) != 0;
    o.setDisplayMode = (f & OptionBit(7)) != 0;
    o.altEnterFullScreen = (f & OptionBit(9)) != 0;
    o.freezeWhenInactive = (f & OptionBit(15)) != 0;
    o.errorsAreFatal = (f & OptionBit(21)) != 0;
    o.collisionTree = (f & OptionBit(26)) != 0 || version2;
    o.collisionCompatibility = (f & OptionBit(27)) != 0 || version2;
    // Mirrors the switch just computed; object code tests this global, while the collision pair
    // list tests the one in GameOptions.
    CollisionTree_InUse = o.collisionTree;
    o.unrestrictedFileAccess = (f & OptionBit(28)) != 0;
    NewAudioOption = (f & OptionBit(2)) != 0;
}
} // namespace

void Options_Init()
{
    Options_Release();
    GameOptions = GameOptionSwitches();
    // Runner.version2Data has to be set by now, since it decides both collision defaults.
    GameOptions.collisionTree = GameOptions.collisionCompatibility = Runner.version2Data;
    CollisionTree_InUse = GameOptions.collisionTree;
    ErrorDialogEnabled = true;
}

bool Options_Load(const uint8_t* chunk, uint32_t size)
{
    const GameDataReader& image = GameDataView;
    GameDataReader r(chunk, size);
    int32_t marker;
    if (!chunk || !r.I32(0, &marker)) return Damaged("it ends before its first word");
    ReadOptions read;
    // Starting from the present options keeps the value of any field the chosen layout does not
    // fill.
    read.values = GameOptions;
    bool ignored = false;
    // A negative first word marks the current layout. In the older one that word is already option
    // 0, so zero and positive values lead there.
    if (!(marker < 0 ? ReadCurrentLayout(r, size, &read, &ignored) : ReadOlderLayout(r, size, &read)))
        return false;
    if (ignored) return true;

    // Every text must lie in the image before anything is applied.
    struct Pair
    {
        const char* name;
        const char* value;
    };
    Pair* pairs = nullptr;
    if (read.constantCount > 0)
    {
        pairs = static_cast<Pair*>(
            MemoryManager::Alloc(sizeof(Pair) * read.constantCount, OPTION_FILE, __LINE__, true));
        if (!pairs) return Damaged("no memory for its constants");
    }
    for (uint32_t i = 0; i < read.constantCount; ++i)
    {
        uint32_t nameAt = 0, valueAt = 0;
        // The pair table is addressed within the chunk, but the offsets it holds count from the
        // start of the whole game data, hence the two readers.
        r.U32(read.constantsAt + 8ull * i, &nameAt);
        r.U32(read.constantsAt + 8ull * i + 4, &valueAt);
        if (!image.Name(nameAt, &pairs[i].name) || !image.String(valueAt, &pairs[i].value))
        {
            MemoryManager::Free(pairs);
            return Damaged("a constant has no name or names a text outside the game data");
        }
    }

    // A failure before this point leaves the options and the constant list untouched.
    GameOptions = read.values;
    ApplySwitches(GameOptions);
    Window_SetColour(GameOptions.windowColour);
    // First the two settings, which are taken out of the list; then every other pair.
    for (uint32_t i = 0; i < read.constantCount; ++i)
    {
        // This loop must follow the assignment of GameOptions, which would overwrite drawColour.
        // If a setting occurs twice, the later pair wins.
        if (std::strcmp(pairs[i].name, "@@SleepMargin") == 0)
            Timing_SetSleepMargin(TextToInt(pairs[i].value));
        else if (std::strcmp(pairs[i].name, "@@DrawColour") == 0)
            GameOptions.drawColour = TextToColour(pairs[i].value);
    }
    // Dropping the earlier constants makes a second load replace the list instead of extending it.
    Options_Release();
    for (uint32_t i = 0; i < read.constantCount; ++i)
    {
        const char* name = pairs[i].name;
        if (std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0) continue;
        // The version numbers are copied into GameOptions and, unlike the two settings, also stay
        // in the list.
        if (std::strcmp(name, "VersionMajor") == 0) GameOptions.versionMajor = TextToInt(pairs[i].value);
        if (std::strcmp(name, "VersionMinor") == 0) GameOptions.versionMinor = TextToInt(pairs[i].value);
        if (!AppendConstant(name, pairs[i].value))
        {
            MemoryManager::Free(pairs);
            return Damaged("no memory for its constants");
        }
    }
    MemoryManager::Free(pairs);
    return true;
}

void Options_Release()
{
    for (int32_t i = 0; i < s_count; ++i)
    {
        MemoryManager::Free(s_names[i]);
        MemoryManager::Free(s_values[i]);
    }
    MemoryManager::Free(s_names);
    MemoryManager::Free(s_values);
    // Null arrays and a zero count let AppendConstant start afresh and make a repeated release
    // find no texts to free.
    s_names = s_values = nullptr;
    s_count = 0;
}

int32_t Options_ConstantCount()
{
    return s_count;
}

const char* Options_ConstantName(int32_t index)
{
    // The text belongs to the list and is valid until the next Options_Release, which Options_Init
    // and a load that applies its options also call.
    return index >= 0 && index < s_count ? s_names[index] : nullptr;
}

const char* Options_ConstantValue(int32_t index)
{
    return index >= 0 && index < s_count ? s_values[index] : nullptr;
}
