// Function_File: the file family of built-ins: text, binary and legacy files, the file system
// and file names, programs, the command line and environment, ini files and data files.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// Clears the text and binary file tables, then registers the whole family in its order.
void Function_File_Register();

// Shutdown: every text, binary and legacy file still open is closed, and the open ini with
// it; what was written to them is saved rather than lost. Asynchronous requests still
// pending are dropped without their events.
void File_CloseAll();

// The one open ini, also called directly by compiled game code. Ini_Open with a null or
// empty name keeps the open ini; otherwise the open one is closed (written back when it
// changed) and the named ini is loaded (save area first, then the game folder; a missing
// file gives an empty ini that is written to the save area when it changes).
void Ini_Open(const char* name);
double Ini_ReadReal(const char* section, const char* key, double def);
void Ini_WriteReal(const char* section, const char* key, double value);
// Closes the open ini as ini_close does; the text form, or null when none was open. The
// caller frees it with MemoryManager::Free.
char* Ini_Close();

// Back to the start-up state without saving anything (a new game turn after File_CloseAll).
void Function_File_Reset();

// Between the family's source files: the file tables emptied (nothing written) and closed
// (everything written saved).
void FileHandles_ClearTables();
void FileHandles_CloseAll();

#define FILE_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Binary files.
FILE_BUILTIN(file_bin_open);
FILE_BUILTIN(file_bin_rewrite);
FILE_BUILTIN(file_bin_close);
FILE_BUILTIN(file_bin_position);
FILE_BUILTIN(file_bin_size);
FILE_BUILTIN(file_bin_seek);
FILE_BUILTIN(file_bin_read_byte);
FILE_BUILTIN(file_bin_write_byte);
// Text files.
FILE_BUILTIN(file_text_open_from_string);
FILE_BUILTIN(file_text_open_read);
FILE_BUILTIN(file_text_open_write);
FILE_BUILTIN(file_text_open_append);
FILE_BUILTIN(file_text_close);
FILE_BUILTIN(file_text_read_string);
FILE_BUILTIN(file_text_read_real);
FILE_BUILTIN(file_text_readln);
FILE_BUILTIN(file_text_eof);
FILE_BUILTIN(file_text_eoln);
FILE_BUILTIN(file_text_write_string);
FILE_BUILTIN(file_text_write_real);
FILE_BUILTIN(file_text_writeln);
// The legacy file.
FILE_BUILTIN(file_open_read);
FILE_BUILTIN(file_open_write);
FILE_BUILTIN(file_open_append);
FILE_BUILTIN(file_close);
FILE_BUILTIN(file_read_string);
FILE_BUILTIN(file_read_real);
FILE_BUILTIN(file_readln);
FILE_BUILTIN(file_eof);
FILE_BUILTIN(file_write_string);
FILE_BUILTIN(file_write_real);
FILE_BUILTIN(file_writeln);
// Files and folders.
FILE_BUILTIN(file_exists);
FILE_BUILTIN(file_delete);
FILE_BUILTIN(file_rename);
FILE_BUILTIN(file_copy);
FILE_BUILTIN(directory_exists);
FILE_BUILTIN(directory_create);
FILE_BUILTIN(directory_destroy);
FILE_BUILTIN(file_find_first);
FILE_BUILTIN(file_find_next);
FILE_BUILTIN(file_find_close);
FILE_BUILTIN(file_attributes);
// File names.
FILE_BUILTIN(filename_name);
FILE_BUILTIN(filename_path);
FILE_BUILTIN(filename_dir);
FILE_BUILTIN(filename_drive);
FILE_BUILTIN(filename_ext);
FILE_BUILTIN(filename_change_ext);
// Programs, command line and environment.
FILE_BUILTIN(execute_program);
FILE_BUILTIN(execute_shell);
FILE_BUILTIN(parameter_count);
FILE_BUILTIN(parameter_string);
FILE_BUILTIN(environment_get_variable);
// Ini files.
FILE_BUILTIN(ini_open_from_string);
FILE_BUILTIN(ini_open);
FILE_BUILTIN(ini_close);
FILE_BUILTIN(ini_read_string);
FILE_BUILTIN(ini_read_real);
FILE_BUILTIN(ini_write_string);
FILE_BUILTIN(ini_write_real);
FILE_BUILTIN(ini_key_exists);
FILE_BUILTIN(ini_section_exists);
FILE_BUILTIN(ini_key_delete);
FILE_BUILTIN(ini_section_delete);
// Data files.
FILE_BUILTIN(zip_unzip);
#undef FILE_BUILTIN
