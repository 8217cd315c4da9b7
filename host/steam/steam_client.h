// Store client layer: our own interface to the store client library, the parts of it the
// runner uses. The library is found at run time by its entry points' names; the client object
// it hands out gives the interfaces by version text. Callbacks and call results reach their
// objects only inside RunCallbacks.
//
// One contract, two back ends: the run-time loader (steam_library.cpp), which opens
// "libsteam_api.so" from the executable's folder, and a fake client for tests (steam_fake.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace steam
{
using AppId = uint32_t;
using SteamId = uint64_t;
using ApiCall = uint64_t; // 0: no call was made
using LeaderboardHandle = uint64_t;
using LeaderboardEntries = uint64_t;
using UGCHandle = uint64_t;
using PublishedFileId = uint64_t;
using UGCQueryHandle = uint64_t;
using UGCUpdateHandle = uint64_t;
using ScreenshotHandle = uint32_t;

constexpr ApiCall API_CALL_NONE = 0;
constexpr int32_t RESULT_OK = 1;
constexpr int32_t RESULT_FAIL = 2;
constexpr int32_t RESULT_FILE_NOT_FOUND = 9;
constexpr int32_t RESULT_INVALID_PARAM = 8;

// Callback numbers the runner registers for.
constexpr int32_t CALLBACK_OVERLAY_ACTIVATED = 331;
constexpr int32_t CALLBACK_STATS_RECEIVED = 1101;
constexpr int32_t CALLBACK_STATS_STORED = 1102;
constexpr int32_t CALLBACK_ACHIEVEMENT_STORED = 1103;
constexpr int32_t CALLBACK_ITEM_SUBSCRIBED = 1321;
constexpr int32_t CALLBACK_ITEM_UNSUBSCRIBED = 1322;
constexpr int32_t CALLBACK_SCREENSHOT_REQUESTED = 2302;
constexpr int32_t CALLBACK_ITEM_INSTALLED = 3405;

// Item state bits.
constexpr uint32_t ITEM_STATE_LEGACY = 2;
constexpr uint32_t ITEM_STATE_INSTALLED = 4;
constexpr uint32_t ITEM_STATE_NEEDS_UPDATE = 8;
constexpr uint32_t ITEM_STATE_DOWNLOADING = 16;
constexpr uint32_t ITEM_STATE_DOWNLOAD_PENDING = 32;

// ---- The data of callbacks and call results ----------------------------------------------------

struct UserStatsReceived { uint64_t gameId; int32_t result; };
struct UserStatsStored { uint64_t gameId; int32_t result; };
struct UserAchievementStored { uint64_t gameId; };
struct LeaderboardFindResult { LeaderboardHandle board; uint8_t found; };
struct LeaderboardScoresDownloaded { LeaderboardHandle board; LeaderboardEntries entries; int32_t count; };
struct LeaderboardEntry { SteamId user; int32_t globalRank; int32_t score; int32_t detailCount; UGCHandle ugc; };
struct LeaderboardScoreUploaded
{
    uint8_t success;
    LeaderboardHandle board;
    int32_t score;
    uint8_t changed;
};
struct FileShareResult { int32_t result; UGCHandle file; };
struct PublishFileResult { int32_t result; PublishedFileId item; bool legalAgreementRequired; };
struct ScreenshotRequested { uint8_t unused; };
struct OverlayActivated { uint8_t active; };
struct ItemNotice { AppId app; PublishedFileId item; }; // subscribed, unsubscribed, installed
struct CreateItemResult { int32_t result; PublishedFileId item; bool legalAgreementRequired; };
struct SubmitItemUpdateResult { int32_t result; bool legalAgreementRequired; };
struct SubscribeItemResult { int32_t result; PublishedFileId item; };

struct UGCDetails
{
    PublishedFileId item = 0;
    int32_t result = 0;
    int32_t fileType = 0;
    AppId creatorApp = 0, consumerApp = 0;
    std::string title, description;
    SteamId owner = 0;
    uint32_t timeCreated = 0, timeUpdated = 0, timeAddedToUserList = 0;
    int32_t visibility = 0;
    bool banned = false, acceptedForUse = false, tagsTruncated = false;
    std::string tags;
    UGCHandle file = 0, previewFile = 0;
    std::string fileName;
    int32_t fileSize = 0, previewFileSize = 0;
    std::string url;
    uint32_t votesUp = 0, votesDown = 0;
    float score = 0;
    uint32_t children = 0;
};
struct RequestDetailsResult { UGCDetails details; bool cached; };
struct QueryCompleted { UGCQueryHandle query; int32_t result; uint32_t results; uint32_t totalMatching; bool cached; };
struct DownloadResult { int32_t result; UGCHandle file; std::string fileName; };

// ---- Callback objects --------------------------------------------------------------------------

// A callback (registered under its number) or a call result (bound to one call handle). The
// client calls Run for callbacks and RunResult for call results, only inside RunCallbacks.
class CallbackBase
{
  public:
    virtual ~CallbackBase() = default;
    virtual void Run(int32_t number, const void* data) { (void)number, (void)data; }
    virtual void RunResult(const void* data, bool ioFailure, ApiCall call)
    {
        (void)data, (void)ioFailure, (void)call;
    }
};

// ---- Interfaces ---------------------------------------------------------------------------------

class User
{
  public:
    virtual ~User() = default;
    virtual bool BLoggedOn() = 0;
    virtual SteamId GetSteamID() = 0;
};

class Friends
{
  public:
    virtual ~Friends() = default;
    virtual const char* GetPersonaName() = 0;
    virtual const char* GetFriendPersonaName(SteamId user) = 0;
    // True when the name must be fetched (a callback follows).
    virtual bool RequestUserInformation(SteamId user, bool nameOnly) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* address) = 0;
    virtual void ActivateGameOverlayToStore(AppId app, int32_t flag) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, SteamId user) = 0;
};

