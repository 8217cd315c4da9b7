// Function_Interaction: registration of the interaction names, the keyboard, mouse and io
// built-ins, the splash settings and show family, the notices of old built-ins this platform
// does not have, the dialogs, the high-score table and its settings, and the gesture names.
#include "Files/Function/Function_Interaction.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Debug/InputQuery.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Builtins.h"
#include "Files/IO/IO_Gesture.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Run/Run_Score.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_Various.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

// The splash_set family fills these settings and the show functions use them. They persist from
// call to call until Function_Interaction_Reset.
SplashSettings Splash;
// Shared by the highscore_set functions and highscore_show_ext; a value set by one stays in force
// for later tables.
HighScoreSettings HighScoreDisplay;
// The caption given to the question, message and input dialogs. Function_Interaction_Register
// fills it and Function_Interaction_Reset empties it, so a relaunch has to register after the
// reset.
std::string DialogCaption;
bool MouseDoubleClickEnabled = false;

// Turns any script value into the text a dialog shows. The text is built in a memory-manager block
// that ScriptValue_AppendText may enlarge, then returned as a std::string so that callers have
// nothing to free.
std::string Interaction_ShownText(const ScriptValue* value)
{
    // A starting size and not a limit: the append call gets the addresses of the block, the cursor
    // and the capacity, so it can replace all three when the text is longer.
    size_t capacity = 16;
    char* start = static_cast<char*>(MemoryManager::Alloc(capacity, MM_HERE, true));
    char* cursor = start;
    ScriptValue_AppendText(&cursor, &start, &capacity, value);
    std::string text;
    if (start)
    {
        *cursor = '\0';
        // The replacement works in place on a zero-terminated text, so it comes after the
        // terminator is written and before the copy is made.
        Text_HashToNewline(start);
        text = start;
    }
    MemoryManager::Free(start);
    return text;
}

