// Function_File: registration of the file family, the file-system, file-name, program,
// command-line and environment built-ins, the data-file built-ins and the shutdown close.
#include "Files/Function/Function_File.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Http.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Win32/FileSystem.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_Json.h"
#include "Files/Support/Support_Various.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "host/os/os_files.h"

// Gives scripts files, folders, file names, program launches and zip, JSON and CSV data, and
// registers them as built-ins. Mapped turns a script's name into a path in the save area or the
// bundle; where a file is read, a copy in the save area is preferred, while deletes, renames,
// copies, new folders and unzipped files go to the save area. The state kept here is s_search, one
// search list shared by the three file_find built-ins. Function_File_Register clears the handle
// tables and then adds the rows, and File_CloseAll ends whatever is still open.
#define FILE_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Casting to void marks the parameters as used and so quiets compiler warnings. It is a comma
// expression, so the semicolon comes from the place of use.
#define UNUSED_CALL_ARGS (void)self, (void)other, (void)argc

namespace
{
// Buffer size that directory_create, directory_destroy and file_find_first pass to Mapped; the
// other callers take LOADSAVE_PATH_SIZE by default.
constexpr size_t SHORT_PATH_SIZE = 1024;

// The file-search list of file_find_first and file_find_next.
struct FileSearch
{
    // Position of the name handed out last. file_find_next raises it before reading.
    int32_t index = 0;
    std::vector<std::string> names;
    // Set once a search has found something. While it is false, file_find_next answers with an
    // empty text and leaves the index alone.
    bool active = false;
};
// There is one search for the whole program, so a second file_find_first drops the first list and
// searches cannot be nested.
FileSearch s_search;

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// Stores a text as the answer. Callers that pass a C string have it copied into a std::string
// before the function starts, so the text no longer depends on the old result when that is
// released.
void SetText(ScriptValue* result, const std::string& text)
{
    ScriptValue_Release(result);
    ScriptValue_MakeStringLen(result, text.data(), text.size());
}

// Runs one of the LoadSave mapping functions on a name and returns the path as a string. The
// vector starts filled with zeros, so a mapping that writes nothing gives an empty string, which
// many callers test for as failure.
std::string Mapped(int (*map)(char*, size_t, const char*), const char* name, size_t size = LOADSAVE_PATH_SIZE)
{
    std::vector<char> path(size);
    map(path.data(), size, name);
    // Building the std::string copies the characters up to the first zero before the vector goes
    // away.
    return path.data();
}

// The last '\' or '/' of the text, or null.
const char* LastSeparator(const char* text)
{
    // Both kinds of slash count and the later one wins: in "a\b/c.txt" that is the '/' at index 3,
    // not the '\' at index 1.
    const char* back = std::strrchr(text, '\\');
    const char* forward = std::strrchr(text, '/');
    return back > forward ? back : forward;
}

// The last '.' after the last separator (a dot in a folder name starts no extension), or null.
const char* ExtensionDot(const char* text)
{
    // In "v1.2/readme" the last dot is at index 2 and the separator at index 4, so the answer is
    // null. In "dir/a.tar.gz" it is the dot of ".gz", as only the last one counts.
    const char* dot = std::strrchr(text, '.');
    const char* sep = LastSeparator(text);
    return dot && (!sep || dot > sep) ? dot : nullptr;
}

// The folder of a name: the text before its last separator; for a bare name that exists as a
// file, the folder of its mapped path (the save area first); no trailing separator.
std::string FolderOf(const char* name)
{
    const char* sep = LastSeparator(name);
    // "dir/sub/a.txt" gives "dir/sub". A name whose last separator is its first character, such as
    // "/a.txt", gives an empty text and goes on to the lookup below.
    std::string dir = sep && sep != name ? std::string(name, static_cast<size_t>(sep - name)) : std::string();
    if (dir.empty())
    {
        std::string mapped;
        if (LoadSave_SaveFileExists(name))
            mapped = Mapped(LoadSave_MapToSave, name);
        else if (LoadSave_BundleFileExists(name))
            mapped = Mapped(LoadSave_MapToBundle, name);
        // A name found in neither area leaves mapped empty, so there is nothing to cut and the
        // folder stays empty.
        if (const char* cut = mapped.empty() ? nullptr : LastSeparator(mapped.c_str()))
            dir.assign(mapped.c_str(), static_cast<size_t>(cut - mapped.c_str()));
    }
    // A doubled separator leaves one behind after the cut: "dir//a.txt" is first cut to "dir/",
    // and this makes it "dir".
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
}

// A name argument that holds no text at all (undefined, unset, a pointer...) for the two
// built-ins that treat it as fatal.
bool MissingText(const ScriptValue* value)
{
    switch (value->Kind())
    {
    // An empty string is still text and does not count as missing; only a null text pointer does.
    case ValueKind::String: return ScriptValue_GetStringText(value) == nullptr;
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool: return false;
    default: return true;
    }
}

} // namespace

