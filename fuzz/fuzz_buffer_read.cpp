// Feeds arbitrary bytes as a file that buffers load, read back through the buffer built-ins the
// game calls: buffer_load makes one buffer of the file, buffer_load_ext fills one made with the
// kind and alignment the first byte picks. The second byte gives how many pairs of bytes after
// it are calls (typed reads, peeks and seeks on either buffer, and the second buffer deleted,
// made again and reloaded); the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "fuzz/FuzzBuiltins.h"
#include "fuzz/FuzzSaveArea.h"

namespace
{
const char* const BUFFER_FILE = "fuzz.bin";

// Calls the named built-in with the arguments; the result's real, or -1.
double Invoke(const char* name, std::vector<ScriptValue> args)
{
    return FuzzBuiltin_Call(name, std::move(args), -1.0);
}

// A buffer of the kind and alignment with the file loaded into it from its start.
double MadeAndLoaded(int32_t size, int32_t kind, int32_t alignment)
{
    const double made =
        Invoke("buffer_create", {FuzzValue_Real(size), FuzzValue_Real(kind), FuzzValue_Real(alignment)});
    Invoke("buffer_load_ext", {FuzzValue_Real(made), FuzzValue_Text(BUFFER_FILE), FuzzValue_Real(0)});
    return made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        FuzzBuiltins_QuietStart();
        FuzzSaveArea_Make("/tmp/pondrel_fuzz_buffer_XXXXXX", "fuzzbuffer");
        Buffer_RegisterBuiltins();
        return true;
    }();
    (void)ready;
    if (size < 2 || size > (16u << 10)) return 0;
    const int32_t kind = data[0] % 5;
    const int32_t alignment = 1 << ((data[0] / 5) % 4);
    const size_t calls = std::min<size_t>(data[1] % 48, (size - 2) / 2);
    const uint8_t* call = data + 2;
    const uint8_t* bytes = call + 2 * calls;
    const size_t fileSize = size - 2 - 2 * calls;
    if (!LoadSave_WriteSaveFile(BUFFER_FILE, bytes, static_cast<int>(fileSize))) return 0;

    const int32_t made = std::max<int32_t>(static_cast<int32_t>(fileSize), 1);
    const double buffers[2] = {Invoke("buffer_load", {FuzzValue_Text(BUFFER_FILE)}),
                               MadeAndLoaded(made, kind, alignment)};
    double second = buffers[1];
    for (size_t i = 0; i < calls; ++i)
    {
        const uint8_t what = call[2 * i], argument = call[2 * i + 1];
        const double buffer = (what & 1) ? second : buffers[0];
        const int32_t type = (what >> 3) % 15; // 0 and 14 are no type
        switch ((what >> 1) & 3)
        {
        case 0:
        case 1:
            Invoke("buffer_read", {FuzzValue_Real(buffer), FuzzValue_Real(type)});
            break;
        case 2:
            Invoke("buffer_peek",
                   {FuzzValue_Real(buffer), FuzzValue_Real(argument - 8), FuzzValue_Real(type)});
            break;
        default:
            if (argument & 0x80)
            {
                // The second buffer is deleted and made again, with another kind.
                Invoke("buffer_delete", {FuzzValue_Real(second)});
                second = MadeAndLoaded(made, argument % 5, alignment);
            }
            else
            {
                Invoke("buffer_seek", {FuzzValue_Real(buffer), FuzzValue_Real(argument % 3),
                                       FuzzValue_Real(static_cast<int8_t>(argument << 1))});
            }
            break;
        }
    }
    Invoke("buffer_delete", {FuzzValue_Real(buffers[0])});
    Invoke("buffer_delete", {FuzzValue_Real(second)});
    LoadSave_DeleteSaveFile(BUFFER_FILE);
    return 0;
}
