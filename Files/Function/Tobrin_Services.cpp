// Tobrin_Services: the achievement queue with its cache file, the step services with the
// pause event, and the pending script calls.
#include "Files/Function/Tobrin_Services.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Base/Thread.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Console.h"
#include "Platform/MemoryManager.h"

bool AchievementsAvailable = false;
AchievementReportHooks AchievementReports;
CloudServiceHooks CloudService;
int32_t PendingScriptCallQueue = -1;
PendingScriptCallQueueHooks PendingScriptCallQueueAccess;

namespace
{
Mutex s_queueLock;    // "comsachievementcache"
Mutex s_callbackLock; // "comspslcallbacks"

struct QueueState
{
    AchievementQueueEntry* head = nullptr;
    AchievementQueueEntry* tail = nullptr;
    int32_t count = 0;
    bool changed = false;
    int32_t pump = ACHIEVEMENT_PUMP_IDLE;
    AchievementQueueEntry* current = nullptr;
    int32_t wait = 0;
};
QueueState s_queue;

bool s_pauseRequested = false;
bool s_paused = false;

struct QueueGuard
{
    QueueGuard() { s_queueLock.Lock(); }
    ~QueueGuard() { s_queueLock.Unlock(); }
    QueueGuard(const QueueGuard&) = delete;
    QueueGuard& operator=(const QueueGuard&) = delete;
};

void Unlink(AchievementQueueEntry* entry)
{
    if (entry->previous)
        entry->previous->next = entry->next;
    else
        s_queue.head = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    else
        s_queue.tail = entry->previous;
    entry->next = entry->previous = nullptr;
    --s_queue.count;
    s_queue.changed = true;
}

void Append(AchievementQueueEntry* entry)
{
    entry->next = nullptr;
    entry->previous = s_queue.tail;
    if (s_queue.tail)
        s_queue.tail->next = entry;
    else
        s_queue.head = entry;
    s_queue.tail = entry;
    ++s_queue.count;
    s_queue.changed = true;
}

// Appends a new entry unless the queue is full; true when it was appended.
bool AppendChecked(int32_t kind, const char* name, uint32_t value)
{
    if (s_queue.count > ACHIEVEMENT_QUEUE_REFUSE_ABOVE) return false;
    Append(new AchievementQueueEntry{nullptr, nullptr, kind, name ? name : "", value});
    return true;
}

void FreeAll()
{
    AchievementQueueEntry* entry = s_queue.head;
    while (entry)
    {
        AchievementQueueEntry* next = entry->next;
        delete entry;
        entry = next;
    }
    s_queue = QueueState{};
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Sends the head entry to the OS layer's report hook of its kind.
void SendHead()
{
    AchievementQueueEntry* entry = s_queue.head;
    s_queue.current = entry;
    s_queue.pump = ACHIEVEMENT_PUMP_SENDING;
    if (entry->kind == 1)
    {
        if (AchievementReports.reportInteger)
            AchievementReports.reportInteger(entry->kind, entry->name.c_str(),
                                             static_cast<int32_t>(entry->value));
    }
    else if (entry->kind == 2 || entry->kind == 3)
    {
        float value;
        std::memcpy(&value, &entry->value, sizeof value);
        if (AchievementReports.reportFloat)
            AchievementReports.reportFloat(entry->kind, entry->name.c_str(), value);
    }
    else
    {
        // A kind no service knows is dropped, and the sender rests as after a failure.
        s_queue.current = nullptr;
        AchievementQueue_Remove(entry);
        s_queue.wait = ACHIEVEMENT_QUEUE_WAIT_STEPS;
        s_queue.pump = ACHIEVEMENT_PUMP_WAITING;
    }
}
} // namespace

// ---- The achievement queue ---------------------------------------------------------------

void Platform_ClearAchievementsAvailable()
{
    AchievementsAvailable = false;
}

const char* OS_GetPlayerName()
{
    return "player";
}

std::string AchievementQueue_CacheName()
{
    std::string name = OS_GetPlayerName();
    name += "achievementcache.dat";
    return name;
}

void AchievementQueue_Load()
{
    QueueGuard guard;
    if (s_queue.count != 0 || !OS_GetPlayerName()) return;
    int size = 0;
    char* bytes = LoadSave_ReadSaveFile(AchievementQueue_CacheName().c_str(), &size);
    if (!bytes) return;
    AchievementQueue_LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes),
                                   size > 0 ? static_cast<size_t>(size) : 0);
    MemoryManager::Free(bytes);
    // The records read are the queue: the file is written once with them, as adding each
    // in turn would leave it.
    if (s_queue.count > 0) AchievementQueue_WriteCache();
}