// ---- Files and folders --------------------------------------------------------------------------

FILE_BUILTIN(file_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    const char* name = Arg_GetString(args, 0);
    // The || binds tighter than the ?:, so a hit in either area gives 1. The order of the two
    // tests does not matter to the answer.
    SetReal(result, LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name) ? 1.0 : 0.0);
}

FILE_BUILTIN(file_delete)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    const char* name = Arg_GetString(args, 0);
    // Written before the lookup, so a file that exists in the bundle but not in the save area is
    // left alone and reported as 0.
    SetReal(result, 0.0);
    if (!LoadSave_SaveFileExists(name)) return;
    std::string path = Mapped(LoadSave_MapToSave, name);
    SetReal(result, !path.empty() && OS_DeleteFile(path.c_str()) ? 1.0 : 0.0);
}

FILE_BUILTIN(file_rename)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    const char* from = Arg_GetString(args, 0);
    const char* to = Arg_GetString(args, 1);
    if (!LoadSave_SaveFileExists(from)) return;
    std::string oldPath = Mapped(LoadSave_MapToSave, from);
    std::string newPath = Mapped(LoadSave_MapToSave, to);
    // std::rename answers 0 on success, hence the comparison. An empty mapped path counts as
    // failure before the call is made.
    bool ok = !oldPath.empty() && !newPath.empty() && std::rename(oldPath.c_str(), newPath.c_str()) == 0;
    SetReal(result, ok ? 1.0 : 0.0);
}

FILE_BUILTIN(file_copy)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    // Set up front so that the early returns below report -1; the last line alone turns it into 0.
    // Success is 0 here, whereas file_delete and file_rename answer 1.
    SetReal(result, -1.0);
    const char* source = Arg_GetString(args, 0);
    const char* destination = Arg_GetString(args, 1);
    // A file in the save area hides one of the same name in the bundle.
    std::string from = LoadSave_SaveFileExists(source) ? Mapped(LoadSave_MapToSave, source)
                                                       : Mapped(LoadSave_MapToBundle, source);
    std::string to = Mapped(LoadSave_MapToSave, destination);
    // Mode "wb" creates a missing file but not its folders, so they have to exist before the open.
    if (!to.empty()) File_CreateParentDirectory(to.c_str());

    int size = 0;
    // The whole source is in memory before the destination is opened. Opening with "wb" empties
    // the file, so copying a file onto itself would otherwise lose its content.
    char* bytes = from.empty() ? nullptr : LoadSave_ReadWholeFile(from.c_str(), &size);
    // When the mapped path yields nothing, the name as the script gave it is tried through the
    // bundle reader.
    if (!bytes) bytes = LoadSave_ReadBundleFile(source, &size);
    if (!bytes)
    {
        ReleaseConsole->Printf("Unable to open source file %s\n", source);
        return;
    }
    FILE* out = to.empty() ? nullptr : LoadSave_fopen(to.c_str(), "wb");
    if (!out)
    {
        // The buffer belongs to this function from here on, so this exit has to free it too.
        MemoryManager::Free(bytes);
        ReleaseConsole->Printf("Unable to open destination file %s\n", destination);
        return;
    }
    // An empty source skips the write and counts as copied, leaving an empty destination file.
    // Otherwise a short write is a failure.
    bool ok = size == 0 || std::fwrite(bytes, 1, static_cast<size_t>(size), out) == static_cast<size_t>(size);
    // Buffered data may reach the disk only at the close, so a failing fclose means a failed copy
    // even when fwrite took all the bytes.
    if (std::fclose(out) != 0) ok = false;
    MemoryManager::Free(bytes);
    if (!ok)
    {
        ReleaseConsole->Printf("Unable to open destination file %s\n", destination);
        return;
    }
    SetReal(result, 0.0);
}