class Utils
{
  public:
    virtual ~Utils() = default;
    virtual AppId GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;
};

class Apps
{
  public:
    virtual ~Apps() = default;
    virtual const char* GetCurrentGameLanguage() = 0;
    virtual const char* GetAvailableGameLanguages() = 0;
};

class UserStats
{
  public:
    virtual ~UserStats() = default;
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float count, double seconds) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    virtual ApiCall FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) = 0;
    virtual ApiCall FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(LeaderboardHandle board) = 0;
    virtual ApiCall DownloadLeaderboardEntries(LeaderboardHandle board, int32_t type, int32_t start, int32_t end) = 0;
    virtual bool GetDownloadedLeaderboardEntry(LeaderboardEntries entries, int32_t index, LeaderboardEntry* entry,
                                               int32_t* details, int32_t maxDetails) = 0;
    virtual ApiCall UploadLeaderboardScore(LeaderboardHandle board, int32_t method, int32_t score,
                                           const int32_t* details, int32_t count) = 0;
};

class RemoteStorage
{
  public:
    virtual ~RemoteStorage() = default;
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual ApiCall FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, uint32_t platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(uint64_t* total, uint64_t* available) = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    virtual ApiCall PublishWorkshopFile(const char* file, const char* preview, AppId app, const char* title,
                                        const char* description, int32_t visibility, int32_t fileType) = 0;
    virtual ApiCall UGCDownloadToLocation(UGCHandle file, const char* path, uint32_t priority) = 0;
};

class Screenshots
{
  public:
    virtual ~Screenshots() = default;
    virtual void HookScreenshots(bool hook) = 0;
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                    int32_t height) = 0;
};

