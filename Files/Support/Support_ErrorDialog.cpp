// The error dialog's record and answer, and the names of events, keys and sub-events.
#include "Files/Support/Support_ErrorDialog.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Object_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "host/window/window.h"

// Runs the modal error box and turns numeric event, key and mouse codes into the words that
// reports print. ErrorDialog_Show takes the form and answers through the hook, through a print to
// standard error, or through the button loop in ErrorDialog_Run. Event_GetName leads the naming
// side and passes subtypes on to the key, mouse, other and async functions. Names holding a number
// are built in static buffers, so such a pointer is good until the next call that writes the same
// buffer, and calls from several threads would clash.
ErrorFormRecord ErrorForm = {nullptr, false};
bool ErrorDialogBreakOnError = false;

namespace
{
ErrorDialogHook s_dialogHook = nullptr;
// The buffers are separate because Event_GetName formats a key or sub-event name into its own
// text; source and target must not overlap.
char s_eventName[512];
char s_keyName[64];
char s_subName[64];
} // namespace

void ErrorDialog_SetHook(ErrorDialogHook hook) { s_dialogHook = hook; }

namespace
{
// A debugger is attached when the process has a tracer.
bool DebuggerAttached()
{
    // Relies on Linux's proc file system; if the file cannot be opened, no debugger is assumed.
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            // Skips the ten-character label; a value of 4312 means traced, and 0 means no tracer.
            traced = std::atoi(line + 10) != 0;
            break;
        }
    std::fclose(f);
    return traced;
}
} // namespace

int ErrorDialog_Run(ErrorFormRecord* form, ErrorDialogBox box, ErrorDialogClipboard clipboard)
{
    enum Action
    {
        ABORT,
        IGNORE,
        COPY,
        CLEAR
    };
    // Copy and Clear go round again, while the other outcomes return. The buttons are rebuilt on
    // each turn.
    for (;;)
    {
        const char* labels[4];
        // Runs parallel to labels, so a pressed index finds its action even when Ignore is left
        // out: index 1 is Ignore when offered, otherwise Copy.
        Action actions[4];
        int n = 0;
        labels[n] = "Abort", actions[n++] = ABORT;
        // The comma joins both assignments into one statement, so the if governs the label and the
        // action together.
        if (form->canIgnore) labels[n] = "Ignore", actions[n++] = IGNORE;
        labels[n] = "Copy", actions[n++] = COPY;
        labels[n] = "Clear", actions[n++] = CLEAR;
        int pressed = box("Code Error", form->text ? form->text : " ", labels, n);
        // Negative and too-large results must be handled before pressed is used as an index.
        if (pressed < 0) return -1;
        if (pressed >= n) return form->canIgnore ? 0 : 1;
        switch (actions[pressed])
        {
        case ABORT: return 1;
        case IGNORE: return 0;
        case COPY:
            if (form->text) clipboard(form->text);
            break;
        // Drops just the form's pointer; the buffer still belongs to the caller, which must keep
        // its own pointer to free it. Later Copy presses then do nothing.
        case CLEAR: form->text = nullptr; break;
        }
    }
}

int ErrorDialog_Show(ErrorFormRecord* form)
{
    // The tracer check matters because an unhandled SIGTRAP would end the process.
    if (ErrorDialogBreakOnError && DebuggerAttached()) std::raise(SIGTRAP);
    // Comes before the display check, so an installed hook answers even without a display.
    if (s_dialogHook) return s_dialogHook(form);
    if (!hostwin::HasDisplay())
    {
        std::fprintf(stderr, "Code Error\n%s\n", form->text ? form->text : "");
        std::fflush(stderr);
        return -1;
    }
    // Let the window settle (a display change may be under way) before the modal box.
    for (int i = 0; i < 2; ++i)
    {
        // Two rounds block the caller for about 200 ms in total, with pending window messages
        // handled after each.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ProcessMessages();
    }
    return ErrorDialog_Run(form, hostwin::ShowMessageBox, hostwin::ClipboardSetText);
}

int ErrorDialog_ShowMessage(const char* title, const char* text)
{
    if (!title) title = "";
    if (!text) text = "";
    if (!CommandLine.headless)
    {
        // Messages may come before the window exists: the video layer is started for the box.
        bool started = !hostwin::HasDisplay() && hostwin::VideoInit();
        // Stays negative when no box could be opened, which leads to the printed form below.
        int pressed = -1;
        if (hostwin::HasDisplay())
        {
            const char* const ok[] = {"OK"};
            pressed = hostwin::ShowMessageBox(title, text, ok, 1);
        }
        // The video layer is shut down just when this call started it, so a display already in use
        // is left alone.
        if (started) hostwin::VideoQuit();
        // A box closed without its button gives the button count, 1 here, and so still counts as
        // shown.
        if (pressed >= 0) return 1;
    }
    // An empty title is left out so that the output does not begin with a blank line.
    if (*title)
        std::fprintf(stderr, "%s\n%s\n", title, text);
    else
        std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    return 0;
}

const char* Key_GetName(int code)
{
    switch (code)
    {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
    }
    // These codes match the ASCII digits and capital letters, so the code itself is printed as the
    // character: 65 gives "A-key". The later ranges subtract a base: 98 gives "Keypad-2" and 112
    // gives "F1".
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90))
        std::snprintf(s_keyName, sizeof s_keyName, "%c-key", code);
    else if (code >= 96 && code <= 105)
        std::snprintf(s_keyName, sizeof s_keyName, "Keypad-%d", code - 96);
    else if (code >= 112 && code <= 123)
        std::snprintf(s_keyName, sizeof s_keyName, "F%d", code - 111);
    else
        return "<unknown>";
    return s_keyName;
}

