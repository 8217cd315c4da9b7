// Function_Http: http_get, http_get_file, http_post_string, http_request, the cross-origin
// pair, their completion maps, and image downloads for sprites and backgrounds.
#include "Files/Function/Function_Http.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Networking/Http_Client.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace
{
// CopyText hands this name to MemoryManager::Alloc with its own __LINE__, so blocks made by any of
// its callers carry the same place.
const char* const HTTP_FILE = "Files\\Function\\Function_Http.cpp";
// The three HttpResult callbacks return this subtype whether the request worked or not; the script
// learns the outcome from the map.
constexpr int32_t HTTP_EVENT = 62;
// Returned by both image downloads, also when no usable image arrived.
constexpr int32_t IMAGE_LOADED_EVENT = 60;
constexpr size_t FILE_PATH_SIZE = 1024;
// Map entries are passed as triples of key, number and text. A null text marks the entry as a
// number, as in "id", 7.0, NUMBER; a text entry fills the number slot with 0.0, as in "url", 0.0,
// UrlOf(request).
const char* const NUMBER = nullptr; // a real entry of DsMap_CreateFromPairs

void SetReal(ScriptValue* result, double d)
{
    // The old value is released before it is overwritten, so a built-in can write -1 first and
    // replace it with the request id later.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The text of argument n, converted once (a script object's toString runs once); "" for none.
std::string TextArgument(const ScriptValue* args, int n)
{
    // The caller gets its own copy, so the text stays valid while further arguments are converted.
    const char* text = Arg_GetString(args, n);
    return text ? text : "";
}

bool AcceptedUrl(const char* url)
{
    return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

// Copies length bytes and adds the closing zero in a block the caller frees with
// MemoryManager::Free. With length 0 the source may be null, because memcpy is skipped and the
// result is an empty text.
char* CopyText(const char* text, size_t length)
{
    auto* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, HTTP_FILE, __LINE__, false));
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

const char* UrlOf(HttpRequestContext* request)
{
    return request->url ? request->url : "";
}

// The buffer of a buffer result: the buffer's index and the buffer it named at the start.
struct BufferTarget
{
    // Both values are kept because an index can be given to a new buffer after a delete. The
    // pointer is not owned, and HttpResult_Buffer compares it with a fresh lookup before it uses
    // the buffer.
    int32_t index;
    IBuffer* buffer;
};

// What a sprite or background download remembers.
struct SpriteDownload
{
    SpriteDownloadRequest request;
};
struct BackgroundDownload
{
    int32_t index;
    // Bits 0, 1 and 2 are the flags Background_OnHttpLoaded unpacks for DecodeImage.
    int32_t optionBits;
};

// The status entry says whether any bytes came in and ignores the HTTP code: a 404 that carries an
// error page gives status 0 with http_status 404, while an empty reply gives status -1.
int32_t ImageMap(HttpRequestContext* request, int32_t index)
{
    return DsMap_CreateFromPairs(4, "filename", 0.0, UrlOf(request), "id", static_cast<double>(index), NUMBER,
                                 "http_status", static_cast<double>(request->httpStatus), NUMBER, "status",
                                 request->received > 0 ? 0.0 : -1.0, NUMBER);
}

// Reports the download to the script through the map and hands the bytes to the sprite module,
// whatever the HTTP status was. userData is left in place here, since SpriteDownload_Cleanup is
// what deletes it.
int32_t SpriteDownload_Process(HttpRequestContext* request, void* userData, int32_t* asyncLoad)
{
    auto* download = static_cast<SpriteDownload*>(userData);
    *asyncLoad = ImageMap(request, download->request.index);
    Sprite_DownloadComplete(download->request, UrlOf(request), request->httpStatus, request->data,
                            static_cast<size_t>(request->received));
    return IMAGE_LOADED_EVENT;
}

void SpriteDownload_Cleanup(HttpRequestContext* request)
{
    delete static_cast<SpriteDownload*>(request->userData);
    // Cleared so that a second cleanup would delete a null pointer, which does nothing.
    request->userData = nullptr;
}

void SpriteDownload_Start(const char* url, const SpriteDownloadRequest& request)
{
    HTTP_SetErrorLogging(true);
    // The request takes over the new SpriteDownload, which holds its own copy of the caller's
    // request structure because the download outlives this call.
    HTTP_Get(url, 0, SpriteDownload_Process, SpriteDownload_Cleanup, new SpriteDownload{request});
}

int32_t Background_OnHttpLoaded(HttpRequestContext* request, void* userData, int32_t* asyncLoad)
{
    auto* download = static_cast<BackgroundDownload*>(userData);
    *asyncLoad = ImageMap(request, download->index);
    // The background is looked up by index at completion and not kept as a pointer, since it may
    // be gone by the time the image arrives.
    CBackground* background = Background_Data(download->index);
    // Any other outcome leaves the background's present image alone, but the map and the event
    // still go out.
    if (request->httpStatus == 200 && request->received > 0 && background)
    {
        bool transparent = (download->optionBits & 1) != 0;
        // With optionBits 5 the flags are transparent true, bit 1 false and bit 2 true; the last
        // argument is the opposite of transparent, here false.
        background->DecodeImage(UrlOf(request), request->data, static_cast<size_t>(request->received), transparent,
                                (download->optionBits & 2) != 0, (download->optionBits & 4) != 0, !transparent);
    }
    return IMAGE_LOADED_EVENT;
}

void Background_HttpCleanup(HttpRequestContext* request)
{
    delete static_cast<BackgroundDownload*>(request->userData);
    request->userData = nullptr;
}

void BackgroundDownload_Start(const char* url, int32_t index, int32_t optionBits)
{
    HTTP_SetErrorLogging(true);
    // The request owns the new BackgroundDownload until Background_HttpCleanup deletes it.
    HTTP_Get(url, 0, Background_OnHttpLoaded, Background_HttpCleanup, new BackgroundDownload{index, optionBits});
}

// The number of a Content-Length value: blanks skipped, a signed decimal, 0 without digits.
int32_t LeadingNumber(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    bool negative = false;
    // The sign is compared before the pointer moves on, so "+5" and "-5" both continue at the
    // digit and only the minus sets negative.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    while (*text >= '0' && *text <= '9')
    {
        value = value * 10 + (*text++ - '0');
        // Held at 2^31 so that a long run of digits cannot overflow the 64-bit sum. The cap is one
        // above INT32_MAX so that -2147483648 can still be reached: "99999999999" stops at
        // 2147483648 and is cut to 2147483647 below, while the same digits with a minus give
        // -2147483648.
        if (value > 0x80000000LL) value = 0x80000000LL;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<int32_t>(value);
}
} // namespace

HttpHeaderTexts HttpHeaders_Collect(int32_t map)
{
    // The entries are copied out first and converted after: a value's text form may run a
    // script object's toString, whose code may add to the map, empty it or destroy it.
    std::vector<ScriptValue> entries;
    {
        // The lock lasts for this inner block, so it has been let go before any conversion below
        // can run script code.
        DsMutexGuard guard;
        CDS_Map* headers = DsMap_Get(map);
        // FindNext continues from the key of the entry before, so the map must not change during
        // the walk; the lock is there for that. An index without a map gives a null pointer and no
        // entries.
        for (CDS_MapEntry* entry = headers ? headers->FindFirst() : nullptr; entry;
             entry = headers->FindNext(&entry->key))
        {
            for (const ScriptValue* from : {&entry->key, &entry->value})
            {
                ScriptValue copy;
                ScriptValue::CopyConstruct(&copy, from);
                // Keys and values go in alternately, so even positions hold keys and each value
                // follows its key.
                entries.push_back(copy);
            }
        }
    }
    HttpHeaderTexts texts;
    for (size_t i = 0; i + 1 < entries.size(); i += 2)
    {
        char* key = ScriptValue_ToText(&entries[i]);
        char* value = ScriptValue_ToText(&entries[i + 1]);
        // The kind is taken from the original key, because after conversion a numeric key could no
        // longer be told from a string.
        texts.push_back(HttpHeaderText{key ? key : "", value ? value : "", entries[i].Kind() == ValueKind::String});
        MemoryManager::Free(key);
        MemoryManager::Free(value);
    }
    // Ends the hold that CopyConstruct gave each copy; without this loop strings and objects from
    // the map would leak.
    for (ScriptValue& entry : entries)
        ScriptValue_Release(&entry);
    return texts;
}

// On entry a negative *contentLength means that no body size limits the header. Entries are
// written in the order given, and an empty list yields an empty text rather than null.
char* HttpHeaders_Text(const HttpHeaderTexts& headers, int32_t* contentLength)
{
    std::string text;
    for (const HttpHeaderText& header : headers)
    {
        // The name is compared exactly, so "content-length" or a key that is not a string goes out
        // unchanged and does not affect the length.
        if (contentLength && header.textKey && header.key == "Content-Length")
        {
            int32_t number = LeadingNumber(header.value.c_str());
            // The header can shorten the body but not lengthen it. With 100 bytes in the buffer,
            // "40" lowers the length to 40, while "500" leaves it at 100 and the line sent says
            // 100.
            if (*contentLength < 0 || number < *contentLength) *contentLength = number;
            text += header.key + ": " + std::to_string(*contentLength) + "\r\n";
        }
        else
            text += header.key + ": " + header.value + "\r\n";
    }
    return CopyText(text.data(), text.size());
}

int32_t HttpResult_Text(HttpRequestContext* request, void* userData, int32_t* asyncLoad)
{
    // The text ends at the body's end or at a zero byte before it. A data block with room
    // behind the body (the client sizes it one byte past a known length) is ended in place,
    // which spares a copy of a large body.
    char* copy = nullptr;
    const char* body;
    // There must be at least one spare byte behind the body for the closing zero; otherwise the
    // text is copied.
    if (request->data && request->received >= 0 && request->capacity > request->received)
    {
        request->data[request->received] = 0;
        body = reinterpret_cast<const char*>(request->data);
    }
    else
        body = copy = CopyText(reinterpret_cast<const char*>(request->data), static_cast<size_t>(request->received));
    *asyncLoad = DsMap_CreateFromPairs(6, "id", static_cast<double>(request->id), NUMBER, "url", 0.0, UrlOf(request),
                                       "result", 0.0, body, "http_status", static_cast<double>(request->httpStatus),
                                       NUMBER, "response_headers", static_cast<double>(request->headersMap), NUMBER,
                                       "status", request->received > 0 ? 0.0 : -1.0, NUMBER);
    // The copy is freed after the map has been built from it; it is null when the block was ended
    // in place.
    MemoryManager::Free(copy);
    MemoryManager::Free(userData);
    request->userData = nullptr;
    return HTTP_EVENT;
}

// Here "result" is the path of the file and "status" tells whether the file was written. The body
// of an error reply is written too, so a script has to look at http_status to tell it from the
// wanted file.
int32_t HttpResult_File(HttpRequestContext* request, void* userData, int32_t* asyncLoad)
{
    auto* path = static_cast<char*>(userData);
    bool written = path && LoadSave_WriteSaveFile(path, request->data, request->received);
    *asyncLoad = DsMap_CreateFromPairs(6, "id", static_cast<double>(request->id), NUMBER, "url", 0.0, UrlOf(request),
                                       "result", 0.0, path ? path : "", "http_status",
                                       static_cast<double>(request->httpStatus), NUMBER, "response_headers",
                                       static_cast<double>(request->headersMap), NUMBER, "status",
                                       written ? 0.0 : -1.0, NUMBER);
    MemoryManager::Free(path);
    // The path was just freed, so the pointer is cleared to keep HttpResult_FileCleanup from
    // freeing it again.
    request->userData = nullptr;
    return HTTP_EVENT;
}

// A file download dropped before its event (all requests are dropped at shutdown) frees the
// path its event would have freed.
void HttpResult_FileCleanup(HttpRequestContext* request)
{
    MemoryManager::Free(request->userData);
    request->userData = nullptr;
}

// Writes the body at the buffer's current position, moves the position behind it and reports that
// position as "result". If the buffer has gone, "result" stays 0.
int32_t HttpResult_Buffer(HttpRequestContext* request, void* userData, int32_t* asyncLoad)
{
    auto* target = static_cast<BufferTarget*>(userData);
    double position = 0.0;
    // The buffer may have been deleted while the request ran: then nothing is copied.
    IBuffer* buffer = target ? Buffer_Get(target->index) : nullptr;
    // A different pointer at the same index means the old buffer was deleted and the index reused,
    // and the newcomer must not be written to.
    if (buffer && buffer == target->buffer)
    {
        const int32_t start = buffer->position;
        int32_t end = Buffer_CopyInto(buffer, request->data, request->received, 0, request->received, start, true,
                                      false, false);
        // A copy that fills the grown block to its very end reports offset 0; the bytes still
        // end after the last one copied.
        if (end >= 0 && buffer->kind == buffer_grow) end = start + request->received;
        // A negative end, meaning the copy failed, puts the position back to 0.
        buffer->Seek(buffer_seek_start, end < 0 ? 0 : end);
        position = buffer->position;
    }
    delete target;
    // Cleared after the delete, so a later cleanup call finds nothing to free.
    request->userData = nullptr;
    *asyncLoad = DsMap_CreateFromPairs(
        8, "id", static_cast<double>(request->id), NUMBER, "url", 0.0, UrlOf(request), "result", position, NUMBER,
        "http_status", static_cast<double>(request->httpStatus), NUMBER, "response_headers",
        static_cast<double>(request->headersMap), NUMBER, "status", request->received > 0 ? 0.0 : -1.0, NUMBER,
        "contentLength", static_cast<double>(request->received), NUMBER, "sizeDownloaded",
        static_cast<double>(request->received), NUMBER);
    return HTTP_EVENT;
}

// A download into a buffer dropped before its event frees the target its event would have.
void HttpResult_BufferCleanup(HttpRequestContext* request)
{
    delete static_cast<BufferTarget*>(request->userData);
    request->userData = nullptr;
}

void F_http_get(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    HTTP_SetErrorLogging(true);
    const char* url = Arg_GetString(args, 0);
    // The failure value is written first, so a refused url and a request that does not start both
    // give -1.
    SetReal(result, -1.0);
    if (!AcceptedUrl(url)) return;
    // Read before the start, because HTTP_Get is tested for success alone and does not hand the id
    // back here.
    int32_t id = HttpRequest_NextId;
    if (HTTP_Get(url, 0, HttpResult_Text, nullptr, nullptr)) SetReal(result, id);
}

void F_http_post_string(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    HTTP_SetErrorLogging(true);
    // Held as a copy, because the body argument is converted after it.
    const std::string url = TextArgument(args, 0);
    const char* body = Arg_GetString(args, 1);
    SetReal(result, -1.0);
    if (!AcceptedUrl(url.c_str())) return;
    int32_t id = HttpRequest_NextId;
    if (HTTP_Post(url.c_str(), body ? body : "", HttpResult_Text, nullptr, nullptr)) SetReal(result, id);
}

void F_http_get_file(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    HTTP_SetErrorLogging(true);
    const std::string url = TextArgument(args, 0);
    const std::string name = TextArgument(args, 1);
    SetReal(result, -1.0);
    if (!AcceptedUrl(url.c_str())) return;
    char path[FILE_PATH_SIZE] = {};
    LoadSave_MapToSave(path, sizeof path, name.c_str());
    // The folder is made before the request starts, so it is there when HttpResult_File writes the
    // download.
    if (path[0]) File_CreateParentDirectory(path);
    int32_t id = HttpRequest_NextId;
    // The path copy belongs to the request: HttpResult_File frees it after the event, or
    // HttpResult_FileCleanup if the request is dropped.
    if (HTTP_Get(url.c_str(), 0, HttpResult_File, HttpResult_FileCleanup, CopyText(path, std::strlen(path))))
        SetReal(result, id);
}

// Argument 3 decides what is sent and where the reply goes. A string is sent as text and a filled
// buffer as bytes, both with the reply as text; an empty buffer sends no body and receives the
// reply itself; an index without a buffer sends no body and gets the reply as text.
void F_http_request(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    HTTP_SetErrorLogging(true);
    const std::string url = TextArgument(args, 0);
    const std::string method = TextArgument(args, 1);
    int32_t headerMap = Arg_GetInt32(args, 2);
    const bool textBody = args[3].Kind() == ValueKind::String;
    std::string text;
    int32_t bufferIndex = -1;
    if (textBody)
        text = Arg_GetString(args, 3) ? Arg_GetString(args, 3) : "";
    else
        bufferIndex = Arg_GetInt32(args, 3);
    // The header texts come before the body's buffer is looked up: their conversion may run
    // code that deletes or replaces that buffer.
    const HttpHeaderTexts headerTexts = HttpHeaders_Collect(headerMap);
    IBuffer* buffer = textBody ? nullptr : Buffer_Get(bufferIndex);
    // -1 tells HttpHeaders_Text that no buffer limits the length, so a Content-Length entry is
    // taken as the script gave it.
    int32_t contentLength = -1;
    if (buffer && buffer->usedSize > 0) contentLength = buffer->usedSize;
    char* headers = HttpHeaders_Text(headerTexts, &contentLength);
    SetReal(result, -1.0);
    if (!AcceptedUrl(url.c_str()))
    {
        // The header text was built before the url check, so this early return has to free it as
        // well.
        MemoryManager::Free(headers);
        return;
    }
    int32_t id = HttpRequest_NextId;
    bool started;
    if (textBody)
        started = HTTP_Request(url.c_str(), method.c_str(), headers, text.c_str(), HttpResult_Text, nullptr,
                               nullptr, -1);
    else if (buffer && buffer->usedSize > 0)
    {
        // A Content-Length below 0 sends nothing; above the used size, the used size.
        int32_t length = contentLength < 0 ? 0 : contentLength > buffer->usedSize ? buffer->usedSize : contentLength;
        started = HTTP_Request(url.c_str(), method.c_str(), headers, length > 0 ? buffer->data : nullptr,
                               HttpResult_Text, nullptr, nullptr, length);
    }
    else if (buffer)
        started = HTTP_Request(url.c_str(), method.c_str(), headers, nullptr, HttpResult_Buffer,
                               HttpResult_BufferCleanup, new BufferTarget{bufferIndex, buffer}, 0);
    else
        started =
            HTTP_Request(url.c_str(), method.c_str(), headers, nullptr, HttpResult_Text, nullptr, nullptr, 0);
    // The header text stays this function's property on every path, so it is freed whether or not
    // the request started.
    MemoryManager::Free(headers);
    if (started) SetReal(result, id);
}

// The pair keeps no state: the setter stores nothing, and this getter's text does not depend on
// it.
void F_http_get_request_crossorigin(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, "");
}

void F_http_set_request_crossorigin(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_Release(result);
    ScriptValue_SetUndefined(result);
}

// The sprite and background modules reach the HTTP client through these two pointers, so this has
// to run before an image can be loaded from a url.
void HttpDownloads_InstallHooks()
{
    SpriteFileHooks.startDownload = SpriteDownload_Start;
    BackgroundDownloads.start = BackgroundDownload_Start;
}