namespace
{
// The caption of dialogs when the game data names no game.
const char* const ENGINE_CREDIT = "Made with Pondrel";

void SetReal(ScriptValue* result, double value)
{
    // Drops what the result held before, such as a string, so that it does not leak when the
    // number is written over it.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

// The scan of keyboard_check_pressed and _released: key 0 is 1 when no flag of 0..255 is set,
// key 1 when any is; 2..255 the key's own flag; anything else 0.
double KeyRule(bool (*flag)(int key), int key)
{
    // Keys 0 and 1 stand for "no key" and "any key", so they are answered by scanning all the
    // flags.
    if (key == 0 || key == 1)
    {
        bool any = false;
        for (int k = 0; k < IO_KEY_COUNT; ++k)
            any = any || flag(k);
        // With no flag set, any is false: key 0 gives false == false, so 1, and key 1 gives true
        // == false, so 0. With a flag set the two answers swap.
        return (key == 1) == any ? 1.0 : 0.0;
    }
    if (key >= 2 && key < IO_KEY_COUNT) return flag(key) ? 1.0 : 0.0;
    return 0.0;
}

// Shared ending of the show functions. A failure is reported with the caller's message, and the
// input is cleared in either case, so that keys and clicks from the time of the showing do not
// reach the game.
void ShowFailed(bool shown, const char* message)
{
    if (!shown) Error_ReportAction(message, false);
    IO_Clear();
}

void ShowImage(const char* file, int32_t delay)
{
    // The fullscreen setting is read from Splash at this moment, so show_image has to store its
    // own argument before it calls this.
    ShowFailed(Splash_ShowImage(file, Splash.fullscreen, delay), "Image file not found.");
}
void ShowText(const char* file, int32_t delay)
{
    // Passes the file and the delay alone; the window settings in Splash are not handed over as
    // arguments.
    ShowFailed(Splash_ShowText(file, delay), "Text file not found.");
}
void ShowVideo(const char* file, bool loop)
{
    ShowFailed(Splash_ShowVideo(file, Splash.fullscreen, loop), "Video file not found (or name too long).");
}

} // namespace

// Gives every built-in here the signature that the registration table expects.
#define INTERACTION_BUILTIN(name)                                                                            \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Written as a comma expression without a semicolon, so a built-in can add its own unused
// parameters behind it.
#define INTERACTION_UNUSED (void)self, (void)other, (void)argc

namespace
{
// A notice printed on the debug console; the built-in reads none of its arguments.
template <const char* Text> INTERACTION_BUILTIN(notice)
{
    INTERACTION_UNUSED, (void)result, (void)args;
    // The text goes through "%s", so a percent sign in a notice is not taken as a format.
    DebugConsole->Printf("%s\n", Text);
}
// Like notice, and it also clears the input, as the dialogs do when they close. The result is left
// as it was.
template <const char* Text> INTERACTION_BUILTIN(notice_clear)
{
    INTERACTION_UNUSED, (void)result, (void)args;
    DebugConsole->Printf("%s\n", Text);
    IO_Clear();
}
// For names whose caller expects a number: the result is set to 0.
template <const char* Text> INTERACTION_BUILTIN(notice_zero_clear)
{
    INTERACTION_UNUSED, (void)args;
    DebugConsole->Printf("%s\n", Text);
    SetReal(result, 0);
    IO_Clear();
}
// For names whose caller expects a text, such as a folder; the result's old value is released
// before the string is made.
template <const char* Text> INTERACTION_BUILTIN(notice_text_clear)
{
    INTERACTION_UNUSED, (void)args;
    DebugConsole->Printf("%s\n", Text);
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, "");
    IO_Clear();
}

// These are named arrays because a string literal cannot be a template argument. Each array makes
// its own instance of a notice template, so one body serves many built-in names.
constexpr char GET_COLOR[] = "get_color(def) is not implemented";
constexpr char GET_DIRECTORY[] = "get_directory(dname) not implemented.";
constexpr char GET_DIRECTORY_ALT[] = "get_directory_alt(capt,root) not implemented.";
constexpr char LOAD_INFO[] = "load_info(str) not supported";
constexpr char SHOW_INFO[] = "show_info(str) not supported";
constexpr char SHOW_MENU[] = "show_menu(str,default) not implemented.";
constexpr char SHOW_MENU_POS[] = "show_menu_pos(X,Y,str,default) not implemented.";
constexpr char MESSAGE_BACKGROUND[] = "message_background(back) not impleneted";
constexpr char MESSAGE_BUTTON[] = "message_button(spr) not impleneted";
constexpr char MESSAGE_ALPHA[] = "message_alpha(alpha) not impleneted";
constexpr char MESSAGE_TEXT_FONT[] = "message_text_font(name,size,color,style) not impleneted";
constexpr char MESSAGE_BUTTON_FONT[] = "message_button_font(name,size,color,style) not impleneted";
constexpr char MESSAGE_INPUT_FONT[] = "message_input_font(name,size,color,style) not impleneted";
constexpr char MESSAGE_MOUSE_COLOR[] = "message_mouse_color(col) not impleneted";
constexpr char MESSAGE_INPUT_COLOR[] = "message_input_color(col) not impleneted";
constexpr char MESSAGE_POSITION[] = "message_position(x,y) not impleneted";
constexpr char MESSAGE_SIZE[] = "message_size(w,h)not impleneted";
constexpr char MESSAGE_CAPTION[] = "message_caption(show,str) not impleneted";

// Written out by hand because it sets the result to 0 without clearing the input, a mix that none
// of the notice templates offers.
INTERACTION_BUILTIN(load_info)
{
    INTERACTION_UNUSED, (void)args;
    DebugConsole->Printf("%s\n", LOAD_INFO);
    SetReal(result, 0);
}
INTERACTION_BUILTIN(show_message_ext)
{
    INTERACTION_UNUSED, (void)args;
    DebugConsole->Printf("%s\n", "show_message_ext(str,but1,but2,but3) not impleneted");
    // The answer is 1 here, where the numeric notice template answers 0.
    SetReal(result, 1);
    IO_Clear();
}

// ---- Dialogs ----------------------------------------------------------------------------------

// A modal dialog: the remote debugger hears of it when it takes output, and while one is
// connected a thread keeps answering it until the dialog closes.
class ModalDialog
{
  public:
    // The connection is tested once and remembered. If the debugger comes or goes while the dialog
    // is open, the destructor still stops exactly what the constructor started.
    ModalDialog() : m_served(Debug_IsConnected())
    {
        if (m_served && Debug_GameTakesOutput()) Debug_QueueOutput(1, "Show modal dialog");
        // Started last, after the notice has been queued. A modal dialog holds up the calling
        // thread, so another one has to keep answering the debugger.
        if (m_served) Debug_StartServiceThread();
    }
    ~ModalDialog()
    {
        if (m_served) Debug_StopServiceThread();
    }
    // A copy would stop the service thread a second time when it is destroyed.
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

