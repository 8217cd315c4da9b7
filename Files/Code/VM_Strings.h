// VM_Strings: string references on the interpreter's operand stack. A string occupies 4 bytes
// there, so the stack holds a handle into this table instead of the record's address.
#pragma once

#include <cstdint>

struct SharedString;

// Takes over the reference and returns its handle (0 for a null reference).
uint32_t VMString_Put(SharedString* record);
// Gives the reference back to the caller and frees the handle (null for 0 or a handle not
// in use).
SharedString* VMString_Take(uint32_t handle);
// The record of a handle without taking it (null for 0 or a handle not in use).
SharedString* VMString_Get(uint32_t handle);
// Handles in use.
int32_t VMString_Count();
// Releases every reference still held and empties the table.
void VMString_Reset();
