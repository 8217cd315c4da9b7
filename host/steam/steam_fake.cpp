// Store client layer, fake back end: everything in memory, results delivered inside RunCallbacks.
#include "host/steam/steam_fake.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace steam
{
namespace
{
// Plays the store client library in memory. Install sets an opener whose library hands out the
// free functions below, and these forward to the one client held here. Requests that answer later
// put their result in a queue, and RunCallbacks hands it to the objects registered at that moment.
// Public fields set beforehand choose the answers and failures, and many calls leave a text line
// that can be counted afterwards. Functions that forward through this pointer need an installed
// fake.
FakeClient* s_fake = nullptr;

// Serves both init entry points, so initCalls and initSafeResult cover either name.
bool FakeInit()
{
    ++s_fake->initCalls;
    return s_fake->initSafeResult;
}
Client* FakeSteamClient()
{
    return s_fake;
}
void FakeRunCallbacks()
{
    s_fake->RunCallbacks();
}
void FakeShutdown()
{
    ++s_fake->shutdownCalls;
}
int32_t FakeUser()
{
    return 1;
}
int32_t FakePipe()
{
    return 2;
}
void FakeRegisterCallback(CallbackBase* callback, int32_t number)
{
    s_fake->RegisterCallback(callback, number);
}
void FakeUnregisterCallback(CallbackBase* callback)
{
    s_fake->UnregisterCallback(callback);
}
void FakeRegisterCallResult(CallbackBase* callback, ApiCall call)
{
    s_fake->RegisterCallResult(callback, call);
}
void FakeUnregisterCallResult(CallbackBase* callback, ApiCall call)
{
    s_fake->UnregisterCallResult(callback, call);
}

// Has no state of its own: each opened library looks at whichever fake is installed at the time of
// the lookup.
class FakeLibrary : public Library
{
  public:
    void* Find(const char* name) override
    {
        // The addresses lose their types here, so the caller must cast each one back to the exact
        // function shape declared for its name.
        static const struct
        {
            const char* name;
            void* address;
        } kEntries[] = {
            {"SteamAPI_Init", reinterpret_cast<void*>(&FakeInit)},
            {"SteamAPI_InitSafe", reinterpret_cast<void*>(&FakeInit)},
            {"SteamClient", reinterpret_cast<void*>(&FakeSteamClient)},
            {"SteamAPI_RunCallbacks", reinterpret_cast<void*>(&FakeRunCallbacks)},
            {"SteamAPI_Shutdown", reinterpret_cast<void*>(&FakeShutdown)},
            {"SteamAPI_GetHSteamUser", reinterpret_cast<void*>(&FakeUser)},
            {"SteamAPI_GetHSteamPipe", reinterpret_cast<void*>(&FakePipe)},
            {"SteamAPI_RegisterCallback", reinterpret_cast<void*>(&FakeRegisterCallback)},
            {"SteamAPI_UnregisterCallback", reinterpret_cast<void*>(&FakeUnregisterCallback)},
            {"SteamAPI_RegisterCallResult", reinterpret_cast<void*>(&FakeRegisterCallResult)},
            {"SteamAPI_UnregisterCallResult", reinterpret_cast<void*>(&FakeUnregisterCallResult)},
        };
        // Tested on each lookup, so an entry point can be made to vanish before the library is
        // searched. With no fake installed, nothing is found.
        if (!s_fake || s_fake->missingEntryPoints.count(name)) return nullptr;
        for (const auto& e : kEntries)
            if (std::strcmp(e.name, name) == 0) return e.address;
        return nullptr;
    }
};

std::unique_ptr<Library> OpenFake(const std::string&, int* error)
{
    if (error) *error = 0;
    return std::make_unique<FakeLibrary>();
}

// Keeps a null argument visible in the recorded line; building a std::string from a null pointer
// is not allowed.
std::string Text(const char* text)
{
    return text ? text : "(null)";
}
} // namespace

// Starts over with a fresh fake. A reference from an earlier Install is dead after this, and so
// are the registrations and queued results the old fake held.
FakeClient& FakeClient::Install()
{
    delete s_fake;
    s_fake = new FakeClient();
    SetLibraryOpener(OpenFake);
    return *s_fake;
}

void FakeClient::Uninstall()
{
    // The normal loader is restored before the fake goes, so a later open no longer reaches it.
    SetLibraryOpener(nullptr);
    delete s_fake;
    s_fake = nullptr;
}

FakeClient* FakeClient::Current()
{
    return s_fake;
}

// Matches by the start of the line. "ActivateGameOverlay" also counts "ActivateGameOverlayToStore
// 5 0", while "ActivateGameOverlay " with the space at its end counts just the plain call.
int32_t FakeClient::Count(const std::string& prefix) const
{
    return static_cast<int32_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c)
                                              { return c.compare(0, prefix.size(), prefix) == 0; }));
}