  private:
    bool m_served;
};

const char* ArgText(const ScriptValue* args, int n)
{
    // The returned pointer is not a copy and is not freed by the callers; a null text becomes an
    // empty one.
    const char* text = Arg_GetString(args, n);
    return text ? text : "";
}

// Blocks until the message box is closed and leaves the result untouched.
INTERACTION_BUILTIN(show_message)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    const std::string text = Interaction_ShownText(&args[0]);
    {
        // The inner block ends the ModalDialog, and with it the service thread, before the input
        // is cleared and the game goes on.
        ModalDialog dialog;
        ShowMessageBox(text.c_str());
    }
    // Input gathered while the box was open is dropped here, so that it does not act on the game.
    IO_Clear();
}
INTERACTION_BUILTIN(show_question)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    const std::string text = Interaction_ShownText(&args[0]);
    bool yes;
    {
        ModalDialog dialog;
        // The answer is kept in a local and written to the result after the ModalDialog is gone.
        yes = Dialog_Question(DialogCaption.c_str(), text.c_str());
    }
    SetReal(result, yes ? 1 : 0);
    IO_Clear();
}
INTERACTION_BUILTIN(show_error)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED, (void)result;
    const char* text = Arg_GetString(args, 0);
    // Argument 1 is handed on as the flag that ShowFailed passes as false. The debugger's line is
    // queued after the report, and no ModalDialog is used here.
    Error_ReportAction(text ? text : "", Arg_GetBool(args, 1));
    if (Debug_GameTakesOutput()) Debug_QueueOutput(1, "Show error");
}
// The modal input query; false when the player cancelled, else the entered text.
bool AskText(const ScriptValue* args, std::string* entered)
{
    const char* prompt = ArgText(args, 0);
    // The initial text has its hash marks turned into line breaks by Interaction_ShownText, while
    // the prompt is passed on as it is.
    const std::string initial = Interaction_ShownText(&args[1]);
    char* answer = nullptr;
    bool ok;
    {
        ModalDialog dialog;
        ok = Dialog_InputQuery(DialogCaption.c_str(), prompt, initial.c_str(), &answer);
    }
    // On a cancel the caller's string is left as it was, which is what get_string relies on.
    if (ok && answer) *entered = answer;
    // Dialog_InputQuery hands over a memory-manager text, freed here on both outcomes.
    MemoryManager::Free(answer);
    IO_Clear();
    return ok;
}
INTERACTION_BUILTIN(get_string)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED;
    std::string entered;
    // The outcome is ignored: after a cancel entered is still empty, so the result is an empty
    // string and not the initial text.
    AskText(args, &entered);
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, entered.c_str());
}
// Despite the name the number keeps its fraction, because atof reads it: "3.7" gives 3.7, "12abc"
// gives 12 and "abc" gives 0.
INTERACTION_BUILTIN(get_integer)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED;
    std::string entered;
    // A cancelled dialog writes no result.
    if (AskText(args, &entered)) SetReal(result, std::atof(entered.c_str()));
}
INTERACTION_BUILTIN(show_message_async)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    const std::string text = Interaction_ShownText(&args[0]);
    // The result is whatever the dialog function returns, and no ModalDialog is set up for the
    // asynchronous dialogs.
    SetReal(result, Dialog_ShowMessageAsync(DialogCaption.c_str(), text.c_str()));
    IO_Clear();
}
INTERACTION_BUILTIN(show_question_async)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    const std::string text = Interaction_ShownText(&args[0]);
    SetReal(result, Dialog_ShowQuestionAsync(DialogCaption.c_str(), text.c_str()));
    IO_Clear();
}
// Also registered as get_integer_async. The input is not cleared here, unlike in the asynchronous
// message and question.
INTERACTION_BUILTIN(get_string_async)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED;
    const char* prompt = ArgText(args, 0);
    const std::string initial = Interaction_ShownText(&args[1]);
    SetReal(result, Dialog_InputQueryAsync(DialogCaption.c_str(), prompt, initial.c_str()));
}
INTERACTION_BUILTIN(get_login_async)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED;
    // The two texts are passed without the hash conversion and without DialogCaption.
    const char* user = ArgText(args, 0);
    SetReal(result, Dialog_ShowLoginAsync(user, ArgText(args, 1)));
}

// The file dialogs: the chosen path, which joins the open or the save list; "" when cancelled.
void FileDialog(ScriptValue* result, const ScriptValue* args, bool ext, bool save)
{
    const char* filter = Arg_GetString(args, 0);
    const char* name = Arg_GetString(args, 1);
    // The short forms are called with two arguments, so arguments 2 and 3 may be read only when
    // ext is set; null stands for a folder or title that was not given.
    const char* folder = ext ? Arg_GetString(args, 2) : nullptr;
    const char* title = ext ? Arg_GetString(args, 3) : nullptr;
    char* path = save ? Dialog_GetSaveFileName(filter, name, folder, title)
                      : Dialog_GetOpenFileName(filter, name, folder, title);
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, path ? path : "");
    // A cancelled dialog gives null or an empty path, and then neither list is touched.
    if (path && *path)
    {
        if (save)
            LoadSave_AddSaveWhitelist(path, false);
        else
            LoadSave_AddOpenWhitelist(path);
    }
    // The path is freed last, since both the result string and the list entry are made from it.
    MemoryManager::Free(path);
    IO_Clear();
}
INTERACTION_BUILTIN(get_open_filename)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED;
    FileDialog(result, args, false, false);
}
INTERACTION_BUILTIN(get_open_filename_ext)
{
    // All four arguments must be there, because FileDialog reads the folder and the title when ext
    // is true.
    if (!Function_ArgsPassed(argc, 4)) return;
    INTERACTION_UNUSED;
    FileDialog(result, args, true, false);
}
INTERACTION_BUILTIN(get_save_filename)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED;
    FileDialog(result, args, false, true);
}
INTERACTION_BUILTIN(get_save_filename_ext)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    INTERACTION_UNUSED;
    FileDialog(result, args, true, true);
}

