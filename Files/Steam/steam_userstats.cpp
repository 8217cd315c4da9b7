// steam_userstats: statistics, achievements and leaderboards over the store client.
#include "Files/Steam/steam_userstats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Checksum.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Console.h"

namespace
{
// A name kept to its first 128 characters (whole UTF-8 sequences only).
struct BoundedName
{
    char text[STEAM_NAME_CHARS * 4 + 1] = {};
    void Set(const char* name)
    {
        size_t at = 0, chars = 0;
        const auto* p = reinterpret_cast<const unsigned char*>(name ? name : "");
        while (p[at] && chars < static_cast<size_t>(STEAM_NAME_CHARS))
        {
            size_t n = p[at] < 0x80 ? 1 : (p[at] >> 5) == 6 ? 2 : (p[at] >> 4) == 14 ? 3 : (p[at] >> 3) == 30 ? 4 : 1;
            size_t k = 1;
            while (k < n && p[at + k] && (p[at + k] & 0xC0) == 0x80)
                ++k;
            at += k;
            ++chars;
        }
        std::memcpy(text, name ? name : "", at);
        text[at] = 0;
    }
    bool Same(const char* name) const
    {
        BoundedName other;
        other.Set(name);
        return std::strcmp(text, other.text) == 0;
    }
};

struct LeaderboardSlot
{
    steam::LeaderboardHandle handle = 0;
    BoundedName name;
    uint8_t found = 0;
    uint8_t createRequested = 0;
};

struct PendingLeaderboardRequest
{
    BoundedName name;
    uint8_t isUpload = 0;
    int32_t requestType = 0;
    int32_t score = 0;
    int32_t rangeStart = 0, rangeEnd = 0;
    int32_t downloadRequest = -1; // the asynchronous request's id, -1 for none
    PendingLeaderboardRequest* next = nullptr;
    int32_t uploadId = 0;
    std::vector<int32_t> details;
    uint8_t forceUpdate = 0;
};

// The user data of a download request: what the completion event is built from.
struct LeaderboardDownload
{
    steam::LeaderboardHandle board;
    BoundedName boardName;
    int32_t count;
    struct Entry
    {
        steam::SteamId user;
        int32_t globalRank;
        int32_t score;
        int32_t detailCount;
        steam::UGCHandle ugc;
        int32_t details[STEAM_ENTRY_DETAILS];
    } entries[STEAM_DOWNLOAD_ENTRIES];
};

class UserStatCallbacks : public steam::CallbackBase
{
  public:
    void Run(int32_t number, const void* data) override;
};

bool s_statsReceived = false;
bool s_storePending = false;
UserStatCallbacks* s_callbacks = nullptr;
int32_t s_nextUploadId = 1;
std::vector<LeaderboardSlot>* s_slots = nullptr;
PendingLeaderboardRequest* s_pending = nullptr;

bool ForThisGame(uint64_t gameId)
{
    return gameId == Steam_GameId();
}

void RequestStats(const steam::UserStatsReceived& data)
{
    if (data.result == steam::RESULT_OK)
    {
        DebugConsole->Printf("Received stats and achievements from Steam\n");
        s_statsReceived = true;
    }
    else
    {
        DebugConsole->Printf("RequestStats - failed: %d\n", data.result);
    }
}

void StoreStats(const steam::UserStatsStored& data)
{
    if (data.result == steam::RESULT_OK)
        DebugConsole->Printf("StoreStats - success\n");
    else if (data.result == 8)
        DebugConsole->Printf("StoreStats - some failed to validate\n");
    else
        DebugConsole->Printf("Error storing stats\n");
}

void UserStatCallbacks::Run(int32_t number, const void* data)
{
    switch (number)
    {
        case steam::CALLBACK_STATS_RECEIVED:
        {
            const auto* d = static_cast<const steam::UserStatsReceived*>(data);
            if (ForThisGame(d->gameId)) RequestStats(*d);
            break;
        }
        case steam::CALLBACK_STATS_STORED:
        {
            const auto* d = static_cast<const steam::UserStatsStored*>(data);
            if (ForThisGame(d->gameId)) StoreStats(*d);
            break;
        }
        case steam::CALLBACK_ACHIEVEMENT_STORED:
        {
            const auto* d = static_cast<const steam::UserAchievementStored*>(data);
            if (ForThisGame(d->gameId)) DebugConsole->Printf("achievement store SUCCESS\n");
            break;
        }
        default: break;
    }
}

steam::UserStats* StatsReady()
{
    return s_statsReceived ? Steam_UserStatsInterface() : nullptr;
}

int32_t Accepted(bool ok)
{
    if (ok) s_storePending = true;
    return ok ? 1 : 0;
}

LeaderboardSlot* SlotByName(const char* name)
{
    if (!s_slots) return nullptr;
    for (LeaderboardSlot& slot : *s_slots)
        if (slot.name.Same(name)) return &slot;
    return nullptr;
}

HttpRequestContext* RequestById(int32_t id)
{
    for (HttpRequestContext* r = HttpRequests; r; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

// ---- Call results ---------------------------------------------------------------------------------

class CLeaderboardFindHandler : public SteamCallResult
{
  public:
    CLeaderboardFindHandler(const char* name, bool create, int32_t sort, int32_t display)
        : m_create(create), m_sort(sort), m_display(display)
    {
        m_name.Set(name);
    }
    // Sends the find (or find-or-create) for the name as the game gave it (a retry: as kept)
    // and binds this object to it.
    void Send(const char* name = nullptr)
    {
        steam::UserStats* stats = Steam_UserStatsInterface();
        if (!name) name = m_name.text;
        steam::ApiCall call = !stats ? steam::API_CALL_NONE
                              : m_create ? stats->FindOrCreateLeaderboard(name, m_sort, m_display)
                                         : stats->FindLeaderboard(name);
        Bind(call);
    }
    void RunResult(const void* data, bool ioFailure, steam::ApiCall call) override;

  private:
    BoundedName m_name;
    bool m_create;
    int32_t m_sort, m_display;
};

class CLeaderboardDownloadHandler : public SteamCallResult
{
  public:
    explicit CLeaderboardDownloadHandler(int32_t requestId) : m_requestId(requestId) {}
    void RunResult(const void* data, bool ioFailure, steam::ApiCall call) override;

  private:
    int32_t m_requestId;
};

class CLeaderboardUploadHandler : public SteamCallResult
{
  public:
    explicit CLeaderboardUploadHandler(int32_t uploadId) : m_uploadId(uploadId) {}
    void RunResult(const void* data, bool ioFailure, steam::ApiCall call) override;

  private:
    int32_t m_uploadId;
};

void SendDownload(steam::LeaderboardHandle handle, int32_t requestId, int32_t type, int32_t start, int32_t end)
{
    steam::UserStats* stats = Steam_UserStatsInterface();
    if (!stats) return;
    auto* handler = new CLeaderboardDownloadHandler(requestId);
    handler->Bind(stats->DownloadLeaderboardEntries(handle, type, start, end));
}

void SendUpload(steam::LeaderboardHandle handle, int32_t uploadId, int32_t score, bool force,
                const std::vector<int32_t>& details)
{
    steam::UserStats* stats = Steam_UserStatsInterface();
    if (!stats) return;
    auto* handler = new CLeaderboardUploadHandler(uploadId);
    handler->Bind(stats->UploadLeaderboardScore(handle, force ? 2 : 1, score, details.empty() ? nullptr : details.data(),
                                                static_cast<int32_t>(details.size())));
}

void SendPending(const PendingLeaderboardRequest& request, steam::LeaderboardHandle handle)
{
    steam::UserStats* stats = Steam_UserStatsInterface();
    const char* name = stats ? stats->GetLeaderboardName(handle) : nullptr;
    if (!name) name = "";
    if (request.isUpload)
    {
        DebugConsole->Printf("Sending queued LB post: %s, %d \n", name, request.score);
        SendUpload(handle, request.uploadId, request.score, request.forceUpdate != 0, request.details);
    }
    else
    {
        DebugConsole->Printf("Sending queued LB get: %s, %d, %d, %d, %d \n", name, request.downloadRequest,
                             request.requestType, request.rangeStart, request.rangeEnd);
        SendDownload(handle, request.downloadRequest, request.requestType, request.rangeStart, request.rangeEnd);
    }
}

void CLeaderboardFindHandler::RunResult(const void* data, bool ioFailure, steam::ApiCall)
{
    const auto* result = static_cast<const steam::LeaderboardFindResult*>(data);
    LeaderboardSlot* slot = SlotByName(m_name.text);
    if (!slot)
    {
        DebugConsole->Printf("ERROR: failed to find entry for leaderboard: %s\n", m_name.text);
        Finish();
        return;
    }
    if (ioFailure)
    {
        DebugConsole->Printf("IO Error finding leaderboard \"%s\" - retrying\n", m_name.text);
        Send(); // this object waits for the new call
        return;
    }
    if (result->found)
    {
        DebugConsole->Printf("found leaderboard: %s\n", m_name.text);
        slot->handle = result->board;
        slot->found = 1;
        PendingLeaderboardRequest** link = &s_pending;
        while (PendingLeaderboardRequest* request = *link)
        {
            LeaderboardSlot* target = SlotByName(request->name.text);
            if (target && target->found)
            {
                *link = request->next;
                SendPending(*request, target->handle);
                delete request;
            }
            else
            {
                link = &request->next;
            }
        }
    }
    else
    {
        DebugConsole->Printf("Failed to find leaderboard \"%s\"\n", m_name.text);
        PendingLeaderboardRequest** link = &s_pending;
        while (PendingLeaderboardRequest* request = *link)
        {
            if (!request->name.Same(m_name.text))
            {
                link = &request->next;
                continue;
            }
            *link = request->next;
            if (request->downloadRequest >= 0)
            {
                HttpRequests_Lock();
                if (HttpRequestContext* r = RequestById(request->downloadRequest))
                {
                    r->httpStatus = -1;
                    r->status = HTTP_STATUS_COMPLETE;
                }
                HttpRequests_Unlock();
            }
            delete request;
        }
        *slot = s_slots->back();
        s_slots->pop_back();
    }
    Finish();
}

void CLeaderboardDownloadHandler::RunResult(const void* data, bool ioFailure, steam::ApiCall)
{
    const auto* result = static_cast<const steam::LeaderboardScoresDownloaded*>(data);
    HttpRequests_Lock();
    HttpRequestContext* request = RequestById(m_requestId);
    if (!request)
    {
        DebugConsole->Printf("ERROR: failed to identify context for leaderboard download result\n");
    }
    else if (ioFailure)
    {
        request->httpStatus = -1;
        DebugConsole->Printf("Download leaderboard scores: IO Failure\n");
        request->status = HTTP_STATUS_COMPLETE;
    }
    else
    {
        auto* download = static_cast<LeaderboardDownload*>(request->userData);
        steam::UserStats* stats = Steam_UserStatsInterface();
        request->httpStatus = 1;
        download->count = std::clamp(result->count, 0, STEAM_DOWNLOAD_ENTRIES);
        download->board = result->board;
        download->boardName.Set(stats ? stats->GetLeaderboardName(result->board) : "");
        DebugConsole->Printf("got scores for lb:%s %d entries\n", download->boardName.text, download->count);
        for (int32_t i = 0; i < download->count; ++i)
        {
            LeaderboardDownload::Entry& e = download->entries[i];
            steam::LeaderboardEntry entry{};
            if (!stats || !stats->GetDownloadedLeaderboardEntry(result->entries, i, &entry, e.details,
                                                                STEAM_ENTRY_DETAILS))
                entry = steam::LeaderboardEntry{};
            e.user = entry.user;
            e.globalRank = entry.globalRank;
            e.score = entry.score;
            e.detailCount = std::clamp(entry.detailCount, 0, STEAM_ENTRY_DETAILS);
            e.ugc = entry.ugc;
        }
        request->status = HTTP_STATUS_COMPLETE;
    }
    HttpRequests_Unlock();
    Finish();
}

void CLeaderboardUploadHandler::RunResult(const void* data, bool ioFailure, steam::ApiCall)
{
    const auto* result = static_cast<const steam::LeaderboardScoreUploaded*>(data);
    steam::UserStats* stats = Steam_UserStatsInterface();
    const char* name = stats ? stats->GetLeaderboardName(result->board) : nullptr;
    if (!name) name = ""; // a board the client has no name for
    int32_t success = 0, updated = 0;
    if (ioFailure)
    {
        DebugConsole->Printf("IO Error uploading score %d to \"%s\"\n", result->score, name);
    }
    else if (result->success)
    {
        DebugConsole->Printf(result->changed ? "uploaded score %d to lb %s - score was updated\n"
                                             : "uploaded score %d to lb %s - score was not updated\n",
                             result->score, name);
        success = 1;
        updated = result->changed ? 1 : 0;
    }
    else
    {
        DebugConsole->Printf("Failed to upload score %d to \"%s\"\n", result->score, name);
    }
    BoundedName boardName;
    boardName.Set(name);
    int32_t map = DsMap_Create();
    DsMap_AddText(map, "event_type", "leaderboard_upload");
    DsMap_AddText(map, "lb_name", boardName.text);
    DsMap_AddReal(map, "success", success);
    DsMap_AddReal(map, "updated", updated);
    DsMap_AddReal(map, "post_id", m_uploadId);
    DsMap_AddReal(map, "score", result->score);
    AsyncEvent_Queue(map, STEAM_EVENT_SUBTYPE);
    Finish();
}

// The board's handle, or 0 while it is not known; a new name sends a find.
steam::LeaderboardHandle SteamLeaderboard_Find(const char* name)
{
    if (LeaderboardSlot* slot = SlotByName(name)) return slot->found ? slot->handle : 0;
    LeaderboardSlot slot;
    slot.name.Set(name);
    s_slots->push_back(slot);
    (new CLeaderboardFindHandler(name, false, 0, 0))->Send(name);
    return 0;
}

void SteamLeaderboard_FindOrCreate(const char* name, int32_t sort, int32_t display)
{
    LeaderboardSlot* slot = SlotByName(name);
    if (!slot)
    {
        LeaderboardSlot fresh;
        fresh.name.Set(name);
        fresh.createRequested = 1;
        s_slots->push_back(fresh);
    }
    else if (slot->found || slot->createRequested)
    {
        return;
    }
    else
    {
        slot->createRequested = 1;
    }
    (new CLeaderboardFindHandler(name, true, sort, display))->Send(name);
}

void DownloadCleanup(HttpRequestContext* request)
{
    delete static_cast<LeaderboardDownload*>(request->userData);
    request->userData = nullptr;
}

bool LoggedOn()
{
    steam::User* user = Steam_User();
    return user && user->BLoggedOn();
}
} // namespace

void Steam_UserStats_Init()
{
    s_callbacks = new UserStatCallbacks();
    Steam_RegisterCallback(s_callbacks, steam::CALLBACK_STATS_RECEIVED);
    Steam_RegisterCallback(s_callbacks, steam::CALLBACK_STATS_STORED);
    Steam_RegisterCallback(s_callbacks, steam::CALLBACK_ACHIEVEMENT_STORED);
    s_slots = new std::vector<LeaderboardSlot>();
    s_slots->reserve(64);
    s_statsReceived = false;
    s_storePending = false;
    s_nextUploadId = 1;
    if (steam::UserStats* stats = Steam_UserStatsInterface()) stats->RequestCurrentStats();
}

void Steam_UserStats_Shutdown()
{
    if (s_callbacks)
    {
        Steam_UnregisterCallback(s_callbacks);
        delete s_callbacks;
        s_callbacks = nullptr;
    }
    delete s_slots;
    s_slots = nullptr;
    while (PendingLeaderboardRequest* request = s_pending)
    {
        s_pending = request->next;
        delete request;
    }
    s_statsReceived = false;
    s_storePending = false;
}

void SteamUserStats_StoreIfPending()
{
    steam::UserStats* stats = StatsReady();
    if (!stats || !s_storePending) return;
    DebugConsole->Printf("StoreStats called\n");
    if (stats->StoreStats()) s_storePending = false;
}

int32_t SteamStats_SetAchievement(const char* name)
{
    steam::UserStats* stats = StatsReady();
    return stats ? Accepted(stats->SetAchievement(name)) : 0;
}

int32_t SteamStats_ClearAchievement(const char* name)
{
    steam::UserStats* stats = StatsReady();
    return stats ? Accepted(stats->ClearAchievement(name)) : 0;
}

int32_t SteamStats_SetInt(const char* name, int32_t value)
{
    steam::UserStats* stats = StatsReady();
    return stats ? Accepted(stats->SetStat(name, value)) : 0;
}

int32_t SteamStats_SetFloat(const char* name, float value)
{
    steam::UserStats* stats = StatsReady();
    return stats ? Accepted(stats->SetStat(name, value)) : 0;
}

int32_t SteamStats_SetAvgRate(const char* name, float count, double seconds)
{
    steam::UserStats* stats = StatsReady();
    return stats ? Accepted(stats->UpdateAvgRateStat(name, count, seconds)) : 0;
}

int32_t SteamStats_ResetAll(bool achievementsToo)
{
    steam::UserStats* stats = StatsReady();
    if (!stats) return 0;
    stats->ResetAllStats(achievementsToo);
    s_storePending = true;
    return 1;
}

int32_t SteamStats_GetAchievement(const char* name)
{
    steam::UserStats* stats = StatsReady();
    bool achieved = false;
    return stats && stats->GetAchievement(name, &achieved) && achieved ? 1 : 0;
}

int32_t SteamStats_GetInt(const char* name)
{
    steam::UserStats* stats = StatsReady();
    int32_t value = 0;
    return stats && stats->GetStat(name, &value) ? value : 0;
}

float SteamStats_GetFloat(const char* name)
{
    steam::UserStats* stats = StatsReady();
    float value = 0;
    return stats && stats->GetStat(name, &value) ? value : 0.0f;
}

int32_t SteamStats_Ready()
{
    return s_statsReceived ? 1 : 0;
}

int32_t SteamLeaderboard_Create(const char* name, int32_t sort, int32_t display)
{
    if (!LoggedOn())
    {
        DebugConsole->Printf("Create leaderboard failed: must be logged on\n");
        return 0;
    }
    SteamLeaderboard_FindOrCreate(name, sort, display);
    return 1;
}

int32_t SteamLeaderboard_Download(const char* name, int32_t type, int32_t start, int32_t end)
{
    if (!LoggedOn())
    {
        DebugConsole->Printf("Download scores failed: must be logged on\n");
        return -1;
    }
    auto* download = new LeaderboardDownload;
    std::memset(static_cast<void*>(download), 0xFF, sizeof *download);
    auto* request =
        new HttpRequestContext(nullptr, 0, SteamLeaderboard_DownloadEvent, DownloadCleanup, download, false);
    int32_t id = request->id;
    if (steam::LeaderboardHandle handle = SteamLeaderboard_Find(name))
    {
        SendDownload(handle, id, type, start, end);
    }
    else
    {
        auto* pending = new PendingLeaderboardRequest;
        pending->name.Set(name);
        pending->downloadRequest = id;
        pending->requestType = type;
        pending->rangeStart = start;
        pending->rangeEnd = end;
        pending->next = s_pending;
        s_pending = pending;
    }
    return id;
}

int32_t steam_upload_score_buffer(const char* name, int32_t score, int32_t buffer, bool force)
{
    if (!LoggedOn())
    {
        DebugConsole->Printf("Upload score failed: must be logged on\n");
        return -1;
    }
    std::vector<int32_t> details;
    if (buffer >= 0)
    {
        IBuffer* b = Buffer_Get(buffer);
        if (!b)
        {
            DebugConsole->Printf("buffer index %d does not exist - no data will be uploaded\n", buffer);
        }
        else
        {
            int32_t bytes = std::clamp(b->position, 0, b->size);
            if (bytes > STEAM_UPLOAD_DETAIL_BYTES)
            {
                DebugConsole->Printf(
                    "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n",
                    bytes);
                bytes = STEAM_UPLOAD_DETAIL_BYTES;
            }
            details.assign(static_cast<size_t>((bytes + 3) / 4), 0);
            // Little-endian 32-bit values, the last one zero-padded.
            for (int32_t i = 0; i < bytes; ++i)
                details[static_cast<size_t>(i / 4)] |= static_cast<int32_t>(static_cast<uint32_t>(b->data[i])
                                                                            << (8 * (i % 4)));
        }
    }
    int32_t uploadId = s_nextUploadId;
    if (steam::LeaderboardHandle handle = SteamLeaderboard_Find(name))
    {
        SendUpload(handle, uploadId, score, force, details);
    }
    else
    {
        auto* pending = new PendingLeaderboardRequest;
        pending->name.Set(name);
        pending->isUpload = 1;
        pending->score = score;
        pending->uploadId = uploadId;
        pending->details = std::move(details);
        pending->forceUpdate = force ? 1 : 0;
        pending->next = s_pending;
        s_pending = pending;
    }
    ++s_nextUploadId;
    return uploadId;
}

namespace
{
void AppendJsonName(std::string* out, const char* name)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : ""); *p; ++p)
    {
        if (*p == '"' || *p == '\\')
        {
            *out += '\\';
            *out += static_cast<char>(*p);
        }
        else if (*p < 0x20)
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", *p);
            *out += escape;
        }
        else
        {
            *out += static_cast<char>(*p);
        }
    }
}
} // namespace

