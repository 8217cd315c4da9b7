// Function_Win8: the unsupported-platform stubs and their notices.
#include "Files/Function/Function_Win8.h"

#include <cstddef>
#include <utility>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"

namespace
{
// Keeps script calls for Windows 8, UWP, Windows Phone tiles and local push notifications callable
// where those features are absent. Three registration functions bind the script names to a few
// stubs, many names sharing one. A stub does no platform work: it typically prints a notice to the
// debug console and answers a fixed 0 or -1, though some print nothing or leave the result alone.
// The phone-tile stubs that take file names or texts also look at their arguments, to choose
// between the notice and a usage line.
constexpr const char* PHONE_NOTICE = "Windows Phone functionality not supported on this platform\n";

// Drops whatever result held, then stores 0, so a script that uses the answer gets a number.
void SetZero(ScriptValue* result)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, 0.0);
}

// The parameter list of a built-in, shared so that the stubs keep the one signature the
// registration calls expect. Both macros are undefined at the end of the namespace.
#define STUB_ARGS ScriptValue *result, CInstance *self, CInstance *other, int argc, ScriptValue *args
// Covers everything but result, which most stubs write; a stub that does not write it adds
// (void)result itself.
#define STUB_UNUSED (void)self, (void)other, (void)argc, (void)args

// One function serves all the names in WINDOWS8_NAMES. It cannot tell which of them was called, so
// the notice names the platform only.
void Windows8Stub(STUB_ARGS)
{
    STUB_UNUSED;
    DebugConsole->Printf("Windows8 functionality not supported\n");
    SetZero(result);
}

void UwpStub(STUB_ARGS)
{
    STUB_UNUSED;
    DebugConsole->Printf("Windows UWP functionality not supported\n");
    SetZero(result);
}

// Only names are listed, since all of them share a stub and a registration count. A new name here
// needs no other code than the number in the assertion below.
const char* const WINDOWS8_NAMES[] = {"win8_livetile_tile_notification",
                                      "win8_livetile_tile_clear",
                                      "win8_livetile_badge_notification",
                                      "win8_livetile_badge_clear",
                                      "win8_livetile_queue_enable",
                                      "win8_appbar_enable",
                                      "win8_appbar_add_element",
                                      "win8_appbar_remove_element",
                                      "win8_share_image",
                                      "win8_share_screenshot",
                                      "win8_share_file",
                                      "win8_share_url",
                                      "win8_share_text",
                                      "win8_settingscharm_add_entry",
                                      "win8_settingscharm_add_html_entry",
                                      "win8_settingscharm_add_xaml_entry",
                                      "win8_settingscharm_set_xaml_property",
                                      "win8_settingscharm_get_xaml_property",
                                      "win8_settingscharm_remove_entry",
                                      "win8_search_enable",
                                      "win8_search_disable",
                                      "win8_search_add_suggestions",
                                      "win8_device_touchscreen_available",
                                      "win8_secondarytile_pin",
                                      "win8_secondarytile_delete",
                                      "win8_secondarytile_badge_notification",
                                      "win8_livetile_notification_begin",
                                      "win8_livetile_notification_secondary_begin",
                                      "win8_livetile_notification_expiry",
                                      "win8_livetile_notification_tag",
                                      "win8_livetile_notification_text_add",
                                      "win8_livetile_notification_image_add",
                                      "win8_livetile_notification_end"};
// Pins the length, so a name dropped or added by accident stops the build instead of quietly
// changing what scripts can call.
static_assert(sizeof WINDOWS8_NAMES / sizeof WINDOWS8_NAMES[0] == 33);

// Kept apart from the win8_ list because these names print a different notice.
const char* const UWP_NAMES[] = {"uwp_livetile_tile_clear",
                                 "uwp_livetile_badge_notification",
                                 "uwp_livetile_badge_clear",
                                 "uwp_livetile_queue_enable",
                                 "uwp_secondarytile_pin",
                                 "uwp_secondarytile_delete",
                                 "uwp_secondarytile_badge_notification",
                                 "uwp_secondarytile_tile_clear",
                                 "uwp_secondarytile_badge_clear",
                                 "uwp_livetile_notification_begin",
                                 "uwp_livetile_notification_secondary_begin",
                                 "uwp_livetile_notification_expiry",
                                 "uwp_livetile_notification_tag",
                                 "uwp_livetile_notification_text_add",
                                 "uwp_livetile_notification_image_add",
                                 "uwp_livetile_notification_end",
                                 "uwp_livetile_notification_template_add",
                                 "uwp_appbar_enable",
                                 "uwp_appbar_add_element",
                                 "uwp_appbar_remove_element",
                                 "uwp_device_touchscreen_available"};
static_assert(sizeof UWP_NAMES / sizeof UWP_NAMES[0] == 21);