template <typename T> void FakeClient::QueueCallback(int32_t number, const T& data)
{
    // The data must last until a later RunCallbacks, long after the caller's value is gone, so the
    // queued function shares ownership of a copy.
    auto copy = std::make_shared<T>(data);
    m_queue.push_back({0, [this, number, copy]
                       {
                           // The receivers are looked up at delivery, not when queued, and listed
                           // before the first one runs. A handler may then register or unregister
                           // without upsetting the walk through the map, but the listed objects
                           // must live until the loop ends.
                           std::vector<CallbackBase*> targets;
                           auto range = m_callbacks.equal_range(number);
                           for (auto it = range.first; it != range.second; ++it)
                               targets.push_back(it->second);
                           for (CallbackBase* target : targets)
                               target->Run(number, copy.get());
                       }});
}

// Returns the handle at once and queues the answer under it. The caller binds its object after
// this returns, which is in time because the object is looked up when the answer is delivered.
template <typename T> ApiCall FakeClient::QueueResult(const T& data)
{
    ApiCall call = m_nextCall++;
    // The failure is settled when the call is made, not when it is delivered: with ioFailures at
    // 2, the next two calls fail and the third succeeds, whatever the delay.
    bool failure = ioFailures > 0;
    if (failure) --ioFailures;
    auto copy = std::make_shared<T>(data);
    m_queue.push_back({resultDelay, [this, call, failure, copy]
                       {
                           auto it = m_results.find(call);
                           // Nothing is bound to this call, or it was unbound meanwhile, so the
                           // answer is dropped.
                           if (it == m_results.end()) return;
                           CallbackBase* target = it->second;
                           m_results.erase(it); // the result unbinds its object before it runs
                           // After an I/O failure the result's fields are empty, as the
                           // library's loader hands them on.
                           const T empty{};
                           // The receiver gets a valid pointer even after a failure and has to
                           // look at the flag to tell the two apart.
                           target->RunResult(failure ? &empty : copy.get(), failure, call);
                       }});
    return call;
}

void FakeClient::RegisterCallback(CallbackBase* callback, int32_t number)
{
    m_callbacks.emplace(number, callback);
}

void FakeClient::UnregisterCallback(CallbackBase* callback)
{
    // Removes the object under each number it was registered for; erase returns the next position,
    // which keeps the walk valid.
    for (auto it = m_callbacks.begin(); it != m_callbacks.end();)
        it = it->second == callback ? m_callbacks.erase(it) : std::next(it);
}

void FakeClient::RegisterCallResult(CallbackBase* callback, ApiCall call)
{
    // One object per call: binding a second one replaces the first. A handle of 0 means no call
    // was made, so nothing is bound.
    if (call != API_CALL_NONE) m_results[call] = callback;
}

void FakeClient::UnregisterCallResult(CallbackBase* callback, ApiCall call)
{
    auto it = m_results.find(call);
    // The object is compared as well, so unbinding one object can't remove another that has since
    // been bound to the same call.
    if (it != m_results.end() && it->second == callback) m_results.erase(it);
}

