// Feeds arbitrary bytes to the reader of saved values.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
void Quiet(const char*, size_t) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        // Runtime errors are expected answers to bad input: keep them from ending the run.
        ErrorCaptureFlag = true;
        Console_SetStdoutWriter(Quiet);
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    IBuffer buffer(static_cast<int32_t>(size), 0, 1);
    ScriptValue bytes;
    for (size_t i = 0; i < size; ++i)
    {
        ScriptValue_SetInt32(&bytes, data[i]);
        buffer.Write(1, &bytes);
    }
    buffer.Seek(0, 0);
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    if (ScriptValue_Deserialise(&value, &buffer))
    {
        // Whatever was read can be written and printed.
        IBuffer out(64, 1, 1);
        ScriptValue_Serialise(&value, &out);
        char* text = ScriptValue_ToText(&value);
        MemoryManager::Free(text);
    }
    ScriptValue_Release(&value);
    return 0;
}
