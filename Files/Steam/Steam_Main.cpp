// Steam_Main: start-up, the per-step service and shutdown of the store connection.
#include "Files/Steam/Steam_Main.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Files/Base/Common.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Steam/steam_friends.h"
#include "Files/Steam/steam_remotestorage.h"
#include "Files/Steam/steam_ugc.h"
#include "Files/Steam/steam_userstats.h"
#include "Files/Support/Support_Console.h"
#include "host/os/os_files.h"

// Loads the Steam client library at run time, starts its client, services it each step and takes
// it down again. Steam_Init reads the application id from GameInfo, writes the id file, loads the
// library, fills the table of entry points, then fetches the interfaces and starts the user stats,
// remote storage, screenshots, friends and UGC parts. The accessors and callback helpers work
// through that shared table and interface set, and do nothing or return null while these are
// empty. Pending call results sit in one linked list, which shutdown and reset empty before the
// library is released.
const char* const STEAM_INTERFACE_VERSIONS[STEAM_INTERFACE_COUNT] = {
    "SteamUser018",
    "SteamFriends015",
    "SteamUtils007",
    "SteamMatchMaking009",
    "SteamMatchMakingServers002",
    "STEAMUSERSTATS_INTERFACE_VERSION011",
    "STEAMAPPS_INTERFACE_VERSION007",
    "SteamNetworking005",
    "STEAMREMOTESTORAGE_INTERFACE_VERSION013",
    "STEAMSCREENSHOTS_INTERFACE_VERSION002",
    "STEAMHTTP_INTERFACE_VERSION002",
    "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001",
    "SteamController003",
    "STEAMUGC_INTERFACE_VERSION007",
    "STEAMAPPLIST_INTERFACE_VERSION001",
    "STEAMMUSIC_INTERFACE_VERSION001",
    "STEAMMUSICREMOTE_INTERFACE_VERSION001",
    "STEAMHTMLSURFACE_INTERFACE_VERSION_003",
    "STEAMINVENTORY_INTERFACE_V001",
    "STEAMVIDEO_INTERFACE_V001",
};

// Set here only once the five parts have started, so it is still false while their Init functions
// run.
bool g_bSteamInitialised = false;
SteamEntryPoints g_SteamApi;
// Owned here: created after the client starts, deleted on a failed start, on shutdown and on
// reset.
SteamInterfaceSet* g_SteamInterfaces = nullptr;