class UGC
{
  public:
    virtual ~UGC() = default;
    virtual UGCQueryHandle CreateQueryUserUGCRequest(uint32_t account, int32_t list, int32_t matching, int32_t sort,
                                                     AppId creatorApp, AppId consumerApp, uint32_t page) = 0;
    virtual UGCQueryHandle CreateQueryAllUGCRequest(int32_t queryType, int32_t matching, AppId creatorApp,
                                                    AppId consumerApp, uint32_t page) = 0;
    virtual ApiCall SendQueryUGCRequest(UGCQueryHandle query) = 0;
    virtual bool GetQueryUGCResult(UGCQueryHandle query, uint32_t index, UGCDetails* details) = 0;
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle query) = 0;
    virtual bool AddRequiredTag(UGCQueryHandle query, const char* tag) = 0;
    virtual bool AddExcludedTag(UGCQueryHandle query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(UGCQueryHandle query, bool on) = 0;
    virtual bool SetReturnTotalOnly(UGCQueryHandle query, bool on) = 0;
    virtual bool SetAllowCachedResponse(UGCQueryHandle query, uint32_t maxAgeSeconds) = 0;
    virtual bool SetCloudFileNameFilter(UGCQueryHandle query, const char* name) = 0;
    virtual bool SetMatchAnyTag(UGCQueryHandle query, bool on) = 0;
    virtual bool SetSearchText(UGCQueryHandle query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(UGCQueryHandle query, uint32_t days) = 0;
    virtual ApiCall RequestUGCDetails(PublishedFileId item, uint32_t maxAgeSeconds) = 0;
    virtual ApiCall CreateItem(AppId app, int32_t fileType) = 0;
    virtual UGCUpdateHandle StartItemUpdate(AppId app, PublishedFileId item) = 0;
    virtual bool SetItemTitle(UGCUpdateHandle update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle update, const char* text) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle update, int32_t visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle update, const char* const* tags, int32_t count) = 0;
    virtual bool SetItemContent(UGCUpdateHandle update, const char* folder) = 0;
    virtual bool SetItemPreview(UGCUpdateHandle update, const char* file) = 0;
    virtual ApiCall SubmitItemUpdate(UGCUpdateHandle update, const char* note) = 0;
    virtual int32_t GetItemUpdateProgress(UGCUpdateHandle update, uint64_t* processed, uint64_t* total) = 0;
    virtual ApiCall SubscribeItem(PublishedFileId item) = 0;
    virtual ApiCall UnsubscribeItem(PublishedFileId item) = 0;
    virtual uint32_t GetNumSubscribedItems() = 0;
    virtual uint32_t GetSubscribedItems(PublishedFileId* items, uint32_t max) = 0;
    virtual uint32_t GetItemState(PublishedFileId item) = 0;
    virtual bool GetItemInstallInfo(PublishedFileId item, uint64_t* size, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(PublishedFileId item, uint64_t* downloaded, uint64_t* total) = 0;
};

// The client object: the warning hook and the interfaces by version text (null when it has
// none of that version).
using WarningHook = void (*)(int32_t severity, const char* text);
class Client
{
  public:
    virtual ~Client() = default;
    virtual void SetWarningMessageHook(WarningHook hook) = 0;
    virtual void* GetInterface(int32_t user, int32_t pipe, const char* version) = 0;
};

// ---- The library ---------------------------------------------------------------------------------

// The shapes of the library's entry points, by their names.
using InitFunction = bool (*)();                                   // SteamAPI_Init, SteamAPI_InitSafe
using ClientFunction = Client* (*)();                              // SteamClient
using VoidFunction = void (*)();                                   // SteamAPI_RunCallbacks, SteamAPI_Shutdown
using HandleFunction = int32_t (*)();                              // SteamAPI_GetHSteamUser, ..Pipe
using RegisterCallbackFunction = void (*)(CallbackBase*, int32_t); // SteamAPI_RegisterCallback
using UnregisterCallbackFunction = void (*)(CallbackBase*);        // SteamAPI_UnregisterCallback
using CallResultFunction = void (*)(CallbackBase*, ApiCall);       // SteamAPI_(Un)RegisterCallResult

// An opened library: the address of an entry point by name, or null when it has none.
class Library
{
  public:
    virtual ~Library() = default;
    virtual void* Find(const char* name) = 0;
};

// The library's file name, opened from the executable's folder.
constexpr const char* LIBRARY_NAME = "libsteam_api.so";

// Opens the library from the folder; null (with *error set to the system's error number) when
// it cannot be opened. Tests install an opener that hands out the fake client.
using LibraryOpener = std::unique_ptr<Library> (*)(const std::string& folder, int* error);
std::unique_ptr<Library> OpenLibrary(const std::string& folder, int* error);
void SetLibraryOpener(LibraryOpener opener); // null restores the run-time loader

// Where the run-time loader reports what the library lacks (each missing method once). Null
// (the start) reports nothing.
using LogHook = void (*)(const char* text);
void SetLogHook(LogHook hook);
} // namespace steam
