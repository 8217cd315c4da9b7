// Files and folders over POSIX.
#include "host/os/os_files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Normalises and compares path texts, wraps single-entry and folder calls, and replaces files
// through a temporary one. A replacement runs from OS_BeginReplaceFile through any number of
// OS_WriteReplacement calls to OS_EndReplaceFile, which frees it; OS_ReplaceFile does all three.
// WriteAll carries their bytes and obeys the simulated disk room. Failures are mostly told through
// errno, which SetProblem turns into text.
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The room left on the simulated disk of the tests; -1 when the real disk is used.
std::atomic<long long> s_diskRoom{-1};
// Makes temporary names differ between replacements in this process, also across threads.
std::atomic<unsigned> s_replaceSerial{0};

// write() of the whole block, through the simulated disk when one is set: false (errno set)
// when not every byte was written.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        size_t piece = size;
        const long long room = s_diskRoom.load();
        if (room >= 0)
        {
            // With room for 10 bytes and a block of 25, the first round writes 10 and the next
            // stops here, leaving a partly written file as a real full disk would.
            if (room == 0)
            {
                errno = ENOSPC;
                return false;
            }
            if (static_cast<unsigned long long>(room) < piece) piece = static_cast<size_t>(room);
        }
        const ssize_t wrote = ::write(fd, data, piece);
        if (wrote < 0)
        {
            // A signal before any byte was written is no failure; the same piece is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        if (room >= 0) s_diskRoom -= wrote;
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

// Reads errno, so it must come straight after the failed step. The text reads like "cannot close
// it: Input/output error".
void SetProblem(std::string* problem, const char* step)
{
    if (!problem) return;
    *problem = step;
    *problem += ": ";
    *problem += std::strerror(errno);
}
} // namespace

