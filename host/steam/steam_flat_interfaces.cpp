// Store client layer, run-time binding: our interfaces as adapters over the library's flat
// methods. Every flat method takes the interface pointer its versioned accessor handed out as
// its first argument; enumerations are 32-bit integers and user ids plain 64-bit numbers.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "host/steam/steam_flat.h"

namespace steam
{
namespace
{
// Shared by the whole process and null until SetLogHook runs. The hook has to be in place before
// MakeClient: the adapters look up their interface accessors while they are being constructed, so
// a missing accessor is reported at that moment or, without a hook, dropped for good.
LogHook s_logHook = nullptr;
} // namespace

// Replaces the earlier hook; passing null turns reporting off again. The hook runs synchronously
// inside whichever store call had something to report.
void SetLogHook(LogHook hook)
{
    s_logHook = hook;
}

namespace flat
{
void Report(const char* format, ...)
{
    // Checked before any formatting, so without a hook a report costs nothing and its text is lost
    // rather than queued.
    if (!s_logHook) return;
    // Longer messages are cut: vsnprintf writes at most 511 characters and a closing zero here.
    // The buffer lives on the stack, so a hook that wants to keep the text must copy it before
    // returning.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_logHook(text);
}

void* Symbols::Find(const char* name) const
{
    // The null test matters because glibc takes a null handle as RTLD_DEFAULT and would search
    // everything already loaded in the process. With it, a library that failed to open simply has
    // no names, and the lookups take their usual path for a missing symbol.
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

namespace
{
// The first of the names the library has (null when it has none).
void* FindFirst(const Symbols& symbols, std::initializer_list<const char*> names, const char** found)
{
    // The order of the list is the order of preference: the first name that resolves wins and the
    // rest are not looked up. The callers put the newest version first, so a library that exports
    // several versions is used through its newest listed one.
    for (const char* name : names)
        if (void* address = symbols.Find(name))
        {
            // Written on success alone, so the caller's initial value survives a failed search. It
            // points at the caller's own text, not at a copy.
            if (found) *found = name;
            return address;
        }
    return nullptr;
}

// One flat method, found once by name (or the first of a few names it has had). While the
// library lacks it, calls answer the type's zero, and the first such call is reported.
template <typename Signature> class Method;
// The specialization splits a signature such as bool(uint64_t, bool) into its result and
// arguments, and puts the interface pointer in front: the stored pointer is then bool (*)(void*,
// uint64_t, bool). The compiler can't check this against the library, so a wrong width, order or
// result type in a member declaration shows up only as bad values or a crash at run time.
template <typename R, typename... A> class Method<R(A...)>
{
  public:
    // The list must hold at least one name. Its first entry is kept as a bare pointer for the
    // later report, so names have to outlive this object; the string literals used here do. A
    // failed lookup is not reported yet, because a method that is not called is no loss.
    Method(const Symbols& symbols, std::initializer_list<const char*> names) : m_name(*names.begin())
    {
        m_function = reinterpret_cast<R (*)(void*, A...)>(FindFirst(symbols, names, nullptr));
    }

    R operator()(void* self, A... args)
    {
        // Both pointers are needed. When the method exists but the interface pointer is null, the
        // call falls through to the zero answer without a report of its own, since Accessor has
        // already reported a missing accessor and a line per method would add nothing.
        if (m_function && self) return m_function(self, args...);
        if (!m_function && !m_reported)
        {
            // Set before reporting and kept per Method object, so a call repeated every frame
            // produces one line and not a flood.
            m_reported = true;
            Report("Store library: %s not found, answering without the store\n", m_name);
        }
        // R{} is false, 0 or a null pointer depending on the signature. Callers therefore see a
        // missing method as a plain failure, an empty count or a zero handle, and text results go
        // through Text to turn the null into an empty string. A void method just ends here.
        if constexpr (!std::is_void_v<R>) return R{};
    }

  private:
    const char* m_name;
    R (*m_function)(void*, A...) = nullptr;
    bool m_reported = false;
};

// The interface pointer from the first versioned accessor the library has; null (reported)
// when it has none, and every method of that interface then answers as without the store.
void* Accessor(const Symbols& symbols, std::initializer_list<const char*> names)
{
    const char* found = nullptr;
    // Accessors take no arguments, unlike the methods, which is why they are called through a
    // plain pointer and not through Method.
    auto accessor = reinterpret_cast<void* (*)()>(FindFirst(symbols, names, &found));
    if (!accessor)
    {
        // Names the newest version of the list only; reaching this line means that none of the
        // others was found either.
        Report("Store library: no interface accessor %s (or an older version), answering without the store\n",
               *names.begin());
        return nullptr;
    }
    // Called once, while the adapter is being constructed, and the adapter keeps the result for
    // its whole life. If the accessor itself answers null, that null is kept too, and the
    // adapter's methods then give their zero answers without a report.
    return accessor();
}

// Lets callers of the adapters read a text without a null test, for instance after a missing
// method answered null. Any other text is passed on as the library's own pointer, not copied.
const char* Text(const char* text)
{
    return text ? text : "";
}

// The library's list of texts, as its tag parameters take it.
struct StringArray
{
    // Borrowed from the caller: the array and its texts have to stay alive until the library call
    // that takes this list returns.
    const char** strings;
    int32_t count;
};

// The library's leaderboard entry (Linux layout, 4-byte packing): user 0, global rank 8,
// score 12, detail count 16, attached file 20. Read from a larger zeroed buffer.
constexpr size_t ENTRY_BUFFER = 64;
// Its workshop item details (the same packing); offsets of the fields we keep.
constexpr size_t DETAILS_BUFFER = LARGEST_CALLBACK;

// Reads a field of library memory at its offset (the buffers here are ours and large enough).
template <typename T> T Field(const uint8_t* data, size_t offset)
{
    // Copied with memcpy because packed fields may be misaligned: a 64-bit value at offset 20 is
    // not on an 8-byte boundary, and reading it through a cast pointer would be undefined. The
    // offset is not checked, so callers first make sure that offset plus the size of T lies inside
    // the buffer.
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

// ---- Adapters --------------------------------------------------------------------------------------------

#define FLAT(Interface, name) {"SteamAPI_" #Interface "_" #name}

// The pattern shared by the adapters: one interface pointer fetched at construction, one Method
// per flat function, and overrides that pass the pointer and their arguments on. To add a call,
// add a Method member with the exact flat signature, its name in the constructor, and the
// override.
class FlatUser final : public User
{
  public:
    // FLAT builds a list of one name from its two arguments: FLAT(ISteamUser, BLoggedOn) becomes
    // {"SteamAPI_ISteamUser_BLoggedOn"}. Those names carry no version number, so the accessor
    // version chosen for m_self does not change which methods are looked up.
    explicit FlatUser(const Symbols& s)
        : m_self(Accessor(s, {"SteamAPI_SteamUser_v023", "SteamAPI_SteamUser_v022", "SteamAPI_SteamUser_v021",
                              "SteamAPI_SteamUser_v020"})),
          m_loggedOn(s, FLAT(ISteamUser, BLoggedOn)), m_steamId(s, FLAT(ISteamUser, GetSteamID))
    {
    }
    bool BLoggedOn() override { return m_loggedOn(m_self); }
    // Answers user id 0 when the library can't be asked.
    SteamId GetSteamID() override { return m_steamId(m_self); }

  private:
    void* m_self;
    Method<bool()> m_loggedOn;
    Method<uint64_t()> m_steamId;
};

class FlatFriends final : public Friends
{
  public:
    explicit FlatFriends(const Symbols& s)
        : m_self(Accessor(s, {"SteamAPI_SteamFriends_v017", "SteamAPI_SteamFriends_v016", "SteamAPI_SteamFriends_v015"})),
          m_personaName(s, FLAT(ISteamFriends, GetPersonaName)),
          m_friendName(s, FLAT(ISteamFriends, GetFriendPersonaName)),
          m_requestInformation(s, FLAT(ISteamFriends, RequestUserInformation)),
          m_overlay(s, FLAT(ISteamFriends, ActivateGameOverlay)),
          m_overlayWebPage(s, FLAT(ISteamFriends, ActivateGameOverlayToWebPage)),
          m_overlayStore(s, FLAT(ISteamFriends, ActivateGameOverlayToStore)),
          m_overlayUser(s, FLAT(ISteamFriends, ActivateGameOverlayToUser))
    {
    }
    const char* GetPersonaName() override { return Text(m_personaName(m_self)); }
    const char* GetFriendPersonaName(SteamId user) override { return Text(m_friendName(m_self, user)); }
    bool RequestUserInformation(SteamId user, bool nameOnly) override
    {
        // The result is false both when the library says so and when it can't be asked; the two
        // cases look the same to the caller.
        return m_requestInformation(m_self, user, nameOnly);
    }
    void ActivateGameOverlay(const char* dialog) override { m_overlay(m_self, dialog); }
    // The page opens in the overlay's default mode (0).
    void ActivateGameOverlayToWebPage(const char* address) override { m_overlayWebPage(m_self, address, 0); }
    void ActivateGameOverlayToStore(AppId app, int32_t flag) override { m_overlayStore(m_self, app, flag); }
    void ActivateGameOverlayToUser(const char* dialog, SteamId user) override { m_overlayUser(m_self, dialog, user); }

  private:
    void* m_self;
    Method<const char*()> m_personaName;
    Method<const char*(uint64_t)> m_friendName;
    Method<bool(uint64_t, bool)> m_requestInformation;
    Method<void(const char*)> m_overlay;
    Method<void(const char*, int32_t)> m_overlayWebPage;
    Method<void(uint32_t, int32_t)> m_overlayStore;
    Method<void(const char*, uint64_t)> m_overlayUser;
};

class FlatUtils final : public Utils
{
  public:
    explicit FlatUtils(const Symbols& s)
        : m_self(Accessor(s, {"SteamAPI_SteamUtils_v010", "SteamAPI_SteamUtils_v009"})),
          m_appId(s, FLAT(ISteamUtils, GetAppID)), m_overlayEnabled(s, FLAT(ISteamUtils, IsOverlayEnabled))
    {
    }
    AppId GetAppID() override { return m_appId(m_self); }
    // Without the store this is false, so the overlay counts as disabled.
    bool IsOverlayEnabled() override { return m_overlayEnabled(m_self); }

  private:
    void* m_self;
    Method<uint32_t()> m_appId;
    Method<bool()> m_overlayEnabled;
};

class FlatApps final : public Apps
{
  public:
    // A single accessor version is tried here, so a library with a different one leaves m_self
    // null and both language calls return an empty text.
    explicit FlatApps(const Symbols& s)
        : m_self(Accessor(s, {"SteamAPI_SteamApps_v008"})),
          m_language(s, FLAT(ISteamApps, GetCurrentGameLanguage)),
          m_languages(s, FLAT(ISteamApps, GetAvailableGameLanguages))
    {
    }
    const char* GetCurrentGameLanguage() override { return Text(m_language(m_self)); }
    const char* GetAvailableGameLanguages() override { return Text(m_languages(m_self)); }

  private:
    void* m_self;
    Method<const char*()> m_language;
    Method<const char*()> m_languages;
};

// Adds two things to plain forwarding: overloads are spread over separately named flat functions,
// and leaderboard entries are unpacked from the library's bytes. The leaderboard calls that return
// an ApiCall only start the work; their outcome comes later as call result data, which
// ConvertCallback turns into our structures.
class FlatUserStats final : public UserStats
{
  public:
    explicit FlatUserStats(const Symbols& s)
        : m_self(Accessor(s, {"SteamAPI_SteamUserStats_v013", "SteamAPI_SteamUserStats_v012",
                              "SteamAPI_SteamUserStats_v011"})),
          m_requestStats(s, FLAT(ISteamUserStats, RequestCurrentStats)),
          m_getStatInt(s, FLAT(ISteamUserStats, GetStatInt32)), m_getStatFloat(s, FLAT(ISteamUserStats, GetStatFloat)),
          m_setStatInt(s, FLAT(ISteamUserStats, SetStatInt32)), m_setStatFloat(s, FLAT(ISteamUserStats, SetStatFloat)),
          m_updateAvgRate(s, FLAT(ISteamUserStats, UpdateAvgRateStat)),
          m_getAchievement(s, FLAT(ISteamUserStats, GetAchievement)),
          m_setAchievement(s, FLAT(ISteamUserStats, SetAchievement)),
          m_clearAchievement(s, FLAT(ISteamUserStats, ClearAchievement)),
          m_storeStats(s, FLAT(ISteamUserStats, StoreStats)), m_resetAll(s, FLAT(ISteamUserStats, ResetAllStats)),
          m_findOrCreate(s, FLAT(ISteamUserStats, FindOrCreateLeaderboard)),
          m_find(s, FLAT(ISteamUserStats, FindLeaderboard)),
          m_boardName(s, FLAT(ISteamUserStats, GetLeaderboardName)),
          m_download(s, FLAT(ISteamUserStats, DownloadLeaderboardEntries)),
          m_entry(s, FLAT(ISteamUserStats, GetDownloadedLeaderboardEntry)),
          m_upload(s, FLAT(ISteamUserStats, UploadLeaderboardScore))
    {
    }
    bool RequestCurrentStats() override { return m_requestStats(m_self); }
    // C names can't be overloaded, so the int32_t and float forms each have their own flat
    // function, and the type of the caller's variable picks between them. When the call can't be
    // made, false comes back and *value keeps what it held, so callers should look at the result
    // before the value.
    bool GetStat(const char* name, int32_t* value) override { return m_getStatInt(m_self, name, value); }
    bool GetStat(const char* name, float* value) override { return m_getStatFloat(m_self, name, value); }
    bool SetStat(const char* name, int32_t value) override { return m_setStatInt(m_self, name, value); }
    bool SetStat(const char* name, float value) override { return m_setStatFloat(m_self, name, value); }
    bool UpdateAvgRateStat(const char* name, float count, double seconds) override
    {
        return m_updateAvgRate(m_self, name, count, seconds);
    }
    bool GetAchievement(const char* name, bool* achieved) override { return m_getAchievement(m_self, name, achieved); }
    bool SetAchievement(const char* name) override { return m_setAchievement(m_self, name); }
    bool ClearAchievement(const char* name) override { return m_clearAchievement(m_self, name); }
    bool StoreStats() override { return m_storeStats(m_self); }
    bool ResetAllStats(bool achievementsToo) override { return m_resetAll(m_self, achievementsToo); }
    ApiCall FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override
    {
        // A returned 0 means that no request was started, so no result will follow. Otherwise the
        // board arrives as call result 1104, a LeaderboardFindResult, the same as for
        // FindLeaderboard.
        return m_findOrCreate(m_self, name, sort, display);
    }
    ApiCall FindLeaderboard(const char* name) override { return m_find(m_self, name); }
    const char* GetLeaderboardName(LeaderboardHandle board) override { return Text(m_boardName(m_self, board)); }
    ApiCall DownloadLeaderboardEntries(LeaderboardHandle board, int32_t type, int32_t start, int32_t end) override
    {
        // The entries themselves are not returned here. Call result 1105 brings the handle that
        // GetDownloadedLeaderboardEntry then reads by index.
        return m_download(m_self, board, type, start, end);
    }
    bool GetDownloadedLeaderboardEntry(LeaderboardEntries entries, int32_t index, LeaderboardEntry* entry,
                                       int32_t* details, int32_t maxDetails) override
    {
        // The fields read below end at byte 28 (20 plus 8 for the attached file), so 64 bytes
        // leave room for a library that writes a longer entry. Starting from zeros means that
        // anything it does not write reads as 0.
        uint8_t raw[ENTRY_BUFFER] = {};
        // A null details array is passed with a capacity of 0, whatever maxDetails says, so the
        // library is not told of room that does not exist. On failure the caller's entry is left
        // untouched.
        if (!m_entry(m_self, entries, index, raw, details, details ? maxDetails : 0)) return false;
        // entry may be null for a caller that wants the details alone; the result is still true.
        if (entry)
        {
            entry->user = Field<uint64_t>(raw, 0);
            entry->globalRank = Field<int32_t>(raw, 8);
            entry->score = Field<int32_t>(raw, 12);
            entry->detailCount = Field<int32_t>(raw, 16);
            entry->ugc = Field<uint64_t>(raw, 20);
        }
        return true;
    }
    ApiCall UploadLeaderboardScore(LeaderboardHandle board, int32_t method, int32_t score, const int32_t* details,
                                   int32_t count) override
    {
        // A count without an array is sent as 0, so the library does not read details through a
        // null pointer.
        return m_upload(m_self, board, method, score, details, details ? count : 0);
    }

  private:
    void* m_self;
    Method<bool()> m_requestStats;
    Method<bool(const char*, int32_t*)> m_getStatInt;
    Method<bool(const char*, float*)> m_getStatFloat;
    Method<bool(const char*, int32_t)> m_setStatInt;
    Method<bool(const char*, float)> m_setStatFloat;
    Method<bool(const char*, float, double)> m_updateAvgRate;
    Method<bool(const char*, bool*)> m_getAchievement;
    Method<bool(const char*)> m_setAchievement;
    Method<bool(const char*)> m_clearAchievement;
    Method<bool()> m_storeStats;
    Method<bool(bool)> m_resetAll;
    Method<uint64_t(const char*, int32_t, int32_t)> m_findOrCreate;
    Method<uint64_t(const char*)> m_find;
    Method<const char*(uint64_t)> m_boardName;
    Method<uint64_t(uint64_t, int32_t, int32_t, int32_t)> m_download;
    Method<bool(uint64_t, int32_t, void*, int32_t*, int32_t)> m_entry;
    Method<uint64_t(uint64_t, int32_t, int32_t, const int32_t*, int32_t)> m_upload;
};

class FlatRemoteStorage final : public RemoteStorage
{
  public:
    explicit FlatRemoteStorage(const Symbols& s)
        : m_self(Accessor(s, {"SteamAPI_SteamRemoteStorage_v016", "SteamAPI_SteamRemoteStorage_v014"})),
          m_write(s, FLAT(ISteamRemoteStorage, FileWrite)), m_read(s, FLAT(ISteamRemoteStorage, FileRead)),
          m_forget(s, FLAT(ISteamRemoteStorage, FileForget)), m_delete(s, FLAT(ISteamRemoteStorage, FileDelete)),
          m_share(s, FLAT(ISteamRemoteStorage, FileShare)),
          m_syncPlatforms(s, FLAT(ISteamRemoteStorage, SetSyncPlatforms)),
          m_exists(s, FLAT(ISteamRemoteStorage, FileExists)), m_persisted(s, FLAT(ISteamRemoteStorage, FilePersisted)),
          m_size(s, FLAT(ISteamRemoteStorage, GetFileSize)), m_quota(s, FLAT(ISteamRemoteStorage, GetQuota)),
          m_cloudAccount(s, FLAT(ISteamRemoteStorage, IsCloudEnabledForAccount)),
          m_cloudApp(s, FLAT(ISteamRemoteStorage, IsCloudEnabledForApp)),
          m_publish(s, FLAT(ISteamRemoteStorage, PublishWorkshopFile)),
          m_download(s, FLAT(ISteamRemoteStorage, UGCDownloadToLocation))
    {
    }
    bool FileWrite(const char* name, const void* data, int32_t size) override { return m_write(m_self, name, data, size); }
    // Without the store this is 0 bytes read, which is also what an empty file gives; FileExists
    // doesn't help to tell them apart then, as it answers false.
    int32_t FileRead(const char* name, void* data, int32_t size) override { return m_read(m_self, name, data, size); }
    bool FileForget(const char* name) override { return m_forget(m_self, name); }
    bool FileDelete(const char* name) override { return m_delete(m_self, name); }
    ApiCall FileShare(const char* name) override { return m_share(m_self, name); }
    bool SetSyncPlatforms(const char* name, uint32_t platforms) override
    {
        return m_syncPlatforms(m_self, name, platforms);
    }
    bool FileExists(const char* name) override { return m_exists(m_self, name); }
    bool FilePersisted(const char* name) override { return m_persisted(m_self, name); }
    int32_t GetFileSize(const char* name) override { return m_size(m_self, name); }
    // On a false result neither number has been written by this adapter, so callers should not
    // rely on them.
    bool GetQuota(uint64_t* total, uint64_t* available) override { return m_quota(m_self, total, available); }
    bool IsCloudEnabledForAccount() override { return m_cloudAccount(m_self); }
    bool IsCloudEnabledForApp() override { return m_cloudApp(m_self); }
    // Published with no tags.
    ApiCall PublishWorkshopFile(const char* file, const char* preview, AppId app, const char* title,
                                const char* description, int32_t visibility, int32_t fileType) override
    {
        // The library takes a list even when there are no tags, so an empty one is passed by
        // address instead of a null pointer. It is a local, alive for the length of the call
        // below.
        StringArray tags{nullptr, 0};
        // The flat method wants the tags between the visibility and the file type, a parameter
        // that our interface does not have. Visibility and file type are both plain integers, so
        // the compiler would not notice them being swapped.
        return m_publish(m_self, file, preview, app, title, description, visibility, &tags, fileType);
    }
    ApiCall UGCDownloadToLocation(UGCHandle file, const char* path, uint32_t priority) override
    {
        return m_download(m_self, file, path, priority);
    }

  private:
    void* m_self;
    Method<bool(const char*, const void*, int32_t)> m_write;
    Method<int32_t(const char*, void*, int32_t)> m_read;
    Method<bool(const char*)> m_forget;
    Method<bool(const char*)> m_delete;
    Method<uint64_t(const char*)> m_share;
    Method<bool(const char*, uint32_t)> m_syncPlatforms;
    Method<bool(const char*)> m_exists;
    Method<bool(const char*)> m_persisted;
    Method<int32_t(const char*)> m_size;
    Method<bool(uint64_t*, uint64_t*)> m_quota;
    Method<bool()> m_cloudAccount;
    Method<bool()> m_cloudApp;
    // Counted without the interface pointer, which Method adds: eight arguments in the order
    // PublishWorkshopFile passes them, the list as a pointer in seventh place.
    Method<uint64_t(const char*, const char*, uint32_t, const char*, const char*, int32_t, StringArray*, int32_t)>
        m_publish;
    Method<uint64_t(uint64_t, const char*, uint32_t)> m_download;
};

class FlatScreenshots final : public Screenshots
{
  public:
    explicit FlatScreenshots(const Symbols& s)
        : m_self(Accessor(s, {"SteamAPI_SteamScreenshots_v003"})),
          m_hook(s, FLAT(ISteamScreenshots, HookScreenshots)),
          m_add(s, FLAT(ISteamScreenshots, AddScreenshotToLibrary))
    {
    }
    void HookScreenshots(bool hook) override { m_hook(m_self, hook); }
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                            int32_t height) override
    {
        // A handle of 0 is the answer when the library can't be asked.
        return m_add(m_self, file, thumbnail, width, height);
    }

  private:
    void* m_self;
    Method<void(bool)> m_hook;
    Method<uint32_t(const char*, const char*, int32_t, int32_t)> m_add;
};

// Copies a text field of at most `size` bytes (ending at its zero or the field's end).
std::string TextField(const uint8_t* data, size_t offset, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data + offset);
    // strnlen stops at the end of the field, so a text that fills it with no closing zero is still
    // read within bounds. A first byte of zero, or a size of 0, gives an empty string.
    return std::string(text, strnlen(text, size));
}

// Covers two sequences that the caller has to drive, since no state is kept here between calls. A
// query is created, given its options, sent, read by index once its result has arrived, and
// released. An item update is started, given its title, content and so on through the returned
// handle, and then submitted.
class FlatUGC final : public UGC
{
  public:
    // The query over all items is the one method here with two possible names, tried in the order
    // given. Both are called with the same arguments, ending in a page number, so a further name
    // may be added only if its function has that same signature.
    explicit FlatUGC(const Symbols& s)
        : m_self(Accessor(s, {"SteamAPI_SteamUGC_v020", "SteamAPI_SteamUGC_v018", "SteamAPI_SteamUGC_v017",
                              "SteamAPI_SteamUGC_v016", "SteamAPI_SteamUGC_v015", "SteamAPI_SteamUGC_v014"})),
          m_queryUser(s, FLAT(ISteamUGC, CreateQueryUserUGCRequest)),
          m_queryAll(s, {"SteamAPI_ISteamUGC_CreateQueryAllUGCRequestPage", "SteamAPI_ISteamUGC_CreateQueryAllUGCRequest"}),
          m_send(s, FLAT(ISteamUGC, SendQueryUGCRequest)), m_result(s, FLAT(ISteamUGC, GetQueryUGCResult)),
          m_release(s, FLAT(ISteamUGC, ReleaseQueryUGCRequest)), m_requiredTag(s, FLAT(ISteamUGC, AddRequiredTag)),
          m_excludedTag(s, FLAT(ISteamUGC, AddExcludedTag)),
          m_longDescription(s, FLAT(ISteamUGC, SetReturnLongDescription)),
          m_totalOnly(s, FLAT(ISteamUGC, SetReturnTotalOnly)),
          m_cached(s, FLAT(ISteamUGC, SetAllowCachedResponse)),
          m_fileNameFilter(s, FLAT(ISteamUGC, SetCloudFileNameFilter)),
          m_matchAny(s, FLAT(ISteamUGC, SetMatchAnyTag)), m_searchText(s, FLAT(ISteamUGC, SetSearchText)),
          m_trendDays(s, FLAT(ISteamUGC, SetRankedByTrendDays)), m_details(s, FLAT(ISteamUGC, RequestUGCDetails)),
          m_create(s, FLAT(ISteamUGC, CreateItem)), m_startUpdate(s, FLAT(ISteamUGC, StartItemUpdate)),
          m_title(s, FLAT(ISteamUGC, SetItemTitle)), m_description(s, FLAT(ISteamUGC, SetItemDescription)),
          m_visibility(s, FLAT(ISteamUGC, SetItemVisibility)), m_tags(s, FLAT(ISteamUGC, SetItemTags)),
          m_content(s, FLAT(ISteamUGC, SetItemContent)), m_preview(s, FLAT(ISteamUGC, SetItemPreview)),
          m_submit(s, FLAT(ISteamUGC, SubmitItemUpdate)), m_progress(s, FLAT(ISteamUGC, GetItemUpdateProgress)),
          m_subscribe(s, FLAT(ISteamUGC, SubscribeItem)), m_unsubscribe(s, FLAT(ISteamUGC, UnsubscribeItem)),
          m_subscribedCount(s, FLAT(ISteamUGC, GetNumSubscribedItems)),
          m_subscribed(s, FLAT(ISteamUGC, GetSubscribedItems)), m_state(s, FLAT(ISteamUGC, GetItemState)),
          m_installInfo(s, FLAT(ISteamUGC, GetItemInstallInfo)),
          m_downloadInfo(s, FLAT(ISteamUGC, GetItemDownloadInfo))
    {
    }
    UGCQueryHandle CreateQueryUserUGCRequest(uint32_t account, int32_t list, int32_t matching, int32_t sort,
                                             AppId creatorApp, AppId consumerApp, uint32_t page) override
    {
        return m_queryUser(m_self, account, list, matching, sort, creatorApp, consumerApp, page);
    }
    UGCQueryHandle CreateQueryAllUGCRequest(int32_t queryType, int32_t matching, AppId creatorApp, AppId consumerApp,
                                            uint32_t page) override
    {
        return m_queryAll(m_self, queryType, matching, creatorApp, consumerApp, page);
    }
    ApiCall SendQueryUGCRequest(UGCQueryHandle query) override { return m_send(m_self, query); }
    bool GetQueryUGCResult(UGCQueryHandle query, uint32_t index, UGCDetails* details) override
    {
        // The vector starts zeroed and is larger than the 9764 bytes ReadDetails looks at. It is
        // freed on return, which works because ReadDetails copies the texts into strings and keeps
        // no pointer into it.
        std::vector<uint8_t> raw(DETAILS_BUFFER);
        // On failure the caller's details stay as they were.
        if (!m_result(m_self, query, index, raw.data())) return false;
        if (details) ReadDetails(raw.data(), details);
        return true;
    }
    // The caller must release each query it created, including one that failed or was given up;
    // nothing here does it on destruction.
    bool ReleaseQueryUGCRequest(UGCQueryHandle query) override { return m_release(m_self, query); }
    bool AddRequiredTag(UGCQueryHandle query, const char* tag) override { return m_requiredTag(m_self, query, tag); }
    bool AddExcludedTag(UGCQueryHandle query, const char* tag) override { return m_excludedTag(m_self, query, tag); }
    bool SetReturnLongDescription(UGCQueryHandle query, bool on) override
    {
        return m_longDescription(m_self, query, on);
    }
    bool SetReturnTotalOnly(UGCQueryHandle query, bool on) override { return m_totalOnly(m_self, query, on); }
    bool SetAllowCachedResponse(UGCQueryHandle query, uint32_t maxAgeSeconds) override
    {
        return m_cached(m_self, query, maxAgeSeconds);
    }
    bool SetCloudFileNameFilter(UGCQueryHandle query, const char* name) override
    {
        return m_fileNameFilter(m_self, query, name);
    }
    bool SetMatchAnyTag(UGCQueryHandle query, bool on) override { return m_matchAny(m_self, query, on); }
    bool SetSearchText(UGCQueryHandle query, const char* text) override { return m_searchText(m_self, query, text); }
    bool SetRankedByTrendDays(UGCQueryHandle query, uint32_t days) override
    {
        return m_trendDays(m_self, query, days);
    }
    ApiCall RequestUGCDetails(PublishedFileId item, uint32_t maxAgeSeconds) override
    {
        return m_details(m_self, item, maxAgeSeconds);
    }
    ApiCall CreateItem(AppId app, int32_t fileType) override { return m_create(m_self, app, fileType); }
    UGCUpdateHandle StartItemUpdate(AppId app, PublishedFileId item) override
    {
        // The returned handle is what the SetItem calls and SubmitItemUpdate take. Without the
        // store it is 0, and the later calls with it answer false or 0 in turn.
        return m_startUpdate(m_self, app, item);
    }
    bool SetItemTitle(UGCUpdateHandle update, const char* title) override { return m_title(m_self, update, title); }
    bool SetItemDescription(UGCUpdateHandle update, const char* text) override
    {
        return m_description(m_self, update, text);
    }
    bool SetItemVisibility(UGCUpdateHandle update, int32_t visibility) override
    {
        return m_visibility(m_self, update, visibility);
    }
    // Tags as the library's list; administrator tags are not asked for.
    bool SetItemTags(UGCUpdateHandle update, const char* const* tags, int32_t count) override
    {
        // The cast only fits our pointer to the library's list type; the array is not modified
        // here. Null tags give an empty list whatever the count says.
        StringArray list{const_cast<const char**>(tags), tags ? count : 0};
        return m_tags(m_self, update, &list, false);
    }
    bool SetItemContent(UGCUpdateHandle update, const char* folder) override
    {
        return m_content(m_self, update, folder);
    }
    bool SetItemPreview(UGCUpdateHandle update, const char* file) override { return m_preview(m_self, update, file); }
    ApiCall SubmitItemUpdate(UGCUpdateHandle update, const char* note) override
    {
        return m_submit(m_self, update, note);
    }
    int32_t GetItemUpdateProgress(UGCUpdateHandle update, uint64_t* processed, uint64_t* total) override
    {
        // Without the store the answer is 0 and neither counter is written, so callers should set
        // both before asking.
        return m_progress(m_self, update, processed, total);
    }
    ApiCall SubscribeItem(PublishedFileId item) override { return m_subscribe(m_self, item); }
    ApiCall UnsubscribeItem(PublishedFileId item) override { return m_unsubscribe(m_self, item); }
    // Locally disabled items are not counted or listed.
    uint32_t GetNumSubscribedItems() override { return m_subscribedCount(m_self, false); }
    uint32_t GetSubscribedItems(PublishedFileId* items, uint32_t max) override
    {
        // The last argument matches the one in GetNumSubscribedItems, so the count and the list
        // cover the same items; changing one means changing the other, or an array sized by the
        // count may not fit the list. A null array is passed with room for 0.
        return m_subscribed(m_self, items, items ? max : 0, false);
    }
    uint32_t GetItemState(PublishedFileId item) override { return m_state(m_self, item); }
    bool GetItemInstallInfo(PublishedFileId item, uint64_t* size, char* folder, uint32_t folderSize,
                            uint32_t* timeStamp) override
    {
        // As with the other buffers, a null folder is passed with size 0. The size and time
        // pointers go through as they are.
        return m_installInfo(m_self, item, size, folder, folder ? folderSize : 0, timeStamp);
    }
    bool GetItemDownloadInfo(PublishedFileId item, uint64_t* downloaded, uint64_t* total) override
    {
        return m_downloadInfo(m_self, item, downloaded, total);
    }

    // The library's item details (Linux layout, 4-byte packing).
    static void ReadDetails(const uint8_t* raw, UGCDetails* d)
    {
        // raw must hold at least 9764 bytes, the end of the last field read below. It is static
        // and needs no interface pointer because ConvertCallback uses it as well, for the details
        // inside call result 3402.
        d->item = Field<uint64_t>(raw, 0);
        d->result = Field<int32_t>(raw, 8);
        d->fileType = Field<int32_t>(raw, 12);
        d->creatorApp = Field<uint32_t>(raw, 16);
        d->consumerApp = Field<uint32_t>(raw, 20);
        d->title = TextField(raw, 24, 129);
        // Text fields are byte arrays and need no alignment, so this one starts right where the
        // title ends: 24 + 129 = 153.
        d->description = TextField(raw, 153, 8000);
        // The description ends at 153 + 8000 = 8153. With 4-byte packing the next number starts at
        // a multiple of 4, so three bytes are skipped and the owner is at 8156.
        d->owner = Field<uint64_t>(raw, 8156);
        d->timeCreated = Field<uint32_t>(raw, 8164);
        d->timeUpdated = Field<uint32_t>(raw, 8168);
        d->timeAddedToUserList = Field<uint32_t>(raw, 8172);
        d->visibility = Field<int32_t>(raw, 8176);
        // The three flags take one byte each, 8180 to 8182, and the tags follow directly at 8183.
        // They are compared with 0 instead of being copied into a bool, so any nonzero byte counts
        // as true.
        d->banned = raw[8180] != 0;
        d->acceptedForUse = raw[8181] != 0;
        d->tagsTruncated = raw[8182] != 0;
        d->tags = TextField(raw, 8183, 1025);
        // No gap this time: the tags end at 8183 + 1025 = 9208, already a multiple of 4.
        d->file = Field<uint64_t>(raw, 9208);
        d->previewFile = Field<uint64_t>(raw, 9216);
        d->fileName = TextField(raw, 9224, 260);
        d->fileSize = Field<int32_t>(raw, 9484);
        d->previewFileSize = Field<int32_t>(raw, 9488);
        d->url = TextField(raw, 9492, 256);
        d->votesUp = Field<uint32_t>(raw, 9748);
        d->votesDown = Field<uint32_t>(raw, 9752);
        d->score = Field<float>(raw, 9756);
        // The last field: 9760 + 4 = 9764, the same number as detailsSize in ConvertCallback.
        // Reading a further field means raising that too.
        d->children = Field<uint32_t>(raw, 9760);
    }

  private:
    void* m_self;
    // Query and update handles, item ids and call numbers are 64-bit, while app and account ids
    // are 32-bit. In the long lists of integers below, the order and width of the arguments are
    // the whole contract with the library.
    Method<uint64_t(uint32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t)> m_queryUser;
    Method<uint64_t(int32_t, int32_t, uint32_t, uint32_t, uint32_t)> m_queryAll;
    Method<uint64_t(uint64_t)> m_send;
    Method<bool(uint64_t, uint32_t, void*)> m_result;
    Method<bool(uint64_t)> m_release;
    Method<bool(uint64_t, const char*)> m_requiredTag;
    Method<bool(uint64_t, const char*)> m_excludedTag;
    Method<bool(uint64_t, bool)> m_longDescription;
    Method<bool(uint64_t, bool)> m_totalOnly;
    Method<bool(uint64_t, uint32_t)> m_cached;
    Method<bool(uint64_t, const char*)> m_fileNameFilter;
    Method<bool(uint64_t, bool)> m_matchAny;
    Method<bool(uint64_t, const char*)> m_searchText;
    Method<bool(uint64_t, uint32_t)> m_trendDays;
    Method<uint64_t(uint64_t, uint32_t)> m_details;
    Method<uint64_t(uint32_t, int32_t)> m_create;
    Method<uint64_t(uint32_t, uint64_t)> m_startUpdate;
    Method<bool(uint64_t, const char*)> m_title;
    Method<bool(uint64_t, const char*)> m_description;
    Method<bool(uint64_t, int32_t)> m_visibility;
    Method<bool(uint64_t, const StringArray*, bool)> m_tags;
    Method<bool(uint64_t, const char*)> m_content;
    Method<bool(uint64_t, const char*)> m_preview;
    Method<uint64_t(uint64_t, const char*)> m_submit;
    Method<int32_t(uint64_t, uint64_t*, uint64_t*)> m_progress;
    Method<uint64_t(uint64_t)> m_subscribe;
    Method<uint64_t(uint64_t)> m_unsubscribe;
    Method<uint32_t(bool)> m_subscribedCount;
    Method<uint32_t(uint64_t*, uint32_t, bool)> m_subscribed;
    Method<uint32_t(uint64_t)> m_state;
    Method<bool(uint64_t, uint64_t*, char*, uint32_t, uint32_t*)> m_installInfo;
    Method<bool(uint64_t, uint64_t*, uint64_t*)> m_downloadInfo;
};

#undef FLAT

// The client: the warning hook through the library's client object, and our adapters by the
// version texts the runner asks for (the interfaces it never calls answer with a placeholder).
class FlatClient final : public Client
{
  public:
    // The symbols are used during construction alone, so the object may go away afterwards. The
    // addresses found in it are kept, however, so the library has to stay open for as long as this
    // client lives.
    explicit FlatClient(const Symbols& s)
        : m_client(reinterpret_cast<void* (*)()>(s.Find("SteamClient"))),
          m_warningHook(s, {"SteamAPI_ISteamClient_SetWarningMessageHook"}), m_user(s), m_friends(s), m_utils(s),
          m_apps(s), m_userStats(s), m_remoteStorage(s), m_screenshots(s), m_ugc(s)
    {
    }
    void SetWarningMessageHook(WarningHook hook) override
    {
        // Asked for at the time of the call and not stored, unlike the adapters' interface
        // pointers. If there is no client object, the null makes m_warningHook return without
        // calling the library.
        void* client = m_client ? m_client() : nullptr;
        m_warningHook(client, hook);
    }
    // The two integers are ignored. The returned pointer leads into this client, so it is valid
    // only while the client lives, and the caller must not free it.
    void* GetInterface(int32_t, int32_t, const char* version) override
    {
        if (!version) return nullptr;
        // Each adapter is converted to its interface before it becomes a void*, because the caller
        // turns the void* back into that interface. Storing the address as the adapter's own type
        // would skip any adjustment between the two.
        const struct
        {
            const char* prefix;
            void* adapter;
        } kinds[] = {{"SteamUser", static_cast<User*>(&m_user)},
                     {"SteamFriends", static_cast<Friends*>(&m_friends)},
                     {"SteamUtils", static_cast<Utils*>(&m_utils)},
                     {"STEAMUSERSTATS_", static_cast<UserStats*>(&m_userStats)},
                     {"STEAMAPPS_", static_cast<Apps*>(&m_apps)},
                     {"STEAMREMOTESTORAGE_", static_cast<RemoteStorage*>(&m_remoteStorage)},
                     {"STEAMSCREENSHOTS_", static_cast<Screenshots*>(&m_screenshots)},
                     {"STEAMUGC_", static_cast<UGC*>(&m_ugc)}};
        // Only the prefix is compared, with case, and the version number after it is ignored:
        // "SteamUser023" and "SteamUser021" both give m_user, while a text starting with
        // "STEAMUSERSTATS_" does not match "SteamUser". No prefix here begins with another, so
        // their order does not matter; keep that true when adding one.
        for (const auto& k : kinds)
            if (std::strncmp(version, k.prefix, std::strlen(k.prefix)) == 0) return k.adapter;
        // Not null, so a caller that tests the pointer carries on. There is one byte behind it and
        // no methods, so nothing may be called through it.
        return &m_placeholder;
    }

  private:
    // Null when the library has no such function; that case is not reported, as Find is used
    // directly.
    void* (*m_client)();
    Method<void(WarningHook)> m_warningHook;
    FlatUser m_user;
    FlatFriends m_friends;
    FlatUtils m_utils;
    FlatApps m_apps;
    FlatUserStats m_userStats;
    FlatRemoteStorage m_remoteStorage;
    FlatScreenshots m_screenshots;
    FlatUGC m_ugc;
    char m_placeholder = 0;
};
} // namespace

std::unique_ptr<Client> MakeClient(const Symbols& symbols)
{
    // The result is not null even when the library has none of the names: such a client exists,
    // and its calls give their zero answers. The caller owns it.
    return std::make_unique<FlatClient>(symbols);
}

// ---- Callback data ---------------------------------------------------------------------------------------

namespace
{
// The library's callback bytes, read field by field at their offsets.
struct Bytes
{
    // Neither reader checks the size, so the needed length has to be tested first. In the cases
    // below, fits stands on the left of && and stops the reads when the data is too short.
    const uint8_t* data;
    size_t size;
    template <typename T> T At(size_t offset) const { return Field<T>(data, offset); }
    bool Flag(size_t offset) const { return data[offset] != 0; }
};

template <typename T> bool Deliver(const T& value, const std::function<void(const void*)>& run)
{
    // The structure is a temporary or a local of the caller and is gone soon after run returns, so
    // run has to copy whatever it wants to keep.
    run(&value);
    return true;
}
} // namespace

// Callbacks and call results share this one switch, told apart by number alone. Data longer than
// needed is accepted, so a library that appends fields still converts. The result says whether run
// was called, not whether the operation in the data succeeded; that is in the structure's own
// fields.
bool ConvertCallback(int32_t number, const uint8_t* data, size_t size, const std::function<void(const void*)>& run)
{
    // Each structure's size in the library's Linux layout (4-byte packing); shorter data is
    // not read.
    auto fits = [&](size_t need) { return data && size >= need; };
    Bytes b{data, size};
    switch (number)
    {
        case CALLBACK_OVERLAY_ACTIVATED:
            return fits(1) && Deliver(OverlayActivated{b.At<uint8_t>(0)}, run);
        case CALLBACK_STATS_RECEIVED:
            return fits(12) && Deliver(UserStatsReceived{b.At<uint64_t>(0), b.At<int32_t>(8)}, run);
        case CALLBACK_STATS_STORED:
            return fits(12) && Deliver(UserStatsStored{b.At<uint64_t>(0), b.At<int32_t>(8)}, run);
        case CALLBACK_ACHIEVEMENT_STORED:
            // Only the leading 64-bit number is read and passed on; what follows it in the data is
            // ignored.
            return fits(8) && Deliver(UserAchievementStored{b.At<uint64_t>(0)}, run);
        case 1104: // a board found
            return fits(9) && Deliver(LeaderboardFindResult{b.At<uint64_t>(0), b.At<uint8_t>(8)}, run);
        case 1105: // entries downloaded
            return fits(20) &&
                   Deliver(LeaderboardScoresDownloaded{b.At<uint64_t>(0), b.At<uint64_t>(8), b.At<int32_t>(16)}, run);
        case 1106: // a score uploaded
            // The leading flag is one byte, yet the 64-bit number after it starts at 4 because of
            // the packing. The length needed is 17, the end of the last byte read (16 + 1), not a
            // size rounded up to a multiple of 4.
            return fits(17) && Deliver(LeaderboardScoreUploaded{b.At<uint8_t>(0), b.At<uint64_t>(4),
                                                                b.At<int32_t>(12), b.At<uint8_t>(16)},
                                       run);
        case 1307: // a file shared
            return fits(12) && Deliver(FileShareResult{b.At<int32_t>(0), b.At<uint64_t>(4)}, run);
        case 1309: // a file published
            return fits(13) && Deliver(PublishFileResult{b.At<int32_t>(0), b.At<uint64_t>(4), b.Flag(12)}, run);
        case 1313: // subscribed, unsubscribed
        case 1315:
            // Both numbers have the same layout and give the same structure, so run can't tell
            // from it which of the two happened.
            return fits(12) && Deliver(SubscribeItemResult{b.At<int32_t>(0), b.At<uint64_t>(4)}, run);
        case 1317: // a file downloaded (its name: 260 bytes at 20)
        {
            if (!fits(20)) return false;
            // The name may be cut short by the data or by its field, whichever ends first: 100
            // bytes of data leave 80 for it, 400 bytes still give 260, and exactly 20 give an
            // empty name. The test above keeps size - 20 from wrapping around.
            size_t room = size - 20 < 260 ? size - 20 : 260;
            return Deliver(DownloadResult{b.At<int32_t>(0), b.At<uint64_t>(4), TextField(data, 20, room)}, run);
        }
        case CALLBACK_ITEM_SUBSCRIBED:
        case CALLBACK_ITEM_UNSUBSCRIBED:
            // Here the data has the 64-bit item id first and the app id at 8, while the installed
            // notice further down has them the other way round. Both fill the same ItemNotice, app
            // first, so the offsets of the two cases must not be merged.
            return fits(12) && Deliver(ItemNotice{b.At<uint32_t>(8), b.At<uint64_t>(0)}, run);
        case CALLBACK_SCREENSHOT_REQUESTED:
            // Nothing is read from the data, so this is the one case that runs even with null data
            // or a size of 0.
            return Deliver(ScreenshotRequested{0}, run);
        case 3401: // a query completed
            return fits(21) && Deliver(QueryCompleted{b.At<uint64_t>(0), b.At<int32_t>(8), b.At<uint32_t>(12),
                                                      b.At<uint32_t>(16), b.Flag(20)},
                                       run);
        case 3402: // item details: the details, then the cached flag in the structure's last four bytes
        {
            // Where the fields read by ReadDetails end. Together with the four bytes of the flag,
            // the shortest data accepted is 9768 bytes.
            constexpr size_t detailsSize = 9764;
            if (!fits(detailsSize + 4)) return false;
            RequestDetailsResult result;
            FlatUGC::ReadDetails(data, &result.details);
            // Counted back from the end, so it still finds the flag if a library puts more fields
            // after the details: at 9764 for 9768 bytes, at 9772 for 9776. The length test above
            // means it can't land inside the details. It relies on size being the structure's true
            // size, not that of a larger buffer.
            result.cached = b.Flag(size - 4);
            return Deliver(result, run);
        }
        case 3403: // an item created
            return fits(13) && Deliver(CreateItemResult{b.At<int32_t>(0), b.At<uint64_t>(4), b.Flag(12)}, run);
        case 3404: // an item update submitted
            return fits(5) && Deliver(SubmitItemUpdateResult{b.At<int32_t>(0), b.Flag(4)}, run);
        case CALLBACK_ITEM_INSTALLED:
            // App id first and item id at 4, the reverse of the subscribed and unsubscribed
            // notices.
            return fits(12) && Deliver(ItemNotice{b.At<uint32_t>(0), b.At<uint64_t>(4)}, run);
        // An unknown number is an ordinary outcome and is not reported; the caller learns of it
        // from the result.
        default: return false;
    }
}
} // namespace flat
} // namespace steam
