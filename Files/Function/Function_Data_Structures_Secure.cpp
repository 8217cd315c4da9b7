// Function_Data_Structures_Secure: maps saved to the save area or a buffer as base64 JSON text
// behind this machine's identity, so that they load back only on the machine that wrote them.
#include <algorithm>
#include <cstring>
#include <string>

#include "Files/Base/Checksum.h"
#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Json.h"
#include "Platform/MemoryManager.h"

#define DS_BUILTIN(name)                                                                                     \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define DS_UNUSED (void)self, (void)other, (void)argc, (void)args

namespace
{
constexpr size_t IDENTITY_LENGTH = 80;

// The identity text followed by the base64 of the map's JSON text and its zero byte.
std::string SecureText(int32_t mapId)
{
    char* identity = DsSecure_MachineId();
    std::string out(identity ? identity : "", identity ? IDENTITY_LENGTH : 0);
    MemoryManager::Free(identity);
    char* json = nullptr;
    JSON_MapToText(mapId, &json);
    const char* text = json ? json : "{ }";
    const size_t bytes = std::strlen(text) + 1;
    std::string encoded((bytes + 2) / 3 * 4 + 1, '\0');
    Base64_Encode(encoded.data(), text, bytes);
    encoded.resize(std::strlen(encoded.c_str()));
    MemoryManager::Free(json);
    return out + encoded;
}

// The map the body of a secure text makes: decoded with its zero byte inside the decoded
// block, then read as JSON. -1 for any failure.
int32_t LoadSecureBody(const char* body)
{
    const size_t length = std::strlen(body);
    const size_t room = length / 4 * 3 + 4;
    auto* decoded = static_cast<char*>(MemoryManager::Alloc(room, "Files\\Function\\Function_Data_Structures", 3100, true));
    if (!decoded) return -1;
    const size_t written = Base64_Decode(body, room - 1, decoded, true);
    decoded[written < room ? written : room - 1] = '\0';
    const int32_t id = JSON_TextToMap(decoded, -1);
    MemoryManager::Free(decoded);
    return id;
}

void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}
} // namespace

DS_BUILTIN(ds_map_secure_save)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    SetReal(result, 0.0);
    const int32_t map = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    if (!name) return;
    const std::string text = SecureText(map);
    LoadSave_WriteSaveFile(name, text.data(), static_cast<int>(text.size()));
}

DS_BUILTIN(ds_map_secure_save_buffer)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    DS_UNUSED;
    SetReal(result, 0.0);
    const int32_t map = Arg_GetInt32(args, 0);
    const int32_t buffer = Arg_GetInt32(args, 1);
    const std::string text = SecureText(map);
    ScriptValue value;
    ScriptValue_MakeStringLen(&value, text.data(), text.size());
    SetReal(result, Buffer_WriteByIndex(buffer, buffer_text, &value));
    ScriptValue_Release(&value);
}

DS_BUILTIN(ds_map_secure_load)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    if (!name || !LoadSave_SaveFileExists(name)) return;
    int size = 0;
    char* bytes = LoadSave_ReadSaveFile(name, &size);
    if (!bytes) return;
    // The whole file holds one extra zero byte: the identity and the body are both texts.
    if (size >= static_cast<int>(IDENTITY_LENGTH))
    {
        char identity[IDENTITY_LENGTH + 1] = {};
        std::memcpy(identity, bytes, IDENTITY_LENGTH);
        if (DsSecure_MatchesMachine(identity)) result->real = LoadSecureBody(bytes + IDENTITY_LENGTH);
    }
    MemoryManager::Free(bytes);
}

DS_BUILTIN(ds_map_secure_load_buffer)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    DS_UNUSED;
    SetReal(result, -1.0);
    IBuffer* buffer = Buffer_Get(Arg_GetInt32(args, 0));
    if (!buffer) return;
    char identity[IDENTITY_LENGTH + 1] = {};
    // A header of another machine ends the load before the body is read: the buffer moves past
    // the header only.
    if (buffer->ReadBytes(identity, 1, static_cast<int32_t>(IDENTITY_LENGTH)) <
            static_cast<int32_t>(IDENTITY_LENGTH) ||
        !DsSecure_MatchesMachine(identity))
        return;
    // The body is read as the size of the buffer less the header and one more byte: a wrap
    // buffer goes on round its end, the others stop at theirs.
    const int32_t wanted = buffer->size - static_cast<int32_t>(IDENTITY_LENGTH) + 1;
    const int32_t left = buffer->kind == buffer_wrap ? wanted : std::min(wanted, buffer->BytesLeft());
    std::string body(static_cast<size_t>(left > 0 ? left : 0), '\0');
    if (left > 0) buffer->ReadBytes(body.data(), 1, left);
    result->real = LoadSecureBody(body.c_str());
}
