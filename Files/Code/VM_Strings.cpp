// VM_Strings: string references on the interpreter's operand stack, held by 32-bit handle.
#include "Files/Code/VM_Strings.h"

#include <vector>

#include "Files/Code/Code_Main.h"

namespace
{
// Entry 0 is never used: handle 0 is the null reference. Freed handles are reused last in,
// first out. Main thread only, like the interpreter.
std::vector<SharedString*> s_records{nullptr};
std::vector<uint32_t> s_free;
int32_t s_count = 0;

bool InUse(uint32_t handle) { return handle != 0 && handle < s_records.size() && s_records[handle]; }
} // namespace

uint32_t VMString_Put(SharedString* record)
{
    if (!record) return 0;
    uint32_t handle;
    if (!s_free.empty())
    {
        handle = s_free.back();
        s_free.pop_back();
        s_records[handle] = record;
    }
    else
    {
        handle = static_cast<uint32_t>(s_records.size());
        s_records.push_back(record);
    }
    ++s_count;
    return handle;
}

SharedString* VMString_Take(uint32_t handle)
{
    if (!InUse(handle)) return nullptr;
    SharedString* record = s_records[handle];
    s_records[handle] = nullptr;
    s_free.push_back(handle);
    --s_count;
    return record;
}

SharedString* VMString_Get(uint32_t handle) { return InUse(handle) ? s_records[handle] : nullptr; }

int32_t VMString_Count() { return s_count; }

void VMString_Reset()
{
    for (SharedString* record : s_records) SharedString_Release(record);
    s_records.assign(1, nullptr);
    s_free.clear();
    s_count = 0;
}
