// Function_Display: the display_* and window_* built-ins over the display services and the
// main window's operations, and their two runs of rows in the drawing family.
#include "Files/Function/Function_Display.h"

#include <cstdint>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/IO/IO_Pointer.h"
#include "Platform/MemoryManager.h"

namespace
{
// Turns script calls into calls on the display, window and timing services and puts the answer in
// the script's result value. A built-in that reads arguments first asks Function_ArgsPassed for
// the count and leaves, with the result untouched, when that says no; it then converts the
// arguments, runs the operation and, if it has an answer, stores it. This macro gives all the
// functions one signature, so that they fit a BuiltinRow. The two registration functions at the
// end tie script names to the functions and must stay in their order, since they share the ROW
// macro.
#define DISPLAY_BUILTIN(name)                                                                                \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

// Stores a number as the answer of a built-in. The release comes first: setting the number over a
// string or array still held by the value would lose track of it.
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The built-ins convert their values in argument order, each into a local before the operation
// runs (the order a call's own arguments are evaluated in is the compiler's), so a type error
// names the first value that does not convert.
int32_t I(const ScriptValue* args, int n)
{
    return Arg_GetInt32(args, n);
}
bool B(const ScriptValue* args, int n)
{
    return Arg_GetBool(args, n);
}

// ---- Display --------------------------------------------------------------------------------

DISPLAY_BUILTIN(display_get_width)
{
    SetReal(result, Display_GetWidth());
}
DISPLAY_BUILTIN(display_get_height)
{
    SetReal(result, Display_GetHeight());
}
DISPLAY_BUILTIN(display_get_colordepth)
{
    SetReal(result, Display_GetColourDepth());
}
DISPLAY_BUILTIN(display_get_frequency)
{
    SetReal(result, Display_GetFrequency());
}
// The runner is a desktop platform: always landscape.
DISPLAY_BUILTIN(display_get_orientation)
{
    SetReal(result, 0);
}

// Mode changes: the answer is whether the change was made; the display is reset either way.
DISPLAY_BUILTIN(display_set_size)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    // Declarators of one declaration are initialised from left to right, so w is converted before
    // h. Written as two arguments of one call, the conversions would have no fixed order.
    const int32_t w = I(args, 0), h = I(args, 1);
    // The outcome is kept in a local, because the reset has to run before the result is written
    // and must not depend on it.
    const bool changed = Display_SetSize(w, h);
    GR_ResetDisplay();
    SetReal(result, changed ? 1 : 0);
}
DISPLAY_BUILTIN(display_set_colordepth)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // With a single argument there is no order to keep, so the conversion can stand inside the
    // call.
    const bool changed = Display_SetColourDepth(I(args, 0));
    GR_ResetDisplay();
    SetReal(result, changed ? 1 : 0);
}
DISPLAY_BUILTIN(display_set_frequency)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const bool changed = Display_SetFrequency(I(args, 0));
    GR_ResetDisplay();
    SetReal(result, changed ? 1 : 0);
}
DISPLAY_BUILTIN(display_set_all)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // Scripts give the refresh rate before the colour depth. display_test_all reads its four
    // values in the same order, so the two must change together.
    const int32_t w = I(args, 0), h = I(args, 1), frequency = I(args, 2), bits = I(args, 3);
    const bool changed = Display_ChangeMode(w, h, frequency, bits);
    GR_ResetDisplay();
    SetReal(result, changed ? 1 : 0);
}
DISPLAY_BUILTIN(display_test_all)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const int32_t w = I(args, 0), h = I(args, 1), frequency = I(args, 2), bits = I(args, 3);
    // This is a question and changes no mode, so no GR_ResetDisplay follows as it does in
    // display_set_all.
    SetReal(result, Display_TestMode(w, h, frequency, bits) ? 1 : 0);
}

