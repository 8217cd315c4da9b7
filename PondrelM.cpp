// PondrelM: the save-area prefix, the game file's folder and the executable's path.
#include "PondrelM.h"

#include <mutex>

#include "Files/Support/Support_Console.h"
#include "Pondrel.h"
#include "host/os/os_files.h"

namespace
{
// The mappings read the prefix from the asynchronous save and load threads.
std::mutex s_lock;
std::string s_projectName;
std::string s_savePrePend;

std::string SafeFolderName(const char* name)
{
    std::string safe;
    bool onlyDots = true;
    for (const char* p = name; *p; ++p)
    {
        unsigned char c = static_cast<unsigned char>(*p);
        bool bad = c == '/' || c == '\\' || c < 32 || c == 127;
        safe += bad ? '_' : static_cast<char>(c);
        if (c != '.') onlyDots = false;
    }
    if (onlyDots) safe.assign(safe.size(), '_');
    return safe;
}
} // namespace

std::string GetSavePrePend()
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_savePrePend.empty() || s_projectName.empty()) return s_savePrePend;
    std::string folder = OS_GetUserDataDirectory();
    if (folder.empty()) return s_savePrePend;
    if (folder.back() != '/') folder += '/';
    s_savePrePend = folder + s_projectName + "/";
    StartupConsole->Printf("SavePrePend = %s\n", s_savePrePend.c_str());
    return s_savePrePend;
}

void SaveArea_SetProjectName(const char* name)
{
    std::lock_guard<std::mutex> lock(s_lock);
    std::string safe = (name && *name) ? SafeFolderName(name) : std::string();
    if (safe != s_projectName) s_savePrePend.clear();
    s_projectName = safe;
}

void SaveArea_SetPrePend(const char* prefix)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_savePrePend = prefix ? prefix : "";
    if (!s_savePrePend.empty() && s_savePrePend.back() != '/') s_savePrePend += '/';
}

void SaveArea_Reset()
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_projectName.clear();
    s_savePrePend.clear();
}

std::string GetGameFileDirectory()
{
    const std::string& path = Runner.gameFilePath;
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) cut = path.find_last_of('\\');
    std::string folder = cut == std::string::npos ? path : path.substr(0, cut);
    if (folder.empty() && cut == std::string::npos) return std::string();
    folder = OS_FullPath(folder.empty() ? "/" : folder.c_str());
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string GetExecutablePath()
{
    static const std::string path = OS_GetExecutablePath();
    return path;
}