void AchievementQueue_LoadFromBytes(const uint8_t* bytes, size_t size)
{
    QueueGuard guard;
    GameDataReader reader(bytes, size);
    uint64_t at = 0;
    while (at < reader.size)
    {
        uint32_t kind = 0, value = 0;
        if (!reader.U32(at, &kind)) break;
        const uint8_t* name = reader.base + at + 4;
        const size_t room = reader.size - (at + 4);
        const void* end = room ? std::memchr(name, 0, room) : nullptr;
        if (!end) break; // a name without its zero before the end of the file
        const size_t length = static_cast<const uint8_t*>(end) - name;
        if (!reader.U32(at + 4 + length + 1, &value)) break;
        AppendChecked(static_cast<int32_t>(kind), reinterpret_cast<const char*>(name), value);
        at += 4 + length + 1 + 4;
    }
}

void AchievementQueue_Add(int32_t kind, const char* name, uint32_t value)
{
    QueueGuard guard;
    if (AppendChecked(kind, name, value)) AchievementQueue_WriteCache();
}

void AchievementQueue_Remove(AchievementQueueEntry* entry)
{
    if (!entry) return;
    QueueGuard guard;
    if (s_queue.current == entry) s_queue.current = nullptr;
    Unlink(entry);
    delete entry;
    AchievementQueue_WriteCache();
}

std::string AchievementQueue_CacheBytes()
{
    QueueGuard guard;
    std::string bytes;
    for (const AchievementQueueEntry* e = s_queue.head; e; e = e->next)
    {
        PutU32(bytes, static_cast<uint32_t>(e->kind));
        bytes.append(e->name.c_str(), std::strlen(e->name.c_str()) + 1);
        PutU32(bytes, e->value);
    }
    return bytes;
}

void AchievementQueue_WriteCache()
{
    QueueGuard guard;
    const std::string bytes = AchievementQueue_CacheBytes();
    if (OS_GetPlayerName() && !bytes.empty())
        LoadSave_WriteSaveFile(AchievementQueue_CacheName().c_str(), bytes.data(),
                               static_cast<int>(bytes.size()));
    s_queue.changed = false;
}

void AchievementQueue_OnGameEnd()
{
    AchievementQueue_WriteCache();
}

void AchievementQueue_Pump()
{
    if (!AchievementsAvailable) return;
    QueueGuard guard;
    if (!s_queue.head) return;
    switch (s_queue.pump)
    {
    case ACHIEVEMENT_PUMP_IDLE:
        SendHead();
        break;
    case ACHIEVEMENT_PUMP_SENDING:
        break;
    case ACHIEVEMENT_PUMP_SENT:
    {
        AchievementQueueEntry* sent = s_queue.current;
        s_queue.current = nullptr;
        AchievementQueue_Remove(sent);
        s_queue.pump = ACHIEVEMENT_PUMP_IDLE;
        break;
    }
    case ACHIEVEMENT_PUMP_FAILED:
        if (AchievementQueueEntry* failed = s_queue.current)
        {
            Unlink(failed);
            Append(failed);
            AchievementQueue_WriteCache();
        }
        s_queue.current = nullptr;
        s_queue.wait = ACHIEVEMENT_QUEUE_WAIT_STEPS;
        s_queue.pump = ACHIEVEMENT_PUMP_WAITING;
        break;
    default:
        if (s_queue.wait > 0)
            --s_queue.wait;
        else
            s_queue.pump = ACHIEVEMENT_PUMP_IDLE;
        break;
    }
}

void AchievementQueue_Answer(bool accepted)
{
    QueueGuard guard;
    if (s_queue.pump == ACHIEVEMENT_PUMP_SENDING)
        s_queue.pump = accepted ? ACHIEVEMENT_PUMP_SENT : ACHIEVEMENT_PUMP_FAILED;
}

int32_t AchievementQueue_Count()
{
    return s_queue.count;
}
const AchievementQueueEntry* AchievementQueue_Head()
{
    return s_queue.head;
}
bool AchievementQueue_Changed()
{
    return s_queue.changed;
}
int32_t AchievementQueue_PumpState()
{
    return s_queue.pump;
}

// ---- Cloud saves ---------------------------------------------------------------------------
namespace
{
// The text of the request's bytes from..to (a zero byte ends it earlier).
std::string CloudText(const HttpRequestContext* request, int32_t from, int32_t to)
{
    std::string text;
    for (int32_t i = from; i < to && request->data[i] != 0; ++i)
        text += static_cast<char>(request->data[i]);
    return text;
}
} // namespace