void SteamLeaderboard_AppendEntriesJson(std::string* out, const SteamDownloadedEntry* entries, int32_t count)
{
    *out += "{\n\"entries\": [\n";
    for (int32_t i = 0; i < count; ++i)
    {
        const SteamDownloadedEntry& e = entries[i];
        char numbers[64];
        *out += "{ \"name\":\"";
        AppendJsonName(out, e.name);
        std::snprintf(numbers, sizeof numbers, "\" , \"score\":%d , \"rank\":%d", e.score, e.rank);
        *out += numbers;
        if (e.detailCount > 0)
        {
            uint8_t bytes[STEAM_ENTRY_DETAILS * 4];
            int32_t n = std::min(e.detailCount, STEAM_ENTRY_DETAILS);
            for (int32_t k = 0; k < n; ++k)
                for (int32_t b = 0; b < 4; ++b)
                    bytes[k * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(e.details[k]) >> (8 * b));
            char text[4 * ((STEAM_ENTRY_DETAILS * 4 + 2) / 3) + 1];
            Base64_Encode(text, bytes, static_cast<size_t>(n) * 4);
            *out += ", \"data\":\"";
            *out += text;
            *out += "\" }";
        }
        else
        {
            *out += " }";
        }
        *out += i + 1 < count ? ",\n" : "\n";
    }
    *out += "]}";
}

