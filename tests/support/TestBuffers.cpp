// Test fixtures for the buffer built-ins.
#include "tests/support/TestBuffers.h"

#include <cstring>

#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestBuiltins.h"

namespace testbuffers
{
// Prepares buffers and calls buffer built-ins by name, with each call helper going through
// RegisterOnce before the shared helper looks the name up.
int32_t FilledBuffer(int32_t bytes, uint8_t value)
{
    const int32_t index = Buffer_Create(bytes, buffer_fixed, 1);
    IBuffer* buffer = Buffer_Get(index);
    std::memset(buffer->data, value, static_cast<size_t>(bytes));
    // The memset goes straight to the memory, so the used size is set by hand: 16 bytes filled
    // means 16 used.
    buffer->usedSize = bytes;
    return index;
}

void RegisterOnce()
{
    int32_t id = -1;
    // Finding buffer_create stands for the whole set, so later calls register nothing again.
    if (!Function_Find("buffer_create", &id)) Buffer_RegisterBuiltins();
}

ScriptValue Call(const char* name, std::vector<ScriptValue> args)
{
    RegisterOnce();
    return testbuiltins::CallBuiltin(name, std::move(args));
}

double CallReal(const char* name, std::vector<ScriptValue> args)
{
    RegisterOnce();
    return testbuiltins::CallReal(name, std::move(args));
}

std::string CallText(const char* name, std::vector<ScriptValue> args)
{
    RegisterOnce();
    return testbuiltins::CallText(name, std::move(args));
}

// Buffer indices taken before this call must not be used after it.
void ResetAll()
{
    AsyncBuffer_Reset();
    HttpRequests_DropAll();
    Buffer_FreeAll();
    DS_FreeAll();
}
} // namespace testbuffers
