// Steam_Functions: the steam_* built-ins. Each is a thin wrapper over the store modules and
// answers its neutral value while the store is not running.
#include "Files/Steam/Steam_Functions.h"

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/steam_friends.h"
#include "Files/Steam/steam_remotestorage.h"
#include "Files/Steam/steam_ugc.h"
#include "Files/Steam/steam_userstats.h"

// Gives scripts the steam_* functions: a handler turns its script arguments into C++ values, makes
// one call to a store module or Steam interface, and writes the answer into result. The usual path
// is a check that the store runs, then argument reading through the small helpers below, which
// tolerate short argument lists, then SetReal, SetText or ScriptValue_SetInt64. The handlers keep
// no state of their own; handles and ids travel through the script as 64-bit integers.
// Steam_RegisterBuiltins starts the store and then adds the table that makes the handlers
// callable.
#define STEAM_BUILTIN(name)                                                                                  \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

namespace
{
// Arguments past the ones given read as their neutral value rather than past the list.
int32_t Int(int argc, ScriptValue* args, int n, int32_t none = -1)
{
    // The default of -1 suits buffer and map arguments: steam_upload_score passes -1 as its
    // buffer, so steam_upload_score_buffer called without one acts the same. Callers pass 0
    // instead where the value is a size, score, sort order or page.
    return n < argc ? Arg_GetInt32(args, n) : none;
}
int64_t Int64(int argc, ScriptValue* args, int n)
{
    // Handles, item ids and user ids must come through here and not through Int, as Steam's are 64
    // bits wide and would lose their upper half. A missing one becomes 0.
    return n < argc ? Arg_GetInt64(args, n) : 0;
}
double Real(int argc, ScriptValue* args, int n)
{
    return n < argc ? Arg_GetReal(args, n) : 0.0;
}
const char* Text(int argc, ScriptValue* args, int n)
{
    const char* text = n < argc ? Arg_GetString(args, n) : nullptr;
    // Never null, which the callers rely on: many build a std::string straight from this pointer,
    // and doing that from null is undefined. A missing argument therefore looks the same as an
    // empty text.
    return text ? text : "";
}
// Force update is a boolean: true above 0.5.
bool Flag(int argc, ScriptValue* args, int n)
{
    // So 0.5 and -1 are both false here, while NumberFlag below takes both as true. The two are
    // not interchangeable.
    return Real(argc, args, n) > 0.5;
}
// The query flags are numbers handed on to the client's switches: any value but 0 turns one on.
bool NumberFlag(int argc, ScriptValue* args, int n)
{
    return Real(argc, args, n) != 0.0;
}

void SetReal(ScriptValue* result, double value)
{
    ScriptValue_SetReal(result, value);
}
void SetText(ScriptValue* result, const char* text)
{
    // Lets callers hand on a null text from a Steam interface; the script then gets an empty
    // string.
    ScriptValue_MakeString(result, text ? text : "");
}

steam::AppId ThisApp()
{
    // Asks the running client first and falls back to the id the store module holds when the utils
    // interface is absent.
    steam::Utils* utils = Steam_Utils();
    return utils ? utils->GetAppID() : Steam_AppId();
}

uint32_t AccountId()
{
    steam::User* user = Steam_User();
    // The cast keeps the low 32 bits of the 64-bit Steam id, which are the account number:
    // 76561197960265729 is 0x0110000100000001, so the account is 1. Without a user interface the
    // answer is 0.
    return user ? static_cast<uint32_t>(user->GetSteamID()) : 0;
}

// The query option built-ins: (query handle, value) -> 1 or 0. The handle is read first; the
// option reads its value.
template <typename Option> void QueryOption(ScriptValue* result, int argc, ScriptValue* args, Option option)
{
    steam::UGC* ugc = Steam_UGCInterface();
    // Scripts can tell the cases apart: -1 means the store is off or has no UGC interface, 0 means
    // the option call itself returned false. Past this line ugc is not null, so the options use it
    // without a check.
    if (!Steam_IsInitialised() || !ugc) return SetReal(result, -1);
    // The cast back to the unsigned handle type keeps all 64 bits, so a handle that the
    // create_query built-ins returned as a signed number, even a negative one, arrives here
    // unchanged.
    const auto query = static_cast<steam::UGCQueryHandle>(Int64(argc, args, 0));
    SetReal(result, option(ugc, query) ? 1 : 0);
}
} // namespace

