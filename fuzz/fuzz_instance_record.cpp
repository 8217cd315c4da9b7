// Feeds arbitrary bytes to the reader of the instance record of saved games.
#include <cstddef>
#include <cstdint>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
void Quiet(const char*, size_t) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        // Runtime errors are expected answers to bad input: keep them from ending the run.
        ErrorCaptureFlag = true;
        Console_SetStdoutWriter(Quiet);
        Object_Init();
        Room_ResetGlobals();
        Code_Variable_Init(2, 4);
        Object_Insert(0, new CObjectPN(0));
        Object_LinkAndExpand();
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    IBuffer buffer(static_cast<int32_t>(size), buffer_fixed, 1);
    ScriptValue byte;
    for (size_t i = 0; i < size; ++i)
    {
        ScriptValue_SetInt32(&byte, data[i]);
        buffer.Write(buffer_u8, &byte);
    }
    buffer.Seek(buffer_seek_start, 0);
    auto* instance = new CInstance(0.0f, 0.0f, 1, 0, false);
    if (instance->Load(&buffer, true))
    {
        // Whatever was loaded can be saved again.
        IBuffer out(64, buffer_grow, 1);
        instance->Save(&out);
    }
    delete instance;
    return 0;
}
