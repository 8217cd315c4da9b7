// Async_Requests: the records of work whose result reaches the game later (HTTP requests,
// buffer save and load groups, dialogs, ready-made events), the pending-request list with
// its "HttpMutex", the request ids, and the queueing of ready-made asynchronous events.
#pragma once

#include <cstdint>

struct HttpRequestContext;

// Builds the completion event's async_load map (its index into *asyncLoad) and returns the
// event subtype; a subtype below 60 fires nothing.
using HttpRequestProcess = int32_t (*)(HttpRequestContext* request, void* userData, int32_t* asyncLoad);
using HttpRequestCleanup = void (*)(HttpRequestContext* request);

// Status values the asynchronous pass acts on.
constexpr int32_t HTTP_STATUS_CREATED = 1;
constexpr int32_t HTTP_STATUS_IN_PROGRESS = 3;
constexpr int32_t HTTP_STATUS_COMPLETE = 7;

// One pending request. The constructor links it into the list under "HttpMutex" (then the
// DsMutex) and gives it the next request id; the asynchronous pass unlinks and deletes it
// after its completion event. Kinds of request derive from it and free their own fields in
// their destructors.
struct HttpRequestContext
{
    // A copy of url (null stays null); capacity bytes of data, all 0xFF (none for 0); with
    // append the record goes behind the last one, otherwise it becomes the head.
    HttpRequestContext(const char* url, int32_t capacity, HttpRequestProcess process,
                       HttpRequestCleanup cleanup, void* userData, bool append);
    // The record must already be out of the list. Frees data, url and the headers map.
    virtual ~HttpRequestContext();
    HttpRequestContext(const HttpRequestContext&) = delete;
    HttpRequestContext& operator=(const HttpRequestContext&) = delete;

    HttpRequestContext* next = nullptr;
    uint8_t active = 1; // the pass skips records whose flag is 0
    int32_t status = HTTP_STATUS_CREATED;
    HttpRequestProcess process = nullptr;
    HttpRequestCleanup cleanup = nullptr;
    // Called on every visit of the pass, before it looks at the status; may be null.
    HttpRequestCleanup preCallback = nullptr;
    void* userData = nullptr;
    char* url = nullptr; // owned copy
    int32_t id = 0;
    int32_t httpStatus = 200;
    int32_t headersMap = -1; // ds_map of response headers, made with the record
    uint64_t headersSerial = 0; // that map's serial: a map the game made at its index is the game's
    int32_t dialogMark = 0;  // 1 for asynchronous dialog requests
    uint8_t* data = nullptr; // owned, capacity bytes
    int32_t capacity = 0;
    int32_t received = 0;
    int32_t contentLength = -1;
};

// The pending-request list (head; null when empty).
extern HttpRequestContext* HttpRequests;
// The id the next record takes: 0 at process start, never reset, shared by every kind.
extern int32_t HttpRequest_NextId;
// "HttpMutex", created on first use; taken before the DsMutex, never after it.
void HttpRequests_Lock();
void HttpRequests_Unlock();

// The user data of a queued event.
struct AsyncEventData
{
    int32_t map;     // ds_map index of its async_load
    int32_t subtype; // the asynchronous event's subtype
    int32_t buffer;  // buffer deleted after the event, -1 for none
    uint64_t bufferSerial = 0; // that buffer's serial: a buffer made since at its index is another
    uint64_t mapSerial = 0;    // the map's serial, in the same way
};

// Queues an event whose async_load map is already built: it fires in the next asynchronous
// pass, after the events queued before it, and its map is destroyed afterwards.
HttpRequestContext* AsyncEvent_Queue(int32_t map, int32_t subtype);
// The same; the buffer (an index of the buffer table) is deleted after the event.
HttpRequestContext* AsyncEvent_QueueWithBuffer(int32_t map, int32_t buffer, int32_t subtype);
// The callbacks of queued events.
int32_t AsyncEvent_Process(HttpRequestContext* request, void* userData, int32_t* asyncLoad);
void AsyncEvent_Cleanup(HttpRequestContext* request);

// Drops every pending record without firing it (shutdown and a new run); ids keep counting.
void HttpRequests_DropAll();