// ---- High scores ------------------------------------------------------------------------------

INTERACTION_BUILTIN(highscore_add)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED, (void)result;
    const char* name = ArgText(args, 0);
    HighScore_Add(name, Arg_GetInt32(args, 1));
}
INTERACTION_BUILTIN(highscore_add_current)
{
    INTERACTION_UNUSED, (void)result, (void)args;
    // Enters the game's current score under the fixed name "DEFAULT"; no player is asked.
    HighScore_Add("DEFAULT", BuiltinGlobals.score);
    IO_Clear();
}
INTERACTION_BUILTIN(highscore_clear)
{
    INTERACTION_UNUSED, (void)result, (void)args;
    HighScore_Clear();
}
INTERACTION_BUILTIN(highscore_value)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    // The argument is a place in the table, counted from 1 as in draw_highscore, and not a score.
    SetReal(result, HighScore_GetValue(Arg_GetInt32(args, 0)));
}
INTERACTION_BUILTIN(highscore_name)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    // The name is looked up before the old result is released, and the result string is then made
    // from it.
    const char* name = HighScore_GetName(Arg_GetInt32(args, 0));
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, name);
}
// The argument is converted but its value is not used; the table is shown with the settings in
// HighScoreDisplay.
INTERACTION_BUILTIN(highscore_show)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    (void)Arg_GetInt32(args, 0);
    HighScore_Show();
    IO_Clear();
}
// Stores its arguments in HighScoreDisplay before showing the table, so they also shape later
// calls of highscore_show. Argument 0 is converted and dropped, and backColour keeps the value set
// earlier.
INTERACTION_BUILTIN(highscore_show_ext)
{
    if (!Function_ArgsPassed(argc, 7)) return;
    INTERACTION_UNUSED, (void)result;
    (void)Arg_GetInt32(args, 0);
    HighScoreDisplay.background = Arg_GetInt32(args, 1);
    HighScoreDisplay.border = Arg_GetBool(args, 2);
    HighScoreDisplay.newColour = Arg_GetInt32(args, 3);
    HighScoreDisplay.otherColour = Arg_GetInt32(args, 4);
    // A null name becomes an empty font name here, whereas highscore_set_font leaves the old font
    // in place.
    HighScoreDisplay.fontName = ArgText(args, 5);
    HighScoreDisplay.fontSize = Arg_GetInt32(args, 6);
    HighScore_Show();
    IO_Clear();
}
INTERACTION_BUILTIN(highscore_set_background)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    HighScoreDisplay.background = Arg_GetInt32(args, 0);
}
INTERACTION_BUILTIN(highscore_set_border)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    HighScoreDisplay.border = Arg_GetBool(args, 0);
}
// The order is background colour, new entry, other entries. highscore_show_ext takes only the last
// two of these, as its arguments 3 and 4.
INTERACTION_BUILTIN(highscore_set_colors)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    INTERACTION_UNUSED, (void)result;
    HighScoreDisplay.backColour = Arg_GetInt32(args, 0);
    HighScoreDisplay.newColour = Arg_GetInt32(args, 1);
    HighScoreDisplay.otherColour = Arg_GetInt32(args, 2);
}
// Name and size change together or not at all: without a readable name the size is ignored too.
INTERACTION_BUILTIN(highscore_set_font)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED, (void)result;
    // The style is not read.
    if (const char* name = Arg_GetString(args, 0))
    {
        HighScoreDisplay.fontName = name;
        HighScoreDisplay.fontSize = Arg_GetInt32(args, 1);
    }
}
INTERACTION_BUILTIN(highscore_set_strings)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    INTERACTION_UNUSED, (void)result;
    HighScoreDisplay.caption = ArgText(args, 0);
    // The middle text goes to the score module and not to HighScoreDisplay, so resetting the
    // settings structure does not touch it.
    HighScore_SetDefaultName(ArgText(args, 1));
    HighScoreDisplay.escape = ArgText(args, 2);
}
// Draws one line per place, with names starting at x1 and scores ending at x2. The colours and
// fonts in HighScoreDisplay are not used here.
INTERACTION_BUILTIN(draw_highscore)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    INTERACTION_UNUSED, (void)result;
    const int32_t x1 = Arg_GetInt32(args, 0);
    const int32_t y1 = Arg_GetInt32(args, 1);
    const int32_t x2 = Arg_GetInt32(args, 2);
    const int32_t y2 = Arg_GetInt32(args, 3);
    // Computed in 64 bits: the difference of two int32 arguments can overflow 32 bits.
    const int64_t step = (static_cast<int64_t>(y2) - y1) / 10;
    int64_t y = y1;
    for (int32_t place = 1; place <= HIGHSCORE_ENTRIES; ++place, y += step)
    {
        Text_Draw(static_cast<float>(x1), static_cast<float>(y), HighScore_GetName(place), -1, -1);
        // Room enough for the longest 32-bit number, "-2147483648", which takes 11 characters and
        // the closing zero.
        char score[16];
        std::snprintf(score, sizeof score, "%d", HighScore_GetValue(place));
        const int32_t w = Text_Width(score, -1, -1);
        // The text width is subtracted to align the scores on the right: with x2 = 400 and a width
        // of 30 the score is drawn from 370. The subtraction is done in 64 bits because x2 comes
        // from the script and may be near the lower limit.
        Text_Draw(static_cast<float>(static_cast<int64_t>(x2) - w), static_cast<float>(y), score, -1, -1);
    }
}

