// The stand-in game played by seeded random input: from a seed, the game's keys (the arrows,
// attack, jump, time stop, pause and the other bound keys, the boot screen's keys), a pad's
// buttons and the mouse's left button are held and let go for random short spans, frame after
// frame, starting in a given room and moving on through the profile's room order after a span
// of frames. A run fails, naming the seed, the frame, the room and the last inputs, when the
// game reports a runtime error, when the live instances or the allocated memory grow past what
// a room can hold or rise at every arrival in a room, or (through the sanitizers' death hook)
// when a sanitizer stops the process.
//
// The suite keeps a short table of fixed seeds. PONDREL_RANDOM_PLAY_SEED=N runs one long play
// instead (PONDREL_RANDOM_PLAY_FRAMES, _SPAN, _ROOM, _PROFILE and _FRAME_US set its length,
// the frames spent in a room, the first room, the profile and a slow frame's length; by
// default they follow from the seed; _PICTURE=1 draws through offscreen OpenGL, and _DATA
// names another folder of the stand-in's profiles, one written with its music say), with a
// watchdog that stops the process with the same report when a frame hangs
// (_HANG_SECONDS, 120 when unset).
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "game/Game_Table.h"
#include "host/input/input.h"
#include "host/window/window.h"
#include "tests/support/GameHarness.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_set_death_callback(void (*callback)());
#endif

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t RANDOM_PLAY_NOONE = -4;
constexpr int32_t RANDOM_PLAY_BOOT_ROOM = 0, RANDOM_PLAY_NEW_GAME_ROOM = 1, RANDOM_PLAY_QUICK_BOOT_ROOM = 14;
constexpr int32_t RANDOM_PLAY_FIRST_STAGE_ROOM = 5, RANDOM_PLAY_LAST_STAGE_ROOM = 11,
                  RANDOM_PLAY_TEST_STAGE = 15;

// What no room of the game comes near: more live instances, or more bytes allocated, than
// this is growth without bound.
constexpr int64_t RANDOM_PLAY_MAX_INSTANCES = 4000;
constexpr size_t RANDOM_PLAY_MAX_ALLOCATED = size_t(3) << 30;

// A key or pad button the driver holds and lets go: how likely a press is in a frame when it
// is up, and the longest span it is held.
struct RandomPlayInput
{
    const char* name;
    int32_t key;      // a virtual-key code, or 0 for a pad button
    uint16_t buttons; // pad-layout bits
    double chance;
    int32_t longest;
};

// The keys the game reads (the default bindings of its thirteen actions, the boot screen's
// settings keys and its hold key) and the pad's buttons that are bound.
const std::vector<RandomPlayInput>& RandomPlayInputs()
{
    static const std::vector<RandomPlayInput> inputs = {
        {"Left", 37, 0, 0.05, 90},
        {"Right", 39, 0, 0.06, 90},
        {"Up", 38, 0, 0.03, 30},
        {"Down", 40, 0, 0.03, 30},
        {"Z", 90, 0, 0.06, 20},
        {"X", 88, 0, 0.05, 25},
        {"A", 65, 0, 0.01, 10},
        {"S", 83, 0, 0.01, 10},
        {"W", 87, 0, 0.006, 10},
        {"Q", 81, 0, 0.006, 10},
        {"Esc", 27, 0, 0.008, 4},
        {"F1", 112, 0, 0.002, 3},
        {"F2", 113, 0, 0.002, 3},
        {"Shift", 16, 0, 0.002, 20},
        {"pad A", 0, hostinput::PAD_A, 0.02, 20},
        {"pad B", 0, hostinput::PAD_B, 0.02, 20},
        {"pad X", 0, hostinput::PAD_X, 0.01, 20},
        {"pad Y", 0, hostinput::PAD_Y, 0.005, 10},
        {"pad left", 0, hostinput::PAD_LEFT, 0.02, 60},
        {"pad right", 0, hostinput::PAD_RIGHT, 0.02, 60},
        {"pad up", 0, hostinput::PAD_UP, 0.01, 20},
        {"pad down", 0, hostinput::PAD_DOWN, 0.01, 20},
        {"pad start", 0, hostinput::PAD_START, 0.003, 4},
        {"pad back", 0, hostinput::PAD_BACK, 0.002, 4},
        {"pad LB", 0, hostinput::PAD_LEFT_SHOULDER, 0.005, 10},
        {"pad RB", 0, hostinput::PAD_RIGHT_SHOULDER, 0.005, 10},
    };
    return inputs;
}