int32_t SteamLeaderboard_DownloadEvent(HttpRequestContext* request, void* userData, int32_t* asyncLoad)
{
    const auto* download = static_cast<const LeaderboardDownload*>(userData);
    int32_t map = DsMap_Create();
    DsMap_AddText(map, "event_type", "leaderboard_download");
    DsMap_AddReal(map, "id", request->id);
    if (request->httpStatus < 0 || !download)
    {
        DsMap_AddReal(map, "status", -1);
        DsMap_AddReal(map, "lb_name", 0);
        DsMap_AddReal(map, "num_entries", 0);
        DsMap_AddReal(map, "entries", 0);
    }
    else
    {
        // The players' names go in whole, however long they are.
        steam::Friends* friends = Steam_Friends();
        std::vector<std::string> names(static_cast<size_t>(download->count));
        std::vector<SteamDownloadedEntry> entries(static_cast<size_t>(download->count));
        for (int32_t i = 0; i < download->count; ++i)
        {
            const LeaderboardDownload::Entry& e = download->entries[i];
            const char* name = friends ? friends->GetFriendPersonaName(e.user) : nullptr;
            names[static_cast<size_t>(i)] = name ? name : "";
            entries[static_cast<size_t>(i)] = {names[static_cast<size_t>(i)].c_str(), e.score, e.globalRank,
                                               e.details, e.detailCount};
        }
        std::string text;
        SteamLeaderboard_AppendEntriesJson(&text, entries.data(), download->count);
        DsMap_AddReal(map, "status", 0);
        DsMap_AddText(map, "lb_name", download->boardName.text);
        DsMap_AddReal(map, "num_entries", download->count);
        DsMap_AddText(map, "entries", text.c_str());
    }
    *asyncLoad = map;
    return STEAM_EVENT_SUBTYPE;
}
