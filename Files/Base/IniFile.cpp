// IniFile: parsing ini texts into section and key lists, and writing them back.
#include "Files/Base/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "Files/IO/Win32/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace
{
bool IsBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}
bool IsBlankOrComment(char c)
{
    return IsBlank(c) || c == '#' || c == ';';
}

// What the text form can hold so that the parser reads it back the same. A section name
// runs to the first ']'. A key name runs to the first '=', and blanks and comment marks at
// either end are skipped or trimmed ('[' first would open a section). Every name and value
// lies on one line.
bool SectionFits(const std::string& name)
{
    return name.find_first_of("]\r\n") == std::string::npos;
}

bool KeyFits(const std::string& name)
{
    if (name.find_first_of("=\r\n") != std::string::npos) return false;
    return name.empty() || (!IsBlankOrComment(name.front()) && !IsBlankOrComment(name.back()) && name.front() != '[');
}

// How a value is written: between double quotes unless it holds one, then between
// apostrophes, and bare (no quotes) when it holds both; a bare value must not start with a
// blank or a quote, hold a comment mark or end with a blank.
enum class ValueForm
{
    DoubleQuoted,
    SingleQuoted,
    Bare,
    None, // the value cannot be written so that it reads back
};

ValueForm FormOf(const std::string& value)
{
    if (value.find_first_of("\r\n") != std::string::npos) return ValueForm::None;
    if (value.find('"') == std::string::npos) return ValueForm::DoubleQuoted;
    if (value.find('\'') == std::string::npos) return ValueForm::SingleQuoted;
    const char first = value.front(), last = value.back();
    if (value.find_first_of(";#") == std::string::npos && !IsBlank(first) && first != '"' && first != '\'' &&
        last != ' ' && last != '\t')
        return ValueForm::Bare;
    return ValueForm::None;
}

void FreeKeys(IniKey* key)
{
    while (key)
    {
        IniKey* next = key->next;
        delete key;
        key = next;
    }
}
} // namespace

IniFile::IniFile() = default;

IniFile::IniFile(const char* name, bool loadFirst)
{
    if (name)
    {
        fileName = name;
        hasFileName = true;
    }
    if (loadFirst) ReadFile();
    ParseAll();
}

IniFile::~IniFile()
{
    FreeSections();
    if (text) MemoryManager::Free(text);
}

void IniFile::Clear()
{
    FreeSections();
    if (text) MemoryManager::Free(text);
    text = nullptr;
    textLength = 0;
    readPos = 0;
    lineCount = 0;
    fileName.clear();
    hasFileName = false;
    dirty = false;
}

void IniFile::FreeSections()
{
    while (sections)
    {
        IniSection* next = sections->next;
        FreeKeys(sections->keys);
        delete sections;
        sections = next;
    }
}

bool IniFile::ReadFile()
{
    if (text) MemoryManager::Free(text);
    text = nullptr;
    textLength = 0;
    if (!hasFileName) return false;
    int size = 0;
    if (LoadSave_SaveFileExists(fileName.c_str()))
        text = LoadSave_ReadSaveFile(fileName.c_str(), &size);
    else
        text = LoadSave_ReadBundleFile(fileName.c_str(), &size);
    textLength = text ? size : 0;
    return text != nullptr;
}

bool IniFile::OpenFromString(const char* source)
{
    if (!source) return false;
    size_t length = std::strlen(source);
    if (length >= INT_MAX) return false;
    if (text) MemoryManager::Free(text);
    text = static_cast<char*>(MemoryManager::Alloc(length + 1, MM_HERE, false));
    std::memcpy(text, source, length + 1);
    textLength = static_cast<int32_t>(length);
    return ParseAll();
}

void IniFile::SkipBlanks()
{
    while (readPos < textLength && IsBlankOrComment(text[readPos]))
    {
        char c = text[readPos];
        if (c == '#' || c == ';')
        {
            while (readPos < textLength && text[readPos] != '\r' && text[readPos] != '\n')
                ++readPos;
            continue;
        }
        if (c == '\n') ++lineCount;
        ++readPos;
    }
}

bool IniFile::ParseSection()
{
    int32_t open = readPos;
    while (open < textLength && text[open] != '[')
        ++open;
    if (open >= textLength) return false;
    int32_t close = open + 1;
    while (close < textLength && text[close] != ']')
        ++close;
    if (close >= textLength) return false;
    auto* section = new IniSection;
    section->name.assign(text + open + 1, static_cast<size_t>(close - open - 1));
    section->next = sections;
    sections = section;
    readPos = close + 1;
    return true;
}