// One random play: the profile booted, the first room, the seed, the frames in all and in
// each room before the driver moves on.
struct RandomPlayRun
{
    const char* profile;
    int32_t room;
    uint64_t seed;
    int64_t frames;
    int64_t span;
    int64_t frameMicroseconds = 0; // a slow machine's frame (0: the room's rate)
    bool picture = false;          // drawn through offscreen OpenGL (the null device otherwise)
    std::string folder = "";       // the folder of the profiles ("": the build's stand-in)
};

// What a failure report names, kept where the sanitizers' death hook and the watchdog can
// read it.
struct RandomPlayContext
{
    std::mutex lock;
    std::string run;
    int64_t frame = 0;
    int32_t room = -1;
    std::string roomName;
    std::deque<std::string> lastInputs;

    std::string Describe()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::ostringstream out;
        out << "random play " << run << ": frame " << frame << " in room " << room << " (" << roomName
            << "); the last inputs (frame: input, frames held):";
        for (const std::string& input : lastInputs)
            out << "\n  " << input;
        return out.str();
    }
};
RandomPlayContext s_randomPlayContext;
std::atomic<bool> s_randomPlayActive{false};

[[maybe_unused]] void RandomPlayDeathReport() // the sanitizers' death callback, when built with them
{
    if (!s_randomPlayActive) return;
    const std::string text = s_randomPlayContext.Describe();
    std::fprintf(stderr, "\n%s\n", text.c_str());
}

// Stops the process, with the report, when one frame runs longer than `limit` (long plays
// only: the suite's short plays leave hangs to the test runner's own time limit).
class RandomPlayWatchdog
{
  public:
    explicit RandomPlayWatchdog(std::chrono::seconds limit)
        : limit_(limit), main_(pthread_self()), thread_([this] { Watch(); })
    {
    }
    ~RandomPlayWatchdog()
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void FrameStarts() { ++frames_; }

  private:
    void Watch()
    {
        std::unique_lock<std::mutex> hold(lock_);
        uint64_t seen = frames_;
        while (!wake_.wait_for(hold, limit_, [this] { return done_; }))
        {
            const uint64_t now = frames_;
            if (now != seen)
            {
                seen = now;
                continue;
            }
            const std::string text = s_randomPlayContext.Describe();
            std::fprintf(stderr, "\nRandom play: a frame has run for more than %lld s\n%s\n",
                         static_cast<long long>(limit_.count()), text.c_str());
            std::fflush(stderr);
            s_randomPlayActive = false;
            pthread_kill(main_, SIGABRT); // the main thread's stack, with handle_abort=1
            return;
        }
    }

