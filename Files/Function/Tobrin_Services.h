// Tobrin_Services: the three small services the platform built-ins share, run once per step:
// the queue of reports for the platform's achievement service (kept between runs in the
// cache file of the save area), the pause event of a lost foreground, and the pending
// script calls that the main thread runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/IO/Async_Requests.h"

struct ScriptValue;

// ---- The achievement queue ---------------------------------------------------------------
struct AchievementQueueEntry
{
    AchievementQueueEntry* next;
    AchievementQueueEntry* previous;
    int32_t kind; // 1 an integer value; 2 and 3 a float value; others are dropped in turn
    std::string name;
    uint32_t value; // the integer or the float's bits, by kind
};

// The queue holds at most this many entries: a new one is refused while it holds more than
// ACHIEVEMENT_QUEUE_REFUSE_ABOVE.
constexpr int32_t ACHIEVEMENT_QUEUE_REFUSE_ABOVE = 2048;
constexpr int32_t ACHIEVEMENT_QUEUE_WAIT_STEPS = 600;

enum AchievementPumpState : int32_t
{
    ACHIEVEMENT_PUMP_IDLE = 0,
    ACHIEVEMENT_PUMP_SENDING = 1,
    ACHIEVEMENT_PUMP_SENT = 2,
    ACHIEVEMENT_PUMP_FAILED = 3,
    ACHIEVEMENT_PUMP_WAITING = 4,
};

// Whether the platform has an achievement service; false on this platform (the achievement
// start-up of the registration clears it).
extern bool AchievementsAvailable;
void Platform_ClearAchievementsAvailable();

// The signed-in player's name on this platform ("player") and the cache file's name in the
// save area: the player's name followed by "achievementcache.dat".
const char* OS_GetPlayerName();
std::string AchievementQueue_CacheName();

// Reads the cache file into an empty queue (nothing without a file), then writes the file
// once with the records read. Records are read with bounds checks: a record that would run
// past the end of the file ends the reading.
void AchievementQueue_Load();
// Appends the records of cache-file bytes (the same reading, from memory; nothing written).
void AchievementQueue_LoadFromBytes(const uint8_t* bytes, size_t size);
// Appends an entry and writes the cache file; refused while the queue holds more than 2048.
void AchievementQueue_Add(int32_t kind, const char* name, uint32_t value);
// Unlinks and frees the entry, then writes the cache file.
void AchievementQueue_Remove(AchievementQueueEntry* entry);
// Writes every entry, head to tail, as the cache file; an empty queue leaves the file as it
// is. The changed flag is cleared either way.
void AchievementQueue_WriteCache();
// The game-end write of the cache (the runner's shutdown).
void AchievementQueue_OnGameEnd();
// One step of the sender (nothing unless achievements are available and the queue holds
// entries).
void AchievementQueue_Pump();
// The platform's answer to the entry being sent: moves the sender to sent or failed.
void AchievementQueue_Answer(bool accepted);
// The cache file's bytes for the queue as it is now.
std::string AchievementQueue_CacheBytes();

int32_t AchievementQueue_Count();
const AchievementQueueEntry* AchievementQueue_Head();
bool AchievementQueue_Changed();
int32_t AchievementQueue_PumpState();

// The OS layer's report hooks for the sender (none on this platform: false).
struct AchievementReportHooks
{
    bool (*reportInteger)(int32_t kind, const char* name, int32_t value) = nullptr;
    bool (*reportFloat)(int32_t kind, const char* name, float value) = nullptr;
};
extern AchievementReportHooks AchievementReports;

// ---- Cloud saves ---------------------------------------------------------------------------
// The OS layer's cloud hooks, each handed the completion its finished request calls: a save of
// bytes (a file's or a text's) with their description, and a synchronisation. This platform
// has no cloud service (both null), so the cloud built-ins hand nothing on.
struct CloudServiceHooks
{
    void (*save)(const char* bytes, int32_t size, const char* description, HttpRequestProcess done) = nullptr;
    void (*synchronise)(HttpRequestProcess done) = nullptr;
};
extern CloudServiceHooks CloudService;
// The completion of a finished cloud request: logs its buffer, splits the buffer at the bytes
// received into the description (before that offset) and the rest (after it), and builds
// async_load {"id", "errorString" (the rest, status below 0) or "resultString" (the rest,
// status 0), "status" (the request's answer status), "description" (not for a failed request)};
// the cloud subtype, 67.
int32_t Platform_CloudDone(HttpRequestContext* request, void* userData, int32_t* asyncLoad);

// ---- Step services and the pause event -----------------------------------------------------
// Once per step after the input update: the OS layer's step hook (nothing here), the
// achievement sender, then the pause event.
void Platform_StepServices();
// The window lost activation to a window of another application.
void Platform_RequestPause();
// Whether this step is the one after such a loss (os_is_paused).
bool Platform_IsPaused();
// The step's input update: the input layer's update, then the step services.
void Platform_InputUpdate();

// ---- Pending script calls ------------------------------------------------------------------
// The queue of calls that other threads leave for the main thread: a ds_queue index, -1
// when there is none (nothing on this platform makes one). Each call is the script index,
// the argument count n and n argument values.
extern int32_t PendingScriptCallQueue;
// Takes the oldest value of the ds_queue into *out through the queue built-ins; false when
// the queue is empty or does not exist.
bool PendingScriptCalls_Dequeue(int32_t queue, ScriptValue* out);
// How values are taken from that queue.
struct PendingScriptCallQueueHooks
{
    bool (*dequeue)(int32_t queue, ScriptValue* out) = PendingScriptCalls_Dequeue;
};
extern PendingScriptCallQueueHooks PendingScriptCallQueueAccess;
// Runs every pending call (start of the asynchronous-event pass).
void PendingScriptCalls_Run();

// The two named locks, the cache loaded and achievements cleared: the registration's start.
void Tobrin_Services_Start();
// Hooks into the window (the pause event), the step (the input update) and the asynchronous
// pass (the pending calls).
void Tobrin_Services_InstallHooks();
// Everything back to the start state (the queue freed without writing).
void Tobrin_Services_Reset();
