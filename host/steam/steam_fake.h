// Store client layer, fake back end for tests: statistics, achievements, boards, files,
// screenshots, overlay and workshop items kept in memory; results scripted by the test,
// delivered (after an optional delay of some RunCallbacks calls, or as I/O failures) only
// inside RunCallbacks; every call the runner makes recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/steam/steam_client.h"

namespace steam
{
struct FakeBoardEntry
{
    SteamId user = 0;
    int32_t score = 0;
    std::vector<int32_t> details;
};

struct FakeBoard
{
    LeaderboardHandle handle = 0;
    std::string name;
    std::vector<FakeBoardEntry> entries;
};

struct FakeUpload
{
    LeaderboardHandle board;
    int32_t method;
    int32_t score;
    std::vector<int32_t> details;
};

struct FakeItem
{
    uint32_t state = 0;
    uint64_t size = 0;
    std::string folder;
    uint64_t downloaded = 0, total = 0;
    bool downloadInfo = false; // GetItemDownloadInfo answers
};

class FakeClient final : public Client,
                         public User,
                         public Friends,
                         public Utils,
                         public Apps,
                         public UserStats,
                         public RemoteStorage,
                         public Screenshots,
                         public UGC
{
  public:
    // Installs a new fake as the library every opening hands out (the previous one, if any,
    // is replaced); Uninstall restores the run-time loader and frees it.
    static FakeClient& Install();
    static void Uninstall();
    static FakeClient* Current();

    // ---- Script ------------------------------------------------------------------------------
    std::set<std::string> missingEntryPoints; // names the library lacks
    bool initSafeResult = true;
    bool loggedOn = true;
    SteamId steamId = 0x0110000100ABCDEFull;
    AppId appId = 480;
    std::string personaName = "Player";
    bool nullNames = false; // the persona, friend and board name getters answer null
    std::map<SteamId, std::string> friendNames;
    std::set<SteamId> namesToFetch; // RequestUserInformation answers true for these
    bool overlayEnabled = true;
    std::string language = "english", languages = "english,german";
    bool nullLanguages = false;              // the two language getters answer null
    std::set<std::string> missingInterfaces; // version texts answered with null

    int32_t statsResult = RESULT_OK; // of the statistics-received callback
    bool answerStatsRequest = true;  // RequestCurrentStats schedules that callback
    bool storeAccepted = true;       // StoreStats returns this
    int32_t storedResult = RESULT_OK;
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::map<std::string, bool> achievements;
    std::set<std::string> unknownNames; // stats and achievements the client refuses

    std::vector<FakeBoard> boards;
    bool createMissingBoards = true; // FindOrCreateLeaderboard makes the board
    bool uploadChanged = true;

    std::map<std::string, std::vector<uint8_t>> files;
    bool failWrites = false;
    int32_t readShortBy = 0; // FileRead hands back this many bytes fewer than it could
    bool cloudAccount = true, cloudApp = true;
    uint64_t quotaTotal = 1000000, quotaFree = 600000;
    int32_t shareResult = RESULT_OK;
    int32_t publishResult = RESULT_OK;

    std::map<PublishedFileId, FakeItem> items;
    bool folderFillsBuffer = false; // GetItemInstallInfo fills the folder buffer with no ending zero
    std::vector<PublishedFileId> subscribed;
    uint32_t subscribedListed = UINT32_MAX; // GetSubscribedItems lists at most this many
    std::vector<UGCDetails> queryResults;
    uint32_t queryTotalMatching = 0;
    int32_t ugcResult = RESULT_OK;
    std::map<PublishedFileId, UGCDetails> itemDetails;
    int32_t updateStatus = 3;
    uint64_t updateProcessed = 10, updateTotal = 40;
    std::string downloadFileName = "remote.dat";

    // Call results: each later result arrives after this many more RunCallbacks calls (0: at
    // the next one); the next ioFailures results report an I/O failure, with empty fields.
    int32_t resultDelay = 0;
    int32_t ioFailures = 0;

    // ---- Actions -------------------------------------------------------------------------------
    void RequestScreenshot();
    void SetOverlayActive(bool active);
    void NotifyItem(int32_t number, AppId app, PublishedFileId item);
    void Warn(const char* text); // the warning hook is called at the next RunCallbacks

    // ---- Records --------------------------------------------------------------------------------
    int32_t initCalls = 0, runCallbacksCalls = 0, shutdownCalls = 0, storeCalls = 0;
    bool hooked = false;
    bool warningHookSet = false;
    std::vector<std::string> calls; // "FindLeaderboard name", "UploadLeaderboardScore ..." ...
    bool recordCalls = true;        // benchmarks turn the call list off
    std::vector<FakeUpload> uploads;
    std::vector<std::string> screenshots;
    int32_t RegisteredCallbacks() const { return static_cast<int32_t>(m_callbacks.size()); }
    int32_t BoundCallResults() const { return static_cast<int32_t>(m_results.size()); }
    int32_t Count(const std::string& prefix) const; // calls that start with prefix

    // ---- Client -------------------------------------------------------------------------------
    void SetWarningMessageHook(WarningHook hook) override;
    void* GetInterface(int32_t user, int32_t pipe, const char* version) override;

    // User
    bool BLoggedOn() override { return loggedOn; }
    SteamId GetSteamID() override { return steamId; }
    // Friends
    const char* GetPersonaName() override { return nullNames ? nullptr : personaName.c_str(); }
    const char* GetFriendPersonaName(SteamId user) override;
    bool RequestUserInformation(SteamId user, bool nameOnly) override;
    void ActivateGameOverlay(const char* dialog) override;
    void ActivateGameOverlayToWebPage(const char* address) override;
    void ActivateGameOverlayToStore(AppId app, int32_t flag) override;
    void ActivateGameOverlayToUser(const char* dialog, SteamId user) override;
    // Utils
    AppId GetAppID() override { return appId; }
    bool IsOverlayEnabled() override { return overlayEnabled; }
    // Apps
    const char* GetCurrentGameLanguage() override { return nullLanguages ? nullptr : language.c_str(); }
    const char* GetAvailableGameLanguages() override { return nullLanguages ? nullptr : languages.c_str(); }
    // UserStats
    bool RequestCurrentStats() override;
    bool GetStat(const char* name, int32_t* value) override;
    bool GetStat(const char* name, float* value) override;
    bool SetStat(const char* name, int32_t value) override;
    bool SetStat(const char* name, float value) override;
    bool UpdateAvgRateStat(const char* name, float count, double seconds) override;
    bool GetAchievement(const char* name, bool* achieved) override;
    bool SetAchievement(const char* name) override;
    bool ClearAchievement(const char* name) override;
    bool StoreStats() override;
    bool ResetAllStats(bool achievementsToo) override;
    ApiCall FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override;
    ApiCall FindLeaderboard(const char* name) override;
    const char* GetLeaderboardName(LeaderboardHandle board) override;
    ApiCall DownloadLeaderboardEntries(LeaderboardHandle board, int32_t type, int32_t start, int32_t end) override;
    bool GetDownloadedLeaderboardEntry(LeaderboardEntries entries, int32_t index, LeaderboardEntry* entry,
                                       int32_t* details, int32_t maxDetails) override;
    ApiCall UploadLeaderboardScore(LeaderboardHandle board, int32_t method, int32_t score, const int32_t* details,
                                   int32_t count) override;
    // RemoteStorage
    bool FileWrite(const char* name, const void* data, int32_t size) override;
    int32_t FileRead(const char* name, void* data, int32_t size) override;
    bool FileForget(const char* name) override;
    bool FileDelete(const char* name) override;
    ApiCall FileShare(const char* name) override;
    bool SetSyncPlatforms(const char* name, uint32_t platforms) override;
    bool FileExists(const char* name) override { return files.count(name) != 0; }
    bool FilePersisted(const char* name) override { return files.count(name) != 0; }
    int32_t GetFileSize(const char* name) override;
    bool GetQuota(uint64_t* total, uint64_t* available) override;
    bool IsCloudEnabledForAccount() override { return cloudAccount; }
    bool IsCloudEnabledForApp() override { return cloudApp; }
    ApiCall PublishWorkshopFile(const char* file, const char* preview, AppId app, const char* title,
                                const char* description, int32_t visibility, int32_t fileType) override;
    ApiCall UGCDownloadToLocation(UGCHandle file, const char* path, uint32_t priority) override;
    // Screenshots
    void HookScreenshots(bool hook) override { hooked = hook; }
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                            int32_t height) override;
    // UGC
    UGCQueryHandle CreateQueryUserUGCRequest(uint32_t account, int32_t list, int32_t matching, int32_t sort,
                                             AppId creatorApp, AppId consumerApp, uint32_t page) override;
    UGCQueryHandle CreateQueryAllUGCRequest(int32_t queryType, int32_t matching, AppId creatorApp, AppId consumerApp,
                                            uint32_t page) override;
    ApiCall SendQueryUGCRequest(UGCQueryHandle query) override;
    bool GetQueryUGCResult(UGCQueryHandle query, uint32_t index, UGCDetails* details) override;
    bool ReleaseQueryUGCRequest(UGCQueryHandle query) override;
    bool AddRequiredTag(UGCQueryHandle query, const char* tag) override;
    bool AddExcludedTag(UGCQueryHandle query, const char* tag) override;
    bool SetReturnLongDescription(UGCQueryHandle query, bool on) override;
    bool SetReturnTotalOnly(UGCQueryHandle query, bool on) override;
    bool SetAllowCachedResponse(UGCQueryHandle query, uint32_t maxAgeSeconds) override;
    bool SetCloudFileNameFilter(UGCQueryHandle query, const char* name) override;
    bool SetMatchAnyTag(UGCQueryHandle query, bool on) override;
    bool SetSearchText(UGCQueryHandle query, const char* text) override;
    bool SetRankedByTrendDays(UGCQueryHandle query, uint32_t days) override;
    ApiCall RequestUGCDetails(PublishedFileId item, uint32_t maxAgeSeconds) override;
    ApiCall CreateItem(AppId app, int32_t fileType) override;
    UGCUpdateHandle StartItemUpdate(AppId app, PublishedFileId item) override;
    bool SetItemTitle(UGCUpdateHandle update, const char* title) override;
    bool SetItemDescription(UGCUpdateHandle update, const char* text) override;
    bool SetItemVisibility(UGCUpdateHandle update, int32_t visibility) override;
    bool SetItemTags(UGCUpdateHandle update, const char* const* tags, int32_t count) override;
    bool SetItemContent(UGCUpdateHandle update, const char* folder) override;
    bool SetItemPreview(UGCUpdateHandle update, const char* file) override;
    ApiCall SubmitItemUpdate(UGCUpdateHandle update, const char* note) override;
    int32_t GetItemUpdateProgress(UGCUpdateHandle update, uint64_t* processed, uint64_t* total) override;
    ApiCall SubscribeItem(PublishedFileId item) override;
    ApiCall UnsubscribeItem(PublishedFileId item) override;
    uint32_t GetNumSubscribedItems() override { return static_cast<uint32_t>(subscribed.size()); }
    uint32_t GetSubscribedItems(PublishedFileId* out, uint32_t max) override;
    uint32_t GetItemState(PublishedFileId item) override;
    bool GetItemInstallInfo(PublishedFileId item, uint64_t* size, char* folder, uint32_t folderSize,
                            uint32_t* timeStamp) override;
    bool GetItemDownloadInfo(PublishedFileId item, uint64_t* downloaded, uint64_t* total) override;