    std::chrono::seconds limit_;
    pthread_t main_;
    std::atomic<uint64_t> frames_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// The bytes the program has allocated now (0 without the address sanitizer's allocator).
size_t RandomPlayAllocated()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

int64_t RandomPlayLiveInstances()
{
    int64_t count = 0;
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        if (i->IsLive()) ++count;
    return count;
}

class RandomPlay : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        game.reset();
        s_randomPlayActive = false;
    }

    // Boots the run's profile and brings the game into its first room the way the game tests
    // do: a boot room is the profile's own start; the front-end rooms are entered from the
    // boot room's first step, with the input object it leaves behind; a stage room is reached
    // through the new-game room (which sets up a new game and leads on to the profile's first
    // stage), then entered.
    void Start(const RandomPlayRun& run)
    {
        GameHarness& harness = *game;
        GameHarnessOptions options;
        options.gameFile = (run.folder.empty() ? std::string(PONDREL_STANDIN_DIR) : run.folder) + "/" +
                           run.profile + "/data.win";
        options.install = Game_Install;
        options.frameMicroseconds = run.frameMicroseconds;
        options.picture = run.picture;
        pad = harness.PlugPad();
        ASSERT_TRUE(harness.Boot(options));
        if (harness.Room() == run.room) return;
        ASSERT_EQ(harness.Run(1), 1);
        if (harness.FirstInstance("input_task") == RANDOM_PLAY_NOONE) harness.Create("input_task", 0, 0);
        const bool stage =
            (run.room >= RANDOM_PLAY_FIRST_STAGE_ROOM && run.room <= RANDOM_PLAY_LAST_STAGE_ROOM) ||
            run.room == RANDOM_PLAY_TEST_STAGE;
        if (stage)
        {
            ASSERT_TRUE(harness.GotoRoom(RANDOM_PLAY_NEW_GAME_ROOM));
            ASSERT_TRUE(harness.RunUntil(
                [&] {
                    return harness.Room() >= RANDOM_PLAY_FIRST_STAGE_ROOM &&
                           harness.Room() != RANDOM_PLAY_NEW_GAME_ROOM;
                },
                10, "the new game's first stage"));
        }
        if (harness.Room() == run.room) return;
        ASSERT_TRUE(harness.GotoRoom(run.room));
        ASSERT_TRUE(harness.RunUntilRoom(run.room, 5));
    }

    // The room after `room` in the profile's room order that a player can be sent to (the
    // boot rooms only start a run), wrapping around.
    static int32_t NextRoom(int32_t room)
    {
        int32_t at = 0;
        while (at < GameInfoRoomOrderCount && GameInfoRoomOrder[at] != room)
            ++at;
        for (int32_t step = 1; step <= GameInfoRoomOrderCount; ++step)
        {
            const int32_t next = GameInfoRoomOrder[(at + step) % GameInfoRoomOrderCount];
            if (next != RANDOM_PLAY_BOOT_ROOM && next != RANDOM_PLAY_QUICK_BOOT_ROOM) return next;
        }
        return room;
    }

    void Note(const std::string& input)
    {
        std::lock_guard<std::mutex> hold(s_randomPlayContext.lock);
        s_randomPlayContext.lastInputs.push_back(input);
        while (s_randomPlayContext.lastInputs.size() > 24)
            s_randomPlayContext.lastInputs.pop_front();
    }

    void Where()
    {
        const GameHarness& harness = *game;
        std::lock_guard<std::mutex> hold(s_randomPlayContext.lock);
        s_randomPlayContext.frame = harness.Frame();
        s_randomPlayContext.room = harness.Room();
        s_randomPlayContext.roomName = harness.RoomName();
    }

    // Plays the run; a failure names the run, the frame, the room and the last inputs.
    void Play(const RandomPlayRun& run, RandomPlayWatchdog* watchdog = nullptr)
    {
        game.reset();
        game.emplace();
        GameHarness& harness = *game;
        std::ostringstream name;
        name << "(seed " << run.seed << ", profile " << run.profile << ", room " << run.room << ", "
             << run.frames << " frames, " << run.span << " a room; PONDREL_RANDOM_PLAY_SEED=" << run.seed
             << " PONDREL_RANDOM_PLAY_PROFILE=" << run.profile << " PONDREL_RANDOM_PLAY_ROOM=" << run.room
             << " PONDREL_RANDOM_PLAY_FRAMES=" << run.frames << " PONDREL_RANDOM_PLAY_SPAN=" << run.span
             << " PONDREL_RANDOM_PLAY_FRAME_US=" << run.frameMicroseconds
             << " PONDREL_RANDOM_PLAY_PICTURE=" << run.picture;
        if (!run.folder.empty()) name << " PONDREL_RANDOM_PLAY_DATA=" << run.folder;
        name << " repeats it)";
        {
            std::lock_guard<std::mutex> hold(s_randomPlayContext.lock);
            s_randomPlayContext.run = name.str();
            s_randomPlayContext.lastInputs.clear();
        }
#if defined(__SANITIZE_ADDRESS__)
        static const bool hooked = []
        {
            __sanitizer_set_death_callback(RandomPlayDeathReport);
            return true;
        }();
        (void)hooked;
#endif
        s_randomPlayActive = true;
        Start(run);
        Where();
        if (HasFailure())
        {
            ADD_FAILURE() << s_randomPlayContext.Describe();
            return;
        }

        std::mt19937_64 random(run.seed);
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        const std::vector<RandomPlayInput>& inputs = RandomPlayInputs();
        std::vector<int64_t> heldUntil(inputs.size(), 0); // the frame each input is let go in
        // Frames in the room since it was entered, and since the driver last sent the game on;
        // the room the driver sent it to last.
        int64_t roomFrames = 0, tourFrames = 0;
        int32_t toured = harness.Room();
        int64_t mouseUntil = 0; // the frame the left button is let go in
        std::map<int32_t, std::vector<std::pair<int64_t, size_t>>> arrivals;
        const int64_t end = harness.Frame() + run.frames;
        while (harness.Frame() < end)
        {
            if (!harness.Running())
            {
                // The game ended itself (its title's exit, for one): the player starts it again.
                Note(std::to_string(harness.Frame()) + ": the game ended; started again");
                if (!harness.Restart()) break;
                std::fill(heldUntil.begin(), heldUntil.end(), 0);
                mouseUntil = 0;
                roomFrames = tourFrames = 0;
            }
            const int64_t next = harness.Frame() + 1;
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                if (heldUntil[i] > next || chance(random) >= inputs[i].chance) continue;
                // Mostly short taps and holds, now and then up to the input's longest span.
                int32_t frames = 1 + static_cast<int32_t>(random() % 8);
                if (chance(random) < 0.25) frames = 1 + static_cast<int32_t>(random() % inputs[i].longest);
                if (inputs[i].key)
                    harness.PressKey(inputs[i].key, next, frames);
                else
                    harness.PressPadButton(pad, inputs[i].buttons, next, frames);
                heldUntil[i] = next + frames;
                Note(std::to_string(next) + ": " + inputs[i].name + ", " + std::to_string(frames));
            }
            // The mouse, which the dialogue box and the item window take clicks from: now and
            // then moved, or clicked with the left button, somewhere in the window.
            if (mouseUntil <= next && chance(random) < 0.01)
            {
                const int32_t x = static_cast<int32_t>(random() % 640),
                              y = static_cast<int32_t>(random() % 360);
                if (chance(random) < 0.5)
                {
                    harness.MoveMouse(x, y, next);
                    Note(std::to_string(next) + ": mouse to " + std::to_string(x) + ", " + std::to_string(y));
                }
                else
                {
                    const int32_t frames = 1 + static_cast<int32_t>(random() % 12);
                    harness.PressMouse(1, x, y, next, frames);
                    mouseUntil = next + frames;
                    Note(std::to_string(next) + ": left click at " + std::to_string(x) + ", " +
                         std::to_string(y) + ", " + std::to_string(frames));
                }
            }
            // On through the room order after a span in one room, or after two spans in which the
            // game's own room changes kept it going round the same few rooms.
            if ((roomFrames >= run.span || tourFrames >= 2 * run.span) && harness.Running())
            {
                toured = NextRoom(toured);
                Note(std::to_string(next) + ": room_goto " + std::to_string(toured));
                harness.GotoRoom(toured);
                roomFrames = tourFrames = 0;
            }
            if (watchdog) watchdog->FrameStarts();
            const int32_t before = harness.Room();
            harness.Run(1);
            roomFrames = harness.Room() == before ? roomFrames + 1 : 0;
            ++tourFrames;
            Where();
            const int64_t instances = RandomPlayLiveInstances();
            const size_t allocated = RandomPlayAllocated();
            if (watchdog && harness.Room() != before)
            {
                std::printf("random play: frame %lld, room %d (%s), %lld instances, %zu bytes allocated\n",
                            static_cast<long long>(harness.Frame()), harness.Room(),
                            harness.RoomName().c_str(), static_cast<long long>(instances), allocated);
                std::fflush(stdout);
            }
            if (harness.Room() != before && harness.Room() >= 0)
            {
                // At each arrival in a room, the instances and memory of its arrivals before:
                // a count that rises at every arrival is something each visit leaves behind.
                // (Memory settles after the first visits, which decode the pages a room draws
                // from; only a steady rise of megabytes a visit counts.)
                std::vector<std::pair<int64_t, size_t>>& seen = arrivals[harness.Room()];
                seen.emplace_back(instances, allocated);
                const size_t n = seen.size();
                constexpr size_t RISES = 5;
                if (n > RISES)
                {
                    bool instancesRise = true, memoryRises = true;
                    for (size_t i = n - RISES; i < n; ++i)
                    {
                        instancesRise = instancesRise && seen[i].first > seen[i - 1].first;
                        memoryRises = memoryRises && seen[i].second > seen[i - 1].second + (size_t(4) << 20);
                    }
                    if (instancesRise)
                        ADD_FAILURE()
                            << "the live instances at arrival rose " << RISES << " times in a row, from "
                            << seen[n - 1 - RISES].first << " to " << instances;
                    if (memoryRises)
                        ADD_FAILURE() << "the memory at arrival rose by 4 MB or more " << RISES
                                      << " times in a row, from " << seen[n - 1 - RISES].second << " to "
                                      << allocated << " bytes";
                }
            }
            if (instances > RANDOM_PLAY_MAX_INSTANCES) ADD_FAILURE() << instances << " live instances";
            if (allocated > RANDOM_PLAY_MAX_ALLOCATED) ADD_FAILURE() << allocated << " bytes allocated";
            if (HasFailure())
            {
                ADD_FAILURE() << s_randomPlayContext.Describe();
                return;
            }
        }
    }

    std::optional<GameHarness> game; // one harness for each run
    int32_t pad = 0;
};

