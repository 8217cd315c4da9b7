// Buffer_Async: asynchronous buffer save and load groups and their built-ins.
#include "Files/Buffer/Buffer_Async.h"

#include <cstring>
#include <string>

#include "Files/Buffer/Buffer_Manager.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

namespace
{
const char* const ASYNC_FILE = "Files\\Buffer\\Buffer_Async.cpp";

// The group state: the open group's name, the files queued since, and the stored options.
struct GroupState
{
    bool open = false;
    std::string name;
    AsyncBufferEntry* saves = nullptr; // newest first; at most one list is non-empty
    AsyncBufferEntry* loads = nullptr;
    std::string subtitle;
    std::string slotTitle;
    bool showDialog = true;
    int32_t savePadIndex = -1;
    int32_t saveSlotSize = -1;
    int32_t outOfSpaceMessage = 0;
    int32_t accountIndex = -1;
};
GroupState s_group;

char* CopyText(const char* text)
{
    size_t n = std::strlen(text ? text : "") + 1;
    auto* copy = static_cast<char*>(MemoryManager::Alloc(n, ASYNC_FILE, __LINE__, false));
    std::memcpy(copy, text ? text : "", n);
    return copy;
}

void FreeEntries(AsyncBufferEntry* entry)
{
    while (entry)
    {
        AsyncBufferEntry* next = entry->next;
        MemoryManager::Free(entry->fileName);
        MemoryManager::Free(entry->data);
        delete entry;
        entry = next;
    }
}

// The buffer a queued load was made for, or null once the engine deleted it (a buffer made
// since at the same index is another one).
IBuffer* LoadBuffer(const AsyncBufferEntry* entry)
{
    return Buffer_GetOfSerial(entry->buffer, entry->bufferSerial);
}

// Releases the reference a queued load took on its buffer, with the messages for a buffer
// that is gone.
void ReleaseLoadReference(const AsyncBufferEntry* entry)
{
    const int32_t index = entry->buffer;
    if (index < 0 || index >= BufferTableCapacity)
    {
        DebugConsole->Printf("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
        return;
    }
    IBuffer* buffer = LoadBuffer(entry);
    if (!buffer)
    {
        DebugConsole->Printf("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n",
                             index);
        return;
    }
    if (--buffer->refCount < 0) DebugConsole->Printf("Decrementing buffer ref count to less than zero\n");
}

// A file of the group's folder. A group with an empty name is the top of the save area (or of
// the game's folder) itself: its files are named alone, not from the root of the file system.
std::string GroupPath(const char* group, const char* file)
{
    std::string name = file ? file : "";
    if (!group || !*group) return name;
    return std::string(group) + "/" + name;
}

// The whole file from the save area when it is there, else from the game's folder; null
// when neither has it.
char* ReadEither(const std::string& name, int* length)
{
    char* bytes = LoadSave_ReadSaveFile(name.c_str(), length);
    if (!bytes) bytes = LoadSave_ReadBundleFile(name.c_str(), length);
    return bytes;
}

bool InBundle(const char* group, const char* file)
{
    return LoadSave_BundleFileExists(GroupPath(group, file).c_str()) || LoadSave_BundleFileExists(file);
}

void SetReal(ScriptValue* result, double value)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}
} // namespace

AsyncSaveLoadRequest::AsyncSaveLoadRequest(AsyncBufferEntry* entries_, const char* groupName_, bool save_,
                                           bool grouped_)
    : HttpRequestContext(nullptr, 0, AsyncBuffer_Complete, nullptr, nullptr, false), entries(entries_),
      groupName(CopyText(groupName_)), save(save_ ? 1 : 0), grouped(grouped_ ? 1 : 0)
{
    preCallback = AsyncBuffer_Work;
}

AsyncSaveLoadRequest::~AsyncSaveLoadRequest()
{
    // A request dropped before its completion (the end of a run) still gives its buffers back.
    if (!save && !released)
        for (AsyncBufferEntry* e = entries; e; e = e->next)
            if (IBuffer* buffer = LoadBuffer(e)) --buffer->refCount;
    FreeEntries(entries);
    entries = nullptr;
    MemoryManager::Free(groupName);
    groupName = nullptr;
}

