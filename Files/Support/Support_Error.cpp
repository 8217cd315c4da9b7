// Error reports: building the report with the script stack, and delivering it.
#include "Files/Support/Support_Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Graphics/Graphics_Display.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_ErrorDialog.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

// Turns a runtime error into a text report, delivers it and decides whether the game ends.
// Error_ReportAction joins the current event, the VM's location and the script frame chain into
// one text and hands it to Error_Report, which shows the dialog, keeps the text in error_last and,
// on abort, requests the quit. ErrorAborting is the shared latch: once set, later reports return
// without a dialog until Error_Reset clears it.
ScriptStackFrame* ScriptStackTop = nullptr;
// Frames are pushed and walked through this pointer, so it must stay non-null; an empty chain is a
// null *ScriptStackHead.
ScriptStackFrame** ScriptStackHead = &ScriptStackTop;

bool ErrorAborting = false;
SharedString* error_last = nullptr;
bool error_occurred = false;
bool ErrorDialogEnabled = true;

namespace
{
// Counts a terminator, so a header keeps at most 32767 characters.
constexpr size_t HEADER_SIZE = 32768;
const std::string HASH_RULE(92, '#');
const std::string DASH_RULE(92, '-');

// The action number: the current action + 1, or the digits that end the name of the
// object event whose source line is being run.
int ActionNumber(const VMErrorLocation& where)
{
    int action = CurrentEventAction + 1;
    const char* name = where.sourceName;
    // The prefix is exactly ten characters long. Any other source name, or no running code, keeps
    // the number taken from the current event.
    if (!where.running || !name || std::strncmp(name, "psl_Object", 10) != 0) return action;
    size_t end = std::strlen(name), start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    // A name ending in "_12" gives 12, while a name without final digits leaves the event's number
    // in place.
    if (start < end) action = std::atoi(name + start);
    return action;
}

void BuildStackText(TErrStreamConsole* out)
{
    out->Printf("%s\n", DASH_RULE.c_str());
    // Starts at the newest frame, so the innermost call is printed first. An empty chain leaves
    // just the dashed line.
    for (ScriptStackFrame* f = *ScriptStackHead; f; f = f->previous)
    {
        const char* name = f->name ? f->name : "";
        if (f->line < 0)
            out->Printf("called from - %s\n", name);
        else
            out->Printf("called from - %s (line %d)\n", name, f->line);
    }
}

std::string FormatV(const char* format, va_list args)
{
    // The measuring pass consumes its argument list, so it works on a copy and leaves args intact
    // for the second pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A formatting failure returns a negative length and ends up as an empty string.
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

// The header names where the error happened; "sofar" is "FATAL " for a fatal report.
std::string BuildHeader(const std::string& sofar, const char* text, int action)
{
    std::string header;
    switch (CurrentEventType)
    {
    case EVENT_TYPE_ROOM_CREATION:
        header = Format("%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", sofar.c_str(),
                        Room_GetName(CurrentRoomIndex), text);
        break;
    // Both shader headings already say FATAL, so sofar is not used here.
    case EVENT_TYPE_SHADER:
        header = Format("%s%s\n\n\n%s\n",
                        ShaderErrorIsVertex ? "FATAL ERROR in Vertex Shader compilation\n\nShaderName: "
                                            : "FATAL ERROR in Fragment Shader compilation\n\nShaderName: ",
                        ShaderErrorName ? ShaderErrorName : "", text);
        break;
    case EVENT_TYPE_TIMELINE:
        header = Format("%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s", sofar.c_str(), action,
                        CurrentEventSubtype, TimeLine_GetName(CurrentEventObject), text);
        break;
    default:
        header = Format("%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", sofar.c_str(), action,
                        Event_GetName(CurrentEventType, CurrentEventSubtype), Object_GetName(CurrentEventObject), text);
        break;
    }
    // The message stands at the end of the header, so an overlong one loses its tail. The stack
    // text is appended separately and is not cut.
    if (header.size() > HEADER_SIZE - 1) header.resize(HEADER_SIZE - 1);
    return header;
}
} // namespace

// Read when the current event type is the shader one, so both globals must be set before such a
// report is built.
bool ShaderErrorIsVertex = false;
const char* ShaderErrorName = nullptr;

// ---- TErrStreamConsole ----------------------------------------------------------------------------

TErrStreamConsole::~TErrStreamConsole() { std::free(data); }

// Plain output is accepted and dropped, as by the other consoles: the report collects only
// what is printed through Printf.
bool TErrStreamConsole::Output(const char*)
{
    return true;
}

void TErrStreamConsole::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    size_t need = length + text.size() + 1;
    if (need > capacity)
    {
        // Doubles from 256, or jumps straight to the need: with 256 held and 700 needed, 512 is
        // too small and 700 is taken.
        size_t grown = capacity ? capacity * 2 : 256;
        if (grown < need) grown = need;
        char* block = static_cast<char*>(std::realloc(data, grown));
        // A failed realloc leaves the old block valid, so the earlier text survives and just this
        // piece is lost.
        if (!block) return;
        data = block;
        capacity = grown;
    }
    // The terminator is copied but not counted in length, so the next call overwrites it and
    // Text() stays a proper C string.
    std::memcpy(data + length, text.c_str(), text.size() + 1);
    length += text.size();
}

