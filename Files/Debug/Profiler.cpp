// Profiler: the call-path tree, the frame and step brackets, the report file and the data
// sent to the remote debugger.
#include "Files/Debug/Profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "Files/Base/Common.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Support/Support_Console.h"
#include "Pondrel.h"

const char* const ProfileRegionLabels[PROFILE_REGION_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};

bool ProfilerActive = false;
int64_t ProfilerPreviousOverhead = 0;

namespace
{
struct ScopeEntry
{
    int32_t category;
    int32_t sub;
    int32_t node;
    int64_t start;
};

struct ProfilerState
{
    int64_t overhead = 0;
    std::vector<ScopeEntry> stack;
    std::vector<ProfileNode> nodes;
    bool initialised = false;
    bool enabled = false;
    bool paused = false;
    bool inFrame = false;
    bool recordFrames = false;
    bool dumpToFile = false;
    std::string dumpPath;
    int64_t lastDumpTime = 0;
    bool codeNamesBuilt = false;
    std::map<int32_t, std::string> codeNames;
    int32_t dumpInterval = 0;
    int32_t frameCount = 0;
    int64_t frameStart = 0;
    int64_t totalFrameTime = 0;
    int64_t totalFrameToFrame = 0;
    int64_t stepStart = 0;
    int64_t totalStepTime = 0;
    int64_t lastStepTime = 0;
    int32_t currentNode = 0;
    std::vector<uint32_t> frames; // the per-frame records
};
ProfilerState s_profiler;
FILE* s_report = nullptr;

constexpr size_t FRAME_RECORDS_START = 32768;
constexpr size_t NODES_START = 128;
constexpr size_t STACK_START = 10;

uint32_t KeyOf(int32_t category, int32_t sub)
{
    return (static_cast<uint32_t>(category) << 28) | (static_cast<uint32_t>(sub) & 0x0FFFFFFFu);
}

uint32_t CombinedId(uint32_t key)
{
    return (key & 0x0FFFFFFFu) + (key >> 28) * 100000u;
}

void MakeRoot()
{
    s_profiler.nodes.clear();
    s_profiler.nodes.reserve(NODES_START);
    s_profiler.nodes.push_back(ProfileNode{0, 0, 0, -1, -1, 0});
    s_profiler.currentNode = 0;
}

void WriteValue(IBuffer* buffer, int32_t type, double value)
{
    ScriptValue_Release(&buffer->scratch);
    ScriptValue_SetReal(&buffer->scratch, value);
    buffer->Write(type, &buffer->scratch);
}

std::string NameOf(uint32_t key)
{
    const int32_t category = static_cast<int32_t>(key >> 28);
    const int32_t sub = static_cast<int32_t>(key & 0x0FFFFFFFu);
    if (category == PROFILE_REGION)
        return sub < PROFILE_REGION_COUNT ? std::string("[") + ProfileRegionLabels[sub] + "]" : "<?>";
    if (category == PROFILE_CODE)
    {
        auto found = s_profiler.codeNames.find(sub);
        return found != s_profiler.codeNames.end() ? found->second : "<?>";
    }
    if (category == PROFILE_BUILTIN && sub < BuiltinFunctionCount) return BuiltinFunctions[sub].name;
    return "<?>";
}

std::string GameFileName()
{
    const std::string& path = Runner.gameFilePath;
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
} // namespace

const char* Profiler_PlatformName(int32_t osType)
{
    static const char* const NAMES[] = {
        "Win32", "MacOSX", "PSP",   "iOS",  "Android", "Symbian", "Linux", "WindowsPhone", "Tizen", "Windows8Native",
        "WiiU",  "3DS",    "PSVita", "BB10", "PS4",     "XboxOne", "PS3",   "Xbox360",      "Windows UWP",
    };
    return osType >= 0 && osType < static_cast<int32_t>(sizeof NAMES / sizeof NAMES[0]) ? NAMES[osType] : "?";
}

void Profiler_PrintLine(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, 1023, format, args);
    va_end(args);
    line[1022] = '\0';
    std::strcat(line, "\n");
    if (s_report) std::fputs(line, s_report);
}

void Profiler::Init(const char* dumpPath, int32_t intervalSeconds)
{
    Destroy();
    ProfilerState& p = s_profiler;
    p = ProfilerState{};
    p.initialised = true;
    p.dumpToFile = dumpPath != nullptr;
    p.recordFrames = dumpPath == nullptr && !Runner.version2Data;
    p.dumpInterval = intervalSeconds;
    p.stack.reserve(STACK_START);
    MakeRoot();
    if (p.recordFrames) p.frames.reserve(FRAME_RECORDS_START);
    if (dumpPath)
    {
        p.enabled = true;
        if (!std::strchr(dumpPath, '/') && !std::strchr(dumpPath, '\\'))
        {
            char mapped[1024] = {};
            LoadSave_MapToSave(mapped, sizeof mapped, dumpPath);
            p.dumpPath = mapped;
        }
        else
            p.dumpPath = dumpPath;
    }
    ProfilerActive = false;
}