namespace
{
bool s_failed = false;        // start-up failed: no second attempt in this process
bool s_wanted = false;        // the game data names an application
const char* s_error = nullptr; // the last start-up error text
// 0 means no application. A negative value carries the id as its magnitude and keeps the id file
// from being written.
int32_t s_appId = 0;
bool s_entryMissing = false;
std::unique_ptr<steam::Library> s_library;
std::string s_folderOverride;
SteamCallResult* s_waiting = nullptr; // call-result objects bound and not yet finished

// The entry points by name, with the field each fills.
struct EntryPointRow
{
    const char* name;
    void** slot;
};

// Lets one table of untyped rows fill function pointer fields of different types. It relies on
// function and object pointers sharing one size and form.
template <typename F> void** Slot(F* field)
{
    return reinterpret_cast<void**>(field);
}

bool FindEntryPoints()
{
    const EntryPointRow rows[] = {
        {"SteamAPI_Init", Slot(&g_SteamApi.Init)},
        {"SteamAPI_InitSafe", Slot(&g_SteamApi.InitSafe)},
        {"SteamClient", Slot(&g_SteamApi.Client)},
        {"SteamAPI_RunCallbacks", Slot(&g_SteamApi.RunCallbacks)},
        {"SteamAPI_Shutdown", Slot(&g_SteamApi.Shutdown)},
        {"SteamAPI_GetHSteamUser", Slot(&g_SteamApi.GetHSteamUser)},
        {"SteamAPI_GetHSteamPipe", Slot(&g_SteamApi.GetHSteamPipe)},
        {"SteamAPI_RegisterCallback", Slot(&g_SteamApi.RegisterCallback)},
        {"SteamAPI_UnregisterCallback", Slot(&g_SteamApi.UnregisterCallback)},
        {"SteamAPI_RegisterCallResult", Slot(&g_SteamApi.RegisterCallResult)},
        {"SteamAPI_UnregisterCallResult", Slot(&g_SteamApi.UnregisterCallResult)},
    };
    s_entryMissing = false;
    for (const EntryPointRow& row : rows)
    {
        // Cleared so that the number logged below cannot be left over from an earlier call.
        errno = 0;
        *row.slot = s_library->Find(row.name);
        // The loop carries on after a miss, so that one run logs the name of every entry point
        // that was not found.
        if (!*row.slot)
        {
            DebugConsole->Printf("ERROR: Failed to find function %s error %d\n", row.name, errno);
            s_entryMissing = true;
        }
    }
    return !s_entryMissing;
}

void LibraryReport(const char* text)
{
    DebugConsole->Printf("%s", text);
}

bool LoadSteamLib()
{
    // The hook is in place before the library is opened, so that it covers the opening too.
    steam::SetLogHook(LibraryReport);
    int error = 0;
    s_library = steam::OpenLibrary(Steam_ProgramFolder(), &error);
    if (!s_library)
    {
        DebugConsole->Printf("ERROR: Failed to load %s error %d\n", steam::LIBRARY_NAME, error);
        s_error = "Error loading libsteam_api.so";
        return false;
    }
    if (!FindEntryPoints())
    {
        s_error = "Failed to find steam api functions";
        return false;
    }
    return true;
}

void FreeSteamLib()
{
    // The table is emptied before the library object goes, so no field is left pointing into it.
    // The null checks in the callback and call-result functions then turn those calls into no-ops.
    g_SteamApi = SteamEntryPoints{};
    s_library.reset();
}

void WarningHook(int32_t, const char* text)
{
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    DebugConsole->Printf("%s", text ? text : "");
}

// Returns false with s_error set if the client does not start; Steam_Init then does the cleaning
// up.
bool SteamInitInner()
{
    DebugConsole->Printf("Steam - SteamAPI_InitSafe\n");
    if (!g_SteamApi.InitSafe())
    {
        DebugConsole->Printf("SteamAPI_InitSafe() failed\n");
        s_error = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";
        return false;
    }
    g_SteamInterfaces = new SteamInterfaceSet();
    // The interfaces are fetched before the parts below start, so that the Steam_* accessors
    // already answer during their Init calls.
    g_SteamInterfaces->Init();
    DebugConsole->Printf("Steam - SteamClient()->SetWarningMessageHook()\n");
    if (steam::Client* client = g_SteamApi.Client()) client->SetWarningMessageHook(WarningHook);
    DebugConsole->Printf("Steam - Steam_UserStats_Init()\n");
    Steam_UserStats_Init();
    DebugConsole->Printf("Steam - Steam_RemoteStorage_Init()\n");
    Steam_RemoteStorage_Init();
    DebugConsole->Printf("Steam - Steam_Screenshots_Init()\n");
    Steam_Screenshots_Init();
    DebugConsole->Printf("Steam - Steam_Friends_Init()\n");
    Steam_Friends_Init();
    DebugConsole->Printf("Steam - Steam_UGC_Init()\n");
    Steam_UGC_Init();
    g_bSteamInitialised = true;
    DebugConsole->Printf("g_bSteamInitialised being set to true");
    return true;
}

// Writes the application id beside the executable, so that the client knows the game.
void WriteAppIdFile()
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s/steam_appid.txt", Steam_ProgramFolder().c_str());
    DebugConsole->Printf("steamfile:%s\n", path);
    // Set ahead of the early returns: a negative id or a file that cannot be opened still lets
    // Steam_Init go on.
    s_wanted = true;
    if (s_appId < 0)
    {
        // An id of -1234 is logged as 1234. INT32_MIN has no positive int32_t counterpart, so
        // INT32_MAX is printed in its place.
        DebugConsole->Printf("Steam being initialised with appId %d\n", s_appId == INT32_MIN ? INT32_MAX : -s_appId);
        return;
    }
    FILE* file = OS_OpenFile(path, "wb");
    if (!file)
    {
        DebugConsole->Printf("Failed to open %s\n", path);
        return;
    }
    std::fprintf(file, "%d", s_appId);
    std::fclose(file);
}
} // namespace

void SteamInterfaceSet::Init()
{
    // Cleared first, so that entries the loop does not reach read as null.
    std::memset(interfaces, 0, sizeof interfaces);
    steam::Client* client = g_SteamApi.Client ? g_SteamApi.Client() : nullptr;
    if (!client) return;
    int32_t user = g_SteamApi.GetHSteamUser();
    int32_t pipe = g_SteamApi.GetHSteamPipe();
    for (int32_t i = 0; i < STEAM_INTERFACE_COUNT; ++i)
    {
        // Entry i takes the interface named by string i, so the order of the version table must
        // match the positions the rest of the code expects.
        interfaces[i] = client->GetInterface(user, pipe, STEAM_INTERFACE_VERSIONS[i]);
        // The first name refused ends the search. If entry 3 is refused, entries 0 to 2 are set
        // and all from 3 on stay null, so callers must check each interface.
        if (!interfaces[i]) break;
    }
}

