// Feeds arbitrary bytes to the game-data loader: the first pass, the chunk walk and the
// preparation of scripts, timelines and objects.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Load.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"
#include "host/os/os_process.h"

namespace
{
void Quiet(const char*, size_t) {}
void NoExit(int) {}
void Nothing(CInstance*, CInstance*) {}

// A compiled table whose names the corpus files use ("fz_0" ...), so the compiled path is
// reached as well as the bytecode one.
constexpr int32_t TABLE = 8;
const CompiledCodeEntry s_table[TABLE + 1] = {
    {"fz_0", Nothing, nullptr}, {"fz_1", Nothing, nullptr}, {"fz_2", Nothing, nullptr},
    {"fz_3", Nothing, nullptr}, {"fz_4", Nothing, nullptr}, {"fz_5", Nothing, nullptr},
    {"fz_6", Nothing, nullptr}, {"fz_7", Nothing, nullptr}, {nullptr, nullptr, nullptr}};

void Fill(CompiledCodeDescriptor* d)
{
    d->functions = s_table;
    d->functionCount = TABLE;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        OS_SetExitHook(NoExit);
        CommandLine.headless = true;
        CompiledCode_SetFiller(Fill);
        return true;
    }();
    (void)ready;
    if (size > (4u << 20)) return 0;
    CompiledCodeFlag = true;
    CompiledCode_MakeDescriptor();
    GameData_SetImage(data, size, true);
    if (Code_Load(GameDataImage, GameDataSize) && LoadGameData())
    {
        Script_Prepare();
        TimeLine_Prepare();
        Object_Prepare();
    }
    // The script objects of a game with the object runtime go first, as the runner's shutdown
    // frees them: kept, every input's standard objects stayed behind.
    GC_FreeAllObjects();
    GC_Reset();
    Script_Release();
    Object_Release();
    TimeLine_Release();
    AudioGroups_Destroy(); // the runner's audio shutdown does this
    GameData_Release();
    Code_Variable_Reset();
    VM_Reset(); // the interpreter's stack pool, as the runner's shutdown frees it
    Error_Reset();
    return 0;
}