void Profiler::Destroy()
{
    if (!s_profiler.initialised) return;
    s_profiler = ProfilerState{};
    ProfilerActive = false;
    ProfilerPreviousOverhead = 0;
}

void Profiler::Enable(bool on)
{
    s_profiler.enabled = on;
    if (!on) ProfilerActive = false;
}

void Profiler::Pause(bool on)
{
    s_profiler.paused = on;
    if (on) ProfilerActive = false;
}

void Profiler::BeginFrame()
{
    ProfilerState& p = s_profiler;
    if (p.initialised && p.enabled && !p.paused)
    {
        ProfilerActive = true;
        p.inFrame = true;
        ProfilerPreviousOverhead = p.overhead;
        p.overhead = 0;
        p.stack.clear();
        p.currentNode = 0;
        int64_t now = Timing_Time();
        if (p.frameStart != 0) p.totalFrameToFrame += now - p.frameStart;
        p.frameStart = now;
    }
    else
    {
        ProfilerActive = false;
        p.frameStart = 0;
    }
}

void Profiler::BeginStep()
{
    ProfilerState& p = s_profiler;
    p.stepStart = Timing_Time() - p.overhead;
    p.lastStepTime = 0;
    Push(PROFILE_REGION, PROFILE_DO_A_STEP);
}

void Profiler::EndStep()
{
    ProfilerState& p = s_profiler;
    // A step during which profiling was paused or switched off is not measured.
    if (!ProfilerActive) return;
    Pop();
    p.lastStepTime = Timing_Time() - p.overhead - p.stepStart;
    p.totalStepTime += p.lastStepTime;
}

void Profiler::EndFrame()
{
    ProfilerState& p = s_profiler;
    p.inFrame = false;
    if (!ProfilerActive) return;
    int64_t now = Timing_Time();
    ++p.frameCount;
    int64_t elapsed = now - p.overhead - p.frameStart;
    p.totalFrameTime += elapsed;
    if (p.recordFrames)
    {
        const size_t n = p.nodes.size();
        p.frames.push_back(static_cast<uint32_t>(elapsed));
        p.frames.push_back(static_cast<uint32_t>(p.lastStepTime));
        p.frames.push_back(static_cast<uint32_t>(n));
        if (n > 1)
            for (ProfileNode& node : p.nodes)
            {
                p.frames.push_back(CombinedId(node.key));
                p.frames.push_back(node.frameTime);
                node.frameTime = 0;
                p.frames.push_back((static_cast<uint32_t>(node.nextSibling) & 0xFFFFu) << 16 |
                                   (static_cast<uint32_t>(node.firstChild) & 0xFFFFu));
            }
    }
    if (p.dumpToFile && p.dumpInterval > 0)
    {
        if (p.lastDumpTime == 0)
            p.lastDumpTime = now;
        else if (now - p.lastDumpTime > static_cast<int64_t>(p.dumpInterval) * 1000000)
        {
            Dump();
            p.lastDumpTime = now;
        }
    }
}

void Profiler::Push(int32_t category, int32_t sub)
{
    ProfilerState& p = s_profiler;
    if (!p.initialised) return;
    int64_t t0 = Timing_Time();
    int32_t node = FindOrCreateChild(category, sub);
    p.currentNode = node;
    p.stack.push_back(ScopeEntry{category, sub, node, 0});
    int64_t t1 = Timing_Time();
    p.overhead += t1 - t0;
    p.stack.back().start = t1 - p.overhead;
}

void Profiler::Pop()
{
    ProfilerState& p = s_profiler;
    // Once profiling is paused or switched off the rest of the frame is not measured: the
    // scopes still open stay so until the next frame empties the stack.
    if (!ProfilerActive || p.stack.empty()) return;
    // The elapsed time of one scope is kept in 32 bits.
    uint32_t elapsed = static_cast<uint32_t>(Timing_Time() - p.overhead - p.stack.back().start);
    ProfileNode& node = p.nodes[static_cast<size_t>(p.stack.back().node)];
    p.stack.pop_back();
    node.calls += 1;
    node.totalTime += elapsed;
    node.frameTime += elapsed;
    p.currentNode = p.stack.empty() ? 0 : p.stack.back().node;
}

int32_t Profiler::FindOrCreateChild(int32_t category, int32_t sub)
{
    ProfilerState& p = s_profiler;
    const uint32_t key = KeyOf(category, sub);
    int32_t last = -1;
    for (int32_t child = p.nodes[static_cast<size_t>(p.currentNode)].firstChild; child >= 0;
         child = p.nodes[static_cast<size_t>(child)].nextSibling)
    {
        if (p.nodes[static_cast<size_t>(child)].key == key) return child;
        last = child;
    }
    const int32_t index = static_cast<int32_t>(p.nodes.size());
    p.nodes.push_back(ProfileNode{key, 0, 0, -1, -1, 0});
    if (last < 0)
        p.nodes[static_cast<size_t>(p.currentNode)].firstChild = index;
    else
        p.nodes[static_cast<size_t>(last)].nextSibling = index;
    return index;
}