// The neutral answer while the store is off: -1, or what the line says.
#define STEAM_OFF(...)                                                                                         \
    if (!Steam_IsInitialised())                                                                                \
    {                                                                                                          \
        __VA_ARGS__;                                                                                           \
        return;                                                                                                \
    }
// Used without a semicolon, since it expands to a whole if block. The return inside it leaves the
// built-in that uses it, so it stands first, before arguments are converted or a store module is
// called.
#define STEAM_OFF_NUMBER STEAM_OFF(SetReal(result, -1))

namespace
{

STEAM_BUILTIN(steam_activate_overlay)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamOverlay_Activate(Int(argc, args, 0)));
}
STEAM_BUILTIN(steam_is_overlay_enabled)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamOverlay_IsEnabled());
}
STEAM_BUILTIN(steam_is_overlay_activated)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamOverlay_IsActive());
}
STEAM_BUILTIN(steam_get_persona_name)
{
    STEAM_OFF(SetText(result, ""))
    SetText(result, SteamFriends_GetPersonaName().c_str());
}
STEAM_BUILTIN(steam_initialised)
{
    // Needs no guard, because the state of the store is itself the answer: 0 while it is off, not
    // -1.
    SetReal(result, Steam_IsInitialised() ? 1 : 0);
}
STEAM_BUILTIN(steam_is_cloud_enabled_for_app)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_CloudEnabledForApp());
}
STEAM_BUILTIN(steam_is_cloud_enabled_for_account)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_CloudEnabledForAccount());
}
STEAM_BUILTIN(steam_file_persisted)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_Persisted(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_get_quota_total)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_QuotaTotal());
}
STEAM_BUILTIN(steam_get_quota_free)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_QuotaFree());
}
STEAM_BUILTIN(steam_file_write)
{
    // Name and data are both copied into strings, so neither depends on the memory behind its
    // argument while the later ones are converted. The copy of the data ends at its first zero
    // byte, which also limits what can be written.
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    std::string data = Text(argc, args, 1);
    // The size never reaches past the text's own bytes.
    int32_t size = Int(argc, args, 2, 0);
    // Clamps to 0..data.size(): for the text "abc", a size of 10 becomes 3 and -5 becomes 0. The
    // negative test must come first, as casting -5 to size_t would give a huge number and the
    // second test would then pick the full length. A missing size counts as 0.
    if (size < 0) size = 0;
    if (static_cast<size_t>(size) > data.size()) size = static_cast<int32_t>(data.size());
    SetReal(result, SteamStorage_Write(name.c_str(), data.data(), size));
}
STEAM_BUILTIN(steam_file_write_file)
{
    STEAM_OFF_NUMBER
    std::string storeName = Text(argc, args, 0);
    // The store name is copied first, so converting the second argument cannot disturb it. The
    // second is converted last and can be passed on directly. The same pattern recurs in the
    // built-ins below that take a text and further arguments.
    SetReal(result, SteamStorage_WriteFile(storeName.c_str(), Text(argc, args, 1)));
}
STEAM_BUILTIN(steam_file_read)
{
    STEAM_OFF(SetText(result, ""))
    int32_t size = 0;
    // The buffer belongs to this function from here on. It is released with delete[] only after
    // SetText has read it, and delete[] on null does nothing. Since a null buffer also gives an
    // empty text, a script needs steam_file_exists to tell a missing file from an empty one.
    char* bytes = SteamStorage_Read(Text(argc, args, 0), &size);
    SetText(result, bytes ? bytes : "");
    delete[] bytes;
}
STEAM_BUILTIN(steam_file_delete)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_Delete(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_file_exists)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_Exists(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_file_size)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_Size(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_file_share)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStorage_Share(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_publish_workshop_file)
{
    STEAM_OFF_NUMBER
    std::string file = Text(argc, args, 0), preview = Text(argc, args, 1), title = Text(argc, args, 2);
    // The three texts before this one are held as copies; only the last is passed straight from
    // its argument, as no conversion follows it.
    SetReal(result, SteamWorkshop_Publish(file.c_str(), preview.c_str(), title.c_str(), Text(argc, args, 3)));
}
STEAM_BUILTIN(steam_is_screenshot_requested)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamScreenshots_TakeRequest());
}
STEAM_BUILTIN(steam_send_screenshot)
{
    STEAM_OFF_NUMBER
    std::string file = Text(argc, args, 0);
    const int32_t width = Int(argc, args, 1, 0);
    const int32_t height = Int(argc, args, 2, 0);
    // This calls the store module's function of the same name, not this built-in: STEAM_BUILTIN
    // puts F_ before the names it defines. The calls to steam_upload_score_buffer further down
    // work the same way.
    SetReal(result, static_cast<double>(steam_send_screenshot(file.c_str(), width, height)));
}
STEAM_BUILTIN(steam_is_user_logged_on)
{
    STEAM_OFF_NUMBER
    steam::User* user = Steam_User();
    // Without a user interface the answer is 0, the same as for a user who is not logged on; -1 is
    // kept for a store that is off.
    SetReal(result, user && user->BLoggedOn() ? 1 : 0);
}
STEAM_BUILTIN(steam_get_user_steam_id)
{
    // The id is returned as a 64-bit integer because a double cannot hold it exactly: ids near
    // 76561197960265729 lie above 2^53, where neighbouring doubles are 16 apart, so different
    // users could come out equal. The answer is -1 with the store off and 0 when it runs without a
    // user interface.
    STEAM_OFF(ScriptValue_SetInt64(result, -1))
    steam::User* user = Steam_User();
    ScriptValue_SetInt64(result, user ? static_cast<int64_t>(user->GetSteamID()) : 0);
}
STEAM_BUILTIN(steam_current_game_language)
{
    STEAM_OFF(SetText(result, ""))
    steam::Apps* apps = Steam_Apps();
    SetText(result, apps ? apps->GetCurrentGameLanguage() : "");
}
STEAM_BUILTIN(steam_available_languages)
{
    STEAM_OFF(SetText(result, ""))
    steam::Apps* apps = Steam_Apps();
    SetText(result, apps ? apps->GetAvailableGameLanguages() : "");
}
STEAM_BUILTIN(steam_activate_overlay_browser)
{
    // This built-in and the overlay_user and overlay_store ones below answer 0 while the store is
    // off, unlike steam_activate_overlay, which answers -1.
    STEAM_OFF(SetReal(result, 0))
    SetReal(result, SteamOverlay_ActivateWebPage(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_activate_overlay_user)
{
    STEAM_OFF(SetReal(result, 0))
    std::string dialog = Text(argc, args, 0);
    // The dialog name is already a copy here. C++ does not fix the order in which call arguments
    // are evaluated, so texts that must outlive another conversion are read in a statement of
    // their own.
    SetReal(result, SteamOverlay_ActivateUser(dialog.c_str(), static_cast<steam::SteamId>(Int64(argc, args, 1))));
}
STEAM_BUILTIN(steam_activate_overlay_store)
{
    STEAM_OFF(SetReal(result, 0))
    SetReal(result, SteamOverlay_ActivateStore(static_cast<steam::AppId>(Int(argc, args, 0, 0))));
}
STEAM_BUILTIN(steam_get_user_persona_name)
{
    // The result is a number, not the name itself, so the answer while the store is off is 0 and
    // not an empty text.
    STEAM_OFF(SetReal(result, 0))
    SetReal(result, SteamFriends_GetUserName(static_cast<steam::SteamId>(Int64(argc, args, 0))));
}
STEAM_BUILTIN(steam_set_achievement)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStats_SetAchievement(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_get_achievement)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStats_GetAchievement(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_clear_achievement)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStats_ClearAchievement(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_set_stat_int)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    SetReal(result, SteamStats_SetInt(name.c_str(), Int(argc, args, 1, 0)));
}
STEAM_BUILTIN(steam_set_stat_float)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    // The value is narrowed to float, the type of Steam's float stats, so large whole numbers lose
    // precision: 16777217 is stored as 16777216.
    SetReal(result, SteamStats_SetFloat(name.c_str(), static_cast<float>(Real(argc, args, 1))));
}
STEAM_BUILTIN(steam_set_stat_avg_rate)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    // The amount is narrowed to float but the length of the session stays a double, and both are
    // read in argument order before the call.
    const auto count = static_cast<float>(Real(argc, args, 1));
    const double seconds = Real(argc, args, 2);
    SetReal(result, SteamStats_SetAvgRate(name.c_str(), count, seconds));
}
STEAM_BUILTIN(steam_get_stat_int)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStats_GetInt(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_get_stat_float)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStats_GetFloat(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_get_stat_avg_rate)
{
    // Reads through the same call as steam_get_stat_float, because Steam hands out an average-rate
    // stat as a plain float; only setting one needs its own call.
    STEAM_OFF_NUMBER
    SetReal(result, SteamStats_GetFloat(Text(argc, args, 0)));
}
STEAM_BUILTIN(steam_reset_all_stats)
{
    // The result stays as it came, whether the reset ran or not.
    if (Steam_IsInitialised()) SteamStats_ResetAll(false);
}
STEAM_BUILTIN(steam_reset_all_stats_achievements)
{
    // The flag is the whole difference from steam_reset_all_stats: true clears the achievements as
    // well. Here too the result is left as it came.
    if (Steam_IsInitialised()) SteamStats_ResetAll(true);
}
STEAM_BUILTIN(steam_stats_ready)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamStats_Ready());
}
STEAM_BUILTIN(steam_create_leaderboard)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    const int32_t sort = Int(argc, args, 1, 0);
    const int32_t display = Int(argc, args, 2, 0);
    SetReal(result, SteamLeaderboard_Create(name.c_str(), sort, display));
}
STEAM_BUILTIN(steam_upload_score)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    // A plain upload is the general one with -1 for the buffer and false for force; the buffer and
    // ext variants below fill in one or both of these.
    SetReal(result, steam_upload_score_buffer(name.c_str(), Int(argc, args, 1, 0), -1, false));
}
STEAM_BUILTIN(steam_download_scores_around_user)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    const int32_t start = Int(argc, args, 1, 0);
    const int32_t end = Int(argc, args, 2, 0);
    // The second argument picks the kind of download: 1 around the user here, 0 for the global
    // list and 2 for friends in the two built-ins below. Around the user, Steam counts start and
    // end from the user's own rank, so -2 and 2 ask for up to five rows, and negative values must
    // pass through unclamped.
    SetReal(result, SteamLeaderboard_Download(name.c_str(), 1, start, end));
}
STEAM_BUILTIN(steam_download_scores)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    const int32_t start = Int(argc, args, 1, 0);
    const int32_t end = Int(argc, args, 2, 0);
    SetReal(result, SteamLeaderboard_Download(name.c_str(), 0, start, end));
}
// Takes no range: Steam ignores the range for a friends request, so both ends are passed as 0.
STEAM_BUILTIN(steam_download_friends_scores)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamLeaderboard_Download(Text(argc, args, 0), 2, 0, 0));
}
STEAM_BUILTIN(steam_upload_score_buffer)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    const int32_t score = Int(argc, args, 1, 0);
    const int32_t buffer = Int(argc, args, 2);
    SetReal(result, steam_upload_score_buffer(name.c_str(), score, buffer, false));
}
STEAM_BUILTIN(steam_upload_score_ext)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    const int32_t score = Int(argc, args, 1, 0);
    // Force is read with Flag, so it needs a value above 0.5; a missing argument reads as 0.0 and
    // leaves force off.
    const bool force = Flag(argc, args, 2);
    SetReal(result, steam_upload_score_buffer(name.c_str(), score, -1, force));
}
STEAM_BUILTIN(steam_upload_score_buffer_ext)
{
    STEAM_OFF_NUMBER
    std::string name = Text(argc, args, 0);
    const int32_t score = Int(argc, args, 1, 0);
    const int32_t buffer = Int(argc, args, 2);
    const bool force = Flag(argc, args, 3);
    SetReal(result, steam_upload_score_buffer(name.c_str(), score, buffer, force));
}
STEAM_BUILTIN(steam_get_app_id)
{
    STEAM_OFF_NUMBER
    SetReal(result, ThisApp());
}
STEAM_BUILTIN(steam_get_user_account_id)
{
    STEAM_OFF_NUMBER
    SetReal(result, AccountId());
}
STEAM_BUILTIN(steam_ugc_download)
{
    STEAM_OFF_NUMBER
    const auto file = static_cast<steam::UGCHandle>(Int64(argc, args, 0));
    SetReal(result, SteamUGC_Download(file, Text(argc, args, 1)));
}
STEAM_BUILTIN(steam_ugc_create_item)
{
    STEAM_OFF_NUMBER
    const auto app = static_cast<steam::AppId>(Int(argc, args, 0, 0));
    const int32_t fileType = Int(argc, args, 1, 0);
    SetReal(result, SteamUGC_CreateItem(app, fileType));
}
STEAM_BUILTIN(steam_ugc_start_item_update)
{
    // Unlike its neighbours this does not write -1 while the store is off: the result stays as it
    // came.
    if (!Steam_IsInitialised()) return;
    const auto app = static_cast<steam::AppId>(Int(argc, args, 0, 0));
    const auto item = static_cast<steam::PublishedFileId>(Int64(argc, args, 1));
    // The update handle is a full 64-bit value and goes out as an integer, not a real. The
    // set_item and submit built-ins below cast it back to the same bits, so a script must pass it
    // on unchanged.
    ScriptValue_SetInt64(result, static_cast<int64_t>(SteamUGC_StartItemUpdate(app, item)));
}
STEAM_BUILTIN(steam_ugc_set_item_title)
{
    STEAM_OFF_NUMBER
    const auto update = static_cast<steam::UGCUpdateHandle>(Int64(argc, args, 0));
    SetReal(result, SteamUGC_SetItemTitle(update, Text(argc, args, 1)));
}
STEAM_BUILTIN(steam_ugc_set_item_description)
{
    STEAM_OFF_NUMBER
    const auto update = static_cast<steam::UGCUpdateHandle>(Int64(argc, args, 0));
    SetReal(result, SteamUGC_SetItemDescription(update, Text(argc, args, 1)));
}
STEAM_BUILTIN(steam_ugc_set_item_visibility)
{
    STEAM_OFF_NUMBER
    const auto update = static_cast<steam::UGCUpdateHandle>(Int64(argc, args, 0));
    SetReal(result, SteamUGC_SetItemVisibility(update, Int(argc, args, 1, 0)));
}
STEAM_BUILTIN(steam_ugc_set_item_tags)
{
    STEAM_OFF_NUMBER
    // The handle first: its conversion may run code that changes the array, whose texts the
    // tag list points into.
    const auto update = static_cast<steam::UGCUpdateHandle>(Int64(argc, args, 0));
    // Holds borrowed pointers into the script array, not copies, so nothing that could change the
    // array may run between filling the list and the SteamUGC_SetItemTags call.
    std::vector<const char*> tags;
    // An argument that is missing, is not an array or has no rows leaves the list empty, and the
    // call below is still made with it.
    if (argc > 1 && args[1].Is(ValueKind::Array) && args[1].arr && args[1].arr->rowCount > 0)
    {
        const ArrayRow& row = args[1].arr->rows[0];
        // Only the first row is read, and entries that are not strings are skipped, not converted:
        // the row "maps", 5, "hard" gives the two tags "maps" and "hard".
        for (int32_t i = 0; i < row.length; ++i)
            if (row.values[i].Is(ValueKind::String) && ScriptValue_GetStringText(&row.values[i]))
                tags.push_back(ScriptValue_GetStringText(&row.values[i]));
    }
    SetReal(result, SteamUGC_SetItemTags(update, tags));
}
STEAM_BUILTIN(steam_ugc_set_item_content)
{
    STEAM_OFF_NUMBER
    const auto update = static_cast<steam::UGCUpdateHandle>(Int64(argc, args, 0));
    SetReal(result, SteamUGC_SetItemContent(update, Text(argc, args, 1)));
}
STEAM_BUILTIN(steam_ugc_set_item_preview)
{
    STEAM_OFF_NUMBER
    const auto update = static_cast<steam::UGCUpdateHandle>(Int64(argc, args, 0));
    SetReal(result, SteamUGC_SetItemPreview(update, Text(argc, args, 1)));
}
STEAM_BUILTIN(steam_ugc_submit_item_update)
{
    STEAM_OFF_NUMBER
    const auto update = static_cast<steam::UGCUpdateHandle>(Int64(argc, args, 0));
    SetReal(result, SteamUGC_SubmitItemUpdate(update, Text(argc, args, 1)));
}
STEAM_BUILTIN(steam_ugc_get_item_update_progress)
{
    STEAM_OFF_NUMBER
    const auto update = static_cast<steam::UGCUpdateHandle>(Int64(argc, args, 0));
    // Read after the handle and before the call, which fixes the order of the conversions. A
    // missing map is passed on as -1.
    const int32_t map = Int(argc, args, 1);
    SetReal(result, SteamUGC_GetItemUpdateProgress(update, map));
}
STEAM_BUILTIN(steam_ugc_subscribe_item)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamUGC_SubscribeItem(static_cast<steam::PublishedFileId>(Int64(argc, args, 0))));
}
STEAM_BUILTIN(steam_ugc_unsubscribe_item)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamUGC_UnsubscribeItem(static_cast<steam::PublishedFileId>(Int64(argc, args, 0))));
}
STEAM_BUILTIN(steam_ugc_num_subscribed_items)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamUGC_NumSubscribedItems());
}
STEAM_BUILTIN(steam_ugc_get_subscribed_items)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamUGC_GetSubscribedItems(Int(argc, args, 0)));
}
STEAM_BUILTIN(steam_ugc_get_item_install_info)
{
    STEAM_OFF_NUMBER
    const auto item = static_cast<steam::PublishedFileId>(Int64(argc, args, 0));
    const int32_t map = Int(argc, args, 1);
    SetReal(result, SteamUGC_GetItemInstallInfo(item, map));
}
STEAM_BUILTIN(steam_ugc_get_item_update_info)
{
    STEAM_OFF_NUMBER
    const auto item = static_cast<steam::PublishedFileId>(Int64(argc, args, 0));
    const int32_t map = Int(argc, args, 1);
    SetReal(result, SteamUGC_GetItemUpdateInfo(item, map));
}
STEAM_BUILTIN(steam_ugc_request_item_details)
{
    STEAM_OFF_NUMBER
    const auto item = static_cast<steam::PublishedFileId>(Int64(argc, args, 0));
    // A missing age counts as 0. The cast to unsigned turns a negative one into a very large age:
    // -1 becomes 4294967295.
    const auto maxAge = static_cast<uint32_t>(Int(argc, args, 1, 0));
    SetReal(result, SteamUGC_RequestItemDetails(item, maxAge));
}
STEAM_BUILTIN(steam_ugc_create_query_user)
{
    // The query built-ins return the handle as a 64-bit integer, and -1 has the same bits as
    // Steam's invalid query handle, so a failed creation and a store that is off look alike to the
    // script.
    STEAM_OFF(ScriptValue_SetInt64(result, -1))
    const int32_t list = Int(argc, args, 0, 0);
    const int32_t matching = Int(argc, args, 1, 0);
    const int32_t sort = Int(argc, args, 2, 0);
    const auto page = static_cast<uint32_t>(Int(argc, args, 3, 0));
    // The short form fills in what the ex form below takes from the script: the current user's
    // account, 0 for the creator app and this game as the consumer app.
    ScriptValue_SetInt64(result, static_cast<int64_t>(
                                     SteamUGC_CreateQueryUser(AccountId(), list, matching, sort, 0, ThisApp(), page)));
}
STEAM_BUILTIN(steam_ugc_create_query_user_ex)
{
    STEAM_OFF(ScriptValue_SetInt64(result, -1))
    const int32_t list = Int(argc, args, 0, 0);
    const int32_t matching = Int(argc, args, 1, 0);
    const int32_t sort = Int(argc, args, 2, 0);
    const auto page = static_cast<uint32_t>(Int(argc, args, 3, 0));
    const auto account = static_cast<uint32_t>(Int(argc, args, 4, 0));
    const auto creator = static_cast<steam::AppId>(Int(argc, args, 5, 0));
    const auto consumer = static_cast<steam::AppId>(Int(argc, args, 6, 0));
    ScriptValue_SetInt64(result, static_cast<int64_t>(
                                     SteamUGC_CreateQueryUser(account, list, matching, sort, creator, consumer, page)));
}
STEAM_BUILTIN(steam_ugc_create_query_all)
{
    STEAM_OFF(ScriptValue_SetInt64(result, -1))
    const int32_t queryType = Int(argc, args, 0, 0);
    const int32_t matching = Int(argc, args, 1, 0);
    const auto page = static_cast<uint32_t>(Int(argc, args, 2, 0));
    // As with the user query, the creator app is 0 and the consumer is this game;
    // steam_ugc_create_query_all_ex takes both from arguments 3 and 4, creator first.
    ScriptValue_SetInt64(result,
                         static_cast<int64_t>(SteamUGC_CreateQueryAll(queryType, matching, 0, ThisApp(), page)));
}
STEAM_BUILTIN(steam_ugc_create_query_all_ex)
{
    STEAM_OFF(ScriptValue_SetInt64(result, -1))
    const int32_t queryType = Int(argc, args, 0, 0);
    const int32_t matching = Int(argc, args, 1, 0);
    const auto page = static_cast<uint32_t>(Int(argc, args, 2, 0));
    const auto creator = static_cast<steam::AppId>(Int(argc, args, 3, 0));
    const auto consumer = static_cast<steam::AppId>(Int(argc, args, 4, 0));
    ScriptValue_SetInt64(result,
                         static_cast<int64_t>(SteamUGC_CreateQueryAll(queryType, matching, creator, consumer, page)));
}
STEAM_BUILTIN(steam_ugc_query_set_cloud_filename_filter)
{
    // The lambda captures by reference, which holds because QueryOption runs it before returning.
    // The text is converted inside it, so that happens after the handle is read and not at all
    // when the store is off.
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->SetCloudFileNameFilter(q, Text(argc, args, 1)); });
}
STEAM_BUILTIN(steam_ugc_query_set_match_any_tag)
{
    // Goes through NumberFlag, so 0.3 or -1 also turns the option on; a missing argument turns it
    // off.
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->SetMatchAnyTag(q, NumberFlag(argc, args, 1)); });
}
STEAM_BUILTIN(steam_ugc_query_set_search_text)
{
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->SetSearchText(q, Text(argc, args, 1)); });
}
STEAM_BUILTIN(steam_ugc_query_set_ranked_by_trend_days)
{
    // The day count is cast to unsigned with no range check, so -1 would reach Steam as
    // 4294967295.
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->SetRankedByTrendDays(q, static_cast<uint32_t>(Int(argc, args, 1, 0))); });
}
STEAM_BUILTIN(steam_ugc_query_add_required_tag)
{
    // Adds to the query and replaces nothing: a script calls this once for each tag, before it
    // sends the query.
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->AddRequiredTag(q, Text(argc, args, 1)); });
}
STEAM_BUILTIN(steam_ugc_query_add_excluded_tag)
{
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->AddExcludedTag(q, Text(argc, args, 1)); });
}
STEAM_BUILTIN(steam_ugc_query_set_return_long_description)
{
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->SetReturnLongDescription(q, NumberFlag(argc, args, 1)); });
}
STEAM_BUILTIN(steam_ugc_query_set_return_total_only)
{
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->SetReturnTotalOnly(q, NumberFlag(argc, args, 1)); });
}
STEAM_BUILTIN(steam_ugc_query_set_allow_cached_response)
{
    // The value is an age in seconds, not a switch, so it is read as a number and not with
    // NumberFlag like the two options above.
    QueryOption(result, argc, args, [&](steam::UGC* u, steam::UGCQueryHandle q)
                { return u->SetAllowCachedResponse(q, static_cast<uint32_t>(Int(argc, args, 1, 0))); });
}
STEAM_BUILTIN(steam_ugc_send_query)
{
    STEAM_OFF_NUMBER
    SetReal(result, SteamUGC_SendQuery(static_cast<steam::UGCQueryHandle>(Int64(argc, args, 0))));
}
} // namespace

