// Feeds arbitrary bytes to game_load_buffer and carries the load out as the frame loop does
// (GameSaveLoad_Process). A stream that passes the whole-stream check must load, and what
// was loaded must save again into a stream that passes the check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Graphics/Graphics_Support.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_GameSave.h"
#include "Files/Room/Room_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "host/os/os_process.h"

namespace
{
void Quiet(const char*, size_t) {}
void NoExit(int) {}

// The bytes in a new grow buffer, rewound; its index.
int32_t BufferOf(const uint8_t* data, size_t size)
{
    const int32_t index = Buffer_Create(size > 0 ? static_cast<int32_t>(size) : 1, buffer_grow, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (size > 0) buffer->WriteBytes(data, 1, static_cast<int32_t>(size));
    buffer->Seek(buffer_seek_start, size > 0 ? 0 : 1);
    return index;
}

// A game of the camera-and-layer format with four global and four instance variables and
// two objects, and no room running.
void StartWorld()
{
    Room_ReleaseLive();
    Room_ResizeLive(0);
    Cameras_Reset();
    Room_ResetGlobals();
    CurrentRoomIndex = -1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        // Runtime errors are expected answers to bad input: keep them from ending the run.
        ErrorCaptureFlag = true;
        Console_SetStdoutWriter(Quiet);
        OS_SetExitHook(NoExit);
        Object_Init();
        Code_Variable_Init(4, 4);
        Variable_Global_CreateObject();
        Object_Insert(0, new CObjectPN(0));
        Object_Insert(1, new CObjectPN(1));
        Object_LinkAndExpand();
        Runner.version2Data = true;
        g_CameraMode = true;
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    StartWorld();
    // Twice: the second load replaces what the first one made.
    for (int round = 0; round < 2; ++round)
    {
        const int32_t index = BufferOf(data, size);
        const char* problem = nullptr;
        const bool sound = GameLoad_Check(Buffer_Get(index), &problem);
        GameLoad_FromBuffer(index);
        const bool loaded = GameSaveLoad_Process();
        if (sound != loaded) std::abort();
        Buffer_Delete(index);
        if (!loaded) break;
        const int32_t again = Buffer_Create(1024, buffer_grow, 1);
        GameSave_ToBuffer(again);
        IBuffer* saved = Buffer_Get(again);
        saved->Seek(buffer_seek_start, 0);
        if (!GameLoad_Check(saved, &problem)) std::abort();
        Buffer_Delete(again);
    }
    RuntimeErrorPending = false;
    Error_Reset();
    StartWorld();
    return 0;
}
