// steam_ugc: workshop items over the store client.
#include "Files/Steam/steam_ugc.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/steam_remotestorage.h"
#include "Files/Steam/steam_userstats.h"
#include "Files/Support/Support_Console.h"
#include "PondrelM.h"

namespace
{
// Indexed by the status number the client gives; SteamUGC_GetItemUpdateProgress checks for 0 to 5
// before it reads an entry.
const char* const UPDATE_STATUS_NAMES[] = {"Invalid",          "PreparingConfig",      "PreparingContent",
                                           "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};

// Returns the counter's value and then advances it: at 7 the caller gets 7 and the next request 8.
// SteamFriends_GetUserName draws on the same counter, so it must not be reset or copied here.
int32_t NextRequestId()
{
    return HttpRequest_NextId++;
}

// Adds the folder of an installed item to the file-access whitelist (once).
void WhitelistItem(steam::PublishedFileId item, uint32_t folderSize)
{
    steam::UGC* ugc = Steam_UGCInterface();
    if (!ugc) return;
    uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[1024] = {};
    // The size is the caller's limit for the client's text (1024 or 512 here) and is held to the
    // real buffer. A size of 0 is refused on the next line, since the closing zero is written at
    // folderSize - 1.
    if (folderSize > sizeof folder) folderSize = sizeof folder;
    if (folderSize == 0 || !ugc->GetItemInstallInfo(item, &size, folder, folderSize, &stamp)) return;
    // The client's text ends within the buffer even when it used every byte of it.
    folder[folderSize - 1] = 0;
    std::string path = folder;
    // For a legacy item the client gives the path of a file, not a folder, so the last part is cut
    // off: "items/42/map.dat" has its last slash at index 8 and becomes "items/42". Both kinds of
    // slash are accepted. A path without one becomes empty and adds nothing.
    if (state & steam::ITEM_STATE_LEGACY)
    {
        size_t slash = path.find_last_of("/\\");
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    // A folder that is already covered is skipped, so the repeated calls from start-up, install
    // notices and SteamUGC_GetItemInstallInfo do not add it again.
    if (path.empty() || LoadSave_SaveWhitelistCovers(path.c_str())) return;
    DebugConsole->Printf("Adding Workshop Item to whitelist: %s\n", path.c_str());
    LoadSave_AddSaveWhitelist(path.c_str(), true);
}

// Turns the client's item notices into game events. One object is registered under three numbers,
// and all three are read as an ItemNotice.
class CUGCCallbacks : public steam::CallbackBase
{
  public:
    void Run(int32_t number, const void* data) override
    {
        const auto* notice = static_cast<const steam::ItemNotice*>(data);
        // Notices about other applications' items are dropped before anything is logged or queued.
        if (notice->app != Steam_GameId()) return;
        // Just the low 32 bits go to the console; the event map gets the full 64-bit id.
        const uint32_t low = static_cast<uint32_t>(notice->item);
        const char* type = nullptr;
        switch (number)
        {
            case steam::CALLBACK_ITEM_SUBSCRIBED:
                DebugConsole->Printf("Steam UGC - an item was subscribed (%ld)\n", static_cast<long>(low));
                type = "ugc_item_subscribed";
                break;
            case steam::CALLBACK_ITEM_UNSUBSCRIBED:
                DebugConsole->Printf("Steam UGC - an item was unsubscribed (%ld)\n", static_cast<long>(low));
                type = "ugc_item_unsubscribed";
                break;
            case steam::CALLBACK_ITEM_INSTALLED:
                DebugConsole->Printf("SteamUGC - an item was installed (%x)\n", low);
                // Done before the event is queued, so the item's folder can already be opened when
                // the game handles the event.
                WhitelistItem(notice->item, 1024);
                type = "ugc_item_installed";
                break;
            // Leaves before a map is created, so an unexpected number queues nothing and leaves no
            // map behind.
            default: return;
        }
        int32_t map = DsMap_Create();
        DsMap_AddText(map, "event_type", type);
        DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(notice->item));
        AsyncEvent_Queue(map, STEAM_EVENT_SUBTYPE);
    }
};
CUGCCallbacks* s_callbacks = nullptr;

// Writes one item's fields for both the details event and each entry of a query's list, so a key
// added or renamed here changes both. The 64-bit ids and handles go in as integers, because a
// double is exact only up to 2^53.
void AddDetails(int32_t map, const steam::UGCDetails& d)
{
    DsMap_AddInt64(map, "published_file_id", static_cast<int64_t>(d.item));
    DsMap_AddReal(map, "result", d.result);
    DsMap_AddReal(map, "file_type", d.fileType);
    DsMap_AddReal(map, "creator_app_id", d.creatorApp);
    DsMap_AddReal(map, "consumer_app_id", d.consumerApp);
    DsMap_AddText(map, "title", d.title.c_str());
    DsMap_AddText(map, "description", d.description.c_str());
    DsMap_AddInt64(map, "steam_id_owner", static_cast<int64_t>(d.owner));
    DsMap_AddReal(map, "time_created", d.timeCreated);
    DsMap_AddReal(map, "time_updated", d.timeUpdated);
    DsMap_AddReal(map, "time_added_to_user_list", d.timeAddedToUserList);
    DsMap_AddReal(map, "visibility", d.visibility);
    DsMap_AddReal(map, "banned", d.banned ? 1 : 0);
    DsMap_AddReal(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
    DsMap_AddReal(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
    DsMap_AddText(map, "tags", d.tags.c_str());
    DsMap_AddInt64(map, "handle_file", static_cast<int64_t>(d.file));
    DsMap_AddInt64(map, "handle_preview_file", static_cast<int64_t>(d.previewFile));
    DsMap_AddText(map, "filename", d.fileName.c_str());
    DsMap_AddReal(map, "file_size", d.fileSize);
    DsMap_AddReal(map, "preview_file_size", d.previewFileSize);
    DsMap_AddText(map, "url", d.url.c_str());
    DsMap_AddReal(map, "votes_up", d.votesUp);
    DsMap_AddReal(map, "votes_down", d.votesDown);
    DsMap_AddReal(map, "score", d.score);
    DsMap_AddReal(map, "num_children", d.children);
    // The low 32 bits of a user id are the account number: 76561197960265733 gives 5. This is the
    // form SteamUGC_CreateQueryUser takes.
    DsMap_AddReal(map, "account_id_owner", static_cast<uint32_t>(d.owner));
}

// A call result whose event map starts with the request id and its type.
class UGCResultHandler : public SteamCallResult
{
  public:
    UGCResultHandler(int32_t id, const char* eventType) : m_id(id), m_eventType(eventType) {}
    void RunResult(const void* data, bool ioFailure, steam::ApiCall) override
    {
        int32_t map = DsMap_Create();
        DsMap_AddReal(map, "id", m_id);
        DsMap_AddText(map, "event_type", m_eventType);
        Fill(map, data, ioFailure);
        AsyncEvent_Queue(map, STEAM_EVENT_SUBTYPE);
        // Comes last because it deletes the object, and m_id and the fields of the derived class
        // go with it.
        Finish();
    }

  protected:
    // Must not read the data when ioFailure is set. The classes below report result 0 in that
    // case, which differs from RESULT_OK.
    virtual void Fill(int32_t map, const void* data, bool ioFailure) = 0;

  private:
    int32_t m_id;
    // Only the pointer is kept, so the text must outlive the handler; the classes below are given
    // string literals.
    const char* m_eventType;
};

class CCreateItemResultHandler : public UGCResultHandler
{
  public:
    explicit CCreateItemResultHandler(int32_t id) : UGCResultHandler(id, "ugc_create_item") {}
    void Fill(int32_t map, const void* data, bool ioFailure) override
    {
        const auto* r = static_cast<const steam::CreateItemResult*>(data);
        DsMap_AddReal(map, "result", ioFailure ? 0 : r->result);
        // The && binds before the ?:, so after an I/O failure the value is 0 and the result is not
        // read.
        DsMap_AddReal(map, "legal_agreement_required", !ioFailure && r->legalAgreementRequired ? 1 : 0);
        DsMap_AddInt64(map, "published_file_id", ioFailure ? 0 : static_cast<int64_t>(r->item));
    }
};

// The event carries no item id, so the game has to match it to its update through the request id.
class CSubmitItemUpdateResultHandler : public UGCResultHandler
{
  public:
    explicit CSubmitItemUpdateResultHandler(int32_t id) : UGCResultHandler(id, "ugc_update_item") {}
    void Fill(int32_t map, const void* data, bool ioFailure) override
    {
        const auto* r = static_cast<const steam::SubmitItemUpdateResult*>(data);
        DsMap_AddReal(map, "result", ioFailure ? 0 : r->result);
        DsMap_AddReal(map, "legal_agreement_required", !ioFailure && r->legalAgreementRequired ? 1 : 0);
    }
};

// Serves both subscribing and unsubscribing, whose results have the same shape; the event type
// given to the constructor tells them apart.
class CSubscribeItemResultHandler : public UGCResultHandler
{
  public:
    CSubscribeItemResultHandler(int32_t id, const char* type) : UGCResultHandler(id, type) {}
    void Fill(int32_t map, const void* data, bool ioFailure) override
    {
        const auto* r = static_cast<const steam::SubscribeItemResult*>(data);
        DsMap_AddReal(map, "result", ioFailure ? 0 : r->result);
        DsMap_AddInt64(map, "published_file_id", ioFailure ? 0 : static_cast<int64_t>(r->item));
    }
};

class CRequestUGCDetailsResultHandler : public UGCResultHandler
{
  public:
    explicit CRequestUGCDetailsResultHandler(int32_t id) : UGCResultHandler(id, "ugc_item_details") {}
    void Fill(int32_t map, const void* data, bool ioFailure) override
    {
        const auto* r = static_cast<const steam::RequestDetailsResult*>(data);
        int32_t result = ioFailure ? 0 : r->details.result;
        DsMap_AddReal(map, "result", result);
        DsMap_AddReal(map, "cached_data", !ioFailure && r->cached ? 1 : 0);
        // The item's fields are added only for a good result. A failed one has just the result and
        // cached_data besides the id and type. Here AddDetails writes "result" again, with the
        // same value.
        if (result == steam::RESULT_OK) AddDetails(map, r->details);
    }
};

// The query's handle is the one it was sent with: after an I/O failure the result's fields
// say nothing, and the query must still be reported and released.
class CQueryUGCResultHandler : public UGCResultHandler
{
  public:
    CQueryUGCResultHandler(int32_t id, steam::UGCQueryHandle query)
        : UGCResultHandler(id, "ugc_query"), m_query(query)
    {
    }
    void Fill(int32_t map, const void* data, bool ioFailure) override
    {
        const auto* r = static_cast<const steam::QueryCompleted*>(data);
        int32_t result = ioFailure ? 0 : r->result;
        DsMap_AddReal(map, "result", result);
        DsMap_AddReal(map, "num_results", ioFailure ? 0 : r->results);
        DsMap_AddReal(map, "total_matching", ioFailure ? 0 : r->totalMatching);
        DsMap_AddInt64(map, "ugc_query_handle", static_cast<int64_t>(m_query));
        DsMap_AddReal(map, "cached_data", !ioFailure && r->cached ? 1 : 0);
        steam::UGC* ugc = Steam_UGCInterface();
        // The list is made only when there is something to put in it, so the game must check that
        // "results_list" exists before it reads it.
        if (result == steam::RESULT_OK && r->results > 0 && ugc)
        {
            int32_t list = DsList_Create();
            for (uint32_t i = 0; i < r->results; ++i)
            {
                steam::UGCDetails details;
                // An entry the client cannot give is left out, so the list can be shorter than
                // num_results: with 3 results and a failure at index 1, num_results is 3 and the
                // list holds 2 maps.
                if (!ugc->GetQueryUGCResult(m_query, i, &details)) continue;
                int32_t entry = DsMap_Create();
                AddDetails(entry, details);
                DsList_AddMap(list, entry);
            }
            DsMap_AddList(map, "results_list", list);
        }
        // Released after the loop, which still reads through the handle, and whatever the result
        // was. By the time the game gets the event the handle is spent: "ugc_query_handle" there
        // only says which query it was.
        if (ugc) ugc->ReleaseQueryUGCRequest(m_query);
    }

  private:
    steam::UGCQueryHandle m_query;
};

class CUGCDownloadResultHandler : public UGCResultHandler
{
  public:
    CUGCDownloadResultHandler(int32_t id, steam::UGCHandle file, const char* destination)
        : UGCResultHandler(id, "ugc_download"), m_file(file)
    {
        // A copy, since the caller's text may be gone when the download ends. Names over 1023
        // characters are cut, and a null becomes an empty text.
        std::snprintf(m_destination, sizeof m_destination, "%s", destination ? destination : "");
    }
    void Fill(int32_t map, const void* data, bool ioFailure) override
    {
        const auto* r = static_cast<const steam::DownloadResult*>(data);
        DsMap_AddReal(map, "result", ioFailure ? 0 : r->result);
        DsMap_AddText(map, "original_filename", ioFailure ? "" : r->fileName.c_str());
        // The name as the game gave it, not the mapped path the client wrote to.
        DsMap_AddText(map, "dest_filename", m_destination);
        DsMap_AddInt64(map, "ugc_handle", static_cast<int64_t>(m_file));
    }

  private:
    steam::UGCHandle m_file; // as asked for: the result's own field is empty after an I/O failure
    char m_destination[1024];
};

// Binds the handler to the call and returns its request id.
int32_t Send(UGCResultHandler* handler, steam::ApiCall call, int32_t id)
{
    handler->Bind(call);
    return id;
}
} // namespace

// Listens for item notices first, then whitelists the folders of items that are already
// subscribed, because no install notice can be relied on for those installed in earlier sessions.
void Steam_UGC_Init()
{
    s_callbacks = new CUGCCallbacks();
    Steam_RegisterCallback(s_callbacks, steam::CALLBACK_ITEM_SUBSCRIBED);
    Steam_RegisterCallback(s_callbacks, steam::CALLBACK_ITEM_UNSUBSCRIBED);
    Steam_RegisterCallback(s_callbacks, steam::CALLBACK_ITEM_INSTALLED);
    steam::User* user = Steam_User();
    if (user && user->BLoggedOn())
        DebugConsole->Printf("Logged in steam user id %ld\n", static_cast<long>(static_cast<uint32_t>(user->GetSteamID())));
    steam::UGC* ugc = Steam_UGCInterface();
    if (!ugc)
    {
        // The callbacks object already exists at this point, and Steam_UGC_Shutdown removes it as
        // usual.
        DebugConsole->Printf("SteamUGC is NULL, stopping init\n");
        return;
    }
    uint32_t count = ugc->GetNumSubscribedItems();
    DebugConsole->Printf("Found %d subscribed items\n", static_cast<int>(count));
    std::vector<steam::PublishedFileId> items(count);
    // The client may return fewer ids than it counted, so the loop is bounded by both numbers:
    // with a count of 5 and 3 returned, three items are handled. A count of 0 skips the call, as
    // the vector then has no storage.
    uint32_t got = count ? ugc->GetSubscribedItems(items.data(), count) : 0;
    for (uint32_t i = 0; i < got && i < count; ++i)
        WhitelistItem(items[i], 1024);
}

void Steam_UGC_Shutdown()
{
    if (!s_callbacks) return;
    // Unregistered before the delete, so that the client holds no pointer to a freed object.
    Steam_UnregisterCallback(s_callbacks);
    delete s_callbacks;
    s_callbacks = nullptr;
}

// Returns the request id at once; the new item's id comes later in the "ugc_create_item" event. As
// in the other requests below, an id is taken even without the interface, and then no event
// follows.
int32_t SteamUGC_CreateItem(steam::AppId app, int32_t fileType)
{
    steam::UGC* ugc = Steam_UGCInterface();
    int32_t id = NextRequestId();
    if (ugc) Send(new CCreateItemResultHandler(id), ugc->CreateItem(app, fileType), id);
    return id;
}

// Sends what the SteamUGC_SetItem functions have collected under the update handle. The outcome
// arrives as "ugc_update_item".
int32_t SteamUGC_SubmitItemUpdate(steam::UGCUpdateHandle update, const char* note)
{
    steam::UGC* ugc = Steam_UGCInterface();
    int32_t id = NextRequestId();
    if (ugc) Send(new CSubmitItemUpdateResultHandler(id), ugc->SubmitItemUpdate(update, note), id);
    return id;
}

int32_t SteamUGC_SubscribeItem(steam::PublishedFileId item)
{
    steam::UGC* ugc = Steam_UGCInterface();
    int32_t id = NextRequestId();
    if (ugc) Send(new CSubscribeItemResultHandler(id, "ugc_subscribe_item"), ugc->SubscribeItem(item), id);
    return id;
}

int32_t SteamUGC_UnsubscribeItem(steam::PublishedFileId item)
{
    steam::UGC* ugc = Steam_UGCInterface();
    int32_t id = NextRequestId();
    if (ugc) Send(new CSubscribeItemResultHandler(id, "ugc_unsubscribe_item"), ugc->UnsubscribeItem(item), id);
    return id;
}

// The answer may come from the client's cache if it is no older than maxAge; "cached_data" in the
// event tells which it was.
int32_t SteamUGC_RequestItemDetails(steam::PublishedFileId item, uint32_t maxAge)
{
    steam::UGC* ugc = Steam_UGCInterface();
    int32_t id = NextRequestId();
    if (ugc) Send(new CRequestUGCDetailsResultHandler(id), ugc->RequestUGCDetails(item, maxAge), id);
    return id;
}

// Hands the query over: the handler releases it when the result arrives, so a handle is good for
// one send and must not be used afterwards.
int32_t SteamUGC_SendQuery(steam::UGCQueryHandle query)
{
    steam::UGC* ugc = Steam_UGCInterface();
    int32_t id = NextRequestId();
    if (ugc) Send(new CQueryUGCResultHandler(id, query), ugc->SendQueryUGCRequest(query), id);
    return id;
}

int32_t SteamUGC_Download(steam::UGCHandle file, const char* destination)
{
    // Downloads by file handle go through the remote storage interface, not the workshop one.
    steam::RemoteStorage* storage = Steam_RemoteStorageInterface();
    // The client writes the file where it is told: the name is mapped into the save area as
    // every file the game writes is, so that ".." cannot lead it out. A refused name sends
    // nothing and takes no request id.
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToSave(path, sizeof path, destination ? destination : "");
    if (!*path) return -1;
    int32_t id = NextRequestId();
    if (storage)
        Send(new CUGCDownloadResultHandler(id, file, destination),
             storage->UGCDownloadToLocation(file, path, 0), id);
    return id;
}

// First step of an update. The handle goes to the SteamUGC_SetItem functions, then to
// SteamUGC_SubmitItemUpdate, and SteamUGC_GetItemUpdateProgress can follow it from there. Without
// the interface the result is 0.
steam::UGCUpdateHandle SteamUGC_StartItemUpdate(steam::AppId app, steam::PublishedFileId item)
{
    steam::UGC* ugc = Steam_UGCInterface();
    return ugc ? ugc->StartItemUpdate(app, item) : 0;
}

// 1 means the client accepted the value for this update; nothing is uploaded until the update is
// submitted. The other setters work the same way.
int32_t SteamUGC_SetItemTitle(steam::UGCUpdateHandle update, const char* title)
{
    steam::UGC* ugc = Steam_UGCInterface();
    return ugc && ugc->SetItemTitle(update, title) ? 1 : 0;
}

int32_t SteamUGC_SetItemDescription(steam::UGCUpdateHandle update, const char* text)
{
    steam::UGC* ugc = Steam_UGCInterface();
    return ugc && ugc->SetItemDescription(update, text) ? 1 : 0;
}

int32_t SteamUGC_SetItemVisibility(steam::UGCUpdateHandle update, int32_t visibility)
{
    steam::UGC* ugc = Steam_UGCInterface();
    return ugc && ugc->SetItemVisibility(update, visibility) ? 1 : 0;
}

int32_t SteamUGC_SetItemTags(steam::UGCUpdateHandle update, const std::vector<const char*>& tags)
{
    steam::UGC* ugc = Steam_UGCInterface();
    // An empty list is refused, so this function cannot be used to remove an item's tags.
    if (!ugc || tags.empty()) return 0;
    return ugc->SetItemTags(update, tags.data(), static_cast<int32_t>(tags.size())) ? 1 : 0;
}

int32_t SteamUGC_SetItemContent(steam::UGCUpdateHandle update, const char* folder)
{
    steam::UGC* ugc = Steam_UGCInterface();
    // Looks for a folder, in the save area first and then in the game folder. It runs before the
    // interface is tested, so a wrong name is logged even when the client is missing.
    std::string path = Steam_LocalFilePath(folder, true);
    if (path.empty())
    {
        DebugConsole->Printf("ERROR:failed to find content directory %s\n", folder);
        return 0;
    }
    DebugConsole->Printf("Found content directory: %s\n", path.c_str());
    bool ok = ugc && ugc->SetItemContent(update, path.c_str());
    DebugConsole->Printf("SetItemContent result=%d\n", ok ? 1 : 0);
    return ok ? 1 : 0;
}

int32_t SteamUGC_SetItemPreview(steam::UGCUpdateHandle update, const char* file)
{
    steam::UGC* ugc = Steam_UGCInterface();
    // Like the content lookup, but the name must be that of a file; a folder is not accepted.
    std::string path = Steam_LocalFilePath(file, false);
    if (path.empty())
    {
        DebugConsole->Printf("ERROR:failed to find preview file %s\n", file);
        return 0;
    }
    DebugConsole->Printf("found preview file: %s\n", path.c_str());
    bool ok = ugc && ugc->SetItemPreview(update, path.c_str());
    DebugConsole->Printf("SetItemPreview result=%d\n", ok ? 1 : 0);
    return ok ? 1 : 0;
}

// Returns 1 in every case, so the outcome has to be read from the map. A negative map index means
// nothing is stored.
int32_t SteamUGC_GetItemUpdateProgress(steam::UGCUpdateHandle update, int32_t map)
{
    steam::UGC* ugc = Steam_UGCInterface();
    uint64_t processed = 0, total = 0;
    // Without the interface the status is 0 and both byte counts stay 0, which reads as "Invalid"
    // in the map.
    int32_t status = ugc ? ugc->GetItemUpdateProgress(update, &processed, &total) : 0;
    if (map >= 0)
    {
        DsMap_ClearIndex(map);
        DsMap_AddReal(map, "status_code", status);
        // The range test guards the table: 3 gives "UploadingContent", while -1 or 6 gives
        // "unknown".
        DsMap_AddText(map, "status_string", status >= 0 && status <= 5 ? UPDATE_STATUS_NAMES[status] : "unknown");
        DsMap_AddReal(map, "bytes_processed", static_cast<double>(processed));
        DsMap_AddReal(map, "bytes_total", static_cast<double>(total));
    }
    return 1;
}

int32_t SteamUGC_NumSubscribedItems()
{
    steam::UGC* ugc = Steam_UGCInterface();
    return ugc ? static_cast<int32_t>(ugc->GetNumSubscribedItems()) : 0;
}

int32_t SteamUGC_GetSubscribedItems(int32_t list)
{
    steam::UGC* ugc = Steam_UGCInterface();
    // Tested before the list is cleared, so without the interface the game's list keeps its old
    // contents.
    if (list < 0 || !ugc) return 0;
    DsList_ClearIndex(list);
    uint32_t count = ugc->GetNumSubscribedItems();
    std::vector<steam::PublishedFileId> items(count);
    uint32_t got = count ? ugc->GetSubscribedItems(items.data(), count) : 0;
    for (uint32_t i = 0; i < got && i < count; ++i)
        DsList_AddInt64(list, static_cast<int64_t>(items[i]));
    // The smaller of the two numbers, which is how many ids the loop added.
    return static_cast<int32_t>(got < count ? got : count);
}

int32_t SteamUGC_GetItemInstallInfo(steam::PublishedFileId item, int32_t map)
{
    steam::UGC* ugc = Steam_UGCInterface();
    // Cleared before anything can fail, so a 0 result leaves the map empty and not with another
    // item's data.
    if (map >= 0) DsMap_ClearIndex(map);
    if (!ugc) return 0;
    uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[512] = {};
    if (!ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp)) return 0;
    folder[sizeof folder - 1] = 0; // ends within the buffer even when the client filled it
    if (map >= 0)
    {
        DsMap_AddReal(map, "size_on_disk", static_cast<double>(size));
        DsMap_AddReal(map, "legacy_item", (state & steam::ITEM_STATE_LEGACY) ? 1 : 0);
        DsMap_AddText(map, "folder", folder);
    }
    // Asks the client for the folder again under the same limit of 512 bytes. This happens for a
    // negative map index too, so the call can be used just to make an installed item's files
    // reachable.
    WhitelistItem(item, 512);
    return 1;
}

int32_t SteamUGC_GetItemUpdateInfo(steam::PublishedFileId item, int32_t map)
{
    steam::UGC* ugc = Steam_UGCInterface();
    uint64_t downloaded = 0, total = 0;
    // The map is cleared only after this succeeds, so on a 0 result it keeps its old contents,
    // unlike in SteamUGC_GetItemInstallInfo.
    if (!ugc || !ugc->GetItemDownloadInfo(item, &downloaded, &total)) return 0;
    if (map >= 0)
    {
        // The state is a set of bits, so several keys can be 1 together: an installed item with a
        // newer version has both "is_installed" and "needs_update" set.
        uint32_t state = ugc->GetItemState(item);
        DsMap_ClearIndex(map);
        DsMap_AddReal(map, "needs_update", (state & steam::ITEM_STATE_NEEDS_UPDATE) ? 1 : 0);
        DsMap_AddReal(map, "is_downloading", (state & steam::ITEM_STATE_DOWNLOADING) ? 1 : 0);
        DsMap_AddReal(map, "bytes_downloaded", static_cast<double>(downloaded));
        DsMap_AddReal(map, "bytes_total", static_cast<double>(total));
        DsMap_AddReal(map, "is_legacy", (state & steam::ITEM_STATE_LEGACY) ? 1 : 0);
        DsMap_AddReal(map, "is_download_pending", (state & steam::ITEM_STATE_DOWNLOAD_PENDING) ? 1 : 0);
        DsMap_AddReal(map, "is_installed", (state & steam::ITEM_STATE_INSTALLED) ? 1 : 0);
    }
    return 1;
}

// Only prepares a query; SteamUGC_SendQuery sends it, and its handler releases the handle. A
// result of 0 means there is no interface.
steam::UGCQueryHandle SteamUGC_CreateQueryUser(uint32_t account, int32_t list, int32_t matching, int32_t sort,
                                               steam::AppId creatorApp, steam::AppId consumerApp, uint32_t page)
{
    steam::UGC* ugc = Steam_UGCInterface();
    return ugc ? ugc->CreateQueryUserUGCRequest(account, list, matching, sort, creatorApp, consumerApp, page) : 0;
}

// As above, but over all users' items, so it takes a query type in place of the account, list and
// sort order.
steam::UGCQueryHandle SteamUGC_CreateQueryAll(int32_t queryType, int32_t matching, steam::AppId creatorApp,
                                              steam::AppId consumerApp, uint32_t page)
{
    steam::UGC* ugc = Steam_UGCInterface();
    return ugc ? ugc->CreateQueryAllUGCRequest(queryType, matching, creatorApp, consumerApp, page) : 0;
}
