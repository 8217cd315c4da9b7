// steam_friends: screenshots, the overlay and the player's identity.
#include "Files/Steam/steam_friends.h"

#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/steam_remotestorage.h"
#include "Files/Steam/steam_userstats.h"
#include "Files/Support/Support_Console.h"

namespace
{
// The order is the dialog index the game passes to SteamOverlay_Activate: 0 opens "Friends" and 5
// opens "Achievements". The range check there ends at 5, so adding or removing an entry means
// changing that check too.
const char* const OVERLAY_DIALOGS[] = {"Friends",  "Community",         "Players",
                                       "Settings", "OfficialGameGroup", "Achievements"};

// Holds a request until the game asks for it: Run sets the flag and SteamScreenshots_TakeRequest
// clears it, so two requests before one take count as one.
class ScreenshotCallbacks : public steam::CallbackBase
{
  public:
    bool requested = false;
    void Run(int32_t number, const void*) override
    {
        if (number == steam::CALLBACK_SCREENSHOT_REQUESTED) requested = true;
    }
};

// Remembers the last overlay notice, so that SteamOverlay_IsActive can answer from the flag
// without asking the client.
class CSteamFriendsCallbacks : public steam::CallbackBase
{
  public:
    bool overlayActive = false;
    void Run(int32_t number, const void* data) override
    {
        // The cast below fits the overlay notice alone, so any other number has to leave first.
        if (number != steam::CALLBACK_OVERLAY_ACTIVATED) return;
        overlayActive = static_cast<const steam::OverlayActivated*>(data)->active != 0;
        DebugConsole->Printf(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }
};

ScreenshotCallbacks* s_screenshots = nullptr;
CSteamFriendsCallbacks* s_friends = nullptr;
} // namespace

void Steam_Screenshots_Init()
{
    s_screenshots = new ScreenshotCallbacks();
    Steam_RegisterCallback(s_screenshots, steam::CALLBACK_SCREENSHOT_REQUESTED);
    // With the hook on, the client leaves the picture to the game and sends a request instead. The
    // listener is registered before this so that the first request finds it.
    if (steam::Screenshots* screenshots = Steam_ScreenshotsInterface()) screenshots->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown()
{
    if (!s_screenshots) return;
    // The client has to let go of the object before it is deleted, or a later notice would reach
    // freed memory. The null pointer left behind makes a second shutdown do nothing.
    Steam_UnregisterCallback(s_screenshots);
    delete s_screenshots;
    s_screenshots = nullptr;
}

void Steam_Friends_Init()
{
    s_friends = new CSteamFriendsCallbacks();
    Steam_RegisterCallback(s_friends, steam::CALLBACK_OVERLAY_ACTIVATED);
}

void Steam_Friends_Shutdown()
{
    if (!s_friends) return;
    Steam_UnregisterCallback(s_friends);
    delete s_friends;
    s_friends = nullptr;
}

int32_t SteamScreenshots_TakeRequest()
{
    if (!s_screenshots || !s_screenshots->requested) return 0;
    s_screenshots->requested = false;
    return 1;
}

int64_t steam_send_screenshot(const char* file, int32_t width, int32_t height)
{
    std::string path = Steam_LocalFilePath(file, false);
    if (path.empty())
    {
        DebugConsole->Printf("steam_send_screenshot: failed to find file %s\n", file);
        return -1;
    }
    steam::Screenshots* screenshots = Steam_ScreenshotsInterface();
    if (!screenshots) return -1;
    // The null is the thumbnail path: no thumbnail of the game's own is supplied.
    return screenshots->AddScreenshotToLibrary(path.c_str(), nullptr, width, height);
}

int32_t SteamOverlay_IsActive()
{
    return s_friends && s_friends->overlayActive ? 1 : 0;
}

int32_t SteamOverlay_IsEnabled()
{
    steam::Utils* utils = Steam_Utils();
    return utils && utils->IsOverlayEnabled() ? 1 : 0;
}

int32_t SteamOverlay_Activate(int32_t dialog)
{
    steam::Friends* friends = Steam_Friends();
    // The index goes straight into the table, so both ends are checked: -1 and 6 both give 0.
    if (!friends || dialog < 0 || dialog > 5) return 0;
    friends->ActivateGameOverlay(OVERLAY_DIALOGS[dialog]);
    return 1;
}

// Answers 1 with or without the friends interface, as the store and user variants below do; only
// SteamOverlay_Activate reports a missing interface with 0.
int32_t SteamOverlay_ActivateWebPage(const char* address)
{
    if (steam::Friends* friends = Steam_Friends()) friends->ActivateGameOverlayToWebPage(address);
    return 1;
}

int32_t SteamOverlay_ActivateStore(steam::AppId app)
{
    if (steam::Friends* friends = Steam_Friends()) friends->ActivateGameOverlayToStore(app, 0);
    return 1;
}

int32_t SteamOverlay_ActivateUser(const char* dialog, steam::SteamId user)
{
    if (steam::Friends* friends = Steam_Friends()) friends->ActivateGameOverlayToUser(dialog, user);
    return 1;
}

std::string SteamFriends_GetPersonaName()
{
    steam::Friends* friends = Steam_Friends();
    // "Unknown" means there is no interface, while an empty text means the client is there but
    // gave no name.
    if (!friends) return "Unknown";
    const char* name = friends->GetPersonaName();
    return name ? name : ""; // a client without a name answers null
}

int32_t SteamFriends_GetUserName(steam::SteamId user)
{
    steam::Friends* friends = Steam_Friends();
    if (!friends) return 0;
    // True means the client has to fetch the user's data first. The id is handed out and nothing
    // is queued here.
    if (friends->RequestUserInformation(user, true)) return HttpRequest_NextId++;
    // The name is at hand: its event is queued now, under the id one above the counter.
    int32_t id = HttpRequest_NextId + 1;
    int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", id);
    DsMap_AddText(map, "event_type", "user_persona_name");
    const char* name = friends->GetFriendPersonaName(user);
    DsMap_AddText(map, "persona_name", name ? name : "");
    DsMap_AddInt64(map, "steamid", static_cast<int64_t>(user));
    // The map carries the same id that is returned, so the game can match the event to its call.
    AsyncEvent_Queue(map, STEAM_EVENT_SUBTYPE);
    return id;
}
