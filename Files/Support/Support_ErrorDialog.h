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
// (treated like Ignore). The window layer installs the real dialog; tests install
// their own answer.
int ErrorDialog_Show(ErrorFormRecord* form);
using ErrorDialogHook = int (*)(ErrorFormRecord* form);
void ErrorDialog_SetHook(ErrorDialogHook hook);

// Shader errors name the stage and the shader.
extern bool ShaderErrorIsVertex;
extern const char* ShaderErrorName;

const char* Event_GetName(int type, int subtype);
const char* Key_GetName(int code);
const char* MouseEvent_GetName(int subtype);
const char* OtherEvent_GetName(int subtype);
const char* AsyncEvent_GetName(int subtype);