const char* MouseEvent_GetName(int s)
{
    static const char* const buttons[] = {"Left Button",   "Right Button",   "Middle Button",   "No Button",
                                          "Left Pressed",  "Right Pressed",  "Middle Pressed",  "Left Released",
                                          "Right Released", "Middle Released", "Mouse Enter",    "Mouse Leave"};
    static const char* const directions[] = {"Left", "Right", "Up", "Down"};
    static const char* const globs[] = {"Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
                                        "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
                                        "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
    // The bounds here and below match the table sizes, so a longer table needs its range changed
    // too. Codes in the gaps, such as 12 or 20, reach "<unknown>".
    if (s >= 0 && s <= 11) return buttons[s];
    // The comma expression fills the buffer first and then returns it; 17 gives "Joystick 1
    // Right".
    if (s >= 16 && s <= 19) return std::snprintf(s_subName, sizeof s_subName, "Joystick 1 %s", directions[s - 16]), s_subName;
    // Buttons count from 1, so 21 gives "Joystick 1 Button 1".
    if (s >= 21 && s <= 28) return std::snprintf(s_subName, sizeof s_subName, "Joystick 1 Button %d", s - 20), s_subName;
    if (s >= 31 && s <= 34) return std::snprintf(s_subName, sizeof s_subName, "Joystick 2 %s", directions[s - 31]), s_subName;
    if (s >= 36 && s <= 43) return std::snprintf(s_subName, sizeof s_subName, "Joystick 2 Button %d", s - 35), s_subName;
    if (s >= 50 && s <= 58) return globs[s - 50];
    if (s == 60) return "Mouse Wheel Up";
    if (s == 61) return "Mouse Wheel Down";
    return "<unknown>";
}

const char* OtherEvent_GetName(int s)
{
    static const char* const first[] = {"Outside Room", "Intersect Boundary", "Game Start",    "Game End", "Room Start",
                                        "Room End",     "No More Lives",      "Animation End", "End Of Path",
                                        "No More Health"};
    if (s >= 0 && s <= 9) return first[s];
    // These names count from 0, unlike the joystick buttons: 10 gives "User Defined 0", and 40
    // gives "Outside View 0" below.
    if (s >= 10 && s <= 25) return std::snprintf(s_subName, sizeof s_subName, "User Defined %d", s - 10), s_subName;
    if (s == 30) return "Close Button";
    if (s >= 40 && s <= 47) return std::snprintf(s_subName, sizeof s_subName, "Outside View %d", s - 40), s_subName;
    if (s >= 50 && s <= 57) return std::snprintf(s_subName, sizeof s_subName, "Boundary View %d", s - 50), s_subName;
    if (s == 58) return "Animation Update";
    return "<unknown>";
}

const char* AsyncEvent_GetName(int s)
{
    // The numbers continue the subtype range of OtherEvent_GetName; 64 and 65 have no entry and
    // give "<unknown>".
    switch (s)
    {
    case 60: return "Image Loaded";
    case 61: return "Sound Loaded";
    case 62: return "HTTP";
    case 63: return "Dialog";
    case 66: return "IAP";
    case 67: return "Cloud";
    case 68: return "Networking";
    case 69: return "Steam";
    case 70: return "Social";
    case 71: return "Push";
    case 72: return "Save-Load";
    case 73: return "Audio Recording";
    case 74: return "Audio Playback";
    case 75: return "System Event";
    default: return "<unknown>";
    }
}

const char* Event_GetName(int type, int subtype)
{
    // A longer text, for instance from a very long object name, is cut to 511 characters.
    const size_t n = sizeof s_eventName;
    switch (type)
    {
    // Fixed names return their literal directly and leave the buffer untouched; cases that break
    // return the buffer.
    case 0: return "Create Event";
    case 1: return "Destroy Event";
    case 2: std::snprintf(s_eventName, n, "Alarm Event for alarm %d", subtype); break;
    case 3: std::snprintf(s_eventName, n, " Step Event%d", subtype); break;
    // The subtype is an object index here, so it is looked up as an object name.
    case 4: std::snprintf(s_eventName, n, " Step Event%s", Object_GetName(subtype)); break;
    case 5: std::snprintf(s_eventName, n, "Keyboard Event for %s Key", Key_GetName(subtype)); break;
    case 6: std::snprintf(s_eventName, n, "Mouse Event for %s", MouseEvent_GetName(subtype)); break;
    // One event type covers two families split at 60: subtype 58 gives "Other Event: Animation
    // Update", and 62 gives "Async Event: HTTP".
    case 7:
        if (subtype < 60)
            std::snprintf(s_eventName, n, "Other Event: %s", OtherEvent_GetName(subtype));
        else
            std::snprintf(s_eventName, n, "Async Event: %s", AsyncEvent_GetName(subtype));
        break;
    case 8: return "Draw Event";
    case 9: std::snprintf(s_eventName, n, "Key Press Event for %s Key", Key_GetName(subtype)); break;
    case 10: std::snprintf(s_eventName, n, "Key Release Event for %s Key", Key_GetName(subtype)); break;
    case 14: return "PreCreate Event";
    default: return "<Unknown Event>";
    }
    return s_eventName;
}
