// Function_Http: the http built-ins, the completion maps of their requests, and the
// downloads of sprite and background images from urls.
#pragma once

#include <cstdint>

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

// The request header text of a header map ("name: value\r\n" lines, under the DsMutex); a
// "Content-Length" entry may lower *contentLength (when given) and then names it. A new
// memory-manager text (the caller frees it); the empty text for an index naming no map.
char* HttpHeaders_FromMap(int32_t map, int32_t* contentLength);

// Process callbacks: the completion map (into *asyncLoad) and subtype 62.
int32_t HttpResult_Text(HttpRequestContext* request, void* userData, int32_t* asyncLoad);
int32_t HttpResult_File(HttpRequestContext* request, void* userData, int32_t* asyncLoad);
int32_t HttpResult_Buffer(HttpRequestContext* request, void* userData, int32_t* asyncLoad);

// Installs the url downloads of sprite_add, sprite_replace, background_add and
// background_replace.
void HttpDownloads_InstallHooks();