// Warnings go out first, then the due answers in the order they were queued. Queued callbacks and
// call results reach their objects from here.
void FakeClient::RunCallbacks()
{
    ++runCallbacksCalls;
    // Without a hook the waiting warnings are thrown away, since the list is cleared either way.
    if (m_warningHook)
        for (const std::string& w : m_warnings)
            m_warningHook(0, w.c_str());
    m_warnings.clear();
    // Only what was due when the pump started runs now; results queued by handlers wait.
    std::vector<Delivery> due, later;
    for (Delivery& d : m_queue)
        (d.delay <= 0 ? due : later).push_back(std::move(d));
    // Each pump takes one off the delay of what it leaves behind. An answer queued with delay 2
    // waits through two pumps and arrives in the third; delay 0 arrives in the next.
    for (Delivery& d : later)
        --d.delay;
    // The queue is replaced before any handler runs, so handlers add to the new queue and never to
    // the list being walked.
    m_queue = std::move(later);
    for (Delivery& d : due)
        d.deliver();
}

void FakeClient::RequestScreenshot()
{
    QueueCallback(CALLBACK_SCREENSHOT_REQUESTED, ScreenshotRequested{0});
}

void FakeClient::SetOverlayActive(bool active)
{
    QueueCallback(CALLBACK_OVERLAY_ACTIVATED, OverlayActivated{static_cast<uint8_t>(active ? 1 : 0)});
}

// The number has to be one whose data is an ItemNotice (subscribed, unsubscribed or installed),
// because the receiver gets an untyped pointer and goes by the number.
void FakeClient::NotifyItem(int32_t number, AppId app, PublishedFileId item)
{
    QueueCallback(number, ItemNotice{app, item});
}

void FakeClient::Warn(const char* text)
{
    // The text is copied, so the caller's buffer need not last until the next pump.
    m_warnings.emplace_back(text);
}

void FakeClient::SetWarningMessageHook(WarningHook hook)
{
    m_warningHook = hook;
    warningHookSet = hook != nullptr;
}

void* FakeClient::GetInterface(int32_t, int32_t, const char* version)
{
    // Missing interfaces are matched by the complete version text, so one version can be absent
    // while another of the same kind is present.
    if (!version || missingInterfaces.count(version)) return nullptr;
    static const struct
    {
        const char* prefix;
        int kind;
    } kKinds[] = {{"SteamUser", 0},        {"SteamFriends", 1},   {"SteamUtils", 2},
                  {"STEAMUSERSTATS_", 3},  {"STEAMAPPS_", 4},     {"STEAMREMOTESTORAGE_", 5},
                  {"STEAMSCREENSHOTS_", 6}, {"STEAMUGC_", 7}};
    for (const auto& k : kKinds)
    {
        // The version number after the prefix is ignored, so any version gets the same object. The
        // comparison respects case, which keeps "SteamUser" apart from "STEAMUSERSTATS_".
        if (std::strncmp(version, k.prefix, std::strlen(k.prefix)) != 0) continue;
        switch (k.kind)
        {
            // The cast matters: each interface is a separate base with its own address inside the
            // fake, and the caller turns the untyped pointer straight back into that interface.
            case 0: return static_cast<User*>(this);
            case 1: return static_cast<Friends*>(this);
            case 2: return static_cast<Utils*>(this);
            case 3: return static_cast<UserStats*>(this);
            case 4: return static_cast<Apps*>(this);
            case 5: return static_cast<RemoteStorage*>(this);
            case 6: return static_cast<Screenshots*>(this);
            default: return static_cast<UGC*>(this);
        }
    }
    // The interfaces the runner does not use are there, but it never calls them.
    static char unused;
    // Not null, so the interface counts as present, but there is no object behind the address.
    return &unused;
}

// ---- Friends ----------------------------------------------------------------------------------------

const char* FakeClient::GetFriendPersonaName(SteamId user)
{
    // A null name can be forced for any user; otherwise an unlisted user has an empty name. The
    // pointer leads into the map's own string and holds until that entry changes.
    if (nullNames) return nullptr;
    auto it = friendNames.find(user);
    return it == friendNames.end() ? "" : it->second.c_str();
}

bool FakeClient::RequestUserInformation(SteamId user, bool)
{
    Record("RequestUserInformation " + std::to_string(user));
    // The return value is the whole answer; no callback is queued here.
    return namesToFetch.count(user) != 0;
}

void FakeClient::ActivateGameOverlay(const char* dialog)
{
    Record("ActivateGameOverlay " + Text(dialog));
}

void FakeClient::ActivateGameOverlayToWebPage(const char* address)
{
    Record("ActivateGameOverlayToWebPage " + Text(address));
}

