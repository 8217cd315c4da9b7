// Feeds arbitrary text to the ini parser, then looks keys up, changes them and writes the
// ini's text form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Base/IniFile.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.OpenFromString(text.c_str());
    // Every section and key found is read, and the first of each is changed and deleted.
    for (IniSection* s = ini.Sections(); s; s = s->next)
        for (IniKey* k = s->keys; k; k = k->next)
            ini.ReadString(s->name.c_str(), k->name.c_str(), "");
    if (IniSection* s = ini.Sections())
    {
        std::string section = s->name;
        if (s->keys)
        {
            std::string key = s->keys->name;
            ini.WriteString(section.c_str(), key.c_str(), "changed");
            ini.DeleteKey(section.c_str(), key.c_str());
        }
        ini.WriteString(section.c_str(), "new", "value");
        ini.DeleteSection(section.c_str());
    }
    MemoryManager::Free(ini.Serialise()); // no file name: nothing is written
    return 0;
}