int32_t Platform_CloudDone(HttpRequestContext* request, void*, int32_t* asyncLoad)
{
    const int32_t size = request->data ? request->capacity : 0;
    const int32_t offset = std::clamp(request->received, 0, size);
    DebugConsole->Printf("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %s.\n",
                         request->capacity, request->received, CloudText(request, 0, size).c_str());
    const std::string description = CloudText(request, 0, offset);
    // The rest is the bytes after the offset, when there are any.
    const bool hasRest = offset + 1 < size;
    const std::string rest = hasRest ? CloudText(request, offset + 1, size) : std::string();
    const int32_t status = request->httpStatus;
    const int32_t map = DsMap_Create();
    DsMap_AddReal(map, "id", request->id);
    if (hasRest && status < 0) DsMap_AddText(map, "errorString", rest.c_str());
    else if (hasRest && status == 0) DsMap_AddText(map, "resultString", rest.c_str());
    DsMap_AddReal(map, "status", status);
    if (status >= 0) DsMap_AddText(map, "description", description.c_str());
    *asyncLoad = map;
    return 67;
}

// ---- Step services and the pause event -----------------------------------------------------

void Platform_StepServices()
{
    AchievementQueue_Pump();
    if (s_pauseRequested)
    {
        DebugConsole->Printf("Pause event has been registered for this frame\n");
        s_paused = true;
        s_pauseRequested = false;
    }
    else if (s_paused)
    {
        DebugConsole->Printf("Pause event has been unregistered\n");
        s_paused = false;
    }
}

void Platform_RequestPause()
{
    s_pauseRequested = true;
}

bool Platform_IsPaused()
{
    return s_paused;
}

void Platform_InputUpdate()
{
    IO_Update();
    Platform_StepServices();
}

// ---- Pending script calls ------------------------------------------------------------------

bool PendingScriptCalls_Dequeue(int32_t queue, ScriptValue* out)
{
    if (DsQueue_Size(queue) <= 0) return false;
    ScriptValue_Release(out);
    ScriptValue_SetUndefined(out);
    DsQueue_Dequeue(queue, out);
    return true;
}

void PendingScriptCalls_Run()
{
    if (PendingScriptCallQueue < 0 || !PendingScriptCallQueueAccess.dequeue) return;
    s_callbackLock.Lock();
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    while (PendingScriptCallQueueAccess.dequeue(PendingScriptCallQueue, &value))
    {
        const bool isCall = value.Is(ValueKind::Real) && value.real >= 0.0;
        const double script = isCall ? value.real : -1.0;
        ScriptValue_Release(&value);
        if (!isCall) continue;
        ScriptValue count;
        ScriptValue_SetUndefined(&count);
        PendingScriptCallQueueAccess.dequeue(PendingScriptCallQueue, &count);
        const int32_t n =
            count.Is(ValueKind::Real) && count.real > 0.0 ? Real_SaturateToInt32(count.real) : 0;
        ScriptValue_Release(&count);
        std::vector<ScriptValue> arguments;
        for (int32_t i = 0; i < n; ++i)
        {
            ScriptValue argument;
            ScriptValue_SetUndefined(&argument);
            if (!PendingScriptCallQueueAccess.dequeue(PendingScriptCallQueue, &argument)) break;
            arguments.push_back(argument);
        }
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        // The script releases the arguments it was given.
        if (!Script_Perform(Real_SaturateToInt32(script), nullptr, nullptr,
                            static_cast<int>(arguments.size()), &result, arguments.data()) &&
            RuntimeErrorPending)
            Code_ReportPendingError();
        ScriptValue_Release(&result);
    }
    s_callbackLock.Unlock();
}

// ---- Start and hooks -----------------------------------------------------------------------

void Tobrin_Services_Start()
{
    s_queueLock.Init("comsachievementcache");
    s_callbackLock.Init("comspslcallbacks");
    AchievementQueue_Load();
    Platform_ClearAchievementsAvailable();
}

void Tobrin_Services_InstallHooks()
{
    Window_SetPauseEventHook(Platform_RequestPause);
    Mainloop.inputUpdate = Platform_InputUpdate;
    AsyncPendingCallbacksHook = PendingScriptCalls_Run;
}

void Tobrin_Services_Reset()
{
    {
        QueueGuard guard;
        FreeAll();
    }
    s_pauseRequested = s_paused = false;
    AchievementsAvailable = false;
    AchievementReports = AchievementReportHooks{};
    CloudService = CloudServiceHooks{};
    PendingScriptCallQueue = -1;
    PendingScriptCallQueueAccess = PendingScriptCallQueueHooks{};
}
