// Test fixtures: a console capture, a process-exit recorder and an error-dialog answer.
#include "tests/support/TestConsole.h"

#include "Files/Graphics/Graphics_Window.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Pondrel.h"
#include "host/os/os_process.h"

namespace
{
// The hooks below are plain functions, so what they record lives at file scope. Two fixtures of
// the same kind alive together would share it, and the constructor of each empties it.
std::string s_captured;
std::vector<int> s_exitCodes;
int s_answer = 0;
std::vector<std::string> s_shown;
std::vector<bool> s_canIgnore;

void Capture(const char* text, size_t length) { s_captured.append(text, length); }
void RecordExit(int code) { s_exitCodes.push_back(code); }
int Answer(ErrorFormRecord* form)
{
    // A null text is recorded as "", so that entry i here and entry i of s_canIgnore describe the
    // same dialog.
    s_shown.emplace_back(form->text ? form->text : "");
    s_canIgnore.push_back(form->canIgnore);
    return s_answer;
}
} // namespace

CapturedConsole::CapturedConsole()
{
    s_captured.clear();
    Console_SetStdoutWriter(Capture);
}
CapturedConsole::~CapturedConsole() { Console_SetStdoutWriter(nullptr); }
const std::string& CapturedConsole::Text() const { return s_captured; }
bool CapturedConsole::Contains(const std::string& piece) const { return s_captured.find(piece) != std::string::npos; }
void CapturedConsole::Clear() { s_captured.clear(); }

ExitRecorder::ExitRecorder()
{
    s_exitCodes.clear();
    OS_SetExitHook(RecordExit);
}
ExitRecorder::~ExitRecorder() { OS_SetExitHook(nullptr); }
const std::vector<int>& ExitRecorder::Codes() const { return s_exitCodes; }

DialogAnswer::DialogAnswer(int answer)
{
    // The answer is set and the old records are dropped before the hook goes in, so the first
    // dialog already finds the new state.
    s_answer = answer;
    s_shown.clear();
    s_canIgnore.clear();
    ErrorDialog_SetHook(Answer);
}
DialogAnswer::~DialogAnswer() { ErrorDialog_SetHook(nullptr); }
const std::vector<std::string>& DialogAnswer::Shown() const { return s_shown; }
const std::vector<bool>& DialogAnswer::CanIgnore() const { return s_canIgnore; }

#include "Files/Code/Code_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Support/Support_Error.h"

// The members are built before this body runs, so the console, exit and dialog hooks are in place
// when state left by an earlier test is cleared.
RuntimeErrorTrap::RuntimeErrorTrap() { Next(); }

// This body runs before the members are destroyed, so the hooks are still installed during the
// last clean-up.
RuntimeErrorTrap::~RuntimeErrorTrap() { Next(); }

std::string RuntimeErrorTrap::LastReport() const
{
    // The text is copied because Next releases the report it belongs to.
    return (error_last && error_last->text) ? std::string(error_last->text) : std::string();
}

bool RuntimeErrorTrap::Reported() const { return error_occurred; }

void TestErrors_Forget()
{
    Error_Reset();
    // The reference is given up before the pointer is cleared, since afterwards nothing here could
    // reach the string.
    SharedString_Release(error_last);
    error_last = nullptr;
    error_occurred = false;
}

// Only the console text is emptied among the fixtures: exit codes and shown dialogs add up over
// the trap's whole life.
void RuntimeErrorTrap::Next()
{
    TestErrors_Forget();
    RoomSwitchCode = ROOM_SWITCH_NONE;
    // An aborting report also posts the window's quit; a pump that saw it marked the quit as
    // received. Left behind, the next frame loop or long script would end its game.
    Window_ResetQuit();
    Runner.quitReceived = false;
    console.Clear();
}