// The one-argument phone-tile names with the parameter their usage text names.
struct PhoneTileRow
{
    // Serves both as the name registered for scripts and as the name printed in the usage line.
    const char* name;
    const char* parameter;
};
constexpr PhoneTileRow PHONE_TILE_ROWS[] = {
    {"winphone_tile_title", "title"},
    {"winphone_tile_back_title", "title"},
    {"winphone_tile_back_content", "content"},
    {"winphone_tile_back_content_wide", "content"},
    {"winphone_tile_small_background_image", "filename"},
    {"winphone_tile_back_image", "filename"},
    {"winphone_tile_back_image_wide", "filename"},
    {"winphone_tile_front_image", "filename"},
    {"winphone_tile_front_image_small", "filename"},
    {"winphone_tile_front_image_wide", "filename"},
    {"winphone_tile_icon_image", "filename"},
    {"winphone_tile_small_icon_image", "filename"},
};
// Taken from the table itself, so adding a row is enough to get it a stub and a registration.
constexpr size_t PHONE_TILE_COUNT = sizeof PHONE_TILE_ROWS / sizeof PHONE_TILE_ROWS[0];

// One stub per row, so that each names itself in its usage text.
template <size_t I> void PhoneTileStub(STUB_ARGS)
{
    (void)self, (void)other;
    // The count is tested first, so args[0] is not read when the call has no arguments. The value
    // must already be a string, as nothing is converted: winphone_tile_title(5) prints "incorrect
    // arguments to winphone_tile_title( title )".
    if (argc == 1 && args[0].Is(ValueKind::String))
        DebugConsole->Printf("%s", PHONE_NOTICE);
    else
        DebugConsole->Printf("incorrect arguments to %s( %s )\n", PHONE_TILE_ROWS[I].name,
                             PHONE_TILE_ROWS[I].parameter);
    // Runs after either branch, so a wrong call answers 0 just as a correct one does.
    SetZero(result);
}

template <size_t... I> void AddPhoneTileRows(std::index_sequence<I...>)
{
    (Function_Add(PHONE_TILE_ROWS[I].name, PhoneTileStub<I>, 1, false), ...);
}

// Accepts one to nine file names. Only the first must already be a string; a bad call prints the
// usage line and also raises an action error, which the one-argument stubs do not do.
void PhoneTileCycleImages(STUB_ARGS)
{
    (void)self, (void)other;
    // Set before the checks, so both the early return and the error path answer 0.
    SetZero(result);
    if (argc >= 1 && argc <= 9 && args[0].Is(ValueKind::String))
    {
        // Each argument is still read as a string and the text dropped, so whatever reading a
        // non-string argument sets off happens here too.
        for (int i = 0; i < argc; ++i)
            (void)Arg_GetString(args, i);
        DebugConsole->Printf("%s", PHONE_NOTICE);
        return;
    }
    DebugConsole->Printf(
        "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    Error_ReportAction("Illegal argument count", false);
}

// Leaves result exactly as it was passed in; PhoneTileZero is the variant that stores 0.
void PhoneTileNoResult(STUB_ARGS)
{
    STUB_UNUSED, (void)result;
    DebugConsole->Printf("%s", PHONE_NOTICE);
}

void PhoneTileZero(STUB_ARGS)
{
    STUB_UNUSED;
    DebugConsole->Printf("%s", PHONE_NOTICE);
    SetZero(result);
}

// Ignores its four registered arguments: nothing is scheduled, and the script gets 0 after the
// notice.
void PushLocalNotification(STUB_ARGS)
{
    STUB_UNUSED;
    DebugConsole->Printf("Push notification functionality not supported on this platform\n");
    SetZero(result);
}

// Prints nothing, unlike the other stubs, and answers -1 for reading, cancelling and badge calls
// alike.
void PushMinusOne(STUB_ARGS)
{
    STUB_UNUSED;
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, -1.0);
}
#undef STUB_ARGS
#undef STUB_UNUSED
} // namespace

// Both lists are registered with -1 in place of a fixed argument count; the two stubs never look
// at argc or args, so the number passed makes no difference to them.
void Win8_RegisterBuiltins()
{
    for (const char* name : WINDOWS8_NAMES)
        Function_Add(name, Windows8Stub, -1, false);
    for (const char* name : UWP_NAMES)
        Function_Add(name, UwpStub, -1, false);
}

// Counts are fixed here, from 0 for reading the badge number to 4 for push_local_notification,
// although the stubs themselves do not check them.
void Push_RegisterBuiltins()
{
    StartupConsole->Printf("InitPushFunctions...");
    const BuiltinRow rows[] = {
        {"push_local_notification", PushLocalNotification, 4},
        {"push_get_first_local_notification", PushMinusOne, 1},
        {"push_get_next_local_notification", PushMinusOne, 1},
        {"push_cancel_local_notification", PushMinusOne, 1},
        {"push_get_application_badge_number", PushMinusOne, 0},
        {"push_set_application_badge_number", PushMinusOne, 1},
    };
    Function_AddRows(rows);
}

// The one-argument names come from the table and are added first; the rest are listed here with
// -1. Of these, only winphone_tile_cycle_images checks its count itself.
void WinPhone_RegisterBuiltins()
{
    AddPhoneTileRows(std::make_index_sequence<PHONE_TILE_COUNT>{});
    const BuiltinRow rows[] = {
        {"winphone_tile_cycle_images", PhoneTileCycleImages, -1},
        {"winphone_tile_count", PhoneTileNoResult, -1},
        {"winphone_tile_background_color", PhoneTileNoResult, -1},
        {"winphone_tile_background_colour", PhoneTileNoResult, -1},
        {"winphone_tile_wide_content", PhoneTileZero, -1},
    };
    Function_AddRows(rows);
}

// Empty body: calling it has no effect.
void Push_AsyncHook() {}
