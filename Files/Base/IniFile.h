// IniFile: the runner's reader and writer of ini texts ("options.ini", the ini_* built-ins).
// The text is parsed once into lists; reads and writes work on the lists, and the file is
// written back (always into the save area) when the ini is serialised while changed.
#pragma once

#include <cstdint>
#include <string>

struct IniKey
{
    IniKey* next = nullptr;
    std::string name;
    std::string value;
};

struct IniSection
{
    IniSection* next = nullptr;
    IniKey* keys = nullptr;
    std::string name;
};

class IniFile
{
  public:
    // Reads the named file (from the save area when it is there, else from the game's
    // folder) and parses it; a file that reads nowhere gives an ini with no sections.
    // loadFirst only chooses whether the file is read before the parse or by it.
    IniFile(const char* name, bool loadFirst);
    IniFile(); // empty, without name
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    void Clear();
    bool OpenFromString(const char* text);
    bool ParseAll();

    IniSection* FindSection(const char* section) const;
    IniKey* FindKey(const char* section, const char* key) const;
    // The value (owned by the ini) or def.
    const char* ReadString(const char* section, const char* key, const char* def) const;
    int ReadInt(const char* section, const char* key, int def) const;
    // False, storing nothing, for a section, key or value that the text form cannot hold so
    // that it reads back the same (see IniFile.cpp).
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    int SerialisedLength() const;
    // The ini as text ("[name]" and key="value" lines, CR LF; a value holding a double quote
    // is written between apostrophes, or bare when it holds both quotes); a section or key that
    // one of the same name nearer the head hides from reads is left out. The caller frees it with
    // MemoryManager::Free. Writes the file first when anything changed and a name is set.
    char* Serialise();

    const char* FileName() const { return hasFileName ? fileName.c_str() : nullptr; }
    bool Dirty() const { return dirty; }
    IniSection* Sections() const { return sections; }

  private:
    bool ReadFile();
    void FreeSections();
    void SkipBlanks();
    bool ParseSection(); // at '['; false when unterminated
    IniKey* ParseKey(bool* stop);

    std::string fileName;
    bool hasFileName = false;
    int32_t textLength = 0;
    IniSection* sections = nullptr;
    int32_t readPos = 0;
    char* text = nullptr;
    int32_t lineCount = 0;
    bool dirty = false;
};
