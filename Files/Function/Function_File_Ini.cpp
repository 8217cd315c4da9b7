// Function_File: the one open ini file and the ini built-ins over it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/IniFile.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_File.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"

// Keeps at most one ini file open, in s_ini, and serves script calls and direct C++ callers from
// it. Opening by name or from text first closes the file that was open. Closing hands back the
// serialised text and clears the pointer. The built-ins convert their arguments first, then ask
// OpenOrReport whether a file is there, and only then touch its sections and keys.
#define FILE_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define UNUSED_CALL_ARGS (void)self, (void)other, (void)argc

namespace
{
// Owned here, and null means that no file is open. Whoever replaces the pointer must close or
// delete the old object first.
IniFile* s_ini = nullptr;

const char* const NOT_OPEN_READ = "Trying to read from undefined INI file";
const char* const NOT_OPEN_WRITE = "Trying to write to undefined INI file";
const char* const NOT_OPEN_CHANGE = "Trying to change undefined INI file";

// The old content of the result is released before it is overwritten, so a string left in it by an
// earlier call is let go.
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

void SetText(ScriptValue* result, const char* text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text ? text : "");
}

// Every use of s_ini outside closing and opening goes through this test, since the pointer may be
// null at any call.
bool OpenOrReport(const char* message)
{
    if (s_ini) return true;
    Error_ReportAction(message, false);
    return false;
}

} // namespace

// The caller owns the returned text and hands it to MemoryManager::Free. Null means that nothing
// was open.
char* Ini_Close()
{
    if (!s_ini) return nullptr;
    char* text = s_ini->Serialise(); // writes the file back when it changed
    delete s_ini;
    s_ini = nullptr;
    return text;
}

void Ini_Open(const char* name)
{
    // A null or empty name returns before the close, so the file that is open now stays open.
    if (!name || !*name) return;
    // Closing comes before the new object is made: when the same name is opened twice, changes are
    // on disk before the file is read again.
    MemoryManager::Free(Ini_Close());
    s_ini = new IniFile(name, true);
}

double Ini_ReadReal(const char* section, const char* key, double def)
{
    if (!OpenOrReport(NOT_OPEN_READ)) return def;
    IniKey* found = s_ini->FindKey(section, key);
    // The default covers a missing key only. A key that holds text which is no number, such as
    // "abc", reads as 0 through atof.
    return found ? std::atof(found->value.c_str()) : def;
}

void Ini_WriteReal(const char* section, const char* key, double value)
{
    if (!OpenOrReport(NOT_OPEN_WRITE)) return;
    // Room for every digit "%f" gives a double (309 before the point, a sign, the point and
    // six decimals): a cut text would read back as another number.
    char text[330];
    std::snprintf(text, sizeof text, "%f", value);
    s_ini->WriteString(section, key, text);
}

void Function_File_Reset()
{
    delete s_ini; // nothing is written: a reset is not a close
    s_ini = nullptr;
    FileHandles_ClearTables();
}

FILE_BUILTIN(ini_open)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    Ini_Open(Arg_GetString(args, 0));
}

FILE_BUILTIN(ini_open_from_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const char* text = Arg_GetString(args, 0);
    MemoryManager::Free(Ini_Close());
    // Empty or null text still replaces the open file, here with an ini parsed from an empty
    // string, whereas Ini_Open ignores an empty name.
    s_ini = new IniFile();
    s_ini->OpenFromString(text ? text : "");
}

FILE_BUILTIN(ini_close)
{
    UNUSED_CALL_ARGS;
    (void)args;
    char* text = Ini_Close();
    // SetText turns null into "", so closing with nothing open answers an empty string. The text
    // is freed only after the result was made from it.
    SetText(result, text);
    MemoryManager::Free(text);
}

FILE_BUILTIN(ini_read_string)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    UNUSED_CALL_ARGS;
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    if (!OpenOrReport(NOT_OPEN_READ)) return;
    if (IniKey* found = s_ini->FindKey(section, key))
        SetText(result, found->value.c_str());
    else
        SetText(result, Arg_GetString(args, 2)); // the default in its text form
}

FILE_BUILTIN(ini_read_real)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    UNUSED_CALL_ARGS;
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    double def = Arg_GetReal(args, 2);
    // The default is stored first, so it is the answer both when no file is open and when the key
    // is missing.
    SetReal(result, def);
    if (!OpenOrReport(NOT_OPEN_READ)) return;
    if (IniKey* found = s_ini->FindKey(section, key)) SetReal(result, std::atof(found->value.c_str()));
}

FILE_BUILTIN(ini_write_string)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    const char* value = Arg_GetString(args, 2);
    if (OpenOrReport(NOT_OPEN_WRITE)) s_ini->WriteString(section, key, value);
}

FILE_BUILTIN(ini_write_real)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    Ini_WriteReal(section, key, Arg_GetReal(args, 2));
}

FILE_BUILTIN(ini_key_exists)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    if (OpenOrReport(NOT_OPEN_READ)) SetReal(result, s_ini->FindKey(section, key) ? 1.0 : 0.0);
}

FILE_BUILTIN(ini_section_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    const char* section = Arg_GetString(args, 0);
    if (OpenOrReport(NOT_OPEN_READ)) SetReal(result, s_ini->FindSection(section) ? 1.0 : 0.0);
}

FILE_BUILTIN(ini_key_delete)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    if (OpenOrReport(NOT_OPEN_CHANGE)) s_ini->DeleteKey(section, key);
}

FILE_BUILTIN(ini_section_delete)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    const char* section = Arg_GetString(args, 0);
    if (OpenOrReport(NOT_OPEN_CHANGE)) s_ini->DeleteSection(section);
}