// The anti-aliasing level (its low byte, kept only when the device supports it) and vsync,
// then a display reset at the start of the next frame. Registered with one argument: without
// the second the vsync setting stays as it is.
DISPLAY_BUILTIN(display_reset)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The mask keeps the low eight bits: 260 (0x104) becomes 4, and -1 becomes 255.
    GR_Display_SetAALevel(I(args, 0) & 0xFF);
    // The count check vouches for one argument, so args[1] may be read only when argc is above 1.
    // Otherwise the present setting is handed back to its own setter.
    GR_Display_SetVSync(argc > 1 ? B(args, 1) : g_Display.vsync);
    // No reset runs here, unlike in the mode setters; the counter is set and the work left for
    // later. It is assigned, not added to, so several calls in one frame still leave it at 1.
    g_DisplayResetCountdown = 1;
}

DISPLAY_BUILTIN(display_mouse_get_x)
{
    SetReal(result, Display_GetMouseX());
}
DISPLAY_BUILTIN(display_mouse_get_y)
{
    SetReal(result, Display_GetMouseY());
}
DISPLAY_BUILTIN(display_mouse_set)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t x = I(args, 0), y = I(args, 1);
    // The result is not written: the call moves the pointer and has no answer to give.
    Display_SetMouse(x, y);
}

// Timing method 0 paces frames by sleeping, 1 by vertical blanks; other values change nothing.
DISPLAY_BUILTIN(display_set_timing_method)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    const int32_t method = I(args, 0);
    // Method 0 passes true and method 1 passes false. A value such as 2 or -1 skips the call, so
    // the earlier choice stays in force.
    if (method == 0 || method == 1) GR_Display_SetSleepTiming(method == 0);
}
DISPLAY_BUILTIN(display_get_timing_method)
{
    // The mapping of display_set_timing_method turned round: a set sleepTiming flag reads as 0, a
    // clear one as 1. Change both together.
    SetReal(result, g_Display.sleepTiming ? 0 : 1);
}

// Any margin is stored; it reads back as an unsigned number.
DISPLAY_BUILTIN(display_set_sleep_margin)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Timing_SetSleepMargin(I(args, 0));
}
DISPLAY_BUILTIN(display_get_sleep_margin)
{
    // The cast to unsigned comes before the one to double, so a margin of -1 reads as 4294967295.
    // A double holds any 32-bit value exactly.
    SetReal(result, static_cast<double>(static_cast<uint32_t>(Timing_GetSleepMargin())));
}

// Settings of other platforms: no effect, the answer is 0.
DISPLAY_BUILTIN(display_answer_zero)
{
    // Several rows share this function, some of them listed with an argument. It never looks at
    // args, so the value passed there has no influence.
    SetReal(result, 0);
}

// ---- Window -----------------------------------------------------------------------------------

// Settings of other platforms that leave the result as it was.
DISPLAY_BUILTIN(window_nothing) {}

DISPLAY_BUILTIN(window_get_visible)
{
    // The row window_set_visible leads to F_window_nothing, so a script cannot change this flag
    // through it.
    SetReal(result, Window_Visible ? 1 : 0);
}
DISPLAY_BUILTIN(window_set_fullscreen)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Window_SetFullscreen(B(args, 0));
}
DISPLAY_BUILTIN(window_get_fullscreen)
{
    SetReal(result, Window_GetFullscreen() ? 1 : 0);
}

DISPLAY_BUILTIN(window_set_caption)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The converted text goes straight into the call, so no later conversion can reuse its storage
    // before it has been read.
    Window_SetCaptionUnforced(Arg_GetString(args, 0));
}
DISPLAY_BUILTIN(window_get_caption)
{
    // SetReal handles numbers alone, so the string getter does the release itself before it makes
    // the new text.
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, Window_GetCaption());
}

DISPLAY_BUILTIN(window_set_cursor)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    Window_SetCursor(I(args, 0));
}
DISPLAY_BUILTIN(window_get_cursor)
{
    SetReal(result, Window_GetCursor());
}

DISPLAY_BUILTIN(window_set_colour)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // The number is converted as a signed 32-bit value and its bits are then read as unsigned, so
    // -1 becomes 0xFFFFFFFF.
    Window_SetColour(static_cast<uint32_t>(I(args, 0)));
}
DISPLAY_BUILTIN(window_get_colour)
{
    SetReal(result, Window_GetColour());
}

