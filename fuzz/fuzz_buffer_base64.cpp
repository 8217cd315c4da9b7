// Feeds arbitrary text to the buffers' base64 decoding (into every kind of buffer, at offsets
// taken from the input) and arbitrary bytes to their zlib inflation; what decodes is encoded
// again and must decode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        MemoryManager::Init();
        ErrorCaptureFlag = true;
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    const int32_t destOffset = static_cast<int8_t>(data[0]);
    const int32_t count = static_cast<int8_t>(data[1]);
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    for (int32_t kind : {buffer_fixed, buffer_grow, buffer_wrap})
    {
        Buffer_Standard buffer(16, kind, 1);
        buffer.Base64Decode(text.c_str(), destOffset, count);
    }

    // A whole decode into an empty grow buffer round-trips through the encoder.
    Buffer_Standard decoded;
    if (decoded.Base64Decode(text.c_str(), 0, -1))
    {
        ScriptValue encoded;
        ScriptValue_SetUndefined(&encoded);
        decoded.Base64Encode(&encoded, 0, -1);
        Buffer_Standard again;
        again.Base64Decode(ScriptValue_GetStringText(&encoded), 0, -1);
        if (again.usedSize != decoded.usedSize ||
            std::memcmp(again.data, decoded.data, static_cast<size_t>(decoded.usedSize)) != 0)
            std::abort();
        ScriptValue_Release(&encoded);
    }

    // The raw bytes as a zlib stream.
    Buffer_Standard packed(static_cast<int32_t>(size), buffer_fixed, 1);
    packed.WriteBytes(data, 1, static_cast<int32_t>(size));
    int32_t length = 0;
    MemoryManager::Free(packed.Decompress(&length));
    return 0;
}
