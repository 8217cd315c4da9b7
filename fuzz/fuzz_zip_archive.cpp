// Feeds arbitrary bytes as an archive to zip_unzip: the bytes are written into the save area,
// extracted into a folder there, and whatever the entries' names say, nothing may land outside
// that folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "fuzz/FuzzBuiltins.h"
#include "fuzz/FuzzSaveArea.h"

namespace
{
std::string s_folder;

void Quiet(const char*, size_t) {}

struct QuietConsole : tagIConsole
{
    bool Output(const char*) override { return true; }
    void Printf(const char*, ...) override {}
};

// Whether everything under the temporary folder is the archive, the target folder and what is
// in it, or a folder on the way to the archive.
bool OnlyInsideTarget(const std::filesystem::path& archive, const std::filesystem::path& target)
{
    const std::string inside = target.string() + "/";
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(s_folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::filesystem::path& p = it->path();
        const std::string text = p.string();
        if (p == archive || p == target || text.compare(0, inside.size(), inside) == 0) continue;
        if (it->is_directory(error) && archive.string().compare(0, text.size() + 1, text + "/") == 0)
            continue;
        return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::filesystem::path archive, target;
    static bool ready = []
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        static QuietConsole quiet;
        DebugConsole = &quiet;
        ErrorCaptureFlag = true;
        ErrorDialogEnabled = false;
        s_folder = FuzzSaveArea_Make("/tmp/pondrel_fuzz_zip_XXXXXX", "fuzzzip");
        Function_File_Register();
        return true;
    }();
    (void)ready;
    // A deflated entry of 16 KiB inflates to at most some 16 MiB.
    if (size > (16u << 10)) return 0;
    if (!LoadSave_WriteSaveFile("fuzz.zip", data, static_cast<int>(size))) return 0;
    if (archive.empty())
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(s_folder))
            if (entry.path().filename() == "fuzz.zip") archive = entry.path();
        target = archive.parent_path() / "out";
    }

    FuzzBuiltin_Call("zip_unzip", {FuzzValue_Text("fuzz.zip"), FuzzValue_Text("out")});

    if (!OnlyInsideTarget(archive, target)) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(target, ignored);
    LoadSave_DeleteSaveFile("fuzz.zip");
    Function_File_Reset();
    return 0;
}