int32_t AsyncBuffer_StartGroup(bool save, AsyncBufferEntry* entries, const char* groupName, bool grouped)
{
    s_group.saves = nullptr;
    s_group.loads = nullptr;
    if (!save && entries && entries->next)
    {
        int32_t files = 0, bundleFiles = 0;
        for (AsyncBufferEntry* e = entries; e; e = e->next)
        {
            DebugConsole->Printf("LOAD: checking file %s\n", e->fileName);
            ++files;
            if (InBundle(groupName, e->fileName)) ++bundleFiles;
        }
        DebugConsole->Printf("LOAD: numFiles %d, numBundleFiles %d\n", files, bundleFiles);
        if (bundleFiles != 0 && bundleFiles != files)
        {
            for (AsyncBufferEntry* e = entries; e; e = e->next)
                ReleaseLoadReference(e);
            FreeEntries(entries);
            VM_RuntimeError("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    auto* request = new AsyncSaveLoadRequest(entries, groupName, save, grouped);
    return request->id;
}

void AsyncBuffer_Work(HttpRequestContext* base)
{
    if (base->status == HTTP_STATUS_COMPLETE) return;
    auto* request = static_cast<AsyncSaveLoadRequest*>(base);
    for (AsyncBufferEntry* e = request->entries; e; e = e->next)
    {
        if (request->save)
        {
            // The whole path goes through the save-area mapping, so a file name cannot
            // lead out of the group's folder into places the sandbox refuses.
            if (!LoadSave_WriteSaveFile(GroupPath(request->groupName, e->fileName).c_str(), e->data, e->size))
                request->success = 0;
            continue;
        }
        int length = 0;
        char* bytes = ReadEither(GroupPath(request->groupName, e->fileName), &length);
        if (!bytes) bytes = ReadEither(e->fileName, &length);
        if (!bytes)
        {
            request->success = 0;
            continue;
        }
        if (IBuffer* buffer = LoadBuffer(e))
            Buffer_CopyInto(buffer, bytes, length, 0, e->size, e->offset, true, false, false);
        MemoryManager::Free(bytes);
    }
    request->status = HTTP_STATUS_COMPLETE;
}

int32_t AsyncBuffer_Complete(HttpRequestContext* base, void*, int32_t* asyncLoad)
{
    auto* request = static_cast<AsyncSaveLoadRequest*>(base);
    if (!request->save)
        for (AsyncBufferEntry* e = request->entries; e; e = e->next)
            ReleaseLoadReference(e);
    request->released = true;
    const char* const none = nullptr;
    *asyncLoad = DsMap_CreateFromPairs(3, "id", static_cast<double>(request->id), none, "status",
                                       static_cast<double>(request->success), none, "error",
                                       static_cast<double>(request->error), none);
    return ASYNC_EVENT_SAVE_LOAD;
}

void AsyncBuffer_Reset()
{
    for (AsyncBufferEntry* e = s_group.loads; e; e = e->next)
        if (IBuffer* buffer = LoadBuffer(e)) --buffer->refCount;
    FreeEntries(s_group.saves);
    FreeEntries(s_group.loads);
    s_group = GroupState{};
}

// ---- Built-ins ------------------------------------------------------------------------------

#define ASYNC_UNUSED (void)self, (void)other, (void)argc, (void)args

BUFFER_BUILTIN(buffer_async_group_begin)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    ASYNC_UNUSED;
    (void)result;
    if (s_group.open)
    {
        VM_RuntimeError("only one buffer group at a time");
        return;
    }
    const char* name = Arg_GetString(args, 0);
    if (!name || std::strpbrk(name, " \t\r\n\\/"))
    {
        VM_RuntimeError("Group name should not contain whitespace or slash characters.");
        return;
    }
    s_group.open = true;
    s_group.name = name;
}

namespace
{
// The arguments of a queued save or load: the buffer's index, the file name, the offset and the
// size, converted in that order.
struct AsyncRequest
{
    int32_t index = 0;
    const char* name = nullptr;
    int32_t offset = 0;
    int32_t size = 0;
};

// Whether the group holds requests of the other direction (`others`), after the report.
bool MixesDirections(AsyncBufferEntry* const* others)
{
    if (!*others) return false;
    VM_RuntimeError("mixing async save and loads in the same group");
    return true;
}

IBuffer* BufferOrError(int32_t index)
{
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) VM_RuntimeError("Illegal Buffer Index %d", index);
    return buffer;
}

// The buffer of a queued save or load, its arguments into *out; null after the report when the
// group holds requests of the other direction or the index names no buffer, tested before the
// arguments are converted and again after them: converting a script object runs its script,
// which may delete the buffer or queue a request of the other direction into the open group.
IBuffer* AsyncRequestBuffer(const ScriptValue* args, AsyncBufferEntry* const* others, AsyncRequest* out)
{
    if (MixesDirections(others)) return nullptr;
    out->index = Arg_GetInt32(args, 0);
    if (!BufferOrError(out->index)) return nullptr;
    out->name = Arg_GetString(args, 1);
    out->offset = Arg_GetInt32(args, 2);
    out->size = Arg_GetInt32(args, 3);
    IBuffer* buffer = BufferOrError(out->index);
    if (!buffer || MixesDirections(others)) return nullptr;
    return buffer;
}
} // namespace

BUFFER_BUILTIN(buffer_save_async)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    ASYNC_UNUSED;
    SetReal(result, -1.0);
    AsyncRequest request;
    IBuffer* buffer = AsyncRequestBuffer(args, &s_group.loads, &request);
    if (!buffer) return;
    const int32_t offset = request.offset, size = request.size;
    // Only bytes inside the buffer are ever copied: other ranges are refused.
    if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > buffer->size)
    {
        VM_RuntimeError("buffer_save_async: offset %d and size %d are outside the buffer (size %d)", offset,
                        size, buffer->size);
        return;
    }
    auto* entry = new AsyncBufferEntry;
    entry->fileName = CopyText(request.name);
    entry->size = size;
    entry->offset = offset;
    if (size > 0)
    {
        entry->data = static_cast<uint8_t*>(
            MemoryManager::Alloc(static_cast<size_t>(size), ASYNC_FILE, __LINE__, false));
        std::memcpy(entry->data, buffer->data + offset, static_cast<size_t>(size));
    }
    entry->next = s_group.saves;
    s_group.saves = entry;
    if (!s_group.open) result->real = AsyncBuffer_StartGroup(true, s_group.saves, "default", false);
}

