// FileSystem: the platform's small file and folder operations on UTF-8 paths: existence
// tests, folder trees, path splitting, the current and temporary folders.
#pragma once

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

// Runs a program with its arguments (split at blanks outside double quotes, never given to
// a shell) in the folder (null: the current one); with wait set the window stays
// responsive until the program ends. False when it cannot be started.
bool ExecuteProgram(const char* program, const char* arguments, const char* folder, bool wait);
// Opens a file or address with the desktop's default application ("xdg-open"); the
// parameters have no place there and are dropped. False when it cannot be started.
bool ExecuteShell(const char* file, const char* parameters, const char* folder);
