// Feeds arbitrary text to base64 decoding, the number conversions and value comparison.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/Checksum.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Javascript/JS_Convert.h"
#include "Platform/MemoryManager.h"
#include "fuzz/FuzzBuiltins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        // Runtime errors are expected answers to bad input: keep them from ending the run.
        ErrorCaptureFlag = true;
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* t = text.c_str();

    size_t decoded = Base64_DecodedSize(t);
    std::vector<unsigned char> out(decoded + 1);
    Base64_Decode(t, decoded, out.data(), true);

    ScriptValue s = FuzzValue_Text(t), number = FuzzValue_Real(0.0);
    JS_ToNumber(&number, &s);
    bool failed;
    VM_StringToReal(t, 0, &failed);
    VM_StringToInt64(t, 0, &failed);
    VM_StringToBool(t, 0, &failed);
    ScriptValue r = FuzzValue_Real(1.5);
    ScriptValue_Compare(&r, &s, MathEpsilon, 0);
    ScriptValue_Compare(&s, &s, MathEpsilon, 0);
    ScriptValue_Release(&s);
    ScriptValue_Release(&number);
    return 0;
}
