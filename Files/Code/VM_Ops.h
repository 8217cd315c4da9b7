// VM_Ops: what the push, pop, dup and arithmetic instructions share: typed access to
// strings on the operand stack and the report for object-runtime modes.
#pragma once

#include <cstdint>
#include <cstring>

#include "Files/Code/VM_Exec.h"
#include "Files/Code/VM_Strings.h"

// Bytes of a string slot; the handle is its first 4 bytes.
constexpr int VMOPS_STRING_BYTES = VM_StackSizeTable[VMT_STRING];

// The string reference at `at`: taken (the slot no longer holds it) or only looked at.
inline SharedString* VMOps_TakeString(const uint8_t* at) { return VMString_Take(VM_Load<uint32_t>(at)); }
inline SharedString* VMOps_PeekString(const uint8_t* at) { return VMString_Get(VM_Load<uint32_t>(at)); }
// Stores a reference (taken over) into the 4-byte slot at `at`.
inline void VMOps_StoreString(uint8_t* at, SharedString* record)
{
    std::memset(at, 0, VMOPS_STRING_BYTES);
    VM_Store<uint32_t>(at, VMString_Put(record));
}