void Steam_Init()
{
    // A failed start also ends here, with the same message, until Steam_Reset clears s_failed.
    if (g_bSteamInitialised || s_failed)
    {
        DebugConsole->Printf("Steam already initialised\n");
        return;
    }
    s_wanted = false;
    s_appId = static_cast<int32_t>(GameInfo.steamAppId);
    if (s_appId != 0) WriteAppIdFile();
    // Without an application id this is not counted as a failure, so a later call looks at
    // GameInfo again.
    if (!s_wanted) return;
    DebugConsole->Printf("Steam_Init\n");
    if (LoadSteamLib())
    {
        // The second line follows the client's start-up whether or not it succeeded.
        const bool started = SteamInitInner();
        DebugConsole->Printf("Steam_Init\n");
        if (started)
        {
            DebugConsole->Printf("LoadSteamLib and _steamInit both ok\n");
            return;
        }
    }
    else
    {
        DebugConsole->Printf("Failed LoadSteamLib() call: %s\n", s_error ? s_error : "");
    }
    // Both failures end here, a library that did not load and a client that did not start. s_error
    // is kept for Steam_ErrorText.
    s_failed = true;
    if (s_error)
        DebugConsole->Printf("SteamInit failed: %s\n", s_error);
    else
        DebugConsole->Printf("SteamInit failed with no msg\n");
    delete g_SteamInterfaces;
    g_SteamInterfaces = nullptr;
    FreeSteamLib();
}

bool Steam_IsInitialised()
{
    return g_bSteamInitialised;
}

void Steam_Update()
{
    if (!g_bSteamInitialised) return;
    // Callbacks run before the store check, which therefore sees whatever they changed in this
    // step.
    g_SteamApi.RunCallbacks();
    SteamUserStats_StoreIfPending();
}

void Steam_Shutdown()
{
    if (!g_bSteamInitialised)
    {
        DebugConsole->Printf("Not shutting down steam as it is not initialised\n");
        return;
    }
    ReleaseConsole->Printf("Steam_Shutdown1\n");
    // The parts stop while the entry points and interfaces are still usable, so this must come
    // before the client's Shutdown and FreeSteamLib. s_failed is untouched, so Steam_Init may
    // connect again afterwards.
    Steam_UserStats_Shutdown();
    ReleaseConsole->Printf("Steam_Shutdown2\n");
    Steam_RemoteStorage_Shutdown();
    ReleaseConsole->Printf("Steam_Shutdown3\n");
    Steam_Screenshots_Shutdown();
    ReleaseConsole->Printf("Steam_Shutdown4\n");
    Steam_Friends_Shutdown();
    ReleaseConsole->Printf("Steam_Shutdown5\n");
    Steam_UGC_Shutdown();
    ReleaseConsole->Printf("Steam_Shutdown6\n");
    // Results that never came: their objects are unbound before the client goes.
    while (s_waiting)
        s_waiting->Finish();
    g_SteamApi.Shutdown();
    ReleaseConsole->Printf("Steam_Shutdown7\n");
    g_bSteamInitialised = false;
    delete g_SteamInterfaces;
    g_SteamInterfaces = nullptr;
    ReleaseConsole->Printf("Steam_Shutdown8\n");
    FreeSteamLib();
    ReleaseConsole->Printf("Steam_Shutdown9\n");
    Timing_SleepPrecise(1000000);
}

// Returns the module to its first state from any point, including after a failed start, so that
// Steam_Init can try again. Unlike Steam_Shutdown it does not call the client's Shutdown entry,
// log or sleep.
void Steam_Reset()
{
    if (g_bSteamInitialised)
    {
        Steam_UserStats_Shutdown();
        Steam_RemoteStorage_Shutdown();
        Steam_Screenshots_Shutdown();
        Steam_Friends_Shutdown();
        Steam_UGC_Shutdown();
    }
    while (s_waiting)
        s_waiting->Finish();
    delete g_SteamInterfaces;
    g_SteamInterfaces = nullptr;
    // Comes after the waiting results are finished, since Finish needs the UnregisterCallResult
    // entry.
    FreeSteamLib();
    g_bSteamInitialised = false;
    s_failed = false;
    s_wanted = false;
    s_error = nullptr;
    s_appId = 0;
    s_folderOverride.clear();
}

const char* Steam_ErrorText()
{
    // Null until a start-up step fails. The texts are literals, so the caller must not free them.
    return s_error;
}