FILE_BUILTIN(directory_exists)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    const char* name = Arg_GetString(args, 0);
    std::string save = Mapped(LoadSave_MapToSave, name);
    std::string bundle = Mapped(LoadSave_MapToBundle, name);
    // A folder in either area is enough, and an area whose mapping came back empty is passed over.
    bool found = (!save.empty() && OS_IsDirectory(save.c_str())) || (!bundle.empty() && OS_IsDirectory(bundle.c_str()));
    SetReal(result, found ? 1.0 : 0.0);
}

FILE_BUILTIN(directory_create)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    std::string path = Mapped(LoadSave_MapToSave, Arg_GetString(args, 0), SHORT_PATH_SIZE);
    // The path is looked at again after the creation, so 1 means that a folder is really there.
    bool made = !path.empty() && CreateDirectoryTree(path.c_str()) && OS_IsDirectory(path.c_str());
    SetReal(result, made ? 1.0 : 0.0);
}

FILE_BUILTIN(directory_destroy)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    (void)result;
    // A name that maps onto the save area itself ("", ".") is refused: every save would go
    // with it.
    std::string path = Mapped(LoadSave_MapToSave, Arg_GetString(args, 0), SHORT_PATH_SIZE);
    // Brings a path to one form for comparison: made full, without trailing slashes. Otherwise
    // "/x/save/" and "/x/save" would look like two folders and the refusal would not apply.
    auto folder = [](const std::string& p)
    {
        std::string full = OS_FullPath(p.c_str());
        // The size test keeps the root "/" from being stripped down to an empty text.
        while (full.size() > 1 && full.back() == '/')
            full.pop_back();
        return full;
    };
    if (!path.empty() && folder(path) != folder(GetSavePrePend())) DeleteDirectoryTree(path.c_str());
}

FILE_BUILTIN(file_attributes)
{
    // The name is the one value read (the second is taken and unused).
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    const char* name = Arg_GetString(args, 0);
    // A name found in neither area keeps this 0, so the script gets 0.
    int32_t bits = 0;
    if (LoadSave_SaveFileExists(name))
        bits = File_GetAttributes(Mapped(LoadSave_MapToSave, name).c_str());
    else if (LoadSave_BundleFileExists(name))
        bits = File_GetAttributes(Mapped(LoadSave_MapToBundle, name).c_str());
    SetReal(result, bits & FILE_ATTRIBUTE_MASK);
}

FILE_BUILTIN(file_find_first)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    SetText(result, std::string());
    // The arguments are converted before the list is emptied: a script object's toString or
    // valueOf, run by the conversion, may search for itself.
    const char* mask = Arg_GetString(args, 0);
    int32_t attributes = Arg_GetInt32(args, 1);
    // Assigning a fresh value resets the names, the index and the active flag together, so nothing
    // of an earlier search remains.
    s_search = FileSearch{};
    std::string saveMask = Mapped(LoadSave_MapToSave, mask, SHORT_PATH_SIZE);
    std::string bundleMask = Mapped(LoadSave_MapToBundle, mask, SHORT_PATH_SIZE);
    // Both masks go into one call that fills one list, so the script steps through the matches of
    // the two areas as a single sequence.
    File_FindFiles(&s_search.names, saveMask.c_str(), bundleMask.c_str(), attributes);
    // Leaves before active is set, so after a search without matches file_find_next answers with
    // an empty text too.
    if (s_search.names.empty()) return;
    s_search.active = true;
    SetText(result, s_search.names[0]);
}

FILE_BUILTIN(file_find_next)
{
    UNUSED_CALL_ARGS;
    (void)args;
    SetText(result, std::string());
    if (!s_search.active) return;
    // file_find_first has already handed out names[0], so the index moves first. With two names,
    // the first call here gives names[1]; the second brings the index to 2, which is past the end,
    // and the empty text set above stands.
    ++s_search.index;
    if (s_search.index < static_cast<int32_t>(s_search.names.size()))
        SetText(result, s_search.names[static_cast<size_t>(s_search.index)]);
}