void FakeClient::ActivateGameOverlayToStore(AppId app, int32_t flag)
{
    Record("ActivateGameOverlayToStore " + std::to_string(app) + " " + std::to_string(flag));
}

void FakeClient::ActivateGameOverlayToUser(const char* dialog, SteamId user)
{
    Record("ActivateGameOverlayToUser " + Text(dialog) + " " + std::to_string(user));
}

// ---- UserStats ----------------------------------------------------------------------------------------

bool FakeClient::RequestCurrentStats()
{
    Record("RequestCurrentStats");
    // The request is accepted either way. Without answerStatsRequest the callback never comes,
    // which plays a client that stays silent.
    if (answerStatsRequest) QueueCallback(CALLBACK_STATS_RECEIVED, UserStatsReceived{appId, statsResult});
    return true;
}

// A name never set reads as 0 and gains an entry; names in unknownNames fail and leave the value
// alone. Whole and fractional stats live in separate maps, so setting 5 as an integer does not
// show when the same name is read as a float.
bool FakeClient::GetStat(const char* name, int32_t* value)
{
    if (unknownNames.count(name)) return false;
    *value = intStats[name];
    return true;
}

bool FakeClient::GetStat(const char* name, float* value)
{
    if (unknownNames.count(name)) return false;
    *value = floatStats[name];
    return true;
}

bool FakeClient::SetStat(const char* name, int32_t value)
{
    if (unknownNames.count(name)) return false;
    intStats[name] = value;
    return true;
}

bool FakeClient::SetStat(const char* name, float value)
{
    if (unknownNames.count(name)) return false;
    floatStats[name] = value;
    return true;
}

bool FakeClient::UpdateAvgRateStat(const char* name, float count, double seconds)
{
    // Zero or negative time is refused before the division. The stored rate is that of this call
    // alone: 30 in 60 seconds gives 0.5 and replaces what was there.
    if (unknownNames.count(name) || seconds <= 0) return false;
    floatStats[name] = static_cast<float>(count / seconds);
    return true;
}

bool FakeClient::GetAchievement(const char* name, bool* achieved)
{
    if (unknownNames.count(name)) return false;
    *achieved = achievements[name];
    return true;
}

bool FakeClient::SetAchievement(const char* name)
{
    if (unknownNames.count(name)) return false;
    achievements[name] = true;
    return true;
}

bool FakeClient::ClearAchievement(const char* name)
{
    if (unknownNames.count(name)) return false;
    achievements[name] = false;
    return true;
}

// Can fail in two ways: storeAccepted false refuses at once with no callback, while a bad
// storedResult is accepted here and shows up in the callback. Refused calls are counted too.
bool FakeClient::StoreStats()
{
    ++storeCalls;
    Record("StoreStats");
    if (!storeAccepted) return false;
    QueueCallback(CALLBACK_STATS_STORED, UserStatsStored{appId, storedResult});
    return true;
}

bool FakeClient::ResetAllStats(bool achievementsToo)
{
    Record(std::string("ResetAllStats ") + (achievementsToo ? "1" : "0"));
    intStats.clear();
    floatStats.clear();
    // Without the flag the achievements survive the reset.
    if (achievementsToo) achievements.clear();
    return true;
}

// The pointer leads into the list of boards and is good until that list grows.
FakeBoard* FakeClient::BoardByName(const std::string& name)
{
    for (FakeBoard& b : boards)
        if (b.name == name) return &b;
    return nullptr;
}

// Handle 0 marks a board that has not been found yet, so it matches none, even though such boards
// hold 0 themselves.
FakeBoard* FakeClient::BoardByHandle(LeaderboardHandle handle)
{
    for (FakeBoard& b : boards)
        if (b.handle == handle && handle != 0) return &b;
    return nullptr;
}

ApiCall FakeClient::FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display)
{
    Record("FindOrCreateLeaderboard " + Text(name) + " " + std::to_string(sort) + " " +
                    std::to_string(display));
    FakeBoard* board = BoardByName(name);
    if (!board && createMissingBoards)
    {
        boards.push_back({0, name, {}});
        // Taken after the insertion, which may move the boards to new memory.
        board = &boards.back();
    }
    // A board gets its handle the first time it is found, whether it was just created or put in
    // the list beforehand, and keeps it from then on.
    if (board && board->handle == 0) board->handle = m_nextBoard++;
    return QueueResult(LeaderboardFindResult{board ? board->handle : 0, static_cast<uint8_t>(board ? 1 : 0)});
}

