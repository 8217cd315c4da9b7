// Feeds arbitrary bytes as a file that buffer_load_async reads into a buffer in the
// asynchronous pass, as the game's frames run it: the first byte picks the buffer's kind and
// alignment, the second its size, the third and fourth the offset and byte count of the load
// (a count below zero: the whole file), the fifth whether the load goes alone or in a group
// (where the file lies in the group's folder or beside it, and a second load of it follows
// into the same buffer), and whether the game tries to delete the buffer while the load is
// pending; the rest is the file. The passes run until the load's event has come, then every
// byte of the buffer is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Room/Room_Events.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "fuzz/FuzzBuiltins.h"
#include "fuzz/FuzzSaveArea.h"

namespace
{
void QuietLoads(const char*, size_t) {}

struct QuietLoadConsole : tagIConsole
{
    bool Output(const char*) override { return true; }
    void Printf(const char*, ...) override {}
};

bool LoadPending(int32_t id)
{
    for (HttpRequestContext* request = HttpRequests; request; request = request->next)
        if (request->id == id) return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(QuietLoads);
        static QuietLoadConsole quiet;
        DebugConsole = &quiet;
        ErrorCaptureFlag = true;
        ErrorDialogEnabled = false;
        FuzzSaveArea_Make("/tmp/pondrel_fuzz_load_async_XXXXXX", "fuzzloadasync");
        Buffer_RegisterBuiltins();
        return true;
    }();
    (void)ready;
    if (size < 5 || size > (16u << 10)) return 0;
    const int32_t kind = data[0] % 5;
    const int32_t alignment = 1 << ((data[0] / 5) % 4);
    const int32_t bufferSize = data[1];
    const int32_t offset = data[2];
    const int32_t count = static_cast<int8_t>(data[3]);
    const bool grouped = (data[4] & 1) != 0;
    const bool inGroupFolder = grouped && (data[4] & 2) != 0;
    const bool secondLoad = grouped && (data[4] & 4) != 0;
    const bool deleteWhilePending = (data[4] & 8) != 0;
    const char* const file = inGroupFolder ? "slot/fuzz.bin" : "fuzz.bin";
    if (!LoadSave_WriteSaveFile(file, data + 5, static_cast<int>(size - 5))) return 0;

    const double buffer = FuzzBuiltin_Call(
        "buffer_create", {FuzzValue_Real(bufferSize), FuzzValue_Real(kind), FuzzValue_Real(alignment)}, -1.0);
    if (grouped) FuzzBuiltin_Call("buffer_async_group_begin", {FuzzValue_Text("slot")});
    double id = FuzzBuiltin_Call(
        "buffer_load_async",
        {FuzzValue_Real(buffer), FuzzValue_Text("fuzz.bin"), FuzzValue_Real(offset), FuzzValue_Real(count)},
        -1.0);
    if (secondLoad)
        FuzzBuiltin_Call("buffer_load_async", {FuzzValue_Real(buffer), FuzzValue_Text("fuzz.bin"),
                                               FuzzValue_Real(offset / 2), FuzzValue_Real(-1)});
    if (grouped) id = FuzzBuiltin_Call("buffer_async_group_end", {}, -1.0);
    if (deleteWhilePending) FuzzBuiltin_Call("buffer_delete", {FuzzValue_Real(buffer)});

    // The load is read in the pass after it was asked for, and its event comes then.
    for (int pass = 0; id >= 0 && LoadPending(static_cast<int32_t>(id)); ++pass)
    {
        if (pass == 4) std::abort();
        HandleAsyncCompletions();
    }
    if (IBuffer* loaded = Buffer_Get(static_cast<int32_t>(buffer)))
    {
        if (loaded->refCount != 0) std::abort();
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < loaded->size; ++i)
            sum = sum + loaded->data[i];
    }
    FuzzBuiltin_Call("buffer_delete", {FuzzValue_Real(buffer)});
    // A group left open by a refused call is closed for the next input.
    AsyncBuffer_Reset();
    LoadSave_DeleteSaveFile(file);
    return 0;
}