FILE_BUILTIN(file_find_close)
{
    UNUSED_CALL_ARGS;
    (void)result, (void)args;
    // Frees the names and clears active, so a later file_find_next answers with an empty text.
    s_search = FileSearch{};
}

// ---- File names ---------------------------------------------------------------------------------

FILE_BUILTIN(filename_name)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    const char* name = Arg_GetString(args, 0);
    const char* sep = LastSeparator(name);
    // "dir/a.txt" gives "a.txt", a name without separators comes back whole, and "dir/" gives an
    // empty text.
    SetText(result, sep ? sep + 1 : name);
}

FILE_BUILTIN(filename_ext)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    const char* dot = ExtensionDot(Arg_GetString(args, 0));
    // The dot is part of the answer: "a.txt" gives ".txt".
    SetText(result, dot ? dot : "");
}

FILE_BUILTIN(filename_drive)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    // The text returned has to be freed here, after SetText has used it. Null gives the script an
    // empty text.
    char* drive = GetFileDrive(Arg_GetString(args, 0));
    SetText(result, drive ? drive : "");
    MemoryManager::Free(drive);
}

FILE_BUILTIN(filename_dir)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    // The raw value is tested before any conversion. A number such as 5 passes and is turned into
    // text; undefined stops here.
    if (MissingText(&args[0]))
    {
        Error_ReportAction("null string passed to filename_dir", true);
        return;
    }
    SetText(result, FolderOf(Arg_GetString(args, 0)));
}

FILE_BUILTIN(filename_path)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    if (MissingText(&args[0]))
    {
        Error_ReportAction("null string passed to filename_path", true);
        return;
    }
    std::string dir = FolderOf(Arg_GetString(args, 0));
    // "dir/a.txt" gives "dir\". An empty folder stays empty, since adding the separator would turn
    // it into a root path.
    if (!dir.empty()) dir += '\\';
    SetText(result, dir);
}

FILE_BUILTIN(filename_change_ext)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    if (MissingText(&args[0]))
    {
        SetText(result, std::string());
        return;
    }
    // Copied because the text is edited below and because the next conversion may reuse its
    // storage.
    std::string name = Arg_GetString(args, 0);
    const char* ext = Arg_GetString(args, 1);
    if (const char* dot = ExtensionDot(name.c_str())) name.resize(static_cast<size_t>(dot - name.c_str()));
    // "a.txt" with "png" becomes "a.png", and so it does with ".png", as the dot is added only
    // when lacking. An empty extension leaves "a".
    if (*ext && *ext != '.') name += '.';
    name += ext;
    SetText(result, name);
}

// ---- Programs, command line and environment ----------------------------------------------------

FILE_BUILTIN(execute_program)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    UNUSED_CALL_ARGS;
    const char* program = Arg_GetString(args, 0);
    std::string programCopy = program; // the scratch text may be reused by the next argument
    const char* arguments = Arg_GetString(args, 1);
    bool wait = Arg_GetBool(args, 2);
    bool started = ExecuteProgram(programCopy.c_str(), arguments, nullptr, wait);
    if (!started) ReleaseConsole->Printf("Cannot execute %s\n", programCopy.c_str());
    // The answer tells whether the program could be started: 0 for yes, -1 for no.
    SetReal(result, started ? 0.0 : -1.0);
}

FILE_BUILTIN(execute_shell)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    SetReal(result, 0.0);
    std::string program = Arg_GetString(args, 0);
    const char* arguments = Arg_GetString(args, 1);
    // An empty program name launches nothing and keeps the 0 written above.
    if (program.empty()) return;
    if (!ExecuteShell(program.c_str(), arguments, nullptr))
    {
        ReleaseConsole->Printf("Cannot execute %s\n", program.c_str());
        SetReal(result, -1.0);
    }
}

FILE_BUILTIN(parameter_count)
{
    UNUSED_CALL_ARGS;
    (void)args;
    SetReal(result, CommandLine_ParameterCount());
}