// Never creates a board. A missing one is still answered through the queue, with found 0 and
// handle 0.
ApiCall FakeClient::FindLeaderboard(const char* name)
{
    Record("FindLeaderboard " + Text(name));
    FakeBoard* board = BoardByName(name);
    if (board && board->handle == 0) board->handle = m_nextBoard++;
    return QueueResult(LeaderboardFindResult{board ? board->handle : 0, static_cast<uint8_t>(board ? 1 : 0)});
}

const char* FakeClient::GetLeaderboardName(LeaderboardHandle handle)
{
    FakeBoard* board = BoardByHandle(handle);
    if (nullNames) return nullptr;
    return board ? board->name.c_str() : "";
}

// Type, start and end are recorded but select nothing: the answer covers the board's whole list.
// An unknown board gives an empty list, not a failed call.
ApiCall FakeClient::DownloadLeaderboardEntries(LeaderboardHandle handle, int32_t type, int32_t start, int32_t end)
{
    Record("DownloadLeaderboardEntries " + std::to_string(handle) + " " + std::to_string(type) + " " +
                    std::to_string(start) + " " + std::to_string(end));
    FakeBoard* board = BoardByHandle(handle);
    LeaderboardEntries entries = m_nextEntries++;
    std::vector<FakeBoardEntry> list = board ? board->entries : std::vector<FakeBoardEntry>{};
    // A copy is kept under the new entries handle, so later changes to the board do not alter a
    // finished download.
    m_downloads[entries] = {handle, list};
    return QueueResult(LeaderboardScoresDownloaded{handle, entries, static_cast<int32_t>(list.size())});
}

bool FakeClient::GetDownloadedLeaderboardEntry(LeaderboardEntries entries, int32_t index, LeaderboardEntry* entry,
                                               int32_t* details, int32_t maxDetails)
{
    auto it = m_downloads.find(entries);
    if (it == m_downloads.end() || index < 0 || index >= static_cast<int32_t>(it->second.second.size())) return false;
    const FakeBoardEntry& e = it->second.second[static_cast<size_t>(index)];
    entry->user = e.user;
    // The rank is the place in the list, so entries must be stored best first: index 0 has rank 1.
    entry->globalRank = index + 1;
    entry->score = e.score;
    entry->detailCount = static_cast<int32_t>(e.details.size());
    entry->ugc = 0;
    // Copies no more than the caller has room for, though detailCount still reports the full
    // number: five details with room for three copies three and reports 5.
    for (int32_t i = 0; details && i < maxDetails && i < entry->detailCount; ++i)
        details[i] = e.details[static_cast<size_t>(i)];
    return true;
}

// Keeps the upload for inspection but leaves the board's entries as they are. Success depends on
// whether the handle is known, and changed comes from uploadChanged.
ApiCall FakeClient::UploadLeaderboardScore(LeaderboardHandle handle, int32_t method, int32_t score,
                                           const int32_t* details, int32_t count)
{
    Record("UploadLeaderboardScore " + std::to_string(handle) + " " + std::to_string(method) + " " +
                    std::to_string(score));
    FakeUpload upload{handle, method, score, {}};
    for (int32_t i = 0; details && i < count; ++i)
        upload.details.push_back(details[i]);
    uploads.push_back(upload);
    return QueueResult(LeaderboardScoreUploaded{static_cast<uint8_t>(BoardByHandle(handle) ? 1 : 0), handle, score,
                                                static_cast<uint8_t>(uploadChanged ? 1 : 0)});
}

// ---- RemoteStorage ----------------------------------------------------------------------------------------

