// FileSystem: the platform's small file and folder operations on UTF-8 paths: existence
// tests, folder trees, path splitting, the current and temporary folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Paths and folders. Texts that a function returns as "new" come from the memory manager.

bool FileExists(const char* path);
bool DirectoryExists(const char* path);
bool CreateSingleDirectory(const char* path);
bool CreateDirectoryTree(const char* path);
void DeleteDirectoryTree(const char* path);
bool DeleteDirectoryTreeW(const char* path); // the whole tree, the folder itself last
char* RemoveTrailingBackslash(char* text);   // in place; returns text
char* GetFileDrive(const char* path);        // "C:" style drive, or ""
char* GetFileExtension(const char* path);    // from the last '.', dot included, or ""
char* GetFileName(const char* path);         // after the last '\' or '/'
char* GetFileDirectory(const char* path);    // before the last '\' or '/', or ""
char* GetWorkingDirectory();
void InitTempDirectory();
char* GetTempDirectory();
bool IsDotEntry(const char* name);

// File search. Attribute bits: read-only 1, hidden 2, system 4, folder 16, archive 32.
constexpr int32_t FILE_ATTRIBUTE_MASK = 55;
constexpr int32_t FILE_ATTRIBUTE_FOLDER = 16;
// Appends a copy of the name unless it is "." or ".." or already in the list.
void FileFind_AddName(std::vector<std::string>* list, const char* name);
// Fills the list with the names (without their folders) of the entries matching the save-area
// mask, then the game-folder mask (each mask is a folder and a wildcard name). A folder is
// taken only when the attributes ask for 16; any other entry when they ask for no bit but
// 16, or share a bit with the entry's.
void File_FindFiles(std::vector<std::string>* list, const char* saveMask, const char* bundleMask,
                    int32_t attributes);
// The attribute bits of the path (masked with 55), or 0 when it does not exist.
int32_t File_GetAttributes(const char* path);

// Runs a program with its arguments (split at blanks outside double quotes, never given to
// a shell) in the folder (null: the current one); with wait set the window stays
// responsive until the program ends. False when it cannot be started.
bool ExecuteProgram(const char* program, const char* arguments, const char* folder, bool wait);
// Opens a file or address with the desktop's default application ("xdg-open"); the
// parameters have no place there and are dropped. False when it cannot be started.
bool ExecuteShell(const char* file, const char* parameters, const char* folder);
