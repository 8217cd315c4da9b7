// Feeds arbitrary bytes as the body of a secure map (base64 of JSON text) behind this machine's
// identity: written into the save area and read with ds_map_secure_load, and held in a buffer
// and read with ds_map_secure_load_buffer. The first byte's low bit puts the identity in front
// (else the bytes are taken whole, so damaged identities are met too).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"
#include "fuzz/FuzzBuiltins.h"
#include "fuzz/FuzzSaveArea.h"

namespace
{
void QuietWriter(const char*, size_t) {}

// Calls the named built-in with one argument (released afterwards).
void CallOne(const char* name, ScriptValue arg)
{
    FuzzBuiltin_Call(name, {arg});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        MemoryManager::Init();
        Console_SetStdoutWriter(QuietWriter);
        ErrorCaptureFlag = true;
        ErrorDialogEnabled = false;
        FuzzSaveArea_Make("/tmp/pondrel_fuzz_secure_XXXXXX", "fuzzsecure");
        Function_Data_Structures_Register();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > (64u << 10)) return 0;
    std::string bytes;
    if (data[0] & 1)
    {
        char* identity = DsSecure_MachineId();
        bytes.assign(identity, 80);
        MemoryManager::Free(identity);
    }
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);

    if (LoadSave_WriteSaveFile("fuzz.dat", bytes.data(), static_cast<int>(bytes.size())))
    {
        CallOne("ds_map_secure_load", FuzzValue_Text("fuzz.dat"));
        LoadSave_DeleteSaveFile("fuzz.dat");
    }

    // The buffer's block holds exactly the bytes (one when there are none), so a read past
    // them is caught.
    void* block = MemoryManager::Alloc(bytes.empty() ? 1 : bytes.size(), __FILE__, __LINE__, false);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    const int32_t buffer = Buffer_CreateFromMemory(block, static_cast<int32_t>(bytes.size()), true);
    CallOne("ds_map_secure_load_buffer", FuzzValue_Real(buffer));
    Buffer_Delete(buffer);
    DS_FreeAll();
    return 0;
}
