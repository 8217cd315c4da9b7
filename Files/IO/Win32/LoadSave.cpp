// LoadSave: file-name mapping into the game's folder and the save area, whole-file access
// on top of it, and the message box.
#include "Files/IO/Win32/LoadSave.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "Files/Base/Utf8.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Win32/FileSystem.h"
#include "Files/Option/Option_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "host/os/os_files.h"
#include "host/os/os_memory.h"

namespace
{
MessageBoxHook s_hook = nullptr;

// Whitelist entries: newest first; entries are only added (published through the atomic
// head) so that mappings on other threads can walk the list without a lock.
struct WhitelistEntry
{
    WhitelistEntry* next;
    std::string path;
    bool prefix;
};
std::atomic<WhitelistEntry*> s_openWhitelist{nullptr};
std::atomic<WhitelistEntry*> s_saveWhitelist{nullptr};

std::mutex s_folderLock;
std::string s_launcherFolder;

std::string LauncherFolder()
{
    std::lock_guard<std::mutex> lock(s_folderLock);
    return s_launcherFolder;
}

// Compares code point by code point with the C library's lower-case mapping ("C" locale:
// ASCII letters only).
bool EqualNoCase(const char* a, const char* b)
{
    for (;;)
    {
        if (!*a || !*b) return *a == *b;
        uint32_t ca = Utf8_Decode(&a);
        uint32_t cb = Utf8_Decode(&b);
        if (ca < 128 && ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb < 128 && cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb) return false;
    }
}

bool WhitelistMatches(const std::atomic<WhitelistEntry*>& head, const std::string& full)
{
    for (WhitelistEntry* e = head.load(std::memory_order_acquire); e; e = e->next)
    {
        // A folder entry holds every path inside it, compared by whole components, so
        // that "/data/save" does not also let "/data/saved" through.
        if (e->prefix ? OS_PathWithin(full, e->path) : EqualNoCase(full.c_str(), e->path.c_str()))
            return true;
    }
    return false;
}

void AddEntry(std::atomic<WhitelistEntry*>& head, const char* path, bool prefix)
{
    if (!path || !*path) return;
    auto* e = new WhitelistEntry{head.load(std::memory_order_relaxed), OS_FullPath(path), prefix};
    head.store(e, std::memory_order_release);
}

void FreeList(std::atomic<WhitelistEntry*>& head)
{
    WhitelistEntry* e = head.exchange(nullptr);
    while (e)
    {
        WhitelistEntry* next = e->next;
        delete e;
        e = next;
    }
}

// The part of path after folder, without the separator that follows the folder.
std::string After(const std::string& path, const std::string& folder)
{
    size_t n = folder.size();
    while (n > 1 && folder[n - 1] == '/')
        --n;
    if (folder == "/") n = 0;
    size_t start = n;
    while (start < path.size() && path[start] == '/')
        ++start;
    return path.substr(start);
}

// Copies the result out; a path that does not fit is refused (the empty text) rather than
// cut, since a cut path names another file.
int Emit(char* out, size_t size, const std::string& path)
{
    if (!out || size == 0) return 0;
    if (path.size() >= size)
    {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

std::string WorkingFolder()
{
    std::string working = Variable_GetWorkingDirectory();
    return working.empty() ? working : OS_FullPath(working.c_str());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Mapping

int LoadSave_MapToBundle(char* out, size_t size, const char* name)
{
    if (!name)
    {
        Emit(out, size, std::string());
        return -1;
    }
    std::string cwd = OS_GetCurrentDirectory();
    std::string full = OS_FullPath(name);
    std::string gameFolder = GetGameFileDirectory();
    std::string working = WorkingFolder();

    std::string result;
    if (OS_PathWithin(full, cwd))
    {
        if (gameFolder.empty() || OS_PathWithin(full, gameFolder))
            result = full;
        else
            result = gameFolder + After(full, cwd);
    }
    else if (!working.empty() && OS_PathWithin(full, working))
    {
        result = gameFolder.empty() ? full : gameFolder + After(full, working);
    }
    else if (GameOptions.unrestrictedFileAccess || WhitelistMatches(s_openWhitelist, full))
    {
        result = full;
    }
    return Emit(out, size, result);
}

int LoadSave_MapToSave(char* out, size_t size, const char* name)
{
    if (!name)
    {
        Emit(out, size, std::string());
        return -1;
    }
    std::string cwd = OS_GetCurrentDirectory();
    std::string full = OS_FullPath(name);
    bool inWhitelist = WhitelistMatches(s_saveWhitelist, full);
    std::string prefix = GetSavePrePend();
    std::string working = WorkingFolder();
    std::string launcher = LauncherFolder();

    std::string result;
    const char* warning = "Warning! Save location - redirected to: '%s'\n";
    // A path inside the save area stays as it is, even when the save area lies under the
    // current folder (a runner started from the home folder).
    if (!prefix.empty() && OS_PathWithin(full, prefix))
    {
        result = full;
    }
    else if (OS_PathWithin(full, cwd))
    {
        result = prefix + After(full, cwd);
    }
    else if (!working.empty() && OS_PathWithin(full, working))
    {
        result = prefix + After(full, working);
    }
    else if (!launcher.empty() && OS_PathWithin(full, launcher))
    {
        result = full;
        warning = "Warning! Save location - redirected to  parent app working dir: '%s'\n";
    }
    else if (GameOptions.unrestrictedFileAccess || inWhitelist)
    {
        Emit(out, size, full);
        return 0;
    }
    else
    {
        DebugConsole->Printf("Error! not allowing file operation with filename '%s'.\n", full.c_str());
        Emit(out, size, std::string());
        return 0;
    }
    if (inWhitelist) DebugConsole->Printf(warning, result.c_str());
    return Emit(out, size, result);
}

void LoadSave_SetLauncherFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(s_folderLock);
    s_launcherFolder = (folder && *folder) ? OS_FullPath(folder) : std::string();
}

void LoadSave_AddOpenWhitelist(const char* path)
{
    AddEntry(s_openWhitelist, path, false);
}
void LoadSave_AddSaveWhitelist(const char* path, bool withPrefix)
{
    AddEntry(s_saveWhitelist, path, withPrefix);
}

bool LoadSave_SaveWhitelistCovers(const char* path)
{
    if (!path || !*path) return false;
    std::string full = OS_FullPath(path);
    for (WhitelistEntry* e = s_saveWhitelist.load(std::memory_order_acquire); e; e = e->next)
        if (e->prefix && OS_PathWithin(full, e->path)) return true;
    return false;
}

void LoadSave_ClearWhitelists()
{
    FreeList(s_openWhitelist);
    FreeList(s_saveWhitelist);
}

// ---------------------------------------------------------------------------------------------
// Whole files

char* LoadSave_ReadBundleFile(const char* name, int* size)
{
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToBundle(path, sizeof path, name);
    return LoadSave_ReadWholeFile(path, size);
}

char* LoadSave_ReadSaveFile(const char* name, int* size)
{
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToSave(path, sizeof path, name);
    return LoadSave_ReadWholeFile(path, size);
}

char* LoadSave_ReadWholeFile(const char* path, int* size)
{
    FILE* f = LoadSave_fopen(path, "rb");
    if (!f) return nullptr;
    std::setvbuf(f, nullptr, _IOFBF, 0x8000);
    // The size is kept in 32 bits: a longer file (or one whose size cannot be had) is not
    // read, rather than read short under a wrapped size.
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || length >= INT_MAX || std::fseek(f, 0, SEEK_SET) != 0)
    {
        std::fclose(f);
        return nullptr;
    }
    char* buffer = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(length) + 1, MM_HERE, false));
    if (!buffer)
    {
        std::fclose(f);
        return nullptr;
    }
    // A large file's block (a text file read line by line walks it whole) in 2 MB pages where
    // the system offers them.
    OS_AskForLargePages(buffer, static_cast<size_t>(length) + 1);
    size_t got = std::fread(buffer, 1, static_cast<size_t>(length), f);
    std::fclose(f);
    // A file that shrank while it was read hands back only what was there, still ended.
    buffer[got] = '\0';
    if (size) *size = static_cast<int>(got);
    return buffer;
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, int size)
{
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToSave(path, sizeof path, name);
    if (!path[0]) return false;
    File_CreateParentDirectory(path);
    // Every write into the save area replaces the file whole: a full disk or any other failure
    // part way leaves the player's old file as it was, and says so once.
    std::string problem;
    if (OS_ReplaceFile(path, data, size > 0 ? static_cast<size_t>(size) : 0, &problem)) return true;
    DebugConsole->Printf("Could not write %s (%s); the file keeps its earlier contents\n", path, problem.c_str());
    return false;
}

