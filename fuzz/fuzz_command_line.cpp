// Feeds arbitrary text to the command-line reader and, as "options.ini", to the options reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Base/Common.h"
#include "Files/Base/IniFile.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

namespace
{
void Quiet(const char*, size_t) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        Console_SetStdoutWriter(Quiet);
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);

    ParseCommandLine(text.c_str());
    for (int i = -1; i <= CommandLine_ParameterCount(); ++i)
        CommandLine_ParameterString(i);
    IniFile ini;
    ini.OpenFromString(text.c_str());
    Options_ReadDefaults(&ini);

    // The reader's own state and what the options changed go back for the next input.
    CommandLine_Reset();
    Console_Reset();
    Console_SetStdoutWriter(Quiet);
    Timing_SetSleepMargin(10);
    Runner = RunnerGlobals{};
    return 0;
}
