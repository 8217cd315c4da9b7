// Steam_Main: the connection to the store client: loading the library and its entry points,
// start-up with "steam_appid.txt", the interface set, the per-step callbacks pump with the
// statistics store, shutdown, and the call-result objects that wait for the client.
#pragma once

#include <cstdint>
#include <string>

#include "host/steam/steam_client.h"

// The client's interfaces, in the order the runner asks for them.
constexpr int32_t STEAM_INTERFACE_COUNT = 20;
extern const char* const STEAM_INTERFACE_VERSIONS[STEAM_INTERFACE_COUNT];

struct SteamInterfaceSet
{
    void* interfaces[STEAM_INTERFACE_COUNT] = {};
    // Asks the client for each interface in order, stopping at the first it does not have.
    void Init();

    steam::User* User() const { return static_cast<steam::User*>(interfaces[0]); }
    steam::Friends* Friends() const { return static_cast<steam::Friends*>(interfaces[1]); }
    steam::Utils* Utils() const { return static_cast<steam::Utils*>(interfaces[2]); }
    steam::UserStats* UserStats() const { return static_cast<steam::UserStats*>(interfaces[5]); }
    steam::Apps* Apps() const { return static_cast<steam::Apps*>(interfaces[6]); }
    steam::RemoteStorage* RemoteStorage() const { return static_cast<steam::RemoteStorage*>(interfaces[8]); }
    steam::Screenshots* Screenshots() const { return static_cast<steam::Screenshots*>(interfaces[9]); }
    steam::UGC* UGC() const { return static_cast<steam::UGC*>(interfaces[13]); }
};

// The library's entry points, found by name.
struct SteamEntryPoints
{
    steam::InitFunction Init = nullptr;
    steam::InitFunction InitSafe = nullptr;
    steam::ClientFunction Client = nullptr;
    steam::VoidFunction RunCallbacks = nullptr;
    steam::VoidFunction Shutdown = nullptr;
    steam::HandleFunction GetHSteamUser = nullptr;
    steam::HandleFunction GetHSteamPipe = nullptr;
    steam::RegisterCallbackFunction RegisterCallback = nullptr;
    steam::UnregisterCallbackFunction UnregisterCallback = nullptr;
    steam::CallResultFunction RegisterCallResult = nullptr;
    steam::CallResultFunction UnregisterCallResult = nullptr;
};

extern bool g_bSteamInitialised;
extern SteamEntryPoints g_SteamApi;
extern SteamInterfaceSet* g_SteamInterfaces; // null until the start-up made it

// Once, from the registration of the steam_* built-ins.
void Steam_Init();
bool Steam_IsInitialised();
// Once per step: the client's callbacks, then the statistics store.
void Steam_Update();
// At game end, after the platform achievement cache is written.
void Steam_Shutdown();

// Back to "not tried" with nothing loaded (a fresh process's state; tests).
void Steam_Reset();

// The last start-up error text (null when none).
const char* Steam_ErrorText();
// The folder that holds "steam_appid.txt" and the library: the executable's folder unless a
// folder was set ("" restores that).
void Steam_SetProgramFolder(const char* folder);
std::string Steam_ProgramFolder();

// The application id the store uses (the game data's, made positive).
steam::AppId Steam_AppId();
// This application's game id for the callbacks' check (the client's application id).
uint64_t Steam_GameId();

// Interfaces (null when the client has none or the store is not started).
steam::User* Steam_User();
steam::Friends* Steam_Friends();
steam::Utils* Steam_Utils();
steam::UserStats* Steam_UserStatsInterface();
steam::Apps* Steam_Apps();
steam::RemoteStorage* Steam_RemoteStorageInterface();
steam::Screenshots* Steam_ScreenshotsInterface();
steam::UGC* Steam_UGCInterface();

// Callback registration through the library's entry points.
void Steam_RegisterCallback(steam::CallbackBase* callback, int32_t number);
void Steam_UnregisterCallback(steam::CallbackBase* callback);

// An object that waits for one call's result. Bind registers it with the call (a zero handle
// registers nothing); Finish unbinds and deletes it. Objects still waiting at shutdown are
// unbound and deleted there.
class SteamCallResult : public steam::CallbackBase
{
  public:
    SteamCallResult();
    ~SteamCallResult() override;
    SteamCallResult(const SteamCallResult&) = delete;
    SteamCallResult& operator=(const SteamCallResult&) = delete;

    void Bind(steam::ApiCall call);
    void Finish();
    steam::ApiCall Call() const { return m_call; }

  private:
    friend int32_t SteamCallResults_Count();
    steam::ApiCall m_call = steam::API_CALL_NONE;
    SteamCallResult* m_next = nullptr;
    SteamCallResult* m_previous = nullptr;
};
// The call-result objects still waiting (for tests and shutdown).
int32_t SteamCallResults_Count();
