// The error dialog's record and answer, and the names of events, keys and sub-events
// that error reports print.
#pragma once

struct ErrorFormRecord
{
    const char* text; // the formatted report to show (not owned)
    bool canIgnore;   // whether the Ignore button is offered
};
extern ErrorFormRecord ErrorForm;

// Shows the dialog for the form: 1 Abort, 0 Ignore, -1 when no dialog can be created
// (treated like Ignore). Without a display the report is printed to the standard error
// stream instead and the result is -1. An installed hook (tests) answers in its place.
int ErrorDialog_Show(ErrorFormRecord* form);
using ErrorDialogHook = int (*)(ErrorFormRecord* form);
// The break-on-error debug option: with a debugger attached, showing the dialog first stops
// in the debugger (off at start).
extern bool ErrorDialogBreakOnError;
void ErrorDialog_SetHook(ErrorDialogHook hook);

// A box with the title, the text and one "OK" button, for messages that need no answer.
// Headless ("-headless") or without a display the title and text are printed to the
// standard error stream instead. Returns 1 when the box was shown, 0 when it was printed.
int ErrorDialog_ShowMessage(const char* title, const char* text);

// The dialog's turns: the box shows the text (a single space once cleared) with the buttons
// Abort, Ignore (only when the form allows it), Copy and Clear, and returns the index of the
// button pressed, the button count when closed without one, or -1 when it cannot be shown.
// Copy puts the text on the clipboard and Clear drops it; both show the box again. A box
// closed without a button counts as Ignore, or as Abort when Ignore is not offered.
using ErrorDialogBox = int (*)(const char* title, const char* text, const char* const* buttons, int count);
using ErrorDialogClipboard = bool (*)(const char* text);
int ErrorDialog_Run(ErrorFormRecord* form, ErrorDialogBox box, ErrorDialogClipboard clipboard);

// Shader errors name the stage and the shader.
extern bool ShaderErrorIsVertex;
extern const char* ShaderErrorName;

const char* Event_GetName(int type, int subtype);
const char* Key_GetName(int code);
const char* MouseEvent_GetName(int subtype);
const char* OtherEvent_GetName(int subtype);
const char* AsyncEvent_GetName(int subtype);