DISPLAY_BUILTIN(window_set_min_width)
{
    // The four limit setters follow one pattern: each passes a single bound on and none writes the
    // result.
    if (Function_ArgsPassed(argc, 1)) Window_SetMinWidth(I(args, 0));
}
DISPLAY_BUILTIN(window_set_max_width)
{
    if (Function_ArgsPassed(argc, 1)) Window_SetMaxWidth(I(args, 0));
}
DISPLAY_BUILTIN(window_set_min_height)
{
    if (Function_ArgsPassed(argc, 1)) Window_SetMinHeight(I(args, 0));
}
DISPLAY_BUILTIN(window_set_max_height)
{
    if (Function_ArgsPassed(argc, 1)) Window_SetMaxHeight(I(args, 0));
}

DISPLAY_BUILTIN(window_set_position)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t x = I(args, 0), y = I(args, 1);
    Window_SetPosition(x, y);
}
DISPLAY_BUILTIN(window_set_size)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t w = I(args, 0), h = I(args, 1);
    Window_SetSize(w, h);
}
DISPLAY_BUILTIN(window_set_rectangle)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const int32_t x = I(args, 0), y = I(args, 1), w = I(args, 2), h = I(args, 3);
    // Position and size travel in one call here, not as window_set_position followed by
    // window_set_size.
    Window_SetRectangle(x, y, w, h);
}
DISPLAY_BUILTIN(window_center)
{
    Window_Center();
}

DISPLAY_BUILTIN(window_get_x)
{
    SetReal(result, Window_GetX());
}
DISPLAY_BUILTIN(window_get_y)
{
    SetReal(result, Window_GetY());
}
DISPLAY_BUILTIN(window_get_width)
{
    SetReal(result, Window_GetClientWidth());
}
DISPLAY_BUILTIN(window_get_height)
{
    SetReal(result, Window_GetClientHeight());
}

// Eight reals per display: the rectangle's part on that display (all 0 when none), then the
// display's own rectangle. No display gives an empty array.
DISPLAY_BUILTIN(window_get_visible_rects)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    // Starts as null so that the test before the free can tell whether a buffer was handed back.
    double* rects = nullptr;
    const double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1), x2 = Arg_GetReal(args, 2),
                 y2 = Arg_GetReal(args, 3);
    // The count is of displays, not of reals, and the buffer that comes back through rects has to
    // be freed here.
    const int32_t count = Window_GetVisibleRects(x1, y1, x2, y2, &rects);
    // Two displays give 16 reals, 0 to 7 for the first and 8 to 15 for the second. The array must
    // be built while rects is still allocated, so the free comes last.
    Value_MakeRealArray(result, count * 8, rects);
    if (rects) MemoryManager::Free(rects);
}

DISPLAY_BUILTIN(window_mouse_get_x)
{
    SetReal(result, Window_GetMouseX());
}
DISPLAY_BUILTIN(window_mouse_get_y)
{
    SetReal(result, Window_GetMouseY());
}
DISPLAY_BUILTIN(window_mouse_set)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    const int32_t x = I(args, 0), y = I(args, 1);
    Window_SetMousePosition(x, y);
}
DISPLAY_BUILTIN(window_view_mouse_get_x)
{
    // The check wraps the whole statement, so with too few arguments neither the conversion nor
    // the write to the result takes place.
    if (Function_ArgsPassed(argc, 1)) SetReal(result, Window_GetViewMouseX(I(args, 0)));
}
DISPLAY_BUILTIN(window_view_mouse_get_y)
{
    if (Function_ArgsPassed(argc, 1)) SetReal(result, Window_GetViewMouseY(I(args, 0)));
}
// The mouse in room coordinates through the topmost view under it.
DISPLAY_BUILTIN(window_views_mouse_get_x)
{
    // Window_GetMouseRoomX is a pointer that may be null. The test makes the answer 0 in that case
    // and avoids a call through null.
    SetReal(result, Window_GetMouseRoomX ? Window_GetMouseRoomX(0) : 0);
}
DISPLAY_BUILTIN(window_views_mouse_get_y)
{
    // Guarded by its own pointer, so x and y do not rely on each other being set.
    SetReal(result, Window_GetMouseRoomY ? Window_GetMouseRoomY(0) : 0);
}

#undef DISPLAY_BUILTIN
} // namespace

