// Extensions: the packages of native functions that game code calls by name.
#include "Files/Extension/Extension_Main.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Extension/Extension_Class.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Win32/Support_DLLM.h"
#include "PondrelM.h"

// Turns the game data's extension chunk into packages, files and functions, and lets game code
// call those functions by id. Extension_Load builds the s_packages tree, Extension_Prepare then
// binds each function to its library and fills s_byId, and Extension_Call works from that index
// alone. So loading comes first, then preparation, then the initialisation pass; finalisation has
// to run before Extension_Release empties both stores. The index holds plain pointers into the
// package tree, which owns all the objects.
int32_t ExtensionFunctionMaxId = 0;

namespace
{
// Ids above this would leave the function table's integer space once 500000 is added.
constexpr int32_t MAX_FUNCTION_ID = INT32_MAX - FUNCTION_ID_EXTENSION_BASE;
constexpr int32_t CALL_KIND_LIBRARY = 0;

std::vector<std::unique_ptr<CExtensionPackage>> s_packages;

// What preparation records for a function id (only ids that a function has are present).
struct FunctionEntry
{
    // Stays -1 when the file name leaves the game folder; the entry exists all the same, so the id
    // is still known.
    int32_t libraryId = -1;
    int32_t callKind = -1;
    // Not owned: it points into s_packages and is valid only as long as that package is.
    CExtensionFunction* function = nullptr;
};
// A map, since ids come from the data and may be sparse or large; a lookup must use find, because
// operator[] would add an empty entry.
std::map<int32_t, FunctionEntry> s_byId;

// False only when the reader refuses the offset. A null text that the reader accepts becomes an
// empty string, so callers never handle a null pointer.
bool Text(const GameDataReader& image, uint32_t offset, std::string* out)
{
    const char* text = nullptr;
    if (!image.String(offset, &text)) return false;
    *out = text ? text : "";
    return true;
}

// A record is a 24-byte head of six words followed by one type word per argument, so the third
// type is at at + 32. Types the record doesn't give keep the constructor's EXTENSION_TYPE_REAL.
bool LoadFunction(const GameDataReader& image, uint32_t at, CExtensionFunction* f)
{
    uint32_t name, externalName, count;
    if (!image.U32(at, &name) || !image.I32(at + 4, &f->id) || !image.I32(at + 8, &f->callConvention) ||
        !image.I32(at + 12, &f->resultType) || !image.U32(at + 16, &externalName) || !image.U32(at + 20, &count))
        return false;
    if (!Text(image, name, &f->name) || !Text(image, externalName, &f->externalName)) return false;
    // Only the upper end is refused here; a negative id loads and is left out of the index by
    // Extension_Prepare.
    if (f->id > MAX_FUNCTION_ID) return false;
    // The count is stored in full even though at most 16 types are kept; a word above INT32_MAX is
    // held at INT32_MAX so that it can't turn negative.
    f->argumentCount = count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
    // Only the first 16 types are kept; the rest are not read.
    uint32_t kept = count < EXTENSION_MAX_ARGUMENT_TYPES ? count : EXTENSION_MAX_ARGUMENT_TYPES;
    for (uint32_t i = 0; i < kept; ++i)
        if (!image.I32(at + 24 + 4ull * i, &f->argumentTypes[i])) return false;
    return true;
}

// A list of `count` record offsets at `at`; each non-zero offset is handed to load.
template <typename T, typename Load>
bool LoadList(const GameDataReader& image, uint64_t at, uint32_t count, std::vector<std::unique_ptr<T>>& items,
              Load load)
{
    // The whole offset table is checked before the array is resized, so a damaged count fails here
    // and not in a huge allocation.
    if (!image.Table(at, count)) return false;
    ExtensionArray_Resize(items, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0;
        if (!image.U32(at + 4ull * i, &record)) return false;
        // A zero offset is no error: the entry stays as the empty object the resize made, so the
        // file and function lists hold no null entries.
        if (record != 0 && !load(record, items[i].get())) return false;
    }
    return true;
}

// The head is five words, with the finalisation name before the initialisation name; the function
// offsets start at at + 20.
bool LoadFile(const GameDataReader& image, uint32_t at, CExtensionFile* file)
{
    uint32_t name, finalise, initialise, count;
    if (!image.U32(at, &name) || !image.U32(at + 4, &finalise) || !image.U32(at + 8, &initialise) ||
        !image.I32(at + 12, &file->kind) || !image.U32(at + 16, &count))
        return false;
    if (!Text(image, name, &file->fileName) || !Text(image, finalise, &file->finaliseName) ||
        !Text(image, initialise, &file->initialiseName))
        return false;
    return LoadList(image, at + 20ull, count, file->functions,
                    [&](uint32_t record, CExtensionFunction* f) { return LoadFunction(image, record, f); });
}

// Four head words, then the file offsets at at + 16. A failure anywhere below comes back up
// through LoadList and ends the whole load.
bool LoadPackage(const GameDataReader& image, uint32_t at, CExtensionPackage* package)
{
    uint32_t name, second, third, count;
    if (!image.U32(at, &name) || !image.U32(at + 4, &second) || !image.U32(at + 8, &third) ||
        !image.U32(at + 12, &count))
        return false;
    if (!Text(image, name, &package->name) || !Text(image, second, &package->secondText) ||
        !Text(image, third, &package->thirdText))
        return false;
    return LoadList(image, at + 16ull, count, package->files,
                    [&](uint32_t record, CExtensionFile* file) { return LoadFile(image, record, file); });
}

// A library file name stays inside the game folder: no absolute path, no ".." step.
bool StaysInGameFolder(const std::string& name)
{
    // An empty name is refused too, as it would leave the bare folder as the library path.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    // Checks one path step at a time, with both slash kinds as separators on every platform.
    // "lib/../x.so" gives "lib", then "..", and is refused; "a..b.so" is a single step and passes.
    // The last step sets end to the size, so start becomes size + 1 and the loop ends.
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

enum class Phase
{
    Initialise,
    Finalise
};

// Walks packages and files in load order for both phases, so finalisation isn't reversed. The
// first failure stops the walk, and later files don't get their function run.
bool RunPhase(Phase phase)
{
    for (const auto& package : s_packages)
    {
        if (!package) continue;
        for (const auto& file : package->files)
        {
            const std::string& name = phase == Phase::Initialise ? file->initialiseName : file->finaliseName;
            if (name.empty()) continue;
            // Each file gets a fresh instance, passed to a script as both self and other; it is
            // deleted below on success and failure alike.
            auto* self = new CInstance(0.0f, 0.0f, 0, -1, false);
            ScriptValue result;
            // Set before any branch, since ScriptValue_Release below runs on every path, including
            // the one where nothing was called.
            ScriptValue_SetUndefined(&result);
            bool ok = true;
            // A script takes precedence over an extension function of the same name. The function
            // is searched for only in the file's own package, not in the others.
            int32_t script = Script_Find(name.c_str());
            if (script >= 0)
            {
                if (!Script_Perform(script, self, self, 0, &result, nullptr))
                {
                    Error_Report(VM_GetPendingErrorText(), true);
                    ok = false;
                }
            }
            else if (CExtensionFunction* function = package->FindFunction(name.c_str()))
            {
                Extension_Call(function->id, 0, nullptr, &result);
            }
            else
            {
                char text[1024];
                std::snprintf(text, sizeof text,
                              phase == Phase::Initialise ? "Could not locate initialization function %s"
                                                         : "Could not locate finalization function %s",
                              name.c_str());
                Error_Report(text, true);
                ok = false;
            }
            // Cleanup comes before the test of ok, so the early return leaks neither the instance
            // nor the result.
            delete self;
            ScriptValue_Release(&result);
            if (!ok) return false;
        }
    }
    return true;
}
} // namespace

bool Extension_Load(const uint8_t* chunk, uint32_t size)
{
    // Old packages go first, so a load that fails at any point leaves an empty list and not the
    // previous game's data.
    Extension_Release();
    const GameDataReader& image = GameDataView;
    if (!chunk || chunk < image.base) return false;
    // Offsets in the data count from the image base, not from the chunk, so the chunk pointer is
    // turned into such an offset first.
    uint64_t at = static_cast<uint64_t>(chunk - image.base);
    uint32_t count;
    if (!GameData_ChunkCount(image, at, size, &count)) return false;
    ExtensionArray_Resize(s_packages, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0;
        image.U32(at + 4 + 4ull * i, &record);
        // An absent record leaves a null slot. Every walk over s_packages therefore tests the
        // pointer before using it.
        if (record == 0)
        {
            s_packages[i].reset();
            continue;
        }
        if (!LoadPackage(image, record, s_packages[i].get()))
        {
            GameData_Damaged("package %u: a record, a text or an id lies outside the game data", i);
            Extension_Release();
            return false;
        }
    }
    return true;
}

// Needs a loaded package list and has to run before anything calls by id. It clears the index
// first, so a second run doesn't keep entries that point to a removed package.
bool Extension_Prepare()
{
    s_byId.clear();
    ExtensionFunctionMaxId = 0;
    for (auto& package : s_packages)
    {
        if (!package) continue;
        // Only the slot's content is dropped, not the slot, so the other packages keep their index
        // for Extension_Package.
        if (package->name == EXTENSION_MAKER_PACKAGE)
        {
            package.reset();
            continue;
        }
        for (const auto& file : package->files)
            for (const auto& constant : file->constants)
                Constant_Define(constant->name.c_str(), constant->value.c_str());
    }
    // Runs after the removal above, so the dropped package's ids don't raise the maximum.
    for (const auto& package : s_packages)
        if (package)
            for (const auto& file : package->files)
                for (const auto& function : file->functions)
                    if (function->id > ExtensionFunctionMaxId) ExtensionFunctionMaxId = function->id;
    const std::string folder = GetGameFileDirectory();
    for (const auto& package : s_packages)
    {
        if (!package) continue;
        for (const auto& file : package->files)
        {
            bool inside = StaysInGameFolder(file->fileName);
            if (!inside)
                DebugConsole->Printf("Extension file %s lies outside the game folder and is not loaded\n",
                                     file->fileName.c_str());
            const std::string path = folder + file->fileName;
            for (const auto& function : file->functions)
            {
                CExtensionFunction* f = function.get();
                f->package = package.get();
                // Any type other than EXTENSION_TYPE_TEXT is passed as a real. The slots past the
                // 16 filled here stay zero.
                int32_t kinds[DLL_MAX_ARGUMENTS + 1] = {};
                for (int32_t i = 0; i < EXTENSION_MAX_ARGUMENT_TYPES; ++i)
                    kinds[i] = f->argumentTypes[i] == EXTENSION_TYPE_TEXT ? DLL_KIND_TEXT : DLL_KIND_REAL;
                int32_t libraryId = -1;
                if (inside)
                    libraryId = DLL_Define(path.c_str(), f->externalName.c_str(),
                                           f->callConvention == EXTENSION_CALL_CDECL ? 0 : 1, f->argumentCount, kinds,
                                           f->resultType == EXTENSION_TYPE_TEXT ? 1 : 0);
                if (f->id < 0) continue; // no code can reach a negative id
                // With a duplicate id the later function replaces the earlier one: if two
                // functions have id 7, a call to 7 reaches the one that comes last in package,
                // file and function order.
                FunctionEntry& entry = s_byId[f->id];
                entry.function = f;
                entry.libraryId = libraryId;
                entry.callKind = CALL_KIND_LIBRARY;
            }
        }
    }
    return true;
}

int32_t Extension_FindFunction(const char* name)
{
    for (const auto& package : s_packages)
        if (package)
            if (CExtensionFunction* f = package->FindFunction(name)) return f->id;
    return -1;
}

bool Extension_Call(int32_t id, int argc, ScriptValue* args, ScriptValue* result)
{
    // With no functions the maximum is 0, so id 0 passes this test; the lookup below is what turns
    // it away.
    if (id < 0 || id > ExtensionFunctionMaxId) return false;
    auto found = s_byId.find(id);
    if (found == s_byId.end() || found->second.callKind != CALL_KIND_LIBRARY) return false;
    // The true that follows means that the id has an entry, not that the library function
    // succeeded. The library id is handed on as stored, -1 included.
    DLL_Call(found->second.libraryId, argc, args, result);
    return true;
}

bool Extension_Initialise()
{
    return RunPhase(Phase::Initialise);
}

bool Extension_Finalise()
{
    return RunPhase(Phase::Finalise);
}

void Extension_Release()
{
    // The index is cleared before the packages, so it never holds pointers to deleted functions.
    s_byId.clear();
    s_packages.clear();
    ExtensionFunctionMaxId = 0;
}

int32_t Extension_PackageCount()
{
    return static_cast<int32_t>(s_packages.size());
}

// Null means either an index out of range or an empty slot, so callers that loop up to the count
// still have to test it. The package stays owned by the list.
CExtensionPackage* Extension_Package(int32_t index)
{
    return index >= 0 && index < Extension_PackageCount() ? s_packages[static_cast<size_t>(index)].get() : nullptr;
}