bool FakeClient::FileWrite(const char* name, const void* data, int32_t size)
{
    Record("FileWrite " + Text(name));
    // Recorded before this test, so refused writes can be counted as well.
    if (failWrites || size < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    files[name] = std::vector<uint8_t>(bytes, bytes + size);
    return true;
}

int32_t FakeClient::FileRead(const char* name, void* data, int32_t size)
{
    auto it = files.find(name);
    if (it == files.end() || size <= 0) return 0;
    // Plays a read that ends early. A 10-byte file read with size 8 and readShortBy 3 yields 5
    // bytes; a larger shortage stops at 0 instead of going negative.
    int32_t n = std::max(std::min<int32_t>(size, static_cast<int32_t>(it->second.size())) - readShortBy, 0);
    std::memcpy(data, it->second.data(), static_cast<size_t>(n));
    return n;
}

bool FakeClient::FileForget(const char* name)
{
    Record("FileForget " + Text(name));
    // The file stays in place; the answer just says whether it exists.
    return files.count(name) != 0;
}

bool FakeClient::FileDelete(const char* name)
{
    Record("FileDelete " + Text(name));
    return files.erase(name) != 0;
}

ApiCall FakeClient::FileShare(const char* name)
{
    Record("FileShare " + Text(name));
    // The handle is the same for each file, and the file need not exist.
    return QueueResult(FileShareResult{shareResult, 42});
}

bool FakeClient::SetSyncPlatforms(const char* name, uint32_t platforms)
{
    Record("SetSyncPlatforms " + Text(name) + " " + std::to_string(platforms));
    return true;
}

int32_t FakeClient::GetFileSize(const char* name)
{
    auto it = files.find(name);
    // A missing file and an empty one both give 0, so the size alone can't tell them apart.
    return it == files.end() ? 0 : static_cast<int32_t>(it->second.size());
}

bool FakeClient::GetQuota(uint64_t* total, uint64_t* available)
{
    *total = quotaTotal;
    *available = quotaFree;
    return true;
}

ApiCall FakeClient::PublishWorkshopFile(const char* file, const char* preview, AppId app, const char* title,
                                        const char* description, int32_t visibility, int32_t fileType)
{
    Record("PublishWorkshopFile " + Text(file) + " " + Text(preview) + " " + std::to_string(app) + " " +
                    Text(title) + " " + Text(description) + " " + std::to_string(visibility) + " " +
                    std::to_string(fileType));
    // An item number is used up even when publishResult is a failure. CreateItem draws from the
    // same counter, so numbers from the two never coincide.
    return QueueResult(PublishFileResult{publishResult, m_nextItem++, false});
}

ApiCall FakeClient::UGCDownloadToLocation(UGCHandle file, const char* path, uint32_t priority)
{
    Record("UGCDownloadToLocation " + std::to_string(file) + " " + Text(path) + " " +
                    std::to_string(priority));
    // Nothing is written to the path; the answer carries just the handle and the chosen file name.
    return QueueResult(DownloadResult{ugcResult, file, downloadFileName});
}

// ---- Screenshots ----------------------------------------------------------------------------------------

ScreenshotHandle FakeClient::AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                    int32_t height)
{
    // Goes to its own list, not to the recorded calls, so Count does not see it.
    screenshots.push_back(Text(file) + " " + Text(thumbnail) + " " + std::to_string(width) + "x" +
                          std::to_string(height));
    return m_nextScreenshot++;
}

// ---- UGC ----------------------------------------------------------------------------------------------------

UGCQueryHandle FakeClient::CreateQueryUserUGCRequest(uint32_t account, int32_t list, int32_t matching, int32_t sort,
                                                     AppId creatorApp, AppId consumerApp, uint32_t page)
{
    Record("CreateQueryUserUGCRequest " + std::to_string(account) + " " + std::to_string(list) + " " +
                    std::to_string(matching) + " " + std::to_string(sort) + " " + std::to_string(creatorApp) + " " +
                    std::to_string(consumerApp) + " " + std::to_string(page));
    // The arguments are recorded and otherwise unused. Both kinds of query take handles from this
    // counter, so a handle belongs to one query.
    return m_nextQuery++;
}

UGCQueryHandle FakeClient::CreateQueryAllUGCRequest(int32_t queryType, int32_t matching, AppId creatorApp,
                                                    AppId consumerApp, uint32_t page)
{
    Record("CreateQueryAllUGCRequest " + std::to_string(queryType) + " " + std::to_string(matching) + " " +
                    std::to_string(creatorApp) + " " + std::to_string(consumerApp) + " " + std::to_string(page));
    return m_nextQuery++;
}

