// OffscreenGLFixture: a test base that opens the OpenGL device on an offscreen 32 x 32 window,
// starts a frame with the primitives and the graphics built-ins ready, and puts the display,
// the surfaces and the built-in table back afterwards. The test is skipped where no video
// subsystem or no OpenGL 3.3 context is to be had.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "host/gfx/gfx_device.h"
#include "host/window/window.h"
#include "tests/support/TestDisplay.h"

class OffscreenGLFixture : public ::testing::Test
{
  protected:
    // A derived SetUp calls this first and returns when IsSkipped() or HasFatalFailure().
    void SetUp() override
    {
        TestDisplay_Reset();
        Surface_Reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
        video = true;
        GR_Display_SetDeviceFactory(MakeDevice);
        GR_Display_InstallHooks();
        GR_D3D_InstallTextureHooks();
        BeforeDeviceInit();
        if (!GR_D3D_Init(nullptr, 32, 32, 0)) GTEST_SKIP() << "no OpenGL 3.3 context can be made on this machine";
        ASSERT_TRUE(Start_Frame());
        GR_Primitives_Reset();
        GR_InitPrimitives();
        Function_Graphics_Register();
    }
    void TearDown() override
    {
        Function_Clear();
        GR_Primitives_Reset();
        if (video) Surface_FreeAllTextures();
        Surface_Reset();
        BeforeDeviceEnd();
        GR_D3D_End();
        TestDisplay_Reset();
        if (video) hostwin::VideoQuit();
    }

    // Runs after the display hooks are in and before the device is made (to add services).
    virtual void BeforeDeviceInit() {}
    // Runs after the surfaces are freed and before the device ends (to reset more state).
    virtual void BeforeDeviceEnd() {}

  public:
    // Calls a registered built-in by name; the result is -1 until the built-in sets it (also
    // usable outside the fixture, e.g. from a game run's frame hook).
    static ScriptValue CallValue(const char* name, std::vector<ScriptValue> args = {})
    {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args) pointers.push_back(&a);
        ScriptValue result;
        ScriptValue_SetReal(&result, -1.0);
        VM_CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
        return result;
    }
    static double Call(const char* name, std::vector<ScriptValue> args = {})
    {
        return CallValue(name, std::move(args)).real;
    }

  protected:
    bool video = false;

  private:
    static gfx::GfxDevice* MakeDevice() { return gfx::CreateGLDevice(); }
};
