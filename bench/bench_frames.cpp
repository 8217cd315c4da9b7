// What a frame of a whole game costs the engine: the sample game (scripts/sample_game.json,
// bytecode, written by pondrel-pack) and the stand-in's quick-test profile (the game's compiled
// code, through its loader room into the test stage), each booted through the runner's own
// start-up on the null graphics device and run for 600 frames of Runner_Frame without the
// frame wait, as the runner runs them. The main thread's CPU time and every thread's (the
// mixer's and the collector's included) are read once around the 600 frames; each frame is
// split, by the monotonic clock read in the frame loop's own hooks (about 25 ns a reading,
// where the thread's CPU clock is a system call of some 0.7 us), into
//   audio: the sound tick;
//   step:  from the sound tick's end to the room's drawing (the collector's tick, the input
//          update and every event pass of the step);
//   draw:  the room's drawing with its draw events, and from the virtual keys to the frame
//          shown (the batch's flush and the present on the device);
//   rooms: from the frame shown to the end of the frame's work: the switch to another room
//          (its end and start events, the new room's instances) in the frames that make one;
//   other: the rest of the frame's turn (the window's messages, the scratch space, the
//          pointer table, the frame-rate bookkeeping).
// On a core to itself the parts are the main thread's CPU time but for its waits, which the
// frame's time less the main thread's CPU time gives (waited): the collector's thread paces
// its sleep by the interval between collections, so after the slow first frames a collection
// can wait for it to wake. Reported as counters in microseconds a frame (means over the
// frames run), with the median and the slowest frame and the process's peak resident memory
// over the game's run. There is no peer and no target: the figures go into the README.
//
// Recorded (15-core AMD EPYC VM, pinned to one idle core, medians of five runs; us a frame):
//   sample game: main thread 23.2, all threads 23.5; step 5.3, draw 16.0, audio 0.0, rooms
//   0.1, other 2.0, waited 0.2; median frame 18.0, slowest 2,088; peak 21.4 MB.
//   quick-test: main thread 519, all threads 556; step 192, draw 399, audio 1.9, rooms 1.7,
//   other 6.2, waited 78; median frame 189, slowest 137,300 (its drawing); peak 148.0 MB. In
//   a profile of the whole run a fifth of the samples are zlib's inflate (the texture pages'
//   PNG decoding) and a third the kernel's page faults and page clearing; of the waits (some
//   45 ms in all) 23 ms are the fifth frame's step, a collection waiting for the collector's
//   thread, which slept long after the slow first frames.
#include <benchmark/benchmark.h>

#include "bench/BenchGameBoot.h"
#include "bench/BenchMain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/Function/Function_Game.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Room/Room_Mainloop.h"
#include "Pondrel.h"
#include "game/Game_Table.h"

