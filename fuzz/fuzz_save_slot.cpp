// Feeds arbitrary bytes as the game's save-slot file, read back by its save script as the
// data-select screen (the entries only) and the start of a loaded game (the entries applied to
// the progress globals) read it: the first byte picks which; the rest is the file. A slot file
// is outside input, so whatever it holds the read raises no runtime error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "fuzz/FuzzSaveArea.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestGameLibrary.h"

namespace
{
void QuietSlots(const char*, size_t) {}

struct QuietSlotConsole : tagIConsole
{
    bool Output(const char*) override { return true; }
    void Printf(const char*, ...) override {}
};

// The progress globals as a new game has them.
void NewGameGlobals()
{
    Game_Global(VAR_save_temp) = Game_Array(nullptr, nullptr, 1000);
    Game_SetElement(Game_Global(VAR_save_temp), 1000, "#");
    Game_Global(VAR_skill) = Game_Array(nullptr, nullptr);
    Game_Global(VAR_extra_array_A) = Game_Array(nullptr, nullptr);
    for (GameVariable v : {VAR_skilluse, VAR_hpup, VAR_mpup, VAR_experience, VAR_exitem_A, VAR_exitem_B,
                           VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03, VAR_juel04, VAR_juel05, VAR_juel06,
                           VAR_exaction, VAR_gold, VAR_skill_total, VAR_ex_mode, VAR_OS})
        Game_Global(v) = 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CInstance* player = []
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(QuietSlots);
        static QuietSlotConsole quiet;
        DebugConsole = &quiet;
        ErrorCaptureFlag = true;
        ErrorDialogEnabled = false;
        FuzzSaveArea_Make("/tmp/pondrel_fuzz_save_slot_XXXXXX", "fuzzsaveslot");
        // The game stays loaded for the whole run (what it holds is freed with the process).
        static GameLibraryLoad* game = new GameLibraryLoad();
        GameDataDescription d = GameLibraryLoad::Describe();
        d.general.projectName = "fuzzsaveslot";
        d.scripts = {{true, "load_save_data", CODE_psl_Script_load_save_data}};
        if (!game->Load(d) || !Script_Prepare()) std::abort();
        return GameLibraryLoad::Spawn(Game_Object(OBJ_player), 0, 0);
    }();
    if (size < 1 || size > (256u << 10)) return 0;
    const int apply = data[0] & 1;
    if (!LoadSave_WriteSaveFile("game0.sav", data + 1, static_cast<int>(size - 1))) return 0;

    NewGameGlobals();
    {
        const GameValue entries = Game_Script(psl_Script_load_save_data, player, player, 0, 0, 0, 0, apply);
        if (Game_Call(player, player, FN_array_length_1d, entries).Real() != 1001) std::abort();
    }
    if (RuntimeErrorPending)
    {
        std::fprintf(stderr, "reading the slot raised: %s\n", VM_GetPendingErrorText());
        std::abort();
    }
    Function_File_Reset();
    LoadSave_DeleteSaveFile("game0.sav");
    return 0;
}
