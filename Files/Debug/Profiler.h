// Profiler: the frame profiler. Instrumented code brackets its work with Profiler::Push and
// Profiler::Pop while ProfilerActive is set; the calls form a tree of call paths with call
// counts and microsecond totals. The totals go to a report file every few seconds
// ("-profiledump") and to the remote debugger.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IBuffer;

// Categories of a node key (its top 4 bits).
constexpr int32_t PROFILE_BUILTIN = 0; // sub: the built-in's row
constexpr int32_t PROFILE_CODE = 1;    // sub: the code body's index
constexpr int32_t PROFILE_REGION = 6;  // sub: an index into the region labels

// The region labels' indices the engine pushes.
enum ProfileRegion : int32_t
{
    PROFILE_HANDLE_COLLISION = 0,
    PROFILE_COLLISION_INSTANCE = 1,
    PROFILE_COMPUTE_BOUNDING_BOX = 2,
    PROFILE_PRECISE_COLLISION = 3,
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_INSTANCE_MOVEMENT = 5,
    PROFILE_PHYSICS_WORLD_UPDATE = 6,
    PROFILE_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_MOUSE = 9,
    PROFILE_HANDLE_OTHER = 10,
    PROFILE_PARTICLES = 11,
    PROFILE_DRAW_ROOM = 12,
    PROFILE_DRAW_THE_ROOM = 13,
    PROFILE_GRAPHICS_FLUSH = 14,
    PROFILE_SPRITE_DRAW = 15,
    PROFILE_SPRITE_DRAW_SIMPLE = 16,
    PROFILE_SOUND_TICK = 17,
    PROFILE_PROCESS_MESSAGES = 18,
    PROFILE_MAINLOOP_PROCESS = 19,
    PROFILE_ROOM_SPEED_SYNC = 20,
    PROFILE_DO_A_STEP = 21,
    PROFILE_ROUND_TRIP = 22,
    PROFILE_PROFILE_CODE = 23,
    PROFILE_TICK_DEBUGGER = 24,
    PROFILE_START_FRAME = 25,
    PROFILE_END_FRAME = 26,
    PROFILE_REGION_COUNT = 27,
};
extern const char* const ProfileRegionLabels[PROFILE_REGION_COUNT];

// Set while a frame is measured; every instrumented site tests it before Push and Pop.
extern bool ProfilerActive;
// The overhead of the previous frame's Push calls (microseconds), for the frame-time figure.
extern int64_t ProfilerPreviousOverhead;

struct ProfileNode
{
    uint32_t key; // category << 28 | sub
    uint64_t calls;
    uint64_t totalTime;
    int32_t firstChild;
    int32_t nextSibling;
    uint32_t frameTime;
};

class Profiler
{
  public:
    // Game start: a dump path (null for none) and its interval in seconds. With a path the
    // profiler is enabled and dumps to it (a name without a folder goes into the save area);
    // without one it records per-frame data unless the game data is version 2 or later.
    static void Init(const char* dumpPath, int32_t intervalSeconds);
    static void Destroy();
    static void Enable(bool on);
    static void Pause(bool on);

    static void BeginFrame();
    static void BeginStep();
    static void EndStep();
    static void EndFrame();

    static void Push(int32_t category, int32_t sub);
    // An empty stack, or profiling paused or switched off since the Push, does nothing.
    static void Pop();
    static int32_t FindOrCreateChild(int32_t category, int32_t sub);

    static void Dump();
    static void DumpIfEnabled();
    // The accumulated data for the remote debugger; the totals are reset afterwards.
    static void WriteDebugData(IBuffer* buffer);
    static void Reset();

    // Read access for the debugger and tests.
    static bool Initialised();
    static bool Enabled();
    static bool Paused();
    static int32_t FrameCount();
    static const std::vector<ProfileNode>& Nodes();
};

// Formats into at most 1022 characters, appends "\n" and writes it to the open report file.
void Profiler_PrintLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The platform names of the report's head, by OS type code; "?" for others.
const char* Profiler_PlatformName(int32_t osType);

// A region measured from here to the end of the scope while profiling is active.
struct ProfileScope
{
    bool open;
    ProfileScope(int32_t category, int32_t sub) : open(ProfilerActive)
    {
        if (open) Profiler::Push(category, sub);
    }
    ~ProfileScope()
    {
        if (open) Profiler::Pop();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;
};