// ---- Splash settings and the show family ------------------------------------------------------

INTERACTION_BUILTIN(splash_set_caption)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    const char* text = Arg_GetString(args, 0);
    Splash.caption = text ? text : "";
}
// Builds one setter per flag that stores argument 0 as a bool and shows nothing. The script name
// and the field are given separately because they can differ, as with splash_set_stop_key and
// stopOnKey.
#define SPLASH_FLAG(name, field)                                                                             \
    INTERACTION_BUILTIN(name)                                                                                \
    {                                                                                                        \
        if (!Function_ArgsPassed(argc, 1)) return;                                                           \
        INTERACTION_UNUSED, (void)result;                                                                    \
        Splash.field = Arg_GetBool(args, 0);                                                                 \
    }
// Each name here needs its row in the first table of Function_Interaction_Register, or scripts
// cannot find it.
SPLASH_FLAG(splash_set_fullscreen, fullscreen)
SPLASH_FLAG(splash_set_border, border)
SPLASH_FLAG(splash_set_adapt, adapt)
SPLASH_FLAG(splash_set_top, top)
SPLASH_FLAG(splash_set_main, main)
SPLASH_FLAG(splash_set_cursor, cursor)
SPLASH_FLAG(splash_set_interrupt, interrupt)
SPLASH_FLAG(splash_set_stop_key, stopOnKey)
SPLASH_FLAG(splash_set_stop_mouse, stopOnMouse)
#undef SPLASH_FLAG
INTERACTION_BUILTIN(splash_set_color)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    Splash.colour = Arg_GetInt32(args, 0);
}
INTERACTION_BUILTIN(splash_set_scale)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    // Read as a real number, so fractions are kept, unlike the colour and the sizes.
    Splash.scale = Arg_GetReal(args, 0);
}
INTERACTION_BUILTIN(splash_set_size)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED, (void)result;
    Splash.width = Arg_GetInt32(args, 0);
    Splash.height = Arg_GetInt32(args, 1);
}
INTERACTION_BUILTIN(splash_show_image)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED, (void)result;
    // A null file name is passed on as it is; a failed showing ends in the report of ShowFailed.
    const char* file = Arg_GetString(args, 0);
    ShowImage(file, Arg_GetInt32(args, 1));
}
INTERACTION_BUILTIN(splash_show_text)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED, (void)result;
    const char* file = Arg_GetString(args, 0);
    ShowText(file, Arg_GetInt32(args, 1));
}
INTERACTION_BUILTIN(splash_show_video)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED, (void)result;
    const char* file = Arg_GetString(args, 0);
    ShowVideo(file, Arg_GetBool(args, 1));
}
// Changes two of the shared splash settings before it shows the image, so a later
// splash_show_image sees the new values as well.
INTERACTION_BUILTIN(show_image)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    INTERACTION_UNUSED, (void)result;
    const char* file = Arg_GetString(args, 0);
    Splash.fullscreen = Arg_GetBool(args, 1);
    // The two flags are kept opposite here: fullscreen true gives main false, and the other way
    // round. The separate splash setters do not tie them together.
    Splash.main = !Splash.fullscreen;
    ShowImage(file, Arg_GetInt32(args, 2));
}
INTERACTION_BUILTIN(show_text)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    INTERACTION_UNUSED, (void)result;
    const char* file = Arg_GetString(args, 0);
    Splash.fullscreen = Arg_GetBool(args, 1);
    Splash.main = !Splash.fullscreen;
    // Stored before the call because ShowText passes no colour; like the two flags, it stays set
    // afterwards.
    Splash.colour = Arg_GetInt32(args, 2);
    ShowText(file, Arg_GetInt32(args, 3));
}
INTERACTION_BUILTIN(show_video)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    INTERACTION_UNUSED, (void)result;
    const char* file = Arg_GetString(args, 0);
    Splash.fullscreen = Arg_GetBool(args, 1);
    Splash.main = !Splash.fullscreen;
    // Argument 2 is the loop flag, where show_image has its delay.
    ShowVideo(file, Arg_GetBool(args, 2));
}

// ---- Keyboard, mouse and io ----------------------------------------------------------------------