ApiCall FakeClient::SendQueryUGCRequest(UGCQueryHandle query)
{
    Record("SendQueryUGCRequest " + std::to_string(query));
    // The number of results is taken at sending, but GetQueryUGCResult reads the list when asked,
    // so it should stay unchanged in between. The total can be set higher than the list to play a
    // query with more pages.
    return QueueResult(QueryCompleted{query, ugcResult, static_cast<uint32_t>(queryResults.size()),
                                      queryTotalMatching, false});
}

// The handle is ignored: each query reads the same list. An index past its end fails and leaves
// the details untouched.
bool FakeClient::GetQueryUGCResult(UGCQueryHandle, uint32_t index, UGCDetails* details)
{
    if (index >= queryResults.size()) return false;
    *details = queryResults[index];
    return true;
}

bool FakeClient::ReleaseQueryUGCRequest(UGCQueryHandle query)
{
    Record("ReleaseQueryUGCRequest " + std::to_string(query));
    return true;
}

// Defines one query option that records its name, handle and value, and refuses handle 0. The
// option does not filter the results. TEXT is an expression that uses the parameter by its name,
// value, so that name must stay.
#define FAKE_QUERY_OPTION(NAME, TYPE, TEXT)                                                                          \
    bool FakeClient::NAME(UGCQueryHandle query, TYPE value)                                                         \
    {                                                                                                               \
        Record(std::string(#NAME " ") + std::to_string(query) + " " + TEXT);                               \
        return query != 0;                                                                                          \
    }
// A switch is written as a number: SetMatchAnyTag on query 3 with true records "SetMatchAnyTag 3
// 1".
FAKE_QUERY_OPTION(AddRequiredTag, const char*, Text(value))
FAKE_QUERY_OPTION(AddExcludedTag, const char*, Text(value))
FAKE_QUERY_OPTION(SetReturnLongDescription, bool, std::to_string(value))
FAKE_QUERY_OPTION(SetReturnTotalOnly, bool, std::to_string(value))
FAKE_QUERY_OPTION(SetAllowCachedResponse, uint32_t, std::to_string(value))
FAKE_QUERY_OPTION(SetCloudFileNameFilter, const char*, Text(value))
FAKE_QUERY_OPTION(SetMatchAnyTag, bool, std::to_string(value))
FAKE_QUERY_OPTION(SetSearchText, const char*, Text(value))
FAKE_QUERY_OPTION(SetRankedByTrendDays, uint32_t, std::to_string(value))
#undef FAKE_QUERY_OPTION

ApiCall FakeClient::RequestUGCDetails(PublishedFileId item, uint32_t maxAgeSeconds)
{
    Record("RequestUGCDetails " + std::to_string(item) + " " + std::to_string(maxAgeSeconds));
    RequestDetailsResult result{};
    auto it = itemDetails.find(item);
    // An unknown item is reported inside the details, as file not found, while the call itself
    // still succeeds.
    if (it != itemDetails.end())
        result.details = it->second;
    else
        result.details.result = RESULT_FILE_NOT_FOUND;
    // Set last, so the answer names the requested item even when the stored details hold another
    // number or none.
    result.details.item = item;
    result.cached = false;
    return QueueResult(result);
}

ApiCall FakeClient::CreateItem(AppId app, int32_t fileType)
{
    Record("CreateItem " + std::to_string(app) + " " + std::to_string(fileType));
    // Hands out the next number but adds the item neither to the known items nor to the
    // subscriptions.
    return QueueResult(CreateItemResult{ugcResult, m_nextItem++, false});
}

UGCUpdateHandle FakeClient::StartItemUpdate(AppId app, PublishedFileId item)
{
    Record("StartItemUpdate " + std::to_string(app) + " " + std::to_string(item));
    return m_nextUpdate++;
}

// The counterpart of the query options for item updates: records the value, refuses handle 0 and
// keeps nothing else.
#define FAKE_ITEM_SETTER(NAME, TYPE, TEXT)                                                                           \
    bool FakeClient::NAME(UGCUpdateHandle update, TYPE value)                                                       \
    {                                                                                                               \
        Record(std::string(#NAME " ") + std::to_string(update) + " " + TEXT);                              \
        return update != 0;                                                                                         \
    }
FAKE_ITEM_SETTER(SetItemTitle, const char*, Text(value))
FAKE_ITEM_SETTER(SetItemDescription, const char*, Text(value))
FAKE_ITEM_SETTER(SetItemVisibility, int32_t, std::to_string(value))
FAKE_ITEM_SETTER(SetItemContent, const char*, Text(value))
FAKE_ITEM_SETTER(SetItemPreview, const char*, Text(value))
#undef FAKE_ITEM_SETTER

bool FakeClient::SetItemTags(UGCUpdateHandle update, const char* const* tags, int32_t count)
{
    std::string call = "SetItemTags " + std::to_string(update);
    // The tags share one line in their given order: "fun" and "maps" on update 2 give "SetItemTags
    // 2 fun maps".
    for (int32_t i = 0; i < count; ++i)
        call += " " + Text(tags[i]);
    Record(call);
    return update != 0;
}

ApiCall FakeClient::SubmitItemUpdate(UGCUpdateHandle update, const char* note)
{
    Record("SubmitItemUpdate " + std::to_string(update) + " " + Text(note));
    return QueueResult(SubmitItemUpdateResult{ugcResult, false});
}

// Reports the preset status and amounts for any handle; submitting an update does not move them.
int32_t FakeClient::GetItemUpdateProgress(UGCUpdateHandle, uint64_t* processed, uint64_t* total)
{
    *processed = updateProcessed;
    *total = updateTotal;
    return updateStatus;
}

// Answers the call but leaves the subscribed list alone and sends no item notice; NotifyItem
// queues that separately.
ApiCall FakeClient::SubscribeItem(PublishedFileId item)
{
    Record("SubscribeItem " + std::to_string(item));
    return QueueResult(SubscribeItemResult{ugcResult, item});
}

ApiCall FakeClient::UnsubscribeItem(PublishedFileId item)
{
    Record("UnsubscribeItem " + std::to_string(item));
    // Uses the same result type as subscribing, so one receiver can read both.
    return QueueResult(SubscribeItemResult{ugcResult, item});
}

uint32_t FakeClient::GetSubscribedItems(PublishedFileId* out, uint32_t max)
{
    uint32_t n = 0;
    // The shortest of three limits decides: with five subscriptions, subscribedListed 3 and room
    // for ten, three are written.
    for (; n < max && n < subscribed.size() && n < subscribedListed; ++n)
        out[n] = subscribed[n];
    return n;
}

uint32_t FakeClient::GetItemState(PublishedFileId item)
{
    auto it = items.find(item);
    // An unknown item has no state bits set.
    return it == items.end() ? 0 : it->second.state;
}

bool FakeClient::GetItemInstallInfo(PublishedFileId item, uint64_t* size, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp)
{
    auto it = items.find(item);
    // The installed bit is required; an item that is known but not installed fails here and the
    // outputs stay untouched.
    if (it == items.end() || !(it->second.state & ITEM_STATE_INSTALLED)) return false;
    *size = it->second.size;
    if (folder && folderSize > 0 && folderFillsBuffer)
    {
        // A long folder as a client may hand it: every byte of the buffer used, none left for the zero.
        for (uint32_t i = 0; i < folderSize; ++i)
            folder[i] = i < it->second.folder.size() ? it->second.folder[i] : 'x';
    }
    else if (folder && folderSize > 0)
    {
        // strncpy writes no end mark when the text fills its limit, so the last byte is set by
        // hand. The folder "abcdef" in a buffer of 4 becomes "abc".
        std::strncpy(folder, it->second.folder.c_str(), folderSize - 1);
        folder[folderSize - 1] = 0;
    }
    if (timeStamp) *timeStamp = 0;
    return true;
}

bool FakeClient::GetItemDownloadInfo(PublishedFileId item, uint64_t* downloaded, uint64_t* total)
{
    auto it = items.find(item);
    // Depends on its own flag, not on the state bits, so an item can be marked as downloading and
    // still give no progress.
    if (it == items.end() || !it->second.downloadInfo) return false;
    *downloaded = it->second.downloaded;
    *total = it->second.total;
    return true;
}
} // namespace steam
