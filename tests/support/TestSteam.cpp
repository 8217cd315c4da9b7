// TestSteam: the store started over the fake client for the steam suites.
#include "tests/support/TestSteam.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Load.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Steam/Steam_Functions.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "host/os/os_files.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestValues.h"
#include "tools/gamedata/GameData_Writer.h"

SteamSession::SteamSession(int32_t appId, const std::function<void(SteamSession&)>& script, bool useFake)
{
    Steam_Reset(); // a start-up that failed earlier in this process is final otherwise
    if (useFake) fake = &steam::FakeClient::Install();
    OS_CreateDirectory(ProgramFolder().c_str());
    Steam_SetProgramFolder(ProgramFolder().c_str());
    if (script) script(*this);
    // The loader's first pass reads the application id from the general information.
    GameDataDescription d;
    d.general.major = 2;
    d.general.projectName = "steamgame"; // the save area stays the game folder's
    d.general.steamAppId = static_cast<uint32_t>(appId);
    std::vector<uint8_t> image = GameData_Write(d);
    GameData_SetImage(image.data(), image.size(), true);
    Code_Load(GameDataImage, GameDataSize);
    Steam_RegisterBuiltins();
}

SteamSession::~SteamSession()
{
    Shutdown();
    Steam_Reset();
    steam::FakeClient::Uninstall();
    Function_Clear();
    GameData_Release(); // the general information's texts point into the image
    Code_Load_Reset();
    Gamepad_ResetState(); // the gamepads' back end that the load's registration started
}

void SteamSession::Step()
{
    Steam_Update();
    events.Pass();
}

void SteamSession::Shutdown()
{
    if (!Steam_IsInitialised()) return;
    TestClock clock;
    Steam_Shutdown();
}

const SeenAsyncEvent* SteamSessionEvent(const SteamSession& s, const char* type)
{
    for (const SeenAsyncEvent& e : s.events.seen)
        if (e.texts.count("event_type") && e.texts.at("event_type") == type) return &e;
    return nullptr;
}

int64_t SteamCallInt64(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue r = testbuiltins::CallBuiltin(name, std::move(args));
    EXPECT_TRUE(r.Is(ValueKind::Int64)) << name;
    return r.i64;
}

const ScriptValue* SteamMapValue(int32_t map, const char* key)
{
    ScriptValue k = testvalues::Str(key);
    const CDS_MapEntry* entry = DsMap_Get(map) ? DsMap_Get(map)->Find(&k) : nullptr;
    ScriptValue_Release(&k);
    return entry ? &entry->value : nullptr;
}
