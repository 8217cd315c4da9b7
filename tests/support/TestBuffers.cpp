// Test fixtures for the buffer built-ins.
#include "tests/support/TestBuffers.h"

#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/IO/Async_Requests.h"
#include "Files/Support/Support_Data_Structures.h"

namespace testbuffers
{
void RegisterOnce()
{
    int32_t id = -1;
    if (!Function_Find("buffer_create", &id)) Buffer_RegisterBuiltins();
}

ScriptValue Call(const char* name, std::vector<ScriptValue> args)
{
    RegisterOnce();
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    int32_t id = -1;
    if (!Function_Find(name, &id)) return result;
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& v : args)
        pointers.push_back(&v);
    VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
    for (ScriptValue& v : args)
        ScriptValue_Release(&v);
    return result;
}

double CallReal(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue result = Call(name, std::move(args));
    double d = result.Is(ValueKind::Real) ? result.real : -999999.0;
    ScriptValue_Release(&result);
    return d;
}

std::string CallText(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue result = Call(name, std::move(args));
    std::string text = result.Is(ValueKind::String) ? ScriptValue_GetStringText(&result) : "<not a string>";
    ScriptValue_Release(&result);
    return text;
}

void ResetAll()
{
    AsyncBuffer_Reset();
    HttpRequests_DropAll();
    Buffer_FreeAll();
    DS_FreeAll();
}
} // namespace testbuffers
