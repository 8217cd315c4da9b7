// Files and folders of the platform: paths, single-entry operations, folder listing and the
// per-user folders. Texts are UTF-8 paths with '/' separators; nothing here maps names.
#pragma once

#include <cstdio>
#include <string>

// The process's current folder ("" when it cannot be had).
std::string OS_GetCurrentDirectory();
// Makes the folder the process's current folder; false when it cannot be.
bool OS_SetCurrentDirectory(const char* path);

// The absolute form of a name: relative names are taken against the current folder, both
// '/' and '\' separate components, empty and "." components are dropped and ".." removes
// the component before it (never above the root). A trailing separator is kept. Purely
// textual: links are not followed and nothing needs to exist.
std::string OS_FullPath(const char* name);
// The same for a path of this system (the game file from the command line): only '/'
// separates, and a '\' is an ordinary character of a name.
std::string OS_AbsolutePath(const char* name);

// True when path names folder or lies inside it, comparing whole components: "/a/b" is
// within "/a" and "/a/", "/ab" is not. An empty folder contains nothing.
bool OS_PathWithin(const std::string& path, const std::string& folder);

// Single entries. Each returns true on success.
bool OS_IsFile(const char* path);      // exists and is neither a folder nor a device
bool OS_IsDirectory(const char* path); // exists and is a folder
bool OS_CreateDirectory(const char* path);
bool OS_RemoveDirectory(const char* path);
bool OS_DeleteFile(const char* path);
bool OS_MakeWritable(const char* path); // adds the owner's write permission

// Calls visit(name, isDirectory) for each entry of the folder except "." and ".."; stops
// when visit returns false. False when the folder cannot be listed or visit stopped it.
using OS_DirectoryVisitor = bool (*)(void* context, const char* name, bool isDirectory);
bool OS_ListDirectory(const char* path, OS_DirectoryVisitor visit, void* context);

// The attribute bits of an entry as the engine counts them: read-only 1 (no write permission
// for the owner), hidden 2 (the name starts with '.'), folder 16; -1 when it does not exist.
int OS_FileAttributes(const char* path);
// Whether a name matches a wildcard pattern ('*', '?'), ignoring ASCII case; "*.*" matches
// every name, with or without a dot.
bool OS_NameMatches(const char* pattern, const char* name);

// fopen with the C library's modes; close-on-exec, so no spawned program inherits it.
// Null for an empty path and for a folder.
FILE* OS_OpenFile(const char* path, const char* mode);

// Writes a whole file so that it is either all there or not changed at all: the bytes go to a
// new temporary file beside it, are checked written and flushed to the disk, and the file then
// takes the place of the old one in one rename. On any failure the temporary file is removed,
// the old file (if any) is left as it was, problem (when given) says what failed and the
// result is false.
bool OS_ReplaceFile(const char* path, const void* data, size_t size, std::string* problem);
// The same for a file written in pieces as it is made: begin gives the temporary file beside
// path (null after the problem when it cannot be made), each write adds bytes to it (false
// from the first failure on, later writes doing nothing), and end puts it in place when keep
// is set and every write succeeded, else removes it; either way the replacement is freed.
struct OS_FileReplacement;
OS_FileReplacement* OS_BeginReplaceFile(const char* path, std::string* problem);
bool OS_WriteReplacement(OS_FileReplacement* replacement, const void* data, size_t size);
bool OS_EndReplaceFile(OS_FileReplacement* replacement, bool keep, std::string* problem);
// Tests only: the disk takes `bytes` more bytes of file data and then is full (writes fail as
// on a full disk); -1 restores the real disk.
void OS_SetDiskRoomForTests(long long bytes);

// The per-user data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; "" when neither can be had. No trailing separator.
std::string OS_GetUserDataDirectory();
// The temporary folder: $TMPDIR when set, else "/tmp".
std::string OS_GetTempDirectory();
// The running executable's path ("" when unknown).
std::string OS_GetExecutablePath();
