// Buffer_Async: buffers saved to and loaded from files without waiting, one file at a time or
// in named groups (folders of the save area); each group is one pending request whose file
// work runs in the next asynchronous pass and whose result is the save-load event (72).
#pragma once

#include <cstdint>

#include "Files/IO/Async_Requests.h"

constexpr int32_t ASYNC_EVENT_SAVE_LOAD = 72;

// One queued file.
struct AsyncBufferEntry
{
    AsyncBufferEntry* next = nullptr;
    int32_t buffer = -1;       // loads: the buffer that receives the file
    uint64_t bufferSerial = 0; // loads: that buffer's serial (a later buffer at the index is another)
    char* fileName = nullptr;  // owned copy
    uint8_t* data = nullptr;   // saves: owned copy of the bytes to write
    int32_t size = 0;          // saves: bytes to write; loads: bytes to copy, negative for all
    int32_t offset = 0;        // saves: where the data came from; loads: where it goes
};

// The request of one group.
struct AsyncSaveLoadRequest : HttpRequestContext
{
    AsyncSaveLoadRequest(AsyncBufferEntry* entries, const char* groupName, bool save, bool grouped);
    ~AsyncSaveLoadRequest() override;

    AsyncBufferEntry* entries = nullptr;
    char* groupName = nullptr;
    uint8_t save = 0;
    int32_t success = 1;
    int32_t error = 0;
    uint8_t grouped = 0;
    bool released = false; // the loads' buffer references were given back
};

// Starts a group from its entries (which it takes over); the request id, or -1 when a load
// group mixes files of the game's folder with files of the save area.
int32_t AsyncBuffer_StartGroup(bool save, AsyncBufferEntry* entries, const char* groupName, bool grouped);
// The request's pre-callback: the file work, once; the request is then complete.
void AsyncBuffer_Work(HttpRequestContext* request);
// The request's process callback: releases the loads' buffers and builds {"id", "status",
// "error"}; returns 72.
int32_t AsyncBuffer_Complete(HttpRequestContext* request, void* userData, int32_t* asyncLoad);
// Closes any open group and drops its queued files (a new run).
void AsyncBuffer_Reset();
