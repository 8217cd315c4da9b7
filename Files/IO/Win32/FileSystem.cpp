// FileSystem: existence tests, folder trees, path splitting, the current and temporary
// folders over the platform's file layer.
#include "Files/IO/Win32/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Files/Graphics/Graphics_Window.h"
#include "host/os/os_files.h"
#include "host/os/os_process.h"

namespace
{
// Guards s_tempDirectory, which InitTempDirectory replaces and GetTempDirectory copies; both hold
// it for the whole access.
std::mutex s_tempLock;
std::string s_tempDirectory;

// The caller owns the block. Even an empty text gets one byte for its NUL, so the path functions
// below answer a null path with "" and not with null.
char* NewText(const std::string& text)
{
    char* copy = static_cast<char*>(MemoryManager::Alloc(text.size() + 1, MM_HERE, false));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

const char* LastSeparator(const char* path)
{
    const char* a = std::strrchr(path, '\\');
    const char* b = std::strrchr(path, '/');
    // A separator that is absent gives null, so the later of the two wins: in "a/b\c" the
    // backslash at 3 beats the slash at 1. Null comes back only when neither occurs.
    return a > b ? a : b;
}

// The context is the parent folder's path, without a trailing slash. Subfolders go back through
// DeleteDirectoryTreeW, so the two functions recurse together until a folder holds nothing more.
bool DeleteTreeVisit(void* context, const char* name, bool isDirectory)
{
    std::string child = *static_cast<const std::string*>(context) + "/" + name;
    if (isDirectory) return DeleteDirectoryTreeW(child.c_str());
    OS_MakeWritable(child.c_str());
    return OS_DeleteFile(child.c_str());
}
} // namespace

bool FileExists(const char* path)
{
    return OS_IsFile(path);
}
bool DirectoryExists(const char* path)
{
    return OS_IsDirectory(path);
}
bool CreateSingleDirectory(const char* path)
{
    return OS_CreateDirectory(path);
}

// Works from the deepest folder upwards and creates on the way back: for "data/slot/old" it first
// recurses for "data/slot", which recurses for "data". A parent that cannot be made stops the
// whole chain.
bool CreateDirectoryTree(const char* path)
{
    if (!path || !*path) return false;
    std::string text(path);
    if (text.size() >= 2 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
    if (text.size() <= 2 || OS_IsDirectory(text.c_str())) return true;
    const char* sep = LastSeparator(text.c_str());
    // A separator at the very start has only the root before it, so there is no parent to create.
    if (sep && sep != text.c_str())
    {
        std::string parent(text.c_str(), static_cast<size_t>(sep - text.c_str()));
        if (parent != text && !CreateDirectoryTree(parent.c_str())) return false;
    }
    return OS_CreateDirectory(text.c_str());
}

void DeleteDirectoryTree(const char* path)
{
    if (!path) return;
    DeleteDirectoryTreeW(path);
}

bool DeleteDirectoryTreeW(const char* path)
{
    if (!path || !*path) return false;
    std::string folder(path);
    // Keeps a lone "/" but turns "save//" into "save", so that child paths are joined with a
    // single slash.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // A failed listing returns before the folder itself is removed.
    if (!OS_ListDirectory(folder.c_str(), DeleteTreeVisit, &folder)) return false;
    return OS_RemoveDirectory(folder.c_str());
}

char* RemoveTrailingBackslash(char* text)
{
    if (!text) return text;
    size_t n = std::strlen(text);
    // Takes off one separator at most and leaves a one-character text such as "/" alone. It writes
    // into the caller's buffer, which must be writable.
    if (n >= 2 && (text[n - 1] == '\\' || text[n - 1] == '/')) text[n - 1] = '\0';
    return text;
}

char* GetFileDrive(const char* path)
{
    // The tests run left to right, so path[1] is read only after path[0] proved to be a letter; an
    // empty path is never read past its NUL.
    const bool hasDrive =
        path && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
    const char drive[3] = {hasDrive ? path[0] : '\0', hasDrive ? ':' : '\0', '\0'};
    return NewText(std::string(drive));
}

char* GetFileExtension(const char* path)
{
    // Only the last dot counts: "pack.tar.gz" gives ".gz".
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    return NewText(dot ? std::string(dot) : std::string());
}

char* GetFileName(const char* path)
{
    if (!path) return NewText(std::string());
    const char* sep = LastSeparator(path);
    // A path that ends in a separator gives "".
    return NewText(sep ? std::string(sep + 1) : std::string(path));
}

char* GetFileDirectory(const char* path)
{
    if (!path) return NewText(std::string());
    const char* sep = LastSeparator(path);
    // A file directly at the root, such as "/a.txt", gives "" and not "/".
    if (!sep || sep == path) return NewText(std::string());
    return NewText(std::string(path, static_cast<size_t>(sep - path)));
}

char* GetWorkingDirectory()
{
    return NewText(OS_GetCurrentDirectory());
}

void InitTempDirectory()
{
    // The system is asked before the lock is taken, so readers wait only for the assignment. Until
    // this has run, GetTempDirectory returns "".
    std::string temp = OS_GetTempDirectory();
    std::lock_guard<std::mutex> lock(s_tempLock);
    s_tempDirectory = temp;
}

char* GetTempDirectory()
{
    std::lock_guard<std::mutex> lock(s_tempLock);
    return NewText(s_tempDirectory);
}

bool IsDotEntry(const char* name)
{
    return name && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
}

namespace
{
// Blanks outside double quotes separate arguments; a quote toggles quoting and is dropped.
std::vector<std::string> SplitArguments(const char* text)
{
    std::vector<std::string> out;
    if (!text) return out;
    const char* p = text;
    for (;;)
    {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        // Quotes may sit inside an argument: a"b c"d becomes the single argument ab cd. An
        // unclosed quote runs to the end of the text, and a bare "" still adds an empty argument.
        while (*p && (quoted || !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')))
        {
            if (*p == '"')
                quoted = !quoted;
            else
                arg += *p;
            ++p;
        }
        out.push_back(std::move(arg));
    }
    return out;
}

bool Spawn(const std::vector<std::string>& args, const char* folder, bool wait)
{
    // The pointers borrow the texts in args, which must stay unchanged until the spawn call
    // returns; the null entry ends the array.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return OS_SpawnProcess(argv.data(), folder, wait, ProcessMessages);
}
} // namespace

bool ExecuteProgram(const char* program, const char* arguments, const char* folder, bool wait)
{
    if (!program || !*program) return false;
    // The program is the first argument and is not split, so a path with blanks stays whole.
    std::vector<std::string> args{program};
    for (std::string& a : SplitArguments(arguments))
        args.push_back(std::move(a));
    return Spawn(args, folder, wait);
}

bool ExecuteShell(const char* file, const char* parameters, const char* folder)
{
    (void)parameters;
    if (!file || !*file) return false;
    // A name that begins with '-' would be taken for an option of the opener.
    std::string target = file[0] == '-' ? std::string("./") + file : std::string(file);
    // The target goes in as one argument without SplitArguments, so blanks and quotes in it
    // survive.
    return Spawn({"xdg-open", target}, folder, false);
}

// ---- File search ---------------------------------------------------------------------------------

void FileFind_AddName(std::vector<std::string>* list, const char* name)
{
    if (!list || !name || IsDotEntry(name)) return;
    // The comparison is case-sensitive, and a repeated name keeps its first place in the list.
    for (const std::string& known : *list)
        if (known == name) return;
    list->emplace_back(name);
}

namespace
{
// Lives only for one listing: pattern points into the caller's mask, while folder is a copy
// because the mask has no NUL at its separator.
struct FindContext
{
    std::vector<std::string>* list;
    std::string folder;
    const char* pattern;
    int32_t attributes;
};

bool FindVisit(void* context, const char* name, bool isDirectory)
{
    auto* find = static_cast<FindContext*>(context);
    if (!OS_NameMatches(find->pattern, name)) return true;
    int32_t bits = File_GetAttributes((find->folder + "/" + name).c_str());
    // The listing's own word makes an entry a folder even when the attribute lookup gave 0.
    if (isDirectory) bits |= FILE_ATTRIBUTE_FOLDER;
    // With attributes 0 or 16 every non-folder entry is taken. With 17 folders are taken too, but
    // a file needs the read-only bit: bits 33 share 1 and pass, bits 32 share nothing and fail.
    bool take;
    if (bits & FILE_ATTRIBUTE_FOLDER)
        take = (find->attributes & FILE_ATTRIBUTE_FOLDER) != 0;
    else
        take = (find->attributes & ~FILE_ATTRIBUTE_FOLDER) == 0 || (find->attributes & bits) != 0;
    if (take) FileFind_AddName(find->list, name);
    return true;
}

void FindInMask(std::vector<std::string>* list, const char* mask, int32_t attributes)
{
    if (!mask || !*mask) return;
    const char* sep = LastSeparator(mask);
    if (!sep) return;
    // Each folder's names are taken in sorted order, whatever order the folder lists them in.
    std::vector<std::string> found;
    FindContext context{&found, std::string(mask, static_cast<size_t>(sep - mask)), sep + 1, attributes};
    if (context.folder.empty()) context.folder.push_back('/'); // the mask names a file at the root
    OS_ListDirectory(context.folder.c_str(), FindVisit, &context);
    std::sort(found.begin(), found.end());
    for (const std::string& name : found)
        FileFind_AddName(list, name.c_str());
}
} // namespace

void File_FindFiles(std::vector<std::string>* list, const char* saveMask, const char* bundleMask, int32_t attributes)
{
    if (!list) return;
    // The list is not cleared first. Names from the save area come ahead of the game folder's, and
    // one found in both appears once.
    FindInMask(list, saveMask, attributes);
    FindInMask(list, bundleMask, attributes);
}

int32_t File_GetAttributes(const char* path)
{
    int bits = OS_FileAttributes(path);
    // A negative result becomes 0, so a caller cannot tell a missing path from one without
    // attributes. Other bits are cut off: 160 & 55 leaves 32.
    return bits < 0 ? 0 : (bits & FILE_ATTRIBUTE_MASK);
}
