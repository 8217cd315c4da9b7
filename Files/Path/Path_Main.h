// Path_Main: the path table by index and name, filled from the game data's "PATH" chunk.
#pragma once

#include <cstdint>

class CPath;

// Deletes every path and name; count 0.
void Path_Init();
void Path_Release();
// Reads the "PATH" chunk (data inside the image): a count, then that many record offsets
// (0 leaves a slot empty). False, after a message on the debug console, when the chunk, a
// record or its points lie outside the image.
bool Path_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image);

CPath* Path_Get(int32_t index); // null outside the table and for an empty slot
bool Path_Exists(int32_t index);
const char* Path_GetName(int32_t index); // "<undefined>" when there is no path
int32_t Path_Count();
int32_t Path_CountExisting();
int32_t Path_Find(const char* name); // first existing path of that name from 0, or -1

// A new empty path named "__newpath<index>" at index = the count; -1 without memory.
int32_t Path_Add();
// Copies source into destination (made when its slot is empty). False for a missing
// source or an index outside the table; assigning a path to itself reports an error.
bool Path_Assign(int32_t destination, int32_t source);
int32_t Path_Duplicate(int32_t index); // new index, or -1 for a missing source
bool Path_Delete(int32_t index);       // empties the slot; indices are never reused
