// Function_Http: the http built-ins, the completion maps of their requests, and the
// downloads of sprite and background images from urls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptValue;
class CInstance;
struct HttpRequestContext;

void F_http_get(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_http_get_file(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_http_post_string(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_http_request(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_http_get_request_crossorigin(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                    ScriptValue* args);
void F_http_set_request_crossorigin(ScriptValue* result, CInstance* self, CInstance* other, int argc,
                                    ScriptValue* args);

// One entry of a header map as texts; textKey: the key is a string.
struct HttpHeaderText
{
    std::string key, value;
    bool textKey;
};
using HttpHeaderTexts = std::vector<HttpHeaderText>;
// The entries of a header map as texts, in its order (none for an index naming no map). The
// entries are copied out under the DsMutex and converted after, so a value whose conversion
// runs code that changes or destroys the map still gives the entries the map held.
HttpHeaderTexts HttpHeaders_Collect(int32_t map);
// The request header text of such entries ("name: value\r\n" lines); a "Content-Length"
// entry with a string key may lower *contentLength (when given) and then names it. A new
// memory-manager text (the caller frees it).
char* HttpHeaders_Text(const HttpHeaderTexts& headers, int32_t* contentLength);

// Process callbacks: the completion map (into *asyncLoad) and subtype 62.
int32_t HttpResult_Text(HttpRequestContext* request, void* userData, int32_t* asyncLoad);
int32_t HttpResult_File(HttpRequestContext* request, void* userData, int32_t* asyncLoad);
int32_t HttpResult_Buffer(HttpRequestContext* request, void* userData, int32_t* asyncLoad);

// Installs the url downloads of sprite_add, sprite_replace, background_add and
// background_replace.
void HttpDownloads_InstallHooks();
