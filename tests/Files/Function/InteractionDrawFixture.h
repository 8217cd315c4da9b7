// Drawing built-ins on a recording null device: the device textures and textures hooked up, the
// primitives made, an empty written game loaded and the interaction built-ins registered; at the
// end the high scores, text, fonts, sprites, transform and primitives go with the device.
#pragma once

#include <gtest/gtest.h>

#include "Files/Code/Code_Function.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Run/Run_Score.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestGameData.h"

class InteractionDrawTest : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
        GR_Primitives_Reset();
        GR_InitPrimitives();
        ASSERT_TRUE(game.Load(GameData_Write(TestGameData::Describe()))) << console.Text();
        Function_Interaction_Register();
        device.draws.clear();
    }
    void TearDown() override
    {
        Function_Clear();
        Function_Interaction_Reset();
        HighScore_Reset();
        Text_Shutdown();
        Font_Release();
        Sprite_Release();
        GR_Transform_Reset();
        GR_Primitives_Reset();
        RendererTest::TearDown();
        TestDisplay_Reset();
        Runner.version2Data = false;
    }
    CapturedConsole console;
    TestGameData game;
};
