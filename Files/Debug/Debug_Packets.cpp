// The remote debugger's requests and replies: the dispatcher, the read commands, breakpoints,
// watch expressions and the game-structure message.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/Debug_GameData.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Networking/tbServer.h"
#include "Files/Networking/tbSocket.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

// Kept with the service (Debug_NetworkInterface.cpp).
void Debug_WriteMessages(IBuffer* b);
void Debug_WriteOutputText(IBuffer* b);
int32_t Debug_OutputCapacity();
void Debug_WriteFrameSamples(IBuffer* b);
void Debug_NoteBreakpointsReceived();
int32_t Debug_PickedInstance();
bool Debug_OnServiceThread();
void Debug_SendGameStructure(tbSocket* client, IBuffer* reply);

void Debug_WriteBytes(IBuffer* b, const void* bytes, int32_t count)
{
    if (count <= 0) return;
    const int64_t end = static_cast<int64_t>(std::max(b->position, 0)) + count;
    if (b->kind == buffer_grow && end > b->size) b->GrowToFit(end);
    b->WriteBytes(bytes, 1, count);
}

void Debug_SendReply(tbSocket* client, const uint8_t* data, int32_t length)
{
    for (int32_t sent = 0; sent < length && client->handle != NET_INVALID_HANDLE;)
    {
        const int n = client->Send(data + sent, length - sent);
        if (n > 0)
        {
            sent += n;
            continue;
        }
        const int error = HostNet_LastError();
        if (n == 0 || (error != EAGAIN && error != EWOULDBLOCK && error != EINTR)) return;
        bool failed = false;
        if (HostNet_WaitWritable(client->handle, 100, &failed) < 0 || failed) return;
    }
}

void Debug_PutU32(IBuffer* b, uint32_t v)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
    Debug_WriteBytes(b, bytes, 4);
}
void Debug_PutU64(IBuffer* b, uint64_t v)
{
    Debug_PutU32(b, static_cast<uint32_t>(v));
    Debug_PutU32(b, static_cast<uint32_t>(v >> 32));
}

namespace
{
constexpr uint32_t REQUEST_HEADER_SIZE = 16;
// Requests of the debugger being handled on this thread (game code a watch runs may lead to
// another service of the connection).
thread_local int32_t t_requestDepth = 0;

// ---- Little-endian writes into the reply ----------------------------------------------------

void PutS32(IBuffer* b, int32_t v)
{
    Debug_PutU32(b, static_cast<uint32_t>(v));
}
void PatchU32(IBuffer* b, int32_t at, uint32_t v)
{
    const int32_t end = b->position;
    b->Seek(buffer_seek_start, at);
    Debug_PutU32(b, v);
    b->Seek(buffer_seek_start, end);
}

// ---- Bounds-checked reads of the request ----------------------------------------------------

// Reads stop at the end of the request: past it every field reads as 0.
struct RequestReader
{
    const uint8_t* data;
    uint32_t length;
    uint32_t at;
    bool overrun = false;