std::string OS_GetCurrentDirectory()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;)
    {
        if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        // ERANGE alone means the buffer was too small. It doubles until it has passed 1 MB; any
        // other error gives up at once.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

bool OS_SetCurrentDirectory(const char* path)
{
    return path && *path && chdir(path) == 0;
}

namespace
{
// The absolute, normalised form of a name; separator tells which characters separate.
std::string FullPathWith(const char* name, bool (*separator)(char))
{
    // With the current folder "/x/y", "../b/./c/" is joined to "/x/y/../b/./c/"; ".." removes y,
    // "." is dropped, and the result is "/x/b/c/".
    if (!name) return std::string();
    std::string joined;
    if (!separator(name[0]))
    {
        joined = OS_GetCurrentDirectory();
        joined += '/';
    }
    joined += name;

    std::vector<std::string> parts;
    size_t i = 0;
    while (i < joined.size())
    {
        while (i < joined.size() && separator(joined[i]))
            ++i;
        size_t start = i;
        while (i < joined.size() && !separator(joined[i]))
            ++i;
        std::string part = joined.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        if (part == "..")
        {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string full;
    for (const std::string& part : parts)
    {
        full += '/';
        full += part;
    }
    // With no parts left the result is the root. The test of *name keeps an empty name from
    // gaining a trailing '/' out of the one added when joining.
    if (full.empty() || (!parts.empty() && *name && separator(joined.back()))) full += '/';
    return full;
}
} // namespace

std::string OS_FullPath(const char* name)
{
    return FullPathWith(name, IsSeparator);
}

std::string OS_AbsolutePath(const char* name)
{
    return FullPathWith(name, [](char c) { return c == '/'; });
}

bool OS_PathWithin(const std::string& path, const std::string& folder)
{
    // Works on the text alone, so both paths should be normalised first: a ".." in path is not
    // resolved.
    if (folder.empty()) return false;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // The root needs its own test: the check below would look for a '/' at index 1, where "/a" has
    // an 'a'.
    if (base == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, base.size(), base) != 0) return false;
    // The prefix matched, so path is at least as long as base. "/ab" against "/a" finds 'b' here
    // and is refused.
    return path.size() == base.size() || path[base.size()] == '/';
}

// stat follows links, so a link to a regular file counts as a file.
bool OS_IsFile(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool OS_IsDirectory(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool OS_CreateDirectory(const char* path)
{
    // The process's umask narrows the mode. Parent folders are not made, and a folder that already
    // exists gives false.
    return path && mkdir(path, 0777) == 0;
}
bool OS_RemoveDirectory(const char* path)
{
    return path && rmdir(path) == 0;
}
bool OS_DeleteFile(const char* path)
{
    return path && unlink(path) == 0;
}

bool OS_MakeWritable(const char* path)
{
    struct stat st;
    if (!path || lstat(path, &st) != 0) return false;
    // chmod would follow the link and change its target, which may lie elsewhere.
    if (S_ISLNK(st.st_mode)) return true; // a link has no permissions of its own
    return chmod(path, (st.st_mode & 07777) | S_IWUSR) == 0;
}

// The name given to visit belongs to the folder stream and may be overwritten by the next entry,
// so a visitor that keeps it must copy it.
bool OS_ListDirectory(const char* path, OS_DirectoryVisitor visit, void* context)
{
    if (!path || !visit) return false;
    DIR* dir = opendir(path);
    if (!dir) return false;
    bool complete = true;
    while (dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // A link to a folder is listed as a file: walking it could leave the folder.
        bool isDirectory = false;
        struct stat st;
        // The name is looked up relative to the open folder, so no full path is built. An entry
        // that cannot be examined is listed as a file.
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0) isDirectory = S_ISDIR(st.st_mode);
        if (!visit(context, name, isDirectory))
        {
            complete = false;
            break;
        }
    }
    closedir(dir);
    return complete;
}

int OS_FileAttributes(const char* path)
{
    struct stat st;
    if (!path || !*path || stat(path, &st) != 0) return -1;
    int bits = 0;
    if (!(st.st_mode & S_IWUSR)) bits |= 1;
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    // The names "." and ".." start with a dot but are not hidden. A hidden folder without owner
    // write permission gives 1 + 2 + 16 = 19.
    if (base[0] == '.' && std::strcmp(base, ".") != 0 && std::strcmp(base, "..") != 0) bits |= 2;
    if (S_ISDIR(st.st_mode)) bits |= 16;
    return bits;
}

bool OS_NameMatches(const char* pattern, const char* name)
{
    if (!pattern || !name) return false;
    // fnmatch would demand a dot in the name for "*.*".
    if (std::strcmp(pattern, "*.*") == 0) pattern = "*";
    // Only '*' and '?' are wildcards of a mask: a '[', which would open a set of characters,
    // is given as the set holding only itself.
    std::string literal;
    // "a[1]*" becomes "a[[]1]*", which matches "a[1].txt".
    for (const char* p = pattern; *p; ++p)
        literal += *p == '[' ? std::string("[[]") : std::string(1, *p);
    // FNM_NOESCAPE keeps '\' an ordinary character, and without FNM_PERIOD a '*' also matches a
    // leading dot.
    return fnmatch(literal.c_str(), name, FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

// The state of one replacement between begin and end. Once failed is set it stays set, and
// OS_EndReplaceFile then discards the temporary file.
struct OS_FileReplacement
{
    std::string path;
    std::string temporary;
    int fd = -1;
    bool failed = false;
    std::string problem; // the first failure of the writes
};

OS_FileReplacement* OS_BeginReplaceFile(const char* path, std::string* problem)
{
    if (!path || !*path)
    {
        errno = ENOENT;
        SetProblem(problem, "no file name");
        return nullptr;
    }
    // A file that is there keeps its permissions, and one that may not be written is not
    // replaced either.
    struct stat old;
    const bool existed = ::stat(path, &old) == 0;
    // A rename needs write permission on the folder, not on the old file, so without the access
    // check a read-only file would be replaced.
    if (existed && (S_ISDIR(old.st_mode) || ::access(path, W_OK) != 0))
    {
        // The access call is skipped for a folder, so errno has to be set by hand.
        if (S_ISDIR(old.st_mode)) errno = EISDIR;
        SetProblem(problem, "cannot write it");
        return nullptr;
    }
    // A name of our own beside the file: the same folder keeps the rename on one disk, and
    // O_EXCL never takes over a file that is already there.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        // For "a.txt" in process 4711 the first name is "a.txt.~4711-0". A name already taken
        // moves on to the next serial; any other error ends the tries.
        temporary = std::string(path) + ".~" + std::to_string(static_cast<long>(::getpid())) + "-" +
                    std::to_string(s_replaceSerial.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0)
    {
        SetProblem(problem, "cannot create a file beside it");
        return nullptr;
    }
    // The umask narrows the mode given to open but not that of fchmod, so the old permissions are
    // copied exactly.
    if (existed) ::fchmod(fd, old.st_mode & 07777);
    auto* replacement = new OS_FileReplacement;
    replacement->path = path;
    replacement->temporary = std::move(temporary);
    replacement->fd = fd;
    return replacement;
}

bool OS_WriteReplacement(OS_FileReplacement* replacement, const void* data, size_t size)
{
    if (!replacement || replacement->failed) return false;
    // An empty write succeeds even with null data; null data with a size fails as EINVAL.
    if (size == 0) return true;
    if (data && WriteAll(replacement->fd, static_cast<const char*>(data), size)) return true;
    if (!data) errno = EINVAL;
    replacement->failed = true;
    SetProblem(&replacement->problem, "cannot write it");
    return false;
}

bool OS_EndReplaceFile(OS_FileReplacement* replacement, bool keep, std::string* problem)
{
    if (!replacement) return false;
    bool ok = keep && !replacement->failed;
    if (replacement->failed && problem) *problem = replacement->problem;
    // The flush comes before the rename, so that after a crash the name does not lead to contents
    // that had not reached the disk.
    if (ok && ::fsync(replacement->fd) != 0)
    {
        ok = false;
        SetProblem(problem, "cannot flush it to the disk");
    }
    // The descriptor is closed on failure too, but an earlier problem is not overwritten.
    if (::close(replacement->fd) != 0 && ok)
    {
        ok = false;
        SetProblem(problem, "cannot close it");
    }
    if (ok && ::rename(replacement->temporary.c_str(), replacement->path.c_str()) != 0)
    {
        ok = false;
        SetProblem(problem, "cannot put it in place");
    }
    if (!ok)
    {
        // unlink may change errno, and the caller should find the error of the step that failed.
        const int saved = errno;
        ::unlink(replacement->temporary.c_str());
        errno = saved;
    }
    delete replacement;
    return ok;
}

bool OS_ReplaceFile(const char* path, const void* data, size_t size, std::string* problem)
{
    OS_FileReplacement* replacement = OS_BeginReplaceFile(path, problem);
    if (!replacement) return false;
    // The result can be ignored: a failed write is remembered in the replacement and reported by
    // the end call. Null data makes an empty file.
    OS_WriteReplacement(replacement, data, data ? size : 0);
    return OS_EndReplaceFile(replacement, true, problem);
}

void OS_SetDiskRoomForTests(long long bytes)
{
    // Any negative value restores the real disk. The limit binds WriteAll alone, not files from
    // OS_OpenFile.
    s_diskRoom = bytes < 0 ? -1 : bytes;
}

FILE* OS_OpenFile(const char* path, const char* mode)
{
    if (!path || !mode || !*path) return nullptr;
    std::string withCloexec(mode);
    // The 'e' flag of the C library asks for close-on-exec: "rb" becomes "rbe".
    withCloexec += 'e';
    FILE* f = std::fopen(path, withCloexec.c_str());
    // A folder opens for reading here; it is no file.
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode))
    {
        std::fclose(f);
        // Set after fclose, which may itself change errno.
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

std::string OS_GetUserDataDirectory()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string folder;
    // A relative XDG_DATA_HOME is ignored, as if it were not set.
    if (xdg && xdg[0] == '/')
    {
        folder = xdg;
    }
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return std::string();
        folder = home;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        folder += "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string OS_GetTempDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) return std::string(tmp);
    return std::string("/tmp");
}

std::string OS_GetExecutablePath()
{
    std::vector<char> buffer(PATH_MAX);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::string();
    // readlink adds no terminating zero, so the text is built from the returned length.
    return std::string(buffer.data(), static_cast<size_t>(n));
}
