// Run_Score: the high-score table, "hiscore.dat" and the splash stubs.
#include "Files/Run/Run_Score.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_Reader.h"
#include "Platform/MemoryManager.h"

namespace
{
// The file is a run of little-endian 32-bit words: this magic, the total length in bytes, then for
// each entry the name length, the name bytes padded to a multiple of 4, and the score.
// HighScore_Save writes this layout and HighScore_LoadFromBytes reads it back, so a change to one
// needs the same change in the other.
constexpr uint32_t MAGIC = 0x43534948; // "HISC"
constexpr uint32_t LONGEST_NAME = 256;
constexpr uint8_t PADDING = 0xF0;
const char* const START_DEFAULT_NAME = "<nobody>";

struct Entry
{
    bool hasName = false;
    std::string name;
    int32_t score = 0;
};
Entry s_table[HIGHSCORE_ENTRIES];
int32_t s_lastAdded = 0;
// Raised by HighScore_Add alone; HighScore_Save writes nothing while it is false.
bool s_changed = false;
std::string s_defaultName = START_DEFAULT_NAME;

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
} // namespace

const char* HighScore_Add(const char* name, int32_t score)
{
    int32_t at = -1;
    // Relies on the table running from high to low, so the first smaller entry marks the place.
    // With 50, 40, 40, 0 a new 40 stops at index 3, position 4; a score of 0 does not enter a
    // freshly cleared table.
    for (int32_t i = 0; i < HIGHSCORE_ENTRIES && at < 0; ++i)
        if (s_table[i].score < score) at = i;
    if (at < 0) return nullptr;
    s_lastAdded = at + 1;
    // Shifts from the bottom up, so that an entry is moved on before it is overwritten; the last
    // one drops out.
    for (int32_t i = HIGHSCORE_ENTRIES - 1; i > at; --i)
        s_table[i] = std::move(s_table[i - 1]);
    s_table[at] = Entry{true, name ? name : "", score};
    s_changed = true;
    // Points into the table, so it holds only until this entry is next changed or shifted.
    return s_table[at].name.c_str();
}

void HighScore_Clear()
{
    for (Entry& e : s_table)
        e = Entry{true, s_defaultName, 0};
}

const char* HighScore_GetName(int32_t index)
{
    if (index < 1 || index > HIGHSCORE_ENTRIES) return "";
    const Entry& e = s_table[index - 1];
    return e.hasName ? e.name.c_str() : "";
}

int32_t HighScore_GetValue(int32_t index)
{
    return index >= 1 && index <= HIGHSCORE_ENTRIES ? s_table[index - 1].score : 0;
}

int32_t HighScore_LastAdded()
{
    return s_lastAdded;
}

bool HighScore_Changed()
{
    return s_changed;
}

void HighScore_SetDefaultName(const char* name)
{
    s_defaultName = name ? name : "";
}

void HighScore_Show() {}

bool HighScore_LoadFromBytes(const uint8_t* bytes, size_t size)
{
    GameDataReader r(bytes, size);
    uint32_t magic = 0, length = 0;
    if (!r.U32(0, &magic) || magic != MAGIC || !r.U32(4, &length) || length > size) return false;
    uint64_t at = 8;
    for (Entry& e : s_table)
    {
        e.hasName = false;
        e.name.clear();
        // An entry is taken only whole; one that is cut short or names too much keeps no
        // name and ends the reading.
        uint32_t n = 0;
        if (!r.U32(at, &n) || n > LONGEST_NAME || !r.Has(at + 4, n)) break;
        // Rounds the name up to whole words: n = 5 takes 8 bytes, n = 8 takes 8, n = 0 takes none.
        uint64_t scoreAt = at + 4 + (static_cast<uint64_t>(n) + 3) / 4 * 4;
        int32_t score = 0;
        if (!r.I32(scoreAt, &score)) break;
        e.hasName = n > 0;
        e.name.assign(reinterpret_cast<const char*>(bytes + at + 4), n);
        e.score = score;
        at = scoreAt + 4;
    }
    return true;
}

void HighScore_Load()
{
    int size = 0;
    if (char* bytes = LoadSave_ReadSaveFile(HIGHSCORE_FILE, &size))
    {
        HighScore_LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(size));
        MemoryManager::Free(bytes);
    }
    s_changed = false;
}

void HighScore_Save()
{
    if (!s_changed) return;
    std::vector<uint8_t> out;
    PutU32(out, MAGIC);
    PutU32(out, 0);
    for (const Entry& e : s_table)
    {
        size_t n = e.hasName ? std::min<size_t>(e.name.size(), LONGEST_NAME) : 0;
        PutU32(out, static_cast<uint32_t>(n));
        out.insert(out.end(), e.name.begin(), e.name.begin() + static_cast<std::ptrdiff_t>(n));
        for (size_t pad = (4 - n % 4) % 4; pad > 0; --pad)
            out.push_back(PADDING);
        PutU32(out, static_cast<uint32_t>(e.score));
    }
    // The length covers the header too: ten "<nobody>" entries of 16 bytes each give 168. It
    // replaces the 0 put at offset 4.
    uint32_t length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    LoadSave_WriteSaveFile(HIGHSCORE_FILE, out.data(), static_cast<int>(out.size()));
    s_changed = false;
}

void HighScore_Reset()
{
    s_defaultName = START_DEFAULT_NAME;
    s_lastAdded = 0;
    s_changed = false;
    // Comes after the default name is set back, since it copies that name into the entries.
    HighScore_Clear();
}

void HighScore_Register()
{
    HighScore_Load();
}

bool Splash_ShowImage(const char*, bool, int32_t)
{
    return true;
}
bool Splash_ShowVideo(const char*, bool, bool)
{
    return true;
}
bool Splash_ShowText(const char*, int32_t)
{
    return true;
}