IniKey* IniFile::ParseKey(bool* stop)
{
    *stop = false;
    SkipBlanks();
    if (readPos >= textLength || text[readPos] == '[') return nullptr;

    int32_t start = readPos;
    int32_t equals = start;
    while (equals < textLength && text[equals] != '=')
        ++equals;
    if (equals >= textLength)
    {
        readPos = textLength;
        *stop = true;
        return nullptr;
    }
    int32_t nameEnd = equals;
    while (nameEnd > start && IsBlankOrComment(text[nameEnd - 1]))
        --nameEnd;

    readPos = equals + 1;
    int32_t linesBefore = lineCount;
    SkipBlanks();
    // Nothing but blanks or a comment after the '=' on its line: no key.
    if (lineCount != linesBefore || readPos >= textLength) return nullptr;

    std::string value;
    char c = text[readPos];
    if (c == '"' || c == '\'')
    {
        int32_t from = ++readPos;
        while (readPos < textLength && text[readPos] != c && text[readPos] != '\r' && text[readPos] != '\n')
            ++readPos;
        value.assign(text + from, static_cast<size_t>(readPos - from));
        // The rest of the line after the closing quote is ignored.
        while (readPos < textLength && text[readPos] != '\r' && text[readPos] != '\n')
            ++readPos;
    }
    else
    {
        int32_t from = readPos;
        while (readPos < textLength)
        {
            char v = text[readPos];
            if (v == ';' || v == '#' || v == '\r' || v == '\n') break;
            ++readPos;
        }
        int32_t end = readPos;
        while (end > from && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        value.assign(text + from, static_cast<size_t>(end - from));
    }

    auto* key = new IniKey;
    key->name.assign(text + start, static_cast<size_t>(nameEnd - start));
    key->value = std::move(value);
    return key;
}

bool IniFile::ParseAll()
{
    if (!text && !ReadFile()) return false;
    readPos = 0;
    lineCount = 0;
    if (textLength > 2 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        readPos = 3;

    SkipBlanks();
    if (ParseSection())
    {
        IniSection* current = sections;
        while (readPos < textLength)
        {
            bool stop = false;
            if (IniKey* key = ParseKey(&stop))
            {
                key->next = current->keys;
                current->keys = key;
                continue;
            }
            if (stop) break;
            if (readPos < textLength && text[readPos] == '[')
            {
                if (!ParseSection()) break;
                current = sections;
            }
        }
    }
    MemoryManager::Free(text);
    text = nullptr;
    return true;
}

IniSection* IniFile::FindSection(const char* section) const
{
    if (!section) return nullptr;
    for (IniSection* s = sections; s; s = s->next)
        if (s->name == section) return s;
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key) const
{
    IniSection* s = FindSection(section);
    if (!s || !key) return nullptr;
    for (IniKey* k = s->keys; k; k = k->next)
        if (k->name == key) return k;
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* def) const
{
    IniKey* k = FindKey(section, key);
    return k ? k->value.c_str() : def;
}

int IniFile::ReadInt(const char* section, const char* key, int def) const
{
    IniKey* k = FindKey(section, key);
    if (!k) return def;
    // The leading decimal part, held to the int range.
    long n = std::strtol(k->value.c_str(), nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

bool IniFile::WriteString(const char* section, const char* key, const char* value)
{
    dirty = true;
    if (section && std::strcmp(section, "SYSTEM_COMMAND") == 0)
    {
        if (key && value && std::strcmp(key, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0)
            MemoryManager::Free(Serialise());
        return true;
    }
    if (!section || !key) return false;
    // What would not read back is refused, so that the file never holds a line that cuts
    // this key or swallows the next one.
    const std::string newValue = value ? value : "";
    if (!SectionFits(section) || !KeyFits(key) || FormOf(newValue) == ValueForm::None) return false;
    IniKey* k = FindKey(section, key);
    if (!k)
    {
        IniSection* s = FindSection(section);
        if (!s)
        {
            s = new IniSection;
            s->name = section;
            s->next = sections;
            sections = s;
        }
        k = new IniKey;
        k->name = key;
        k->next = s->keys;
        s->keys = k;
    }
    k->value = newValue;
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    IniSection* s = FindSection(section);
    if (!s || !key) return false;
    for (IniKey** link = &s->keys; *link; link = &(*link)->next)
    {
        if ((*link)->name == key)
        {
            IniKey* gone = *link;
            *link = gone->next;
            delete gone;
            dirty = true;
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section)
{
    if (!section) return false;
    for (IniSection** link = &sections; *link; link = &(*link)->next)
    {
        if ((*link)->name == section)
        {
            IniSection* gone = *link;
            *link = gone->next;
            FreeKeys(gone->keys);
            delete gone;
            dirty = true;
            return true;
        }
    }
    return false;
}

int IniFile::SerialisedLength() const
{
    size_t length = 0;
    for (IniSection* s = sections; s; s = s->next)
    {
        length += s->name.size() + 4;
        for (IniKey* k = s->keys; k; k = k->next)
            length += k->name.size() + k->value.size() + 5;
    }
    return length > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(length);
}

char* IniFile::Serialise()
{
    std::string out;
    out.reserve(static_cast<size_t>(SerialisedLength()) + 1);
    // A section or key hidden by one of the same name nearer the head is left out: reads only
    // ever see the nearer one, and as a written file reads back in reverse order, the hidden
    // one written too would be the one read after the next open (a setting stored twice would
    // swap its value at every read and write-back).
    std::unordered_set<std::string_view> sectionsWritten;
    for (IniSection* s = sections; s; s = s->next)
    {
        if (!sectionsWritten.insert(s->name).second) continue;
        out += '[';
        out += s->name;
        out += "]\r\n";
        std::unordered_set<std::string_view> keysWritten;
        for (IniKey* k = s->keys; k; k = k->next)
        {
            if (!keysWritten.insert(k->name).second) continue;
            out += k->name;
            out += '=';
            const ValueForm form = FormOf(k->value);
            const char* quote = form == ValueForm::SingleQuoted ? "'" : form == ValueForm::Bare ? "" : "\"";
            out += quote;
            out += k->value;
            out += quote;
            out += "\r\n";
        }
    }
    if (dirty && hasFileName)
    {
        // The save area's writer creates the folders of the mapped path itself; the name
        // as given is never used to create folders.
        LoadSave_WriteSaveFile(fileName.c_str(), out.data(), static_cast<int>(out.size()));
        dirty = false;
    }
    char* result = static_cast<char*>(MemoryManager::Alloc(out.size() + 1, MM_HERE, false));
    std::memcpy(result, out.c_str(), out.size() + 1);
    return result;
}