void Steam_RegisterBuiltins()
{
    // Runs before the rows are added, and they are added whatever its outcome: with no client the
    // steam_* functions still exist and give their answers for a store that is off.
    Steam_Init();
    // Static, so the table lives as long as the program and stays valid after this function
    // returns. A new built-in needs both a STEAM_BUILTIN body above and a row here; without the
    // row, scripts cannot reach it.
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(steam_activate_overlay, 1),
        BUILTIN_ROW(steam_is_overlay_enabled, 0),
        BUILTIN_ROW(steam_is_overlay_activated, 0),
        BUILTIN_ROW(steam_get_persona_name, 0),
        BUILTIN_ROW(steam_initialised, 0),
        BUILTIN_ROW(steam_is_cloud_enabled_for_app, 0),
        BUILTIN_ROW(steam_is_cloud_enabled_for_account, 0),
        BUILTIN_ROW(steam_file_persisted, 1),
        BUILTIN_ROW(steam_get_quota_total, 0),
        BUILTIN_ROW(steam_get_quota_free, 0),
        BUILTIN_ROW(steam_file_write, 3),
        BUILTIN_ROW(steam_file_write_file, 2),
        BUILTIN_ROW(steam_file_read, 1),
        BUILTIN_ROW(steam_file_delete, 1),
        BUILTIN_ROW(steam_file_exists, 1),
        BUILTIN_ROW(steam_file_size, 1),
        BUILTIN_ROW(steam_file_share, 1),
        BUILTIN_ROW(steam_publish_workshop_file, 4),
        BUILTIN_ROW(steam_is_screenshot_requested, 0),
        BUILTIN_ROW(steam_send_screenshot, 3),
        BUILTIN_ROW(steam_is_user_logged_on, 0),
        BUILTIN_ROW(steam_get_user_steam_id, 0),
        BUILTIN_ROW(steam_current_game_language, 1),
        BUILTIN_ROW(steam_available_languages, 1),
        BUILTIN_ROW(steam_activate_overlay_browser, 1),
        BUILTIN_ROW(steam_activate_overlay_user, 2),
        BUILTIN_ROW(steam_activate_overlay_store, 1),
        BUILTIN_ROW(steam_get_user_persona_name, 1),
        BUILTIN_ROW(steam_set_achievement, 1),
        BUILTIN_ROW(steam_get_achievement, 1),
        BUILTIN_ROW(steam_clear_achievement, 1),
        BUILTIN_ROW(steam_set_stat_int, 2),
        BUILTIN_ROW(steam_set_stat_float, 2),
        BUILTIN_ROW(steam_set_stat_avg_rate, 3),
        BUILTIN_ROW(steam_get_stat_int, 1),
        BUILTIN_ROW(steam_get_stat_float, 1),
        BUILTIN_ROW(steam_get_stat_avg_rate, 1),
        BUILTIN_ROW(steam_reset_all_stats, 0),
        BUILTIN_ROW(steam_reset_all_stats_achievements, 0),
        BUILTIN_ROW(steam_stats_ready, 0),
        BUILTIN_ROW(steam_create_leaderboard, 3),
        BUILTIN_ROW(steam_upload_score, 2),
        BUILTIN_ROW(steam_download_scores_around_user, 3),
        BUILTIN_ROW(steam_download_scores, 3),
        BUILTIN_ROW(steam_download_friends_scores, 1),
        BUILTIN_ROW(steam_upload_score_buffer, 3),
        BUILTIN_ROW(steam_upload_score_ext, 3),
        BUILTIN_ROW(steam_upload_score_buffer_ext, 4),
        BUILTIN_ROW(steam_get_app_id, 0),
        BUILTIN_ROW(steam_get_user_account_id, 0),
        BUILTIN_ROW(steam_ugc_download, 2),
        BUILTIN_ROW(steam_ugc_create_item, 2),
        BUILTIN_ROW(steam_ugc_start_item_update, 2),
        BUILTIN_ROW(steam_ugc_set_item_title, 2),
        BUILTIN_ROW(steam_ugc_set_item_description, 2),
        BUILTIN_ROW(steam_ugc_set_item_visibility, 2),
        BUILTIN_ROW(steam_ugc_set_item_tags, 2),
        BUILTIN_ROW(steam_ugc_set_item_content, 2),
        BUILTIN_ROW(steam_ugc_set_item_preview, 2),
        BUILTIN_ROW(steam_ugc_submit_item_update, 2),
        BUILTIN_ROW(steam_ugc_get_item_update_progress, 1),
        BUILTIN_ROW(steam_ugc_subscribe_item, 1),
        BUILTIN_ROW(steam_ugc_unsubscribe_item, 1),
        BUILTIN_ROW(steam_ugc_num_subscribed_items, 0),
        BUILTIN_ROW(steam_ugc_get_subscribed_items, 1),
        BUILTIN_ROW(steam_ugc_get_item_install_info, 2),
        BUILTIN_ROW(steam_ugc_get_item_update_info, 2),
        BUILTIN_ROW(steam_ugc_request_item_details, 2),
        BUILTIN_ROW(steam_ugc_create_query_user, 4),
        BUILTIN_ROW(steam_ugc_create_query_user_ex, 7),
        BUILTIN_ROW(steam_ugc_create_query_all, 3),
        BUILTIN_ROW(steam_ugc_create_query_all_ex, 5),
        BUILTIN_ROW(steam_ugc_query_set_cloud_filename_filter, 2),
        BUILTIN_ROW(steam_ugc_query_set_match_any_tag, 2),
        BUILTIN_ROW(steam_ugc_query_set_search_text, 2),
        BUILTIN_ROW(steam_ugc_query_set_ranked_by_trend_days, 2),
        BUILTIN_ROW(steam_ugc_query_add_required_tag, 2),
        BUILTIN_ROW(steam_ugc_query_add_excluded_tag, 2),
        BUILTIN_ROW(steam_ugc_query_set_return_long_description, 2),
        BUILTIN_ROW(steam_ugc_query_set_return_total_only, 2),
        BUILTIN_ROW(steam_ugc_query_set_allow_cached_response, 2),
        BUILTIN_ROW(steam_ugc_send_query, 1),
    };
    Function_AddRows(rows);
}