namespace
{
constexpr int FRAMES = 600;

int64_t ClockNs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int64_t NowNs()
{
    return ClockNs(CLOCK_MONOTONIC);
}

// The moments of one frame the hooks saw (0: not seen in this frame).
struct FrameMarks
{
    int64_t soundStart = 0, soundEnd = 0, drawStart = 0, keysStart = 0, keysEnd = 0, shown = 0,
            serviceStart = 0;
};
FrameMarks s_marks;
MainloopServices s_saved;
GR_FrameHooks s_savedFrame;

// The end of the frame's drawing: its present, or the pacing of a frame not shown.
void TimedFlip()
{
    if (s_savedFrame.flip) s_savedFrame.flip();
    s_marks.shown = NowNs();
}

void TimedPace()
{
    if (s_savedFrame.vsyncPace) s_savedFrame.vsyncPace();
    s_marks.shown = NowNs();
}

void TimedSoundTick()
{
    s_marks.soundStart = NowNs();
    if (s_saved.soundTick) s_saved.soundTick();
    s_marks.soundEnd = NowNs();
}

void TimedDrawRoom()
{
    s_marks.drawStart = NowNs();
    if (s_saved.drawRoom) s_saved.drawRoom();
}

void TimedVirtualKeys()
{
    s_marks.keysStart = NowNs();
    if (s_saved.drawVirtualKeys) s_saved.drawVirtualKeys();
    s_marks.keysEnd = NowNs();
}

void TimedDebugService()
{
    s_marks.serviceStart = NowNs();
    if (s_saved.debugService) s_saved.debugService();
}

// The frame loop's hooks wrapped with the clock readings (each calls the one it replaces).
void WrapHooks()
{
    s_saved = Mainloop;
    Mainloop.soundTick = TimedSoundTick;
    Mainloop.drawRoom = TimedDrawRoom;
    Mainloop.drawVirtualKeys = TimedVirtualKeys;
    Mainloop.debugService = TimedDebugService;
    s_savedFrame = GR_RenderState_FrameHooks();
    GR_FrameHooks frame = s_savedFrame;
    frame.flip = TimedFlip;
    frame.vsyncPace = TimedPace;
    GR_RenderState_SetFrameHooks(frame);
}

void RestoreHooks()
{
    Mainloop.soundTick = s_saved.soundTick;
    Mainloop.drawRoom = s_saved.drawRoom;
    Mainloop.drawVirtualKeys = s_saved.drawVirtualKeys;
    Mainloop.debugService = s_saved.debugService;
    GR_RenderState_SetFrameHooks(s_savedFrame);
}

struct FrameCost
{
    double audio = 0, step = 0, draw = 0, rooms = 0, other = 0, total = 0;
};

// One frame's parts from its marks; a frame that ended the game or skipped its drawing lacks
// some marks, and each part then ends at the next moment that was seen.
FrameCost Split(int64_t start, int64_t end, const FrameMarks& m)
{
    FrameCost c;
    c.total = static_cast<double>(end - start);
    const int64_t soundEnd = m.soundEnd ? m.soundEnd : start;
    const int64_t keys = m.keysStart ? m.keysStart : end;
    const int64_t drawStart = m.drawStart ? m.drawStart : keys;
    c.audio = m.soundEnd ? static_cast<double>(m.soundEnd - m.soundStart) : 0.0;
    c.step = static_cast<double>(std::max<int64_t>(0, drawStart - soundEnd));
    c.draw = static_cast<double>(std::max<int64_t>(0, keys - drawStart));
    const int64_t workEnd = m.serviceStart ? m.serviceStart : end;
    const int64_t shown = m.shown ? m.shown : workEnd;
    if (m.keysEnd) c.draw += static_cast<double>(std::max<int64_t>(0, shown - m.keysEnd));
    c.rooms = static_cast<double>(std::max<int64_t>(0, workEnd - shown));
    c.other = std::max(0.0, c.total - c.audio - c.step - c.draw - c.rooms);
    return c;
}

// The kernel's peak resident size of this process is set back to its current size, so that
// the next reading covers only what follows (where the kernel does not allow it, the reading
// covers the process's life, which here starts at the fork).
void ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// A size of this process's status in MB (0 when the kernel gives none).
double StatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0) return std::atof(line.c_str() + length) / 1024.0;
    return 0.0;
}

// The peak resident size in MB (VmHWM), or the process's lifetime peak where that is missing.
double PeakResidentMb()
{
    if (const double peak = StatusMb("VmHWM:"); peak > 0) return peak;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What a game's run sends back: its figures, or why it could not be measured.
struct GameFigures
{
    double frames = 0, frame = 0, step = 0, draw = 0, rooms = 0, audio = 0, other = 0, median = 0,
           slowest = 0;
    double thread = 0, process = 0;
    double peak = 0;
    double before = 0; // resident before the boot: the program itself
    char error[200] = {};
};

// Boots the game file, runs up to FRAMES frames and ends the turn, in this process.
GameFigures MeasureGame(const std::string& game)
{
    GameFigures f;
    auto fail = [&f](const std::string& why)
    {
        std::snprintf(f.error, sizeof f.error, "%s", why.c_str());
        return f;
    };
    ResetPeakResident();
    f.before = StatusMb("VmRSS:");
    Game_Install();
    if (!benchgame::Boot(game)) return fail("the runner's subsystems did not start");
    if (!Runner.runningFlag)
    {
        Runner_EndTurn();
        return fail("the game did not start: " + game);
    }
    TimingWaitEnabled = false;
    WrapHooks();
    std::vector<FrameCost> costs;
    costs.reserve(FRAMES);
    const int64_t processStart = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
    const int64_t threadStart = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    while (Runner.runningFlag && static_cast<int>(costs.size()) < FRAMES)
    {
        s_marks = FrameMarks{};
        const int64_t start = NowNs();
        Runner_Frame();
        costs.push_back(Split(start, NowNs(), s_marks));
    }
    const int64_t threadNs = ClockNs(CLOCK_THREAD_CPUTIME_ID) - threadStart;
    const int64_t processNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID) - processStart;
    RestoreHooks();
    f.peak = PeakResidentMb();
    if (Runner.runningFlag)
    {
        Game_EndDirect(0, nullptr);
        Runner.runningFlag = false;
    }
    Runner_EndTurn();
    if (costs.empty()) return fail("the game ended before its first frame");

    FrameCost sum;
    std::vector<double> totals;
    for (const FrameCost& c : costs)
    {
        sum.audio += c.audio;
        sum.step += c.step;
        sum.draw += c.draw;
        sum.rooms += c.rooms;
        sum.other += c.other;
        sum.total += c.total;
        totals.push_back(c.total);
    }
    std::nth_element(totals.begin(), totals.begin() + totals.size() / 2, totals.end());
    f.frames = static_cast<double>(costs.size());
    const double us = 1e-3 / f.frames;
    f.frame = sum.total * us;
    f.step = sum.step * us;
    f.draw = sum.draw * us;
    f.rooms = sum.rooms * us;
    f.audio = sum.audio * us;
    f.other = sum.other * us;
    f.median = totals[totals.size() / 2] * 1e-3;
    f.slowest = *std::max_element(totals.begin(), totals.end()) * 1e-3;
    f.process = static_cast<double>(processNs) * us;
    f.thread = static_cast<double>(threadNs) * us;
    return f;
}