FILE_BUILTIN(parameter_string)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    int32_t n = Arg_GetInt32(args, 0);
    // With three parameters, 0 to 2 are looked up; -1 or 3 gives an empty text without a call.
    const char* text = n >= 0 && n < CommandLine_ParameterCount() ? CommandLine_ParameterString(n) : "";
    SetText(result, text ? text : "");
}

FILE_BUILTIN(environment_get_variable)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    // Handled like the text in filename_drive: null becomes an empty text, and the memory is freed
    // after use.
    char* value = Env_GetVariable(Arg_GetString(args, 0));
    SetText(result, value ? value : "");
    MemoryManager::Free(value);
}

// ---- Data files ---------------------------------------------------------------------------------

FILE_BUILTIN(zip_unzip)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    UNUSED_CALL_ARGS;
    // Kept as a copy, since converting the folder argument may reuse the storage of this text.
    std::string archive = Arg_GetString(args, 0);
    const char* folder = Arg_GetString(args, 1);
    std::string archivePath;
    // The save area is tried before the bundle. A name found in neither still gets a save path,
    // and the answer is then left to Zip_Unzip.
    if (LoadSave_SaveFileExists(archive.c_str()))
        archivePath = Mapped(LoadSave_MapToSave, archive.c_str());
    else if (LoadSave_BundleFileExists(archive.c_str()))
        archivePath = Mapped(LoadSave_MapToBundle, archive.c_str());
    else
        archivePath = Mapped(LoadSave_MapToSave, archive.c_str());
    // The files are unpacked into the save area even when the archive comes from the bundle.
    std::string folderPath = Mapped(LoadSave_MapToSave, folder);
    SetReal(result, Zip_Unzip(archivePath.c_str(), folderPath.c_str()));
}

namespace
{
FILE_BUILTIN(json_encode)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    SetText(result, JSON_EncodeMap(Arg_GetInt32(args, 0)));
}

FILE_BUILTIN(json_decode)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    // Only a real string is taken as JSON text. Other kinds, and a string without text, go on to
    // the wrapper below.
    const char* text = args[0].Is(ValueKind::String) ? ScriptValue_GetStringText(&args[0]) : nullptr;
    if (text)
    {
        SetReal(result, JSON_DecodeText(text));
        return;
    }
    // The largest double printed with %.2f has 309 digits, a sign and ".00", 313 characters; with
    // the 18 around them and the final zero that makes 332, so 512 is enough.
    char formatted[512];
    // The number is wrapped as a quoted string under the key "default": 3.14159 becomes {
    // "default" : "3.14" }.
    std::snprintf(formatted, sizeof formatted, "{ \"default\" : \"%.2f\" }", ScriptValue::ToReal(&args[0]));
    SetReal(result, JSON_DecodeText(formatted));
}

FILE_BUILTIN(load_csv)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    UNUSED_CALL_ARGS;
    // The kind is tested instead of converting the value, so a number is refused with -1 and not
    // taken as a file name.
    if (!args[0].Is(ValueKind::String))
    {
        Error_ReportAction("load_csv - parameter should be a filename", false);
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, Csv_Load(ScriptValue_GetStringText(&args[0])));
}
} // namespace

// ---- Registration and shutdown ------------------------------------------------------------------