// ---- Reports ---------------------------------------------------------------------------------------

void Error_ReportAction(const char* text, bool fatal, bool clearInput)
{
    if (!text) text = "";
    // Set for non-fatal reports too, so a game that goes on after an error still carries exit code
    // 1.
    Runner.exitCode = 1;

    VMErrorLocation where;
    VM_GetErrorLocation(&where);
    int action = ActionNumber(where);

    TErrStreamConsole stack;
    BuildStackText(&stack);
    std::string header = BuildHeader(fatal ? "FATAL " : "", text, action);

    TErrStreamConsole report;
    report.Printf("%s\n", HASH_RULE.c_str());
    report.Printf("%s\n", header.c_str());
    if (where.running)
    {
        if (where.hasLineTable)
            report.Printf(" at %s (line %d) - %s\n", where.sourceName ? where.sourceName : where.codeName, where.line,
                          where.lineText ? where.lineText : "");
        else
            report.Printf("at %s\n", where.codeName ? where.codeName : "");
    }
    report.Printf("%s\n", HASH_RULE.c_str());
    // Printed through "%s" so that a percent sign in a script name is not read as a format.
    report.Printf("%s", stack.Text());

    if (!ErrorAborting) Error_Report(report.Text(), fatal, clearInput);
}

// Returns 1 when this report ends the game, and 0 when play continues or an earlier report is
// already ending it. The text must not be null, since its length is measured.
int Error_Report(const char* text, bool abort, bool clearInput)
{
    if (ErrorAborting) return 0;
    // Raised before the dialog is chosen, so the player is not offered Ignore.
    if (GameOptions.errorsAreFatal) abort = true;
    if (!CommandLine.headless)
    {
        GR_Display_BeforeDialog();
        if (ErrorDialogEnabled)
        {
            // For a fatal report the answer is discarded; otherwise the answer alone decides. With
            // the dialog off, abort keeps its value.
            if (abort)
                Error_ShowDialog(text, false);
            else
                abort = Error_ShowDialog(text, true);
        }
    }
    if (clearInput) IO_Clear();
    // The new string is made before the old one is released, so text may itself point into the
    // previous error_last.
    SharedString* previous = error_last;
    error_last = SharedString_Create(text, std::strlen(text));
    SharedString_Release(previous);
    if (!ErrorCaptureFlag) ReleaseConsole->Printf("ERROR!!! :: %s\n", text);
    error_occurred = true;
    if (abort)
    {
        // The game ends here: it ends with the report's exit code, not as a game that ended well.
        Runner.exitCode = 1;
        ErrorAborting = true;
        RoomSwitchCode = ROOM_SWITCH_QUIT;
        Window_PostQuit();
    }
    return abort ? 1 : 0;
}

// The caller releases the result with std::free; it is null when the allocation fails.
char* Error_FormatForDialog(const char* text)
{
    std::string out = "\r\n" + std::string(43, '_') + "\r\n";
    for (const char* p = text; *p;)
    {
        if (*p == '\r' || *p == '\n')
        {
            // A break absorbs the one CR or LF that follows it.
            char first = *p++;
            // Any pair counts as one break, so the three LFs before the message come out as two CR
            // LF breaks.
            if ((*p == '\r' || *p == '\n')) ++p;
            (void)first;
            out += "\r\n";
            continue;
        }
        if (*p == '\t')
            out += "       ";
        else
            out += *p;
        ++p;
    }
    if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0)) out += "\r\n";
    char* copy = static_cast<char*>(std::malloc(out.size() + 1));
    if (copy) std::memcpy(copy, out.c_str(), out.size() + 1);
    return copy;
}

bool Error_ShowDialog(const char* text, bool canContinue)
{
    char* formatted = Error_FormatForDialog(text);
    ErrorForm.text = formatted;
    ErrorForm.canIgnore = canContinue;
    bool abort = false;
    // With the debugger connected no dialog opens and the result stays false, though Error_Report
    // still ends the game for a fatal report.
    if (Debug_IsConnected())
    {
        Debug_SetErrorText(formatted);
        Debug_WaitWhilePaused();
        Debug_SetErrorText(nullptr);
    }
    else
    {
        abort = ErrorDialog_Show(&ErrorForm) == 1;
    }
    // The form points into the formatted buffer, so it is cleared before the buffer is freed.
    ErrorForm.text = nullptr;
    std::free(formatted);
    return abort;
}

void Error_Reset()
{
    // Lets reports through again; error_last, error_occurred and the exit code keep their values.
    ErrorAborting = false;
}