INTERACTION_BUILTIN(keyboard_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    const int key = Arg_GetInt32(args, 0);
    // Waiting window messages are handled first, so a key press still in the queue is cleared too
    // and does not set the key again just after the clear.
    ProcessMessages();
    IO_ClearKey(key);
}
INTERACTION_BUILTIN(keyboard_set_map)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    INTERACTION_UNUSED, (void)result;
    const int key = Arg_GetInt32(args, 0);
    // The key was read before the call, so the arguments are converted in their order: first the
    // key, then what it maps to.
    IO_SetKeyMap(key, Arg_GetInt32(args, 1));
}
INTERACTION_BUILTIN(keyboard_get_map)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    SetReal(result, IO_GetKeyMap(Arg_GetInt32(args, 0)));
}
INTERACTION_BUILTIN(keyboard_unset_map)
{
    INTERACTION_UNUSED, (void)result, (void)args;
    // Resets the whole map; there is no way here to undo a single key.
    IO_ResetKeyMap();
}
INTERACTION_BUILTIN(mouse_clear)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED, (void)result;
    const int button = Arg_GetInt32(args, 0);
    ProcessMessages();
    // -1 means every button. The buttons are numbered from 1, so the loop runs up to and including
    // IO_BUTTON_COUNT.
    if (button == -1)
    {
        for (int b = 1; b <= IO_BUTTON_COUNT; ++b)
            IO_ClearButton(b, 0);
    }
    else
    {
        // The second argument is the device: the mouse built-ins here work on device 0.
        IO_ClearButton(button, 0);
    }
}
INTERACTION_BUILTIN(mouse_wheel_up)
{
    INTERACTION_UNUSED, (void)args;
    SetReal(result, IO_WheelUp(0) ? 1 : 0);
}
INTERACTION_BUILTIN(mouse_wheel_down)
{
    INTERACTION_UNUSED, (void)args;
    SetReal(result, IO_WheelDown(0) ? 1 : 0);
}
INTERACTION_BUILTIN(io_clear)
{
    INTERACTION_UNUSED, (void)result, (void)args;
    // As in keyboard_clear, the queue is emptied before the clear; in the other order the queued
    // input would survive it.
    ProcessMessages();
    IO_Clear();
}
// Takes in waiting input without clearing any, so a script that loops inside one event can see key
// changes.
INTERACTION_BUILTIN(io_handle)
{
    INTERACTION_UNUSED, (void)result, (void)args;
    ProcessMessages();
}
INTERACTION_BUILTIN(device_mouse_dbclick_enable)
{
    (void)self, (void)other, (void)result;
    // Declared without arguments: the flag is read only when one was passed.
    if (argc > 0) MouseDoubleClickEnabled = Arg_GetBool(args, 0);
}
// browser_input_capture and the GPIO names: nothing to do on this platform.
INTERACTION_BUILTIN(no_effect)
{
    // Leaves the result alone, so gpio_get gives back whatever the caller put there beforehand.
    INTERACTION_UNUSED, (void)result, (void)args;
}
} // namespace

// This and the next two stand outside the unnamed namespace, so other modules can call them as
// well as the built-in table.
INTERACTION_BUILTIN(keyboard_check)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    SetReal(result, IO_KeyCheckDown(Arg_GetInt32(args, 0)) ? 1 : 0);
}
INTERACTION_BUILTIN(keyboard_check_pressed)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    // Hands KeyRule the test to scan with; the released variant differs in nothing but that
    // function.
    SetReal(result, KeyRule(IO_KeyPressed, Arg_GetInt32(args, 0)));
}
INTERACTION_BUILTIN(keyboard_check_released)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    INTERACTION_UNUSED;
    SetReal(result, KeyRule(IO_KeyReleased, Arg_GetInt32(args, 0)));
}

// The held-down counterpart of KeyRule, returning a bool: key 0 asks whether no key is down, key 1
// whether any is.
bool IO_KeyCheckDown(int key)
{
    if (key == 0 || key == 1)
    {
        bool any = false;
        for (int k = 0; k < IO_KEY_COUNT; ++k)
            any = any || IO_KeyDown(k);
        // With one key held, any is true, so key 1 gives true and key 0 gives false; with nothing
        // held it is the reverse.
        return (key == 1) == any;
    }
    // Negative keys stop at the first test and count as not down.
    return key >= 2 && IO_KeyDown(key);
}

// Returns the module's settings to their start values for a relaunch. The built-in table is not
// touched, and the default high-score name, the scores and the key map are kept elsewhere and stay
// as they are.
void Function_Interaction_Reset()
{
    Splash = SplashSettings{};
    HighScoreDisplay = HighScoreSettings{};
    InputQuery_Reset();
    // The caption stays empty until Function_Interaction_Register sets it again.
    DialogCaption.clear();
    MouseDoubleClickEnabled = false;
}