// A few hundred frames in a few rooms of each profile: the title and the save slots, the
// first stages, the test stage.
TEST_F(RandomPlay, SeededPlayRunsWithoutFaults)
{
    if (std::getenv("PONDREL_RANDOM_PLAY_SEED")) GTEST_SKIP() << "the long play runs instead";
    const RandomPlayRun runs[] = {
        {"game", 2, 11, 300, 150},
        {"game", 5, 12, 300, 150},
        {"play-test", 6, 13, 300, 300},
        {"quick-test", 14, 14, 300, 150},
    };
    for (const RandomPlayRun& run : runs)
    {
        SCOPED_TRACE(std::string(run.profile) + " from room " + std::to_string(run.room));
        Play(run);
        if (HasFailure()) break;
    }
}

int64_t RandomPlayEnv(const char* name, int64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtoll(text, nullptr, 10);
}

// The long form, from the environment (see the file's header).
TEST_F(RandomPlay, LongPlayFromTheEnvironment)
{
    if (!std::getenv("PONDREL_RANDOM_PLAY_SEED")) GTEST_SKIP() << "PONDREL_RANDOM_PLAY_SEED is not set";
    const uint64_t seed = static_cast<uint64_t>(RandomPlayEnv("PONDREL_RANDOM_PLAY_SEED", 1));
    static const char* const PROFILES[] = {"game", "play-test", "quick-test"};
    const char* profile = std::getenv("PONDREL_RANDOM_PLAY_PROFILE");
    if (!profile || !*profile) profile = PROFILES[seed % 3];
    int32_t room =
        static_cast<int32_t>(RandomPlayEnv("PONDREL_RANDOM_PLAY_ROOM", static_cast<int64_t>(seed / 3 % 16)));
    // A boot room is only a profile's start: the quick-test profile's, or the other two's.
    if (room == RANDOM_PLAY_QUICK_BOOT_ROOM) profile = "quick-test";
    if (room == RANDOM_PLAY_BOOT_ROOM && std::string(profile) == "quick-test") profile = "game";
    const RandomPlayRun run{profile,
                            room,
                            seed,
                            RandomPlayEnv("PONDREL_RANDOM_PLAY_FRAMES", 20000),
                            RandomPlayEnv("PONDREL_RANDOM_PLAY_SPAN", 1500),
                            RandomPlayEnv("PONDREL_RANDOM_PLAY_FRAME_US", 0),
                            RandomPlayEnv("PONDREL_RANDOM_PLAY_PICTURE", 0) != 0,
                            std::getenv("PONDREL_RANDOM_PLAY_DATA") ? std::getenv("PONDREL_RANDOM_PLAY_DATA")
                                                                    : ""};
    if (run.picture)
    {
        if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
        hostwin::VideoQuit();
    }
    RandomPlayWatchdog watchdog(std::chrono::seconds(RandomPlayEnv("PONDREL_RANDOM_PLAY_HANG_SECONDS", 120)));
    Play(run, &watchdog);
    // What the runner wrote, for a look at warnings that are no error report.
    if (game) std::printf("random play: the runner's output:\n%s\n", game->Output().c_str());
}
} // namespace
#endif