BUFFER_BUILTIN(buffer_load_async)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    ASYNC_UNUSED;
    SetReal(result, -1.0);
    AsyncRequest request;
    IBuffer* buffer = AsyncRequestBuffer(args, &s_group.saves, &request);
    if (!buffer) return;
    const int32_t offset = request.offset;
    // The bytes go in at the offset; a negative one counts as 0 when the file is copied in.
    // One past the end of a buffer that cannot grow is refused: nothing of the file would
    // go in, yet the event would report the load as done.
    if (offset > buffer->size && buffer->kind != buffer_grow)
    {
        VM_RuntimeError("buffer_load_async: offset %d is outside the buffer (size %d)", offset, buffer->size);
        return;
    }
    ++buffer->refCount;
    auto* entry = new AsyncBufferEntry;
    entry->buffer = request.index;
    entry->bufferSerial = buffer->serial;
    entry->fileName = CopyText(request.name);
    entry->size = request.size;
    entry->offset = offset;
    entry->next = s_group.loads;
    s_group.loads = entry;
    if (!s_group.open) result->real = AsyncBuffer_StartGroup(false, s_group.loads, "default", false);
}

BUFFER_BUILTIN(buffer_async_group_end)
{
    ASYNC_UNUSED;
    SetReal(result, -1.0);
    if (!s_group.open)
    {
        VM_RuntimeError("no matching buffer_group_begin");
        return;
    }
    if (s_group.loads)
        result->real = AsyncBuffer_StartGroup(false, s_group.loads, s_group.name.c_str(), true);
    else if (s_group.saves)
        result->real = AsyncBuffer_StartGroup(true, s_group.saves, s_group.name.c_str(), true);
    else
        VM_RuntimeError("no content in group to save");
    s_group.accountIndex = -1;
    s_group.open = false;
    s_group.name.clear();
}

BUFFER_BUILTIN(buffer_async_group_option)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    ASYNC_UNUSED;
    SetReal(result, 0.0);
    const char* option = Arg_GetString(args, 0);
    std::string key = option ? option : "";
    if (key == "subtitle" || key == "slottitle")
    {
        const char* text = Arg_GetString(args, 1);
        (key == "subtitle" ? s_group.subtitle : s_group.slotTitle) = text ? text : "";
        result->real = 1.0;
    }
    else if (key == "showdialog")
    {
        s_group.showDialog = Arg_GetBool(args, 1);
        result->real = 1.0;
    }
    else if (key == "temprloc")
    {
        const char* text = Arg_GetString(args, 1);
        LoadSave_AddSaveWhitelist(text ? text : "", true);
    }
    else if (key == "savepadindex")
        s_group.savePadIndex = Arg_GetInt32(args, 1);
    else if (key == "saveslotsize")
        s_group.saveSlotSize = Arg_GetInt32(args, 1);
    else if (key == "vita_outofspace_msg")
        s_group.outOfSpaceMessage = Arg_GetInt32(args, 1);
    else if (key == "accountindex")
        s_group.accountIndex = Arg_GetInt32(args, 1);
    else
        DebugConsole->Printf("unknown option %s passed to F_BUFFER_Async_Group_Option\n", key.c_str());
}
