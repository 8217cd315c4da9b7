// Timeline_Main: the table of timelines by index and name.
#pragma once

#include <cstdint>

class CTimeLine;

// Deletes every timeline and name; two empty arrays.
void TimeLine_Init();
void TimeLine_Release();

// Reads the "TMLN" chunk (data inside the image); false when it or a record lies outside.
bool TimeLine_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image);

// A new empty timeline named "__newtimeline<index>" at index = the count.
int32_t TimeLine_Add();
// Slot index takes the timeline (owned) and a copy of the name; the table grows to cover it.
bool TimeLine_Set(int32_t index, CTimeLine* timeline, const char* name);
CTimeLine* TimeLine_Get(int32_t index);
bool TimeLine_Exists(int32_t index);
// The timeline's name, or "<undefined>" when no timeline has that index.
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_Count();
int32_t TimeLine_CountExisting();
int32_t TimeLine_Find(const char* name); // first match from slot 0, or -1
// Deletes the timeline and moves every later one down; the count stays.
bool TimeLine_Delete(int32_t index);
bool TimeLine_Prepare();
