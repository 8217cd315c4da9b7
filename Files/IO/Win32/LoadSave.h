// LoadSave: the two mappings of script file names (into the game's folder and into the
// save area), whole-file access on top of them, path helpers and the message box.
#pragma once

#include <cstddef>
#include <cstdio>

// Size of the caller buffers that mapped paths are written into.
constexpr size_t LOADSAVE_PATH_SIZE = 2048;

// ---------------------------------------------------------------------------------------------
// Mapping. Both write a full path into out (size bytes) and return 0, or -1 for a null name.
// A refused name, or a result that does not fit, gives the empty text, so the caller's open
// fails with its own message.

// For reading from the game's folder: names under the current folder or the working folder
// are taken into the game's folder; other names only when the player picked them or the
// game has unrestricted file access.
int LoadSave_MapToBundle(char* out, size_t size, const char* name);
// Into the save area: names under the current folder or the working folder are taken into
// the save area, names already in it stay; others only when whitelisted or unrestricted,
// else "Error! not allowing file operation with filename '%s'.\n" on the debug console.
int LoadSave_MapToSave(char* out, size_t size, const char* name);

// The folder of the game that started this one; save-area names inside it are allowed.
// Null (the start value) when no game started this one.
void LoadSave_SetLauncherFolder(const char* folder);

// Paths the player chose in the open-file dialogs (exact, case-insensitive matches), and
// in the save-file dialogs or that the game was given as whole folders (withPrefix: every
// path inside the folder matches). The lists only grow while the game runs.
void LoadSave_AddOpenWhitelist(const char* path);
void LoadSave_AddSaveWhitelist(const char* path, bool withPrefix);
void LoadSave_ClearWhitelists(); // at shutdown, with no mapping running
// Whether a folder entry of the save list (withPrefix) already holds the path.
bool LoadSave_SaveWhitelistCovers(const char* path);

// ---------------------------------------------------------------------------------------------
// Whole files. Buffers come from the memory manager, hold one extra NUL byte and are freed
// by the caller with MemoryManager::Free.

char* LoadSave_ReadBundleFile(const char* name, int* size);
char* LoadSave_ReadSaveFile(const char* name, int* size);
char* LoadSave_ReadWholeFile(const char* path, int* size); // no mapping; size may be null
// The whole file into the save area, replacing any earlier one only once every byte is on the
// disk; a failure leaves the earlier file as it was and prints one line.
bool LoadSave_WriteSaveFile(const char* name, const void* data, int size);
bool LoadSave_DeleteSaveFile(const char* name);
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_FileOpens(const char* path);
FILE* LoadSave_fopen(const char* path, const char* mode); // no mapping

// Creates the folders of a file path: everything before its last '\', else its last '/'.
void File_CreateParentDirectory(const char* path);

// The start-up and shutdown hooks of the file layer (nothing to do on this platform).
void LoadSave_Startup();
void LoadSave_Shutdown();

// ---------------------------------------------------------------------------------------------
// Shows the text in a message box with an "OK" button, titled with the window caption;
// returns 1 once it was closed. Headless or without a display the text is printed to the
// standard error stream instead and 0 is returned. Tests install their own hook to see the
// text (and no box is shown then).
int ShowMessageBox(const char* text);
using MessageBoxHook = int (*)(const char* text);
void ShowMessageBox_SetHook(MessageBoxHook hook);