bool LoadSave_DeleteSaveFile(const char* name)
{
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToSave(path, sizeof path, name);
    return path[0] && OS_DeleteFile(path);
}

bool LoadSave_SaveFileExists(const char* name)
{
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToSave(path, sizeof path, name);
    return LoadSave_FileOpens(path);
}

bool LoadSave_BundleFileExists(const char* name)
{
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToBundle(path, sizeof path, name);
    return LoadSave_FileOpens(path);
}

bool LoadSave_FileOpens(const char* path)
{
    // A folder opens for reading on this platform; it is no file.
    if (!path || !*path || OS_IsDirectory(path)) return false;
    FILE* f = LoadSave_fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

FILE* LoadSave_fopen(const char* path, const char* mode)
{
    return OS_OpenFile(path, mode);
}

void File_CreateParentDirectory(const char* path)
{
    if (!path) return;
    const char* cut = std::strrchr(path, '\\');
    if (!cut) cut = std::strrchr(path, '/');
    if (!cut) return;
    std::string parent(path, static_cast<size_t>(cut - path));
    if (parent.size() >= LOADSAVE_PATH_SIZE) return;
    CreateDirectoryTree(parent.c_str());
}

void LoadSave_Startup() {}
void LoadSave_Shutdown() {}

// ---------------------------------------------------------------------------------------------
// Message box

int ShowMessageBox(const char* text)
{
    if (s_hook) return s_hook(text ? text : "");
    return ErrorDialog_ShowMessage(Window_GetCaption(), text);
}

void ShowMessageBox_SetHook(MessageBoxHook hook)
{
    s_hook = hook;
}