    // ---- Entry points (the library's side) ----------------------------------------------------------
    void RegisterCallback(CallbackBase* callback, int32_t number);
    void UnregisterCallback(CallbackBase* callback);
    void RegisterCallResult(CallbackBase* callback, ApiCall call);
    void UnregisterCallResult(CallbackBase* callback, ApiCall call);
    void RunCallbacks();

  private:
    FakeClient() = default;
    void Record(std::string call)
    {
        if (recordCalls) calls.push_back(std::move(call));
    }

    // Queues a callback for every object registered under number (at the next RunCallbacks).
    template <typename T> void QueueCallback(int32_t number, const T& data);
    // A new call handle whose result arrives after the delay (an I/O failure while any are
    // scripted).
    template <typename T> ApiCall QueueResult(const T& data);
    FakeBoard* BoardByName(const std::string& name);
    FakeBoard* BoardByHandle(LeaderboardHandle handle);

    struct Delivery
    {
        int32_t delay;
        std::function<void()> deliver;
    };
    std::vector<Delivery> m_queue;
    std::multimap<int32_t, CallbackBase*> m_callbacks;
    std::map<ApiCall, CallbackBase*> m_results;
    ApiCall m_nextCall = 1000;
    LeaderboardHandle m_nextBoard = 7000;
    uint64_t m_nextQuery = 500, m_nextUpdate = 900;
    ScreenshotHandle m_nextScreenshot = 1;
    PublishedFileId m_nextItem = 88000;
    WarningHook m_warningHook = nullptr;
    std::vector<std::string> m_warnings;
    std::map<LeaderboardEntries, std::pair<LeaderboardHandle, std::vector<FakeBoardEntry>>> m_downloads;
    LeaderboardEntries m_nextEntries = 1;
};
} // namespace steam
