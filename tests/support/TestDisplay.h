// TestDisplay: puts the display, its device textures, the texture table, the batch, the state
// manager, the render state, the viewport rectangle, the transform state (matrices, 3D mode,
// cull bypass) and the window back to their start state (before and after a test).
#pragma once

#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "host/gfx/gfx_null.h"

inline void TestDisplay_Reset()
{
    GR_Display_Reset_State();
    // The table's entries name device textures the reset below deletes, and its hooks would
    // hand later tests' stand-in textures to the device module: both go with it.
    GR_Texture_ClearTable();
    GR_Texture_SetDeviceHooks({});
    GR_D3D_TexturesReset();
    GR_VertexBuilder_Reset();
    StateManager_Reset();
    GR_RenderState_Reset();
    // The viewport rectangle the device last set: a clear compares it with the target's size
    // to choose between a device clear and a drawn strip.
    GR_Functions_Reset();
    // An orthographic projection (the overlays' draws set one) turns culling off until the
    // next view is set up.
    GR_Transform_Reset();
    Window_Reset();
}

// A display of w x h on the null device with a frame begun, its viewport and view area the
// whole screen and the back buffer cleared to one colour (0xFF336699): for tests that grab
// or draw into the screen. False when the display or the frame could not start.
inline bool TestDisplay_StartNullFrame(int w, int h)
{
    TestDisplay_Reset();
    GR_Display_SetDeviceFactory([] { return gfx::CreateNullDevice(gfx::NullDeviceOptions{}); }, false);
    GR_Display_InstallHooks();
    if (!GR_Display_Init(nullptr, w, h, 0) || !Start_Frame()) return false;
    GR_D3D_SetViewportScissor(0, 0, w, h);
    GR_SetViewArea(0, 0, w, h, 0);
    GR_D3D_Clear(0xFF336699u, 1.0f, 0, 1);
    return true;
}
