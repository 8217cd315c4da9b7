// TestSteam: a game with a store application id read by the loader, the store started by the
// steam_* registration over the fake client (or over the run-time loader, which finds no
// library in the program folder), the console captured and the asynchronous events watched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/steam/steam_fake.h"
#include "tests/support/TestAsync.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"

class SteamSession
{
  public:
    // script runs before the start-up (the fake installed, the program folder made); with
    // useFake false the run-time loader looks in the empty program folder.
    explicit SteamSession(int32_t appId, const std::function<void(SteamSession&)>& script = nullptr,
                          bool useFake = true);
    ~SteamSession();
    SteamSession(const SteamSession&) = delete;
    SteamSession& operator=(const SteamSession&) = delete;

    // One step's store service (the network pass's Steam_Update), then the asynchronous pass.
    void Step();
    // Shuts the store down (the one-second wait recorded, not slept).
    void Shutdown();

    std::string ProgramFolder() const { return game.Root() + "/bin"; }
    steam::FakeClient& Fake() { return *fake; }

    CapturedConsole console;
    GameFolder game{"steamgame"};
    steam::FakeClient* fake = nullptr;
    AsyncEventWatcher events;
};

// The first asynchronous event of the session whose "event_type" is the text (null when none).
const SeenAsyncEvent* SteamSessionEvent(const SteamSession& s, const char* type);
// The 64-bit integer a steam_* built-in answers (a test failure when it answers another kind).
int64_t SteamCallInt64(const char* name, std::vector<ScriptValue> args);
// The value a ds_map holds under a text key (null when it has none).
const ScriptValue* SteamMapValue(int32_t map, const char* key);
