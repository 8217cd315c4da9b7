// Error reports: the script stack, the report text, its delivery and the error state.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "Files/Support/Support_Console.h"

struct SharedString;

// One frame of the chain that compiled game functions push on entry.
struct ScriptStackFrame
{
    ScriptStackFrame* previous;
    const char* name;
    int32_t line; // negative: no line known
};

// The head of the frame chain (the compiled code's own global; its address is known
// through the descriptor of compiled code).
extern ScriptStackFrame** ScriptStackHead;
extern ScriptStackFrame* ScriptStackTop; // the engine's own head, used when no descriptor is bound

// Pushes a frame on construction and pops it on destruction.
struct ScriptStackScope
{
    ScriptStackFrame frame;
    ScriptStackScope(const char* name, int32_t line = -1)
    {
        frame.previous = *ScriptStackHead;
        frame.name = name;
        frame.line = line;
        *ScriptStackHead = &frame;
    }
    ~ScriptStackScope() { *ScriptStackHead = frame.previous; }
};

// Collects printf-style output into a growing text; plain output (Output) is dropped.
struct TErrStreamConsole : tagIConsole
{
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;

    ~TErrStreamConsole() override;
    bool Output(const char* text) override;
    void Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    const char* Text() const { return data ? data : ""; }
};

// Error state.
extern bool ErrorAborting;        // a fatal report has ended the game
extern SharedString* error_last;  // text of the most recent report
extern bool error_occurred;
extern bool ErrorDialogEnabled;   // by the game options, the command line or the debugger

// clearInput false keeps the keyboard and mouse state (a report the game draws on through).
void Error_ReportAction(const char* text, bool fatal, bool clearInput = true);
int Error_Report(const char* text, bool abort, bool clearInput = true);
bool Error_ShowDialog(const char* text, bool canContinue);
// The report text that Error_ShowDialog hands to the dialog (CR LF line breaks).
char* Error_FormatForDialog(const char* text);

// Back to the start-up state (the relaunch clears the aborting flag).
void Error_Reset();