// Each game runs in a process of its own, forked from this one before anything of a game
// has run: no game's leftovers (its memory kept by the allocator, its state) reach the other's
// figures, and the peak memory is the game's alone.
void RunGame(benchmark::State& state, const std::string& game)
{
    if (!benchgame::PrepareProcess())
    {
        state.SkipWithError("the benchmark's save area could not be made");
        return;
    }
    if (!std::filesystem::exists(game))
    {
        state.SkipWithError(("no game data at " + game).c_str());
        return;
    }
    for (auto _ : state)
    {
        int channel[2];
        if (pipe(channel) != 0)
        {
            state.SkipWithError("no pipe for the game's process");
            return;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            close(channel[0]);
            const GameFigures f = MeasureGame(game);
            const bool sent = write(channel[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
            _exit(sent ? 0 : 1);
        }
        close(channel[1]);
        GameFigures f;
        ssize_t got = 0;
        if (child > 0)
            while (got < static_cast<ssize_t>(sizeof f))
            {
                const ssize_t n = read(channel[0], reinterpret_cast<char*>(&f) + got, sizeof f - got);
                if (n <= 0) break;
                got += n;
            }
        close(channel[0]);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        if (child < 0 || got != static_cast<ssize_t>(sizeof f))
        {
            state.SkipWithError(("the game's process ended without its figures: " + game).c_str());
            return;
        }
        if (f.error[0] != 0)
        {
            state.SkipWithError(f.error);
            return;
        }
        state.counters["frames"] = f.frames;
        state.counters["main_cpu_us"] = f.thread;
        state.counters["waited_us"] = std::max(0.0, f.frame - f.thread);
        state.counters["frame_us"] = f.frame;
        state.counters["step_us"] = f.step;
        state.counters["draw_us"] = f.draw;
        state.counters["rooms_us"] = f.rooms;
        state.counters["audio_us"] = f.audio;
        state.counters["other_us"] = f.other;
        state.counters["median_frame_us"] = f.median;
        state.counters["slowest_frame_us"] = f.slowest;
        state.counters["process_cpu_us"] = f.process;
        state.counters["peak_mb"] = f.peak;
        state.counters["before_boot_mb"] = f.before;
        state.SetIterationTime(f.frame * f.frames * 1e-6);
    }
}

void FramesSampleGame(benchmark::State& state)
{
    RunGame(state, std::string(PONDREL_BENCH_SAMPLE_GAME));
}

void FramesQuickTest(benchmark::State& state)
{
    RunGame(state, std::string(PONDREL_BENCH_STANDIN_DIR) + "/quick-test/data.win");
}
} // namespace

// One boot and 600 frames each, whatever repetitions the command line asks for.
BENCHMARK(FramesSampleGame)
    ->Name("frames/sample_game")
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FramesQuickTest)
    ->Name("frames/quick_test")
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

PONDREL_BENCHMARK_MAIN();
