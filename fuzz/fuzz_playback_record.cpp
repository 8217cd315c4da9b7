// Feeds arbitrary bytes as an input playback file: every whole record is read into the frame
// state step by step, a partial one ends playback, and the typed text is read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Record.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Platform/MemoryManager.h"

namespace
{
bool PlaybackFuzzNoCursor(int*, int*)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One file for every input, removed when the program ends.
    struct PlaybackFuzzFile
    {
        std::string path;
        PlaybackFuzzFile()
        {
            MemoryManager::Init();
            char name[] = "/tmp/pondrel_playback_XXXXXX";
            const int fd = mkstemp(name);
            if (fd >= 0) close(fd);
            path = name;
        }
        ~PlaybackFuzzFile() { unlink(path.c_str()); }
    };
    static const PlaybackFuzzFile file;
    const std::string& path = file.path;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    IO_Reset();
    IO_Services.keyHeld = nullptr;
    IO_Services.cursorPosition = PlaybackFuzzNoCursor;
    IO_Record_InstallHooks();
    CommandLine.record = false;
    CommandLine.playback = true;
    CommandLine.recordFile = path;
    IO_Init();
    size_t total = 0;
    for (size_t step = 0; step <= size / IO_RECORD_SIZE + 1; ++step)
    {
        IO_Update();
        total += std::strlen(IO_GetKeyboardString()) + static_cast<size_t>(IO_KeyboardStringLength());
        for (int key = -1; key <= 256; ++key)
            total += IO_KeyDown(key) + IO_KeyPressed(key);
        for (int device = -1; device <= IO_DEVICE_COUNT; ++device)
            total += IO_ButtonDown(IO_GetMouseButton(device), device) + IO_WheelUp(device);
    }
    IO_End();
    (void)total;
    return 0;
}
