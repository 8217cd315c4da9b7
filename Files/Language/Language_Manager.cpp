// Language_Manager: the table of localised strings of the "LANG" chunk.
#include "Files/Language/Language_Manager.h"

#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
// Turns a chunk of the loaded image into a heap table of pointers to texts, which the accessors
// then read by index. Language_Load drops the former table, checks that the counts fit the chunk
// before it allocates, then resolves each stored offset through the image view. Failures go
// through Damaged, which reports and releases, so a caller finds either a complete table or an
// empty one. The table, its counts and the current index are shared by the functions here.
const char* const LANGUAGE_FILE = "Files\\Language\\Language_Manager";

struct LanguageRecord
{
    const char* name;
    const char* region;
    const char** strings; // entryCount texts
};

int32_t s_languageCount = 0;
int32_t s_entryCount = 0;
int32_t s_current = -1;
const char** s_entryNames = nullptr;
LanguageRecord* s_languages = nullptr;

// Returns false in every case, so a failing load can report, release and leave in one statement.
// It may run on a half-built table.
bool Damaged(const char* why)
{
    GameData_Damaged("%s", why);
    Language_Release();
    return false;
}
} // namespace

bool Language_Load(const uint8_t* chunk, uint32_t size)
{
    Language_Release();
    const GameDataReader& image = GameDataView;
    GameDataReader r(chunk, size);
    int32_t languages, entries;
    if (!chunk || !r.I32(4, &languages) || !r.I32(8, &entries)) return Damaged("it ends before its counts");
    if (languages < 1 || entries < 1) return true;
    // Entry names, then per language {name, region, entries strings}.
    const uint64_t e = static_cast<uint64_t>(entries);
    const uint64_t l = static_cast<uint64_t>(languages);
    // Names start at byte 12, one 4-byte offset each. With 3 entries they fill bytes 12 to 31 less
    // 8, so the first language record starts at 24 and each record is 4 * (3 + 2) = 20 bytes long.
    const uint64_t recordsAt = 12 + 4 * e;
    // The order matters: the first test proves that recordsAt does not exceed size, so the
    // subtraction in the second cannot wrap. Dividing the room left, not multiplying the counts,
    // keeps huge counts from overflowing.
    if (e > (size - 12) / 4 || l > (size - recordsAt) / (4 * (e + 2)))
        return Damaged("its tables run past its end");

    s_entryNames =
        static_cast<const char**>(MemoryManager::Alloc(sizeof(char*) * e, LANGUAGE_FILE, __LINE__, true));
    s_languages = static_cast<LanguageRecord*>(
        MemoryManager::Alloc(sizeof(LanguageRecord) * l, LANGUAGE_FILE, __LINE__, true));
    if (!s_entryNames || !s_languages) return Damaged("no memory for its table");
    // Set only once both arrays exist, because the accessors check an index against the counts and
    // not the pointers against null.
    s_languageCount = languages;
    s_entryCount = entries;
    auto text = [&](uint64_t at, const char** out)
    {
        uint32_t offset = 0;
        r.U32(at, &offset);
        return image.String(offset, out);
    };
    for (uint64_t i = 0; i < e; ++i)
        if (!text(12 + 4 * i, &s_entryNames[i])) return Damaged("an entry name lies outside the game data");
    for (uint64_t k = 0; k < l; ++k)
    {
        LanguageRecord& lang = s_languages[k];
        const uint64_t at = recordsAt + 4 * (e + 2) * k;
        lang.strings =
            static_cast<const char**>(MemoryManager::Alloc(sizeof(char*) * e, LANGUAGE_FILE, __LINE__, true));
        if (!lang.strings) return Damaged("no memory for its table");
        if (!text(at, &lang.name) || !text(at + 4, &lang.region))
            return Damaged("a language name lies outside the game data");
        for (uint64_t i = 0; i < e; ++i)
            if (!text(at + 8 + 4 * i, &lang.strings[i]))
                return Damaged("a string lies outside the game data");
    }
    s_current = 0;
    return true;
}

void Language_Release()
{
    // The string arrays go first, as their pointers are held in s_languages.
    for (int32_t k = 0; s_languages && k < s_languageCount; ++k)
        MemoryManager::Free(s_languages[k].strings);
    MemoryManager::Free(s_languages);
    MemoryManager::Free(s_entryNames);
    s_languages = nullptr;
    s_entryNames = nullptr;
    s_languageCount = s_entryCount = 0;
    s_current = -1;
}

int32_t Language_Count()
{
    return s_languageCount;
}

int32_t Language_EntryCount()
{
    return s_entryCount;
}

int32_t Language_Current()
{
    return s_current;
}

const char* Language_EntryName(int32_t entry)
{
    return entry >= 0 && entry < s_entryCount ? s_entryNames[entry] : nullptr;
}

const char* Language_Name(int32_t language)
{
    return language >= 0 && language < s_languageCount ? s_languages[language].name : nullptr;
}

const char* Language_Region(int32_t language)
{
    return language >= 0 && language < s_languageCount ? s_languages[language].region : nullptr;
}

const char* Language_String(int32_t language, int32_t entry)
{
    if (language < 0 || language >= s_languageCount || entry < 0 || entry >= s_entryCount) return nullptr;
    return s_languages[language].strings[entry];
}