void Profiler::Dump()
{
    ProfilerState& p = s_profiler;
    DebugConsole->Printf("Dumping profile data to %s\n", p.dumpPath.c_str());
    s_report = LoadSave_fopen(p.dumpPath.c_str(), "w");
    if (!s_report)
    {
        DebugConsole->Printf("...FAILED to open file\n");
        return;
    }
    if (!p.codeNamesBuilt)
    {
        for (CCode* code = CodeListHead; code; code = code->next)
            if (code->name) p.codeNames[code->index] = code->name;
        p.codeNamesBuilt = true;
    }
    struct Merged
    {
        uint32_t key;
        uint64_t calls;
        uint64_t total;
    };
    std::vector<Merged> merged;
    for (size_t i = 1; i < p.nodes.size(); ++i)
    {
        const ProfileNode& node = p.nodes[i];
        auto found = std::find_if(merged.begin(), merged.end(), [&](const Merged& m) { return m.key == node.key; });
        if (found == merged.end())
            merged.push_back(Merged{node.key, node.calls, node.totalTime});
        else
        {
            found->calls += node.calls;
            found->total += node.totalTime;
        }
    }
    std::stable_sort(merged.begin(), merged.end(), [](const Merged& a, const Merged& b) { return a.total > b.total; });
    const float frames = static_cast<float>(p.frameCount);
    Profiler_PrintLine("%s (%s)\n", GameFileName().c_str(), Profiler_PlatformName(0));
    Profiler_PrintLine("%-30s %d", "Frame Count:", p.frameCount);
    Profiler_PrintLine("%-30s %d", "Frame total ms:", static_cast<int>(p.totalFrameTime / 1000));
    Profiler_PrintLine("%-30s %.2f", "Average frame time(ms):",
                       static_cast<double>(static_cast<float>(p.totalFrameTime) / 1000.0f / frames));
    Profiler_PrintLine("%-30s %.2f", "Average step time(ms):",
                       static_cast<double>(static_cast<float>(p.totalStepTime) / 1000.0f / frames));
    Profiler_PrintLine("%s", "");
    Profiler_PrintLine("%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Merged& m : merged)
    {
        const float total = static_cast<float>(m.total);
        const float calls = static_cast<float>(m.calls);
        Profiler_PrintLine("%-50s %-12.3f %-12.3f %.3f", NameOf(m.key).c_str(),
                           static_cast<double>(total / frames * 0.001f), static_cast<double>(total / calls * 0.001f),
                           static_cast<double>(calls / frames));
    }
    std::fclose(s_report);
    s_report = nullptr;
}

void Profiler::DumpIfEnabled()
{
    if (s_profiler.initialised && s_profiler.dumpToFile && !s_profiler.dumpPath.empty()) Dump();
}

void Profiler::WriteDebugData(IBuffer* buffer)
{
    ProfilerState& p = s_profiler;
    if (!buffer) return;
    if (p.inFrame || p.frameCount == 0)
    {
        WriteValue(buffer, buffer_s32, 0);
        return;
    }
    WriteValue(buffer, buffer_s32, p.frameCount);
    WriteValue(buffer, buffer_f32, static_cast<double>(p.totalFrameTime) / 1000.0);
    WriteValue(buffer, buffer_f32, static_cast<double>(p.totalStepTime) / 1000.0);
    WriteValue(buffer, buffer_f32, static_cast<double>(p.totalFrameToFrame) / 1000.0);
    const size_t n = p.nodes.size();
    WriteValue(buffer, buffer_s32, static_cast<double>(n));
    if (n > 1)
        for (const ProfileNode& node : p.nodes)
        {
            WriteValue(buffer, buffer_u32, CombinedId(node.key));
            WriteValue(buffer, buffer_u32, static_cast<uint32_t>(node.calls));
            WriteValue(buffer, buffer_u32, static_cast<uint32_t>(node.totalTime));
            WriteValue(buffer, buffer_s32, node.firstChild);
            WriteValue(buffer, buffer_s32, node.nextSibling);
        }
    if (p.recordFrames)
    {
        WriteValue(buffer, buffer_u32, 1);
        if (!p.frames.empty())
        {
            std::vector<uint8_t> bytes(p.frames.size() * 4);
            for (size_t i = 0; i < p.frames.size(); ++i)
                for (int b = 0; b < 4; ++b)
                    bytes[i * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(p.frames[i] >> (8 * b));
            Debug_WriteBytes(buffer, bytes.data(), static_cast<int32_t>(bytes.size()));
        }
        p.frames.clear();
    }
    else
        WriteValue(buffer, buffer_u32, 0);
    Reset();
}

void Profiler::Reset()
{
    ProfilerState& p = s_profiler;
    p.frameCount = 0;
    p.totalFrameTime = 0;
    p.totalFrameToFrame = 0;
    p.totalStepTime = 0;
    p.lastStepTime = 0;
    p.stack.clear();
    MakeRoot();
}

bool Profiler::Initialised() { return s_profiler.initialised; }
bool Profiler::Enabled() { return s_profiler.enabled; }
bool Profiler::Paused() { return s_profiler.paused; }
int32_t Profiler::FrameCount() { return s_profiler.frameCount; }
const std::vector<ProfileNode>& Profiler::Nodes() { return s_profiler.nodes; }