void Function_Interaction_Register()
{
    // A missing and an empty display name both fall back to the credit line. The game data must
    // therefore be loaded before this runs, or the dialogs get the wrong caption.
    DialogCaption = GameInfo.displayName && *GameInfo.displayName ? GameInfo.displayName : ENGINE_CREDIT;

    // Each row holds the script name, the function and the declared argument count. The count can
    // differ from what the body reads: highscore_set_font is declared with 3 and reads 2, and
    // show_message_ext is declared with 4 and reads none.
    static const BuiltinRow first[] = {
        BUILTIN_ROW(splash_set_caption, 1),
        BUILTIN_ROW(splash_set_fullscreen, 1),
        BUILTIN_ROW(splash_set_border, 1),
        BUILTIN_ROW(splash_set_size, 2),
        BUILTIN_ROW(splash_set_adapt, 1),
        BUILTIN_ROW(splash_set_top, 1),
        BUILTIN_ROW(splash_set_color, 1),
        BUILTIN_ROW(splash_set_main, 1),
        BUILTIN_ROW(splash_set_scale, 1),
        BUILTIN_ROW(splash_set_cursor, 1),
        BUILTIN_ROW(splash_set_interrupt, 1),
        BUILTIN_ROW(splash_set_stop_key, 1),
        BUILTIN_ROW(splash_set_stop_mouse, 1),
        BUILTIN_ROW(splash_show_video, 2),
        BUILTIN_ROW(splash_show_image, 2),
        BUILTIN_ROW(splash_show_text, 2),
        BUILTIN_ROW(show_image, 3),
        BUILTIN_ROW(show_video, 3),
        BUILTIN_ROW(show_text, 4),
        BUILTIN_ROW(show_message, 1),
        BUILTIN_ROW(show_question, 1),
        BUILTIN_ROW(show_message_async, 1),
        BUILTIN_ROW(show_question_async, 1),
        BUILTIN_ROW(show_error, 2),
        {"show_info", F_notice_clear<SHOW_INFO>, 0},
        BUILTIN_ROW(load_info, 1),
        BUILTIN_ROW(highscore_show, 1),
        BUILTIN_ROW(highscore_set_background, 1),
        BUILTIN_ROW(highscore_set_border, 1),
        BUILTIN_ROW(highscore_set_font, 3),
        BUILTIN_ROW(highscore_set_strings, 3),
        BUILTIN_ROW(highscore_set_colors, 3),
        BUILTIN_ROW(highscore_show_ext, 7),
        BUILTIN_ROW(highscore_clear, 0),
        BUILTIN_ROW(highscore_add, 2),
        BUILTIN_ROW(highscore_add_current, 0),
        BUILTIN_ROW(highscore_value, 1),
        BUILTIN_ROW(highscore_name, 1),
        BUILTIN_ROW(draw_highscore, 4),
        BUILTIN_ROW(show_message_ext, 4),
        {"message_background", F_notice<MESSAGE_BACKGROUND>, 1},
        {"message_button", F_notice<MESSAGE_BUTTON>, 1},
        {"message_alpha", F_notice<MESSAGE_ALPHA>, 1},
        {"message_text_font", F_notice<MESSAGE_TEXT_FONT>, 4},
        {"message_button_font", F_notice<MESSAGE_BUTTON_FONT>, 4},
        {"message_input_font", F_notice<MESSAGE_INPUT_FONT>, 4},
        {"message_mouse_color", F_notice<MESSAGE_MOUSE_COLOR>, 1},
        {"message_input_color", F_notice<MESSAGE_INPUT_COLOR>, 1},
        {"message_position", F_notice<MESSAGE_POSITION>, 2},
        {"message_size", F_notice<MESSAGE_SIZE>, 2},
        {"message_caption", F_notice<MESSAGE_CAPTION>, 2},
        {"show_menu", F_notice_zero_clear<SHOW_MENU>, 2},
        {"show_menu_pos", F_notice_zero_clear<SHOW_MENU_POS>, 4},
        BUILTIN_ROW(get_integer, 2),
        {"get_integer_async", F_get_string_async, 2},
        BUILTIN_ROW(get_string, 2),
        BUILTIN_ROW(get_string_async, 2),
        BUILTIN_ROW(get_login_async, 2),
        {"get_color", F_notice_zero_clear<GET_COLOR>, 1},
        BUILTIN_ROW(get_open_filename, 2),
        BUILTIN_ROW(get_save_filename, 2),
        BUILTIN_ROW(get_open_filename_ext, 4),
        BUILTIN_ROW(get_save_filename_ext, 4),
        {"get_directory", F_notice_text_clear<GET_DIRECTORY>, 1},
        {"get_directory_alt", F_notice_text_clear<GET_DIRECTORY_ALT>, 2},
        BUILTIN_ROW(keyboard_get_numlock, 0),
        BUILTIN_ROW(keyboard_set_numlock, 1),
        BUILTIN_ROW(keyboard_key_press, 1),
        BUILTIN_ROW(keyboard_key_release, 1),
        BUILTIN_ROW(keyboard_set_map, 2),
        BUILTIN_ROW(keyboard_get_map, 1),
        BUILTIN_ROW(keyboard_unset_map, 0),
        BUILTIN_ROW(keyboard_check, 1),
        BUILTIN_ROW(keyboard_check_pressed, 1),
        BUILTIN_ROW(keyboard_check_released, 1),
        BUILTIN_ROW(keyboard_check_direct, 1),
        BUILTIN_ROW(mouse_check_button, 1),
        BUILTIN_ROW(mouse_check_button_pressed, 1),
        BUILTIN_ROW(mouse_check_button_released, 1),
        BUILTIN_ROW(mouse_wheel_up, 0),
        BUILTIN_ROW(mouse_wheel_down, 0),
    };
    // The tables are added in a fixed order: this one, then the virtual keyboard or the joysticks,
    // then the last table, then the gestures. Moving a row or a call changes the order in which
    // the names are entered.
    Function_AddRows(first);

    // The data version picks one of two sets: version 2 games get the virtual keyboard names, the
    // others the joystick names. A name from the other set is not entered here.
    if (Runner.version2Data)
    {
        static const BuiltinRow virtualKeyboard[] = {
            BUILTIN_ROW(keyboard_virtual_show, 4),
            BUILTIN_ROW(keyboard_virtual_hide, 0),
            BUILTIN_ROW(keyboard_virtual_status, 0),
            BUILTIN_ROW(keyboard_virtual_height, 0),
        };
        Function_AddRows(virtualKeyboard);
    }
    else
    {
        static const BuiltinRow joysticks[] = {
            BUILTIN_ROW(joystick_exists, 1),  BUILTIN_ROW(joystick_direction, 1),
            BUILTIN_ROW(joystick_name, 1),    BUILTIN_ROW(joystick_axes, 1),
            BUILTIN_ROW(joystick_buttons, 1), BUILTIN_ROW(joystick_has_pov, 1),
            BUILTIN_ROW(joystick_check_button, 2), BUILTIN_ROW(joystick_xpos, 1),
            BUILTIN_ROW(joystick_ypos, 1),    BUILTIN_ROW(joystick_zpos, 1),
            BUILTIN_ROW(joystick_rpos, 1),    BUILTIN_ROW(joystick_upos, 1),
            BUILTIN_ROW(joystick_vpos, 1),    BUILTIN_ROW(joystick_pov, 1),
        };
        Function_AddRows(joysticks);
    }

    // Common to both data versions, but entered after the set chosen above, which is why these
    // rows are not part of the first table.
    static const BuiltinRow last[] = {
        BUILTIN_ROW(keyboard_clear, 1),
        BUILTIN_ROW(mouse_clear, 1),
        BUILTIN_ROW(io_clear, 0),
        BUILTIN_ROW(io_handle, 0),
        BUILTIN_ROW(device_mouse_dbclick_enable, 0),
        BUILTIN_ROW(keyboard_wait, 0),
        BUILTIN_ROW(mouse_wait, 0),
        {"browser_input_capture", F_no_effect, 1},
        {"gpio_set", F_no_effect, 2},
        {"gpio_clear", F_no_effect, 1},
        {"gpio_get", F_no_effect, 1},
        {"gpio_set_mode", F_no_effect, 2},
        {"F_GPIO_Set_Function", F_no_effect, 2},
    };
    Function_AddRows(last);

    // The same test a second time, because the gesture names have to follow the common rows
    // instead of joining the virtual keyboard ones.
    if (Runner.version2Data)
    {
        // The setters take one argument and the getters none; games without version 2 data get
        // neither.
        static const BuiltinRow gestures[] = {
            BUILTIN_ROW(gesture_drag_time, 1),
            BUILTIN_ROW(gesture_drag_distance, 1),
            BUILTIN_ROW(gesture_flick_speed, 1),
            BUILTIN_ROW(gesture_double_tap_time, 1),
            BUILTIN_ROW(gesture_double_tap_distance, 1),
            BUILTIN_ROW(gesture_pinch_distance, 1),
            BUILTIN_ROW(gesture_pinch_angle_towards, 1),
            BUILTIN_ROW(gesture_pinch_angle_away, 1),
            BUILTIN_ROW(gesture_rotate_time, 1),
            BUILTIN_ROW(gesture_rotate_angle, 1),
            BUILTIN_ROW(gesture_tap_count, 1),
            BUILTIN_ROW(gesture_get_drag_time, 0),
            BUILTIN_ROW(gesture_get_drag_distance, 0),
            BUILTIN_ROW(gesture_get_flick_speed, 0),
            BUILTIN_ROW(gesture_get_double_tap_time, 0),
            BUILTIN_ROW(gesture_get_double_tap_distance, 0),
            BUILTIN_ROW(gesture_get_pinch_distance, 0),
            BUILTIN_ROW(gesture_get_pinch_angle_towards, 0),
            BUILTIN_ROW(gesture_get_pinch_angle_away, 0),
            BUILTIN_ROW(gesture_get_rotate_time, 0),
            BUILTIN_ROW(gesture_get_rotate_angle, 0),
            BUILTIN_ROW(gesture_get_tap_count, 0),
        };
        Function_AddRows(gestures);
    }
}
