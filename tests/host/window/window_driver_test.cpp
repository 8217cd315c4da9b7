// OpenGL windows opened and closed many times in one process, as the test program and a game
// that recreates its window do: the GL driver is loaded with the first window and then stays,
// so later windows map nothing again, and a long run of them leaves the process sound.
#include "host/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <link.h>

#include "tests/support/TestEnvVar.h"
#include "tests/support/TestLeakCheck.h"

namespace
{
int WindowDriverLoadedCount()
{
    int count = 0;
    dl_iterate_phdr([](dl_phdr_info*, size_t, void* n) -> int { return ++*static_cast<int*>(n), 0; }, &count);
    return count;
}

// Opens the video subsystem and an OpenGL window, and closes both: how many libraries were
// loaded while the window was open (0 when no window opened).
int WindowDriverCycle()
{
    if (!hostwin::VideoInit()) return 0;
    SDL_Window* window = hostwin::WindowCreate("", 32, 32);
    const int open = window ? WindowDriverLoadedCount() : 0;
    hostwin::WindowDestroy(window);
    hostwin::VideoQuit();
    return open;
}
} // namespace

TEST(WindowDriver, TheDriverStaysLoadedAfterTheLastWindowClosesAndAThousandMoreWindowsOpenSoundly)
{
    TestEnvVar driver("SDL_VIDEODRIVER", "offscreen");
    PONDREL_LSAN_DISABLE();
    const int open = WindowDriverCycle();
    PONDREL_LSAN_ENABLE();
    if (open == 0) GTEST_SKIP() << "no OpenGL window here";
    EXPECT_EQ(WindowDriverLoadedCount(), open) << "the driver stays loaded after the last window closes";
    // The driver used to be unloaded with the last window and mapped again with the next; after
    // about a thousand such loads the address sanitizer's thread state was overwritten.
    PONDREL_LSAN_DISABLE();
    for (int i = 0; i < 1500; ++i)
    {
        ASSERT_EQ(WindowDriverCycle(), open) << "nothing mapped again, window " << i;
        ASSERT_EQ(WindowDriverLoadedCount(), open) << "nothing unloaded, window " << i;
    }
    PONDREL_LSAN_ENABLE();
}
