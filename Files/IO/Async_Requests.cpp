// Async_Requests: pending-request records, their list and ids, and ready-made events.
#include "Files/IO/Async_Requests.h"

#include <cstring>

#include "Files/Base/Thread.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Networking/Http_Client.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

HttpRequestContext* HttpRequests = nullptr;
int32_t HttpRequest_NextId = 0;

namespace
{
const char* const REQUESTS_FILE = "Files\\IO\\Async_Requests.cpp";
Mutex s_httpMutex; // "HttpMutex", created on first use
} // namespace

void HttpRequests_Lock()
{
    s_httpMutex.Init("HttpMutex");
    s_httpMutex.Lock();
}

void HttpRequests_Unlock()
{
    s_httpMutex.Unlock();
}

HttpRequestContext::HttpRequestContext(const char* url_, int32_t capacity_, HttpRequestProcess process_,
                                       HttpRequestCleanup cleanup_, void* userData_, bool append)
{
    HttpRequests_Lock();
    DsMutex_Lock();
    dialogMark = 0;
    data = nullptr;
    capacity = capacity_ > 0 ? capacity_ : 0;
    if (capacity > 0)
    {
        data = static_cast<uint8_t*>(
            MemoryManager::Alloc(static_cast<size_t>(capacity), REQUESTS_FILE, __LINE__, false));
        std::memset(data, 0xFF, static_cast<size_t>(capacity));
    }
    received = 0;
    contentLength = -1;
    status = HTTP_STATUS_CREATED;
    active = 1;
    if (append && HttpRequests)
    {
        HttpRequestContext* last = HttpRequests;
        while (last->next)
            last = last->next;
        last->next = this;
        next = nullptr;
    }
    else
    {
        next = HttpRequests;
        HttpRequests = this;
    }
    process = process_;
    cleanup = cleanup_;
    userData = userData_;
    preCallback = nullptr;
    if (url_)
    {
        size_t n = std::strlen(url_) + 1;
        url = static_cast<char*>(MemoryManager::Alloc(n, REQUESTS_FILE, __LINE__, false));
        std::memcpy(url, url_, n);
    }
    id = HttpRequest_NextId++;
    httpStatus = 200;
    headersMap = DsMap_Create();
    headersSerial = DsMap_SerialAt(headersMap);
    DsMutex_Unlock();
    HttpRequests_Unlock();
}

HttpRequestContext::~HttpRequestContext()
{
    HttpRequests_Lock();
    MemoryManager::Free(data);
    data = nullptr;
    MemoryManager::Free(url);
    if (headersMap != -1)
    {
        DsMutex_Lock();
        // The game may have destroyed it during the completion event and made a map there.
        DsMap_DestroySlotOf(headersMap, headersSerial);
        DsMutex_Unlock();
    }
    url = nullptr;
    HttpRequests_Unlock();
}

int32_t AsyncEvent_Process(HttpRequestContext* request, void* userData, int32_t* asyncLoad)
{
    (void)request;
    auto* event = static_cast<AsyncEventData*>(userData);
    if (!event) return 0;
    *asyncLoad = event->map;
    return event->subtype;
}

void AsyncEvent_Cleanup(HttpRequestContext* request)
{
    auto* event = static_cast<AsyncEventData*>(request->userData);
    if (!event) return;
    // The pass has destroyed the map already; an empty slot, or a map the game made there
    // during the event, is passed over quietly.
    DsMap_DestroySlotOf(event->map, event->mapSerial);
    // Only the buffer handed over goes: the game may have deleted it and made another there.
    if (Buffer_GetOfSerial(event->buffer, event->bufferSerial)) Buffer_Delete(event->buffer);
    delete event;
    request->userData = nullptr;
}

HttpRequestContext* AsyncEvent_QueueWithBuffer(int32_t map, int32_t buffer, int32_t subtype)
{
    auto* event = new AsyncEventData{map, subtype, buffer, Buffer_SerialAt(buffer), DsMap_SerialAt(map)};
    auto* request = new HttpRequestContext(nullptr, 0, AsyncEvent_Process, AsyncEvent_Cleanup, event, true);
    request->status = HTTP_STATUS_COMPLETE;
    return request;
}

HttpRequestContext* AsyncEvent_Queue(int32_t map, int32_t subtype)
{
    return AsyncEvent_QueueWithBuffer(map, -1, subtype);
}

void HttpRequests_DropAll()
{
    // Running requests end and their threads are joined before any record goes.
    HttpThread_StopAll();
    HttpRequests_Lock();
    while (HttpRequestContext* request = HttpRequests)
    {
        HttpRequests = request->next;
        // No event fires; the cleanup still frees what the requester handed over.
        if (request->cleanup) request->cleanup(request);
        delete request;
    }
    HttpRequests_Unlock();
}