// The table is static, so it is built once and stays valid after the call, whatever
// Function_AddRows keeps of it.
void Function_Display_AddRows()
{
// ROW outlives this function: Function_Display_AddWindowRows uses it as well and undefines it
// after its own table.
#define ROW BUILTIN_ROW
    // The number in a row has to agree with the count its function asks for: display_set_all is
    // listed with 4 and checks for 4.
    static const BuiltinRow rows[] = {
        ROW(display_get_width, 0),      ROW(display_get_height, 0),      ROW(display_get_colordepth, 0),
        ROW(display_get_frequency, 0),  ROW(display_get_orientation, 0), ROW(display_set_size, 2),
        ROW(display_set_colordepth, 1), ROW(display_set_frequency, 1),   ROW(display_set_all, 4),
        ROW(display_test_all, 4),       ROW(display_reset, 1),           ROW(display_mouse_get_x, 0),
        ROW(display_mouse_get_y, 0),    ROW(display_mouse_set, 2),
    };
    Function_AddRows(rows);
}

// ROW takes the script name from the function's name. The rows in braces spell the name out, which
// lets several names share one function: window_set_color and window_set_colour both reach
// F_window_set_colour.
void Function_Display_AddWindowRows()
{
    // Ignored settings come in pairs, a setter that does nothing and a getter that answers 0, so
    // window_get_showborder gives 0 whatever window_set_showborder was passed.
    static const BuiltinRow rows[] = {
        {"display_get_windows_vertex_buffer_method", F_display_answer_zero, 0},
        {"display_get_windows_alternate_sync", F_display_answer_zero, 0},
        {"display_set_windows_vertex_buffer_method", F_display_answer_zero, 1},
        {"display_set_windows_alternate_sync", F_display_answer_zero, 1},
        {"display_set_ui_visibility", F_display_answer_zero, 1},
        ROW(display_set_timing_method, 1),
        ROW(display_get_timing_method, 0),
        ROW(display_set_sleep_margin, 1),
        ROW(display_get_sleep_margin, 0),
        {"window_set_visible", F_window_nothing, 1},
        ROW(window_get_visible, 0),
        ROW(window_set_fullscreen, 1),
        ROW(window_get_fullscreen, 0),
        {"window_set_showborder", F_window_nothing, 1},
        {"window_get_showborder", F_display_answer_zero, 0},
        {"window_set_showicons", F_window_nothing, 1},
        {"window_get_showicons", F_display_answer_zero, 0},
        {"window_set_stayontop", F_window_nothing, 1},
        {"window_get_stayontop", F_display_answer_zero, 0},
        {"window_set_sizeable", F_window_nothing, 1},
        {"window_get_sizeable", F_display_answer_zero, 0},
        ROW(window_set_caption, 1),
        ROW(window_get_caption, 0),
        ROW(window_set_cursor, 1),
        ROW(window_get_cursor, 0),
        {"window_set_color", F_window_set_colour, 1},
        ROW(window_set_colour, 1),
        {"window_get_color", F_window_get_colour, 0},
        ROW(window_get_colour, 0),
        ROW(window_set_min_width, 1),
        ROW(window_set_max_width, 1),
        ROW(window_set_min_height, 1),
        ROW(window_set_max_height, 1),
        ROW(window_set_position, 2),
        ROW(window_set_size, 2),
        ROW(window_set_rectangle, 4),
        ROW(window_center, 0),
        {"window_default", F_window_nothing, 0},
        ROW(window_get_x, 0),
        ROW(window_get_y, 0),
        ROW(window_get_width, 0),
        ROW(window_get_height, 0),
        ROW(window_get_visible_rects, 4),
        ROW(window_mouse_get_x, 0),
        ROW(window_mouse_get_y, 0),
        ROW(window_mouse_set, 2),
        ROW(window_view_mouse_get_x, 1),
        ROW(window_view_mouse_get_y, 1),
        {"window_view_mouse_set", F_window_nothing, 3},
        ROW(window_views_mouse_get_x, 0),
        ROW(window_views_mouse_get_y, 0),
        {"window_views_mouse_set", F_window_nothing, 2},
    };
    Function_AddRows(rows);
#undef ROW
}