    bool Take(void* out, uint32_t n)
    {
        if (n > length - at || at > length)
        {
            std::memset(out, 0, n);
            at = length;
            overrun = true;
            return false;
        }
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
    uint32_t U32()
    {
        uint8_t b[4];
        Take(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64()
    {
        const uint64_t low = U32();
        return low | static_cast<uint64_t>(U32()) << 32;
    }
    double F64()
    {
        const uint64_t bits = U64();
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    uint32_t Left() const { return at < length ? length - at : 0; }
    // u32 n, then n bytes; a length past the end of the request gives what is left.
    std::string Text()
    {
        uint32_t n = U32();
        if (n > Left())
        {
            n = Left();
            overrun = true;
        }
        std::string text(reinterpret_cast<const char*>(data + at), n);
        at += n;
        const size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        return text;
    }
};

// Answers a counted list of entries: writes the count, then lets `answer` read one entry and
// write its reply while the request still holds `entryBytes`; a request that ends early gets
// its count patched down to the entries answered.
template <typename Answer>
void AnswerEach(RequestReader* r, IBuffer* b, uint32_t count, uint32_t entryBytes, Answer answer)
{
    const int32_t at = b->position;
    Debug_PutU32(b, count);
    uint32_t done = 0;
    for (; done < count && r->Left() >= entryBytes; ++done)
        answer();
    if (done != count) PatchU32(b, at, done);
}

// A signed count from the request: a negative one counts as none.
uint32_t SignedCount(RequestReader* r)
{
    const int32_t n = r->S32();
    return static_cast<uint32_t>(n < 0 ? 0 : n);
}

// ---- Validation of what the debugger names --------------------------------------------------

TBObjectBase* LiveScriptObject(uint64_t handle)
{
    if (!handle) return nullptr;
    for (int32_t i = 0; i < GC_SlotTable.capacity; ++i)
    {
        TBObjectBase* o = GC_SlotTable.places ? GC_SlotTable.places[i] : nullptr;
        if (o && reinterpret_cast<uintptr_t>(o) == handle) return o;
    }
    return nullptr;
}

// The code body whose bytecode holds the address (a whole word of it), or null.
uint32_t* LiveCodeWord(uint64_t address)
{
    for (CCode* c = CodeListHead; c; c = c->next)
    {
        if (!c->bytecode || !c->bytecode->words || c->bytecode->size <= 0) continue;
        // Measured from the body's start, so that an address near the top of the address
        // space cannot wrap past the end check.
        const uint64_t start = reinterpret_cast<uintptr_t>(c->bytecode->words);
        const uint64_t size = static_cast<uint64_t>(c->bytecode->size);
        if (address < start || size < 4) continue;
        const uint64_t offset = address - start;
        if (offset <= size - 4 && (offset & 3) == 0)
            return reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(address));
    }
    return nullptr;
}

// ---- Breakpoint conditions ------------------------------------------------------------------

// The conditions' bytes, owned here for as long as their breakpoint is set.
std::map<uint32_t*, std::vector<uint8_t>> s_conditions;

void ReadBreakpoints(RequestReader* r)
{
    const uint32_t n = r->U32();
    Debug_NoteBreakpointsReceived();
    for (uint32_t i = 0; i < n && !r->overrun; ++i)
    {
        const uint64_t address = r->U64();
        const bool set = r->U32() != 0;
        std::vector<uint8_t> condition;
        if (Runner.version2Data)
        {
            uint32_t size = r->U32();
            if (size > r->Left())
            {
                r->overrun = true;
                break;
            }
            condition.assign(r->data + r->at, r->data + r->at + size);
            r->at += size;
        }
        uint32_t* word = LiveCodeWord(address);
        if (!word) continue;
        if (set)
        {
            if (Debug_FindBreakpoint(word)) continue;
            std::vector<uint8_t>& kept = s_conditions[word];
            kept = std::move(condition);
            Debug_SetBreakpoint(word, static_cast<int32_t>(kept.size()), kept.empty() ? nullptr : kept.data());
            if (!Debug_FindBreakpoint(word)) s_conditions.erase(word); // the table was full
        }
        else
        {
            // The code gets its own word back even when the break word is in place now.
            if (BreakpointSlot* slot = Debug_FindBreakpoint(word)) *word = slot->savedWord;
            Debug_ClearBreakpoint(word);
            s_conditions.erase(word);
        }
    }
}

// ---- Read commands --------------------------------------------------------------------------

uint32_t MemoryInUse(IBuffer* reply)
{
    uint64_t used = MemoryManager::TotalBytes();
    if (tbServer* server = Debug_Server()) used -= std::min<uint64_t>(used, server->datagramBuffer.size());
    used -= std::min<uint64_t>(used, static_cast<uint64_t>(reply->size));
    used -= std::min<uint64_t>(used, static_cast<uint64_t>(Debug_OutputCapacity()));
    return static_cast<uint32_t>(used);
}

void ReadStatus(RequestReader* r, IBuffer* b)
{
    const uint32_t echo = r->U32();
    const int32_t flags = r->S32();
    Debug_PutU32(b, DebuggerPaused ? 1 : 0);
    Debug_PutU32(b, echo);
    Debug_WriteFrameSamples(b);
    Debug_PutU32(b, MemoryInUse(b));
    Debug_PutU64(b, 0);
    if (Runner.version2Data) Debug_WriteMessages(b);
    Debug_WriteOutputText(b);
    Profiler::Enable((flags & 1) != 0);
    TimingWaitEnabled = (flags & 2) == 0;
    Profiler::WriteDebugData(b);
}

void ReadInstances(RequestReader* r, IBuffer* b)
{
    AnswerEach(r, b, r->U32(), 4, [&] {
        const uint32_t id = r->U32();
        Debug_PutU32(b, id);
        CInstance* instance = Instance_FindByID(static_cast<int32_t>(id));
        if (instance)
        {
            Debug_PutU32(b, 1);
            Debug_WriteInstance(b, instance);
        }
        else
            Debug_PutU32(b, 0);
    });
}

void ReadScriptObjects(RequestReader* r, IBuffer* b)
{
    AnswerEach(r, b, r->U32(), 8, [&] {
        const uint64_t handle = r->U64();
        Debug_PutU64(b, handle);
        if (TBObjectBase* object = LiveScriptObject(handle))
        {
            Debug_PutU32(b, 1);
            Debug_WriteObjectProperties(b, object, true);
        }
        else
            Debug_PutU32(b, 0);
    });
}

void ReadWatches(RequestReader* r, IBuffer* b)
{
    AnswerEach(r, b, r->U32(), 4, [&] {
        const uint32_t id = r->U32();
        // The rest of the watch is an expression read and run by the evaluator.
        const int32_t requestPosition = static_cast<int32_t>(r->at);
        IBuffer view(const_cast<uint8_t*>(r->data), static_cast<int32_t>(r->length), buffer_fixed, 1, false);
        view.Seek(buffer_seek_start, requestPosition);
        ScriptValue value;
        ScriptValue_SetUndefined(&value);
        const bool pending = RuntimeErrorPending;
        Debug_EvaluateExpression(&value, &view);
        RuntimeErrorPending = pending;
        r->at = static_cast<uint32_t>(view.position);
        Debug_PutU32(b, id);
        Debug_WriteValue(&value, b);
        ScriptValue_Release(&value);
    });
}

void ReadInterpreterState(RequestReader* r, IBuffer* b)
{
    const uint32_t flags = static_cast<uint32_t>(r->S32());
    Debug_PutU32(b, DebuggerPaused ? 1 : 0);
    if (DebuggerPaused)
    {
        Debug_PutU32(b, MemoryInUse(b));
        Debug_PutU64(b, 0);
        Debug_WriteVMState(b, flags);
    }
    else
        Debug_WriteVMStateNoFrame(b, flags);
}

void ReadArrays(RequestReader* r, IBuffer* b)
{
    AnswerEach(r, b, r->U32(), 12, [&] {
        const uint64_t handle = r->U64();
        const int32_t first = r->S32();
        Debug_PutU64(b, handle);
        const auto* array = reinterpret_cast<const ValueArray*>(static_cast<uintptr_t>(handle));
        if (!ValueArray_IsLive(array))
        {
            Debug_PutU32(b, 0);
            Debug_PutU32(b, static_cast<uint32_t>(first < 0 ? 0 : first));
            Debug_PutU32(b, 0);
            return;
        }
        const int32_t rows = array->rowCount;
        int32_t from = first, sent = 0;
        if (first < 0)
        {
            from = 0;
            sent = rows <= 10 ? rows : 0;
        }
        else
            sent = first < rows ? std::min(rows - first, 10) : 0;
        Debug_PutU32(b, static_cast<uint32_t>(rows));
        Debug_PutU32(b, static_cast<uint32_t>(from));
        Debug_PutU32(b, static_cast<uint32_t>(sent));
        for (int32_t i = 0; i < sent; ++i)
        {
            const ArrayRow& row = array->rows[from + i];
            Debug_PutU32(b, static_cast<uint32_t>(row.length));
            for (int32_t c = 0; c < row.length; ++c)
                Debug_WriteValue(&row.values[c], b);
        }
    });
}

void ReadDataStructures(RequestReader* r, IBuffer* b)
{
    using Writer = void (*)(IBuffer*, int32_t, int32_t);
    static const Writer writers[] = {Debug_WriteDSList,  Debug_WriteDSMap,      Debug_WriteDSStack,
                                     Debug_WriteDSQueue, Debug_WriteDSPriority, Debug_WriteDSGrid};
    AnswerEach(r, b, r->U32(), 12, [&] {
        const uint32_t kind = r->U32();
        const int32_t index = r->S32();
        const int32_t start = r->S32();
        Debug_PutU32(b, kind);
        Debug_PutU32(b, static_cast<uint32_t>(index));
        Debug_PutU32(b, static_cast<uint32_t>(start < 0 ? 0 : start));
        // The writer gets the start as asked: a negative one asks for the whole container
        // when it is small enough.
        if (kind < sizeof writers / sizeof writers[0])
            writers[kind](b, index, start);
        else
            Debug_PutU32(b, 0xffffffffu);
    });
}

void ReadBuffers(RequestReader* r, IBuffer* b, int32_t ownIndex)
{
    AnswerEach(r, b, SignedCount(r), 8, [&] {
        const int32_t index = r->S32();
        const uint32_t page = r->U32();
        Debug_PutU32(b, static_cast<uint32_t>(index));
        IBuffer* buffer = index == ownIndex ? nullptr : Buffer_Get(index);
        if (!buffer || buffer->size < 0)
        {
            Debug_PutU32(b, 0xffffffffu);
            return;
        }
        const int64_t size = buffer->size;
        int64_t offset = static_cast<int64_t>(page) * 1024;
        if (offset >= size) offset = size > 0 ? ((size - 1) / 1024) * 1024 : 0;
        const int64_t count = std::min<int64_t>(size - offset, 1024);
        Debug_PutU32(b, static_cast<uint32_t>(size));
        Debug_PutU32(b, static_cast<uint32_t>(buffer->kind));
        Debug_PutU32(b, static_cast<uint32_t>(buffer->alignment));
        Debug_PutU32(b, static_cast<uint32_t>(buffer->position));
        Debug_PutU32(b, static_cast<uint32_t>(offset));
        Debug_PutU32(b, static_cast<uint32_t>(count));
        if (count > 0) Debug_WriteBytes(b, buffer->data + offset, static_cast<int32_t>(count));
    });
}

void ReadSetValue(RequestReader* r, IBuffer* b)
{
    const uint32_t kind = r->U32();
    const int32_t index = r->S32();
    const int32_t position = r->S32();
    const int32_t row = r->S32();
    const uint32_t type = r->U32();
    ScriptValue value;
    if (type == 1)
    {
        const std::string text = r->Text();
        ScriptValue_InitUnset(&value);
        ScriptValue_MakeString(&value, text.c_str());
    }
    else
        ScriptValue_SetReal(&value, r->F64());
    bool stored = false;
    if (!r->overrun)
    {
        switch (kind)
        {
        case 0: stored = Debug_SetDSListValue(index, position, &value); break;
        case 1: stored = Debug_SetDSMapValue(index, position, &value); break;
        case 2: stored = Debug_SetDSStackValue(index, position, &value); break;
        case 3: stored = Debug_SetDSQueueValue(index, position, &value); break;
        case 4: stored = Debug_SetDSPriorityValue(index, position, &value); break;
        case 5: stored = Debug_SetDSGridValue(index, position, row, &value); break;
        default: break;
        }
    }
    ScriptValue_Release(&value);
    Debug_PutU32(b, stored ? 1 : 0);
}

// The whole texture of a surface (is texture 0) or of a texture id (is texture 1) read back
// from the graphics device: texture id, surface id (-1 for a texture), width, height, byte
// count and the 32-bit pixels, top row first. -1 alone when there are no graphics, the
// surface or texture is missing or nothing could be read. The device belongs to the main
// thread: the service thread of a modal dialog answers -1 too.
void WritePixels(IBuffer* b, int32_t id, bool isTexture)
{
    int32_t textureId = id;
    const int32_t surfaceId = isTexture ? -1 : id;
    if (!isTexture)
    {
        const CSurface* surface = Surface_Get(id);
        textureId = surface ? surface->texture : -1;
    }
    DeviceTexture* texture = nullptr;
    if (GR_RenderState_HasDevice() && !Debug_OnServiceThread() && textureId >= 0) texture = GR_Texture_Get(textureId);
    uint8_t* pixels = nullptr;
    if (texture && texture->width > 0 && texture->height > 0)
        pixels = isTexture ? GR_Texture_GetPixels(texture, 0, 0, texture->width, texture->height)
                           : GR_D3D_ReadTextureRect(texture, 0, 0, texture->width, texture->height);
    if (!pixels)
    {
        PutS32(b, -1);
        return;
    }
    const uint32_t bytes = static_cast<uint32_t>(texture->width) * static_cast<uint32_t>(texture->height) * 4;
    PutS32(b, textureId);
    PutS32(b, surfaceId);
    Debug_PutU32(b, static_cast<uint32_t>(texture->width));
    Debug_PutU32(b, static_cast<uint32_t>(texture->height));
    Debug_PutU32(b, bytes);
    Debug_WriteBytes(b, pixels, static_cast<int32_t>(bytes));
    delete[] pixels;
}

void ReadPixels(RequestReader* r, IBuffer* b)
{
    AnswerEach(r, b, SignedCount(r), 8, [&] {
        const int32_t id = r->S32();
        const bool isTexture = r->U32() != 0;
        WritePixels(b, id, isTexture);
    });
}

void ReadCommand(uint32_t command, IBuffer* b, RequestReader* r, int32_t ownIndex)
{
    switch (command)
    {
    case 1: ReadStatus(r, b); break;
    case 7: ReadInstances(r, b); break;
    case 8: ReadScriptObjects(r, b); break;
    case 10: ReadWatches(r, b); break;
    case 11: ReadInterpreterState(r, b); break;
    case 12: ReadArrays(r, b); break;
    case 13: ReadDataStructures(r, b); break;
    case 15: Debug_PutU32(b, static_cast<uint32_t>(Debug_PickedInstance())); break;
    case 16: ReadBuffers(r, b, ownIndex); break;
    case 17: ReadSetValue(r, b); break;
    case 18: ReadPixels(r, b); break;
    default: ReleaseConsole->Printf("Debug_ReadCommand: unknown command %d\n", static_cast<int>(command)); break;
    }
}

void BeginReply(IBuffer* b, uint32_t command)
{
    b->Seek(buffer_seek_start, 0);
    Debug_PutU32(b, DEBUG_MAGIC);
    Debug_PutU32(b, 0);
    Debug_PutU32(b, command);
}

void SendReply(tbSocket* client, IBuffer* b)
{
    const int32_t length = b->position;
    PatchU32(b, 4, static_cast<uint32_t>(length));
    Debug_SendReply(client, b->data, length);
}

// The request shown to scripts as a fixed byte buffer over bytes it does not own. Game code
// that a watch runs may delete or resize it, or give its slot to a buffer of its own, while
// the rest of the request is still read: the bytes stay with the command, and the buffer
// says when it is gone so that the command deletes only its own buffer.
class RequestBuffer final : public Buffer_Standard
{
  public:
    RequestBuffer(uint8_t* bytes, int32_t length, bool* alive)
        : Buffer_Standard(bytes, length, buffer_fixed, 1, false), alive_(alive)
    {
        usedSize = size;
        *alive_ = true;
    }
    ~RequestBuffer() override { *alive_ = false; }
    RequestBuffer(const RequestBuffer&) = delete;
    RequestBuffer& operator=(const RequestBuffer&) = delete;

  private:
    bool* alive_;
};

void ReadCommands(uint32_t command, tbSocket* client, IBuffer* b, const uint8_t* packet, int32_t length)
{
    // The request as a byte buffer of its own, which the buffers command does not show.
    std::vector<uint8_t> copy(packet, packet + length);
    bool alive = false;
    const int32_t own = Buffer_Add(new RequestBuffer(copy.data(), length, &alive));
    RequestReader r{copy.data(), static_cast<uint32_t>(length), REQUEST_HEADER_SIZE};
    BeginReply(b, command);
    if (command == 19)
    {
        AnswerEach(&r, b, SignedCount(&r), 4, [&] {
            const uint32_t sub = r.U32();
            Debug_PutU32(b, sub);
            ReadCommand(sub, b, &r, own);
        });
    }
    else
        ReadCommand(command, b, &r, own);
    SendReply(client, b);
    if (alive) Buffer_Delete(own);
}
} // namespace

void Debug_WriteString(IBuffer* b, const char* text)
{
    if (!text) text = "<null>";
    const uint32_t n = static_cast<uint32_t>(std::strlen(text));
    Debug_PutU32(b, n + 1);
    Debug_WriteBytes(b, text, static_cast<int32_t>(n + 1));
}

void Debug_ForgetConditions()
{
    s_conditions.clear();
}

bool Debug_HandlingRequest()
{
    return t_requestDepth > 0;
}

void ProcessDebugPacket(tbSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length)
{
    // A request shorter than its header and command id is not read.
    if (!client || !reply || !packet || length < static_cast<int32_t>(REQUEST_HEADER_SIZE)) return;
    struct Handling
    {
        Handling() { ++t_requestDepth; }
        ~Handling() { --t_requestDepth; }
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;
    } handling;
    RequestReader r{packet, static_cast<uint32_t>(length), 12};
    const uint32_t command = r.U32();
    switch (command)
    {
    case 1:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
    case 18:
    case 19: ReadCommands(command, client, reply, packet, length); break;
    case 2: Debug_SendGameStructure(client, reply); break;
    case 3:
        Debug_SetPaused(true);
        // Code that runs now stops at its next instruction.
        if (VM_CurrentFrame) DebuggerState.pauseRequested = true;
        break;
    case 4: Debug_SetPaused(false); break;
    case 6: Debug_StepFrom(static_cast<int32_t>(r.U32())); break;
    case 9: ReadBreakpoints(&r); break;
    case 14: Debug_Restart(); break;
    case 15:
        BeginReply(reply, 15);
        Debug_PutU32(reply, static_cast<uint32_t>(Debug_PickedInstance()));
        SendReply(client, reply);
        break;
    case 20: Debug_Quit(); break;
    case 21:
    {
        reply->Seek(buffer_seek_start, 0);
        Debug_PutU32(reply, DEBUG_MAGIC);
        Debug_PutU32(reply, 0);
        if (DebugInfoImage && DebugInfoSize > 0)
            Debug_WriteBytes(reply, DebugInfoImage, static_cast<int32_t>(DebugInfoSize));
        else
            Debug_PutU32(reply, 0);
        ReleaseConsole->Printf("Debug_SendTBDebug: packet size %d\n", static_cast<int>(reply->position));
        SendReply(client, reply);
        break;
    }
    default:
        DebugConsole->Printf("ProcessDebugPacket called with unknown command %d\n", static_cast<int>(command));
        break;
    }
}
