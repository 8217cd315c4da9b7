// Consoles: the debug, release and start-up log consoles and where their text goes.
#include "Files/Support/Support_Console.h"

#include "Files/IO/Win32/LoadSave.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
TConsole s_debugConsole(true);
TConsole s_releaseConsole(false);
TConsole s_startupLogConsole(true);
DummyConsole s_dummyConsole;

// Paths of the "-output" and "-debugoutput" files. Set on the main thread while the
// command line is read; consoles on other threads only read them.
std::mutex s_pathLock;
std::string s_outputFile;
std::string s_debugOutputFile;
std::atomic<bool> s_debuggerOutput{false};
std::atomic<bool> s_version2{false};
std::atomic<ConsoleWriter> s_writer{nullptr};

void WriteStdout(const char* text, size_t length)
{
    if (ConsoleWriter writer = s_writer.load())
    {
        writer(text, length);
        return;
    }
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

void AppendToFile(bool fileFlag, const char* text)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_pathLock);
        path = fileFlag ? s_debugOutputFile : s_outputFile;
    }
    if (path.empty()) return;
    if (FILE* f = LoadSave_fopen(path.c_str(), "a+"))
    {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// Each CR LF or LF CR pair becomes a single LF.
size_t NormaliseLineBreaks(const char* in, char* out)
{
    size_t n = 0;
    for (size_t i = 0; in[i]; ++i)
    {
        char c = in[i];
        if ((c == '\r' && in[i + 1] == '\n') || (c == '\n' && in[i + 1] == '\r'))
        {
            out[n++] = '\n';
            ++i;
        }
        else
        {
            out[n++] = c;
        }
    }
    out[n] = '\0';
    return n;
}
} // namespace

tagIConsole* DebugConsole = &s_debugConsole;
tagIConsole* ReleaseConsole = &s_releaseConsole;
tagIConsole* StartupConsole = &s_dummyConsole;

void TConsole::Printf(const char* format, ...)
{
    if (!format) return;
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    bool version2 = s_version2.load();
    if (!version2) WriteStdout(text, std::strlen(text));
    // The platform has no debugger output channel; with it switched on the text also
    // goes to the standard error stream.
    if (s_debuggerOutput.load()) std::fputs(text, stderr);
    AppendToFile(fileFlag, text);
    if (version2)
    {
        char normalised[sizeof text];
        size_t n = NormaliseLineBreaks(text, normalised);
        WriteStdout(normalised, n);
    }
}

void Console_EnableStartupLog() { StartupConsole = &s_startupLogConsole; }

void Console_Reset()
{
    StartupConsole = &s_dummyConsole;
    Console_SetOutputFile(nullptr);
    Console_SetDebugOutputFile(nullptr);
    s_debuggerOutput = false;
}

void Console_SetOutputFile(const char* path)
{
    std::lock_guard<std::mutex> lock(s_pathLock);
    s_outputFile = path ? path : "";
}

void Console_SetDebugOutputFile(const char* path)
{
    std::lock_guard<std::mutex> lock(s_pathLock);
    s_debugOutputFile = path ? path : "";
}

void Console_SetDebuggerOutput(bool on) { s_debuggerOutput = on; }
void Console_SetVersion2(bool on) { s_version2 = on; }
void Console_SetStdoutWriter(ConsoleWriter writer) { s_writer = writer; }