void Function_File_Register()
{
    // The handle tables are emptied before the rows are added, so no script call can come through
    // these rows while the tables hold old entries.
    FileHandles_ClearTables();
    // BUILTIN_ROW derives both the script name and the F_ function from one word, so renaming a
    // function here also renames the built-in that scripts call.
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(file_bin_open, 2),
        BUILTIN_ROW(file_bin_rewrite, 1),
        BUILTIN_ROW(file_bin_close, 1),
        BUILTIN_ROW(file_bin_position, 1),
        BUILTIN_ROW(file_bin_size, 1),
        BUILTIN_ROW(file_bin_seek, 2),
        BUILTIN_ROW(file_bin_read_byte, 1),
        BUILTIN_ROW(file_bin_write_byte, 2),
        BUILTIN_ROW(file_text_open_from_string, 1),
        BUILTIN_ROW(file_text_open_read, 1),
        BUILTIN_ROW(file_text_open_write, 1),
        BUILTIN_ROW(file_text_open_append, 1),
        BUILTIN_ROW(file_text_close, 1),
        BUILTIN_ROW(file_text_read_string, 1),
        BUILTIN_ROW(file_text_read_real, 1),
        BUILTIN_ROW(file_text_readln, 1),
        BUILTIN_ROW(file_text_eof, 1),
        BUILTIN_ROW(file_text_eoln, 1),
        BUILTIN_ROW(file_text_write_string, 2),
        BUILTIN_ROW(file_text_write_real, 2),
        BUILTIN_ROW(file_text_writeln, 1),
        BUILTIN_ROW(file_open_read, 1),
        BUILTIN_ROW(file_open_write, 1),
        BUILTIN_ROW(file_open_append, 1),
        BUILTIN_ROW(file_close, 0),
        BUILTIN_ROW(file_read_string, 0),
        BUILTIN_ROW(file_read_real, 0),
        BUILTIN_ROW(file_readln, 0),
        BUILTIN_ROW(file_eof, 0),
        BUILTIN_ROW(file_write_string, 1),
        BUILTIN_ROW(file_write_real, 1),
        BUILTIN_ROW(file_writeln, 0),
        BUILTIN_ROW(file_exists, 1),
        BUILTIN_ROW(file_delete, 1),
        BUILTIN_ROW(file_rename, 2),
        BUILTIN_ROW(file_copy, 2),
        BUILTIN_ROW(directory_exists, 1),
        BUILTIN_ROW(directory_create, 1),
        BUILTIN_ROW(directory_destroy, 1),
        BUILTIN_ROW(file_find_first, 2),
        BUILTIN_ROW(file_find_next, 0),
        BUILTIN_ROW(file_find_close, 0),
        BUILTIN_ROW(file_attributes, 2),
        BUILTIN_ROW(filename_name, 1),
        BUILTIN_ROW(filename_path, 1),
        BUILTIN_ROW(filename_dir, 1),
        BUILTIN_ROW(filename_drive, 1),
        BUILTIN_ROW(filename_ext, 1),
        BUILTIN_ROW(filename_change_ext, 2),
        BUILTIN_ROW(execute_program, 3),
        BUILTIN_ROW(execute_shell, 2),
        BUILTIN_ROW(parameter_count, 0),
        BUILTIN_ROW(parameter_string, 1),
        BUILTIN_ROW(environment_get_variable, 1),
        BUILTIN_ROW(ini_open_from_string, 1),
        BUILTIN_ROW(ini_open, 1),
        BUILTIN_ROW(ini_close, 0),
        BUILTIN_ROW(ini_read_string, 3),
        BUILTIN_ROW(ini_read_real, 3),
        BUILTIN_ROW(ini_write_string, 3),
        BUILTIN_ROW(ini_write_real, 3),
        BUILTIN_ROW(ini_key_exists, 2),
        BUILTIN_ROW(ini_section_exists, 1),
        BUILTIN_ROW(ini_key_delete, 2),
        BUILTIN_ROW(ini_section_delete, 1),
        BUILTIN_ROW(http_post_string, 2),
        BUILTIN_ROW(http_get, 1),
        BUILTIN_ROW(http_get_file, 2),
        BUILTIN_ROW(http_request, 4),
        BUILTIN_ROW(http_get_request_crossorigin, 0),
        BUILTIN_ROW(http_set_request_crossorigin, 1),
        BUILTIN_ROW(json_encode, 1),
        BUILTIN_ROW(json_decode, 1),
        BUILTIN_ROW(zip_unzip, 2),
        BUILTIN_ROW(load_csv, 1),
    };
    Function_AddRows(rows);
}

// Meant for shutdown: ends open file handles, the ini file, the search list and the HTTP requests
// in turn. It takes nothing from a script and reports nothing back.
void File_CloseAll()
{
    FileHandles_CloseAll();
    // Ini_Close hands back memory that the caller must free. Nobody needs its content here, so it
    // goes straight to Free.
    MemoryManager::Free(Ini_Close());
    s_search = FileSearch{};
    HttpRequests_DropAll();
}
