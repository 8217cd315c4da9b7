// The input layer's classic joystick view (the first two devices as old-style joysticks) and
// the SDL back end's synthetic key presses.
#include "host/input/input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/input/input_fake.h"

namespace
{
// Exercises the input layer without hardware: a fake back end is installed as the active one,
// scripted devices and states are read back as old-style joysticks, and key presses sent through
// the SDL back end are picked up again from SDL's own event queue. The rig owns the fake and lends
// the layer a pointer to it. Its users call Rescan after plugging or pulling and Update after
// setting a state, before they read. The key test uses no rig but changes the process environment,
// which it restores at its end.
struct InputLayerFakeInstalled
{
    hostinput::FakeBackend fake;
    InputLayerFakeInstalled()
    {
        hostinput::Install(&fake);
        fake.Start();
    }
    // The destructor body runs before the member is destroyed, so the layer lets go of the pointer
    // while the fake still exists.
    ~InputLayerFakeInstalled() { hostinput::Install(nullptr); }
};
} // namespace

TEST(InputLayer, ClassicJoysticksAreTheFirstTwoDevicesWithPositionsButtonsAndPov)
{
    InputLayerFakeInstalled rig;
    hostinput::ClassicJoystick joy;
    EXPECT_FALSE(hostinput::ReadClassicJoystick(0, &joy));
    hostinput::DeviceInfo info;
    info.name = "Stick";
    info.buttons = 40;
    info.axes = 7;
    info.hats = 1;
    int32_t first = rig.fake.Plug(info);
    rig.fake.Plug(info);
    rig.fake.Plug(info);
    rig.fake.Rescan();
    struct Case
    {
        uint8_t hat;
        uint32_t pov;
    };
    // The pov counts hundredths of a degree clockwise from up, so up and right together give 4500.
    // A centred hat, and one pressed up and down at once, give 0xFFFF.
    for (Case c : {Case{0, 0xFFFF}, Case{hostinput::HAT_UP, 0}, Case{hostinput::HAT_UP | hostinput::HAT_RIGHT, 4500},
                   Case{hostinput::HAT_DOWN | hostinput::HAT_RIGHT, 13500},
                   Case{hostinput::HAT_DOWN | hostinput::HAT_LEFT, 22500}, Case{hostinput::HAT_LEFT, 27000},
                   Case{hostinput::HAT_UP | hostinput::HAT_DOWN, 0xFFFF}})
    {
        hostinput::JoystickState s;
        // Signed positions are shifted by 32768 into 0 to 65535: -32768 becomes 0, 0 becomes 32768
        // and 32767 becomes 65535.
        s.axes = {-32768, 32767, 0, 0, 0, 0, 5};
        s.buttons.assign(40, 0);
        s.buttons[0] = s.buttons[31] = s.buttons[39] = 1;
        s.hats = {c.hat};
        rig.fake.SetJoystick(first, s);
        rig.fake.Update();
        ASSERT_TRUE(hostinput::ReadClassicJoystick(0, &joy));
        EXPECT_EQ(joy.pov, c.pov) << int(c.hat);
        EXPECT_EQ(joy.axes[0], 0u);
        EXPECT_EQ(joy.axes[1], 65535u);
        EXPECT_EQ(joy.axes[2], 32768u);
        EXPECT_EQ(joy.axisCount, 6); // the seventh axis has no classic place
        EXPECT_EQ(joy.buttons, 0x80000001u); // buttons past 32 have no bit
        EXPECT_EQ(joy.buttonCount, 40);
        EXPECT_TRUE(joy.hasPov);
        EXPECT_EQ(joy.name, "Stick");
    }
    EXPECT_TRUE(hostinput::ReadClassicJoystick(1, &joy));
    EXPECT_FALSE(hostinput::ReadClassicJoystick(2, &joy)); // only two joysticks
    EXPECT_FALSE(hostinput::ReadClassicJoystick(-1, &joy));
    rig.fake.Pull(first);
    rig.fake.Rescan();
    EXPECT_TRUE(hostinput::ReadClassicJoystick(1, &joy)); // the third moved up
}

TEST(InputLayer, SdlSyntheticKeyPressArrivesAsAKeyEvent)
{
    // The offscreen driver, whatever an earlier test in this process chose.
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied because the setenv below may invalidate the pointer that getenv returned; afterwards
    // the pointer is tested for null and not read through.
    const std::string previous = old ? old : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::unique_ptr<hostinput::Backend> sdl = hostinput::CreateSdlBackend();
    // Clears events queued while the video subsystem started, so that the loop below counts just
    // the four calls' results.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    sdl->SendKey('A', true);
    sdl->SendKey(0x0D, false); // return
    sdl->SendKey(0, true);     // no such key: nothing
    sdl->SendKey(999, true);
    SDL_Event e;
    std::vector<std::pair<Uint32, SDL_Scancode>> seen;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) seen.emplace_back(e.type, e.key.keysym.scancode);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<Uint32, SDL_Scancode>{SDL_KEYDOWN, SDL_SCANCODE_A}));
    EXPECT_EQ(seen[1], (std::pair<Uint32, SDL_Scancode>{SDL_KEYUP, SDL_SCANCODE_RETURN}));
    EXPECT_FALSE(sdl->KeyDown('A')); // nothing held on a fresh keyboard
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (old)
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