void Steam_SetProgramFolder(const char* folder)
{
    // Null or empty goes back to the executable's folder. To affect the library search and the id
    // file, the folder must be set before Steam_Init.
    s_folderOverride = folder ? folder : "";
}

std::string Steam_ProgramFolder()
{
    if (!s_folderOverride.empty()) return s_folderOverride;
    std::string exe = OS_GetExecutablePath();
    size_t slash = exe.rfind('/');
    // "/opt/game/run" gives "/opt/game", and a bare "run" gives ".". "/run" gives an empty string,
    // which still makes a right path once "/steam_appid.txt" is added.
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

steam::AppId Steam_AppId()
{
    // Widened to 64 bits before the sign is changed, so that INT32_MIN does not overflow; -1234
    // gives 1234.
    return static_cast<steam::AppId>(s_appId < 0 ? -static_cast<int64_t>(s_appId) : s_appId);
}

uint64_t Steam_GameId()
{
    steam::Utils* utils = Steam_Utils();
    // Asks the client, not s_appId, and gives 0 when there is no Utils interface.
    return utils ? static_cast<uint64_t>(utils->GetAppID()) : 0;
}

steam::User* Steam_User()
{
    // As in the accessors that follow, null means there is no interface set or the client did not
    // supply this entry.
    return g_SteamInterfaces ? g_SteamInterfaces->User() : nullptr;
}
steam::Friends* Steam_Friends()
{
    return g_SteamInterfaces ? g_SteamInterfaces->Friends() : nullptr;
}
steam::Utils* Steam_Utils()
{
    return g_SteamInterfaces ? g_SteamInterfaces->Utils() : nullptr;
}
steam::UserStats* Steam_UserStatsInterface()
{
    return g_SteamInterfaces ? g_SteamInterfaces->UserStats() : nullptr;
}
steam::Apps* Steam_Apps()
{
    return g_SteamInterfaces ? g_SteamInterfaces->Apps() : nullptr;
}
steam::RemoteStorage* Steam_RemoteStorageInterface()
{
    return g_SteamInterfaces ? g_SteamInterfaces->RemoteStorage() : nullptr;
}
steam::Screenshots* Steam_ScreenshotsInterface()
{
    return g_SteamInterfaces ? g_SteamInterfaces->Screenshots() : nullptr;
}
steam::UGC* Steam_UGCInterface()
{
    return g_SteamInterfaces ? g_SteamInterfaces->UGC() : nullptr;
}

void Steam_RegisterCallback(steam::CallbackBase* callback, int32_t number)
{
    if (g_SteamApi.RegisterCallback) g_SteamApi.RegisterCallback(callback, number);
}

void Steam_UnregisterCallback(steam::CallbackBase* callback)
{
    if (g_SteamApi.UnregisterCallback) g_SteamApi.UnregisterCallback(callback);
}

// ---- Call results ------------------------------------------------------------------------------

SteamCallResult::SteamCallResult()
{
    // The object joins the head of the list on construction, not in Bind, so one that is never
    // bound is still counted and is deleted at shutdown.
    m_next = s_waiting;
    if (s_waiting) s_waiting->m_previous = this;
    s_waiting = this;
}

SteamCallResult::~SteamCallResult()
{
    // With a list of C, B, A, deleting B joins C to A; deleting C, which has no predecessor, moves
    // s_waiting on to B.
    if (m_previous)
        m_previous->m_next = m_next;
    else if (s_waiting == this)
        s_waiting = m_next;
    if (m_next) m_next->m_previous = m_previous;
}

void SteamCallResult::Bind(steam::ApiCall call)
{
    m_call = call;
    // An empty call handle is not registered, so no result will arrive for it; the object stays
    // listed until Finish.
    if (call != steam::API_CALL_NONE && g_SteamApi.RegisterCallResult) g_SteamApi.RegisterCallResult(this, call);
}

void SteamCallResult::Finish()
{
    // Unregistered before the delete, so that the client does not keep a pointer to a freed
    // object.
    if (m_call != steam::API_CALL_NONE && g_SteamApi.UnregisterCallResult)
        g_SteamApi.UnregisterCallResult(this, m_call);
    m_call = steam::API_CALL_NONE;
    // The object must come from new and must not be used after this call. The destructor unlinks
    // it, which is what lets the loops over s_waiting come to an end.
    delete this;
}

int32_t SteamCallResults_Count()
{
    int32_t n = 0;
    for (SteamCallResult* r = s_waiting; r; r = r->m_next)
        ++n;
    return n;
}
