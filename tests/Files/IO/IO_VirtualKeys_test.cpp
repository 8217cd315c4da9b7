// Virtual keys: the options-file entries, the touch test of each step through the input
// update, records that never respond, the drawing of shown keys and the saved form.
#include "Files/IO/IO_VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Files/Base/IniFile.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/IO/IO_Main.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Mainloop.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestDisplay.h"

namespace
{
// Keeps the real pointer out of the touch tests: the position comes from the coordinates given to
// Step.
bool VirtualKeyTestNoCursor(int*, int*)
{
    return false;
}

class VirtualKeyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        IO_Reset();
        IO_Services.keyHeld = nullptr;
        IO_Services.cursorPosition = VirtualKeyTestNoCursor;
        // Installed before IO_Init, so the virtual key hooks are in place when the input system
        // starts.
        IO_VirtualKeys_InstallHooks();
        IO_Init(); // makes the table
        Matrix_SetIdentity(Gui.inverseView); // window pixels are GUI units
        IO_Update();
    }
    void TearDown() override
    {
        IO_End();
        IO_Reset();
        Gui = GuiState{};
        // The draw hook is a global of the main loop; cleared here so that it does not carry over
        // into later tests of the same process.
        Mainloop.drawVirtualKeys = nullptr;
    }
    // Takes the first free record, so the table must have room: the result is used without a
    // check. The rectangle is stored both as corners and as a size, and x2 and y2 lie just outside
    // it: x 10 with width 20 gives x2 = 30.
    static VirtualKeyRecord* Add(int32_t x, int32_t y, int32_t w, int32_t h, int32_t key, int32_t button)
    {
        VirtualKeyRecord* r = IO_FindFreeVirtualKey();
        r->x1 = x;
        r->y1 = y;
        r->x2 = x + w;
        r->y2 = y + h;
        r->width = w;
        r->height = h;
        r->key = key;
        r->button = button;
        // A record counts as taken once its flags are not 0. Without this the next Add would get
        // the same record again.
        r->flags = 1;
        return r;
    }
    // One step with the pointer down at (x, y), or up, as the main loop runs it: the pointer
    // table copied, then the input update.
    static void Step(bool down, int x = 0, int y = 0)
    {
        if (down)
            IO_OnMouseDown(1, x, y);
        else
            IO_OnMouseUp(1, x, y);
        // The copy has to come before the update, because the touch test reads the copied table
        // and would otherwise see the pointer of the step before.
        IO_CopyPointerTable();
        IO_Update();
    }
};
} // namespace

TEST_F(VirtualKeyTest, TouchedForOneStepTheKeyIsPressedThenReleasedNeverHeld)
{
    Add(10, 10, 20, 20, 'V', 0);
    Step(true, 15, 15);
    EXPECT_TRUE(IO_KeyPressed('V'));
    EXPECT_FALSE(IO_KeyDown('V'));
    Step(false, 15, 15);
    EXPECT_FALSE(IO_KeyPressed('V'));
    EXPECT_FALSE(IO_KeyDown('V'));
    EXPECT_TRUE(IO_KeyReleased('V'));
    // The release also lasts for one step; a further step without a touch clears it.
    Step(false);
    EXPECT_FALSE(IO_KeyReleased('V'));
}

TEST_F(VirtualKeyTest, KeyZeroDrivesMouseButtonOfDeviceZero)
{
    // Two records share one rectangle, so a single touch must drive both buttons.
    Add(0, 0, 10, 10, 0, 2);
    Add(0, 0, 10, 10, 0, 3); // the last button there is
    Step(true, 30, 30); // outside: nothing
    EXPECT_FALSE(IO_ButtonPressed(2, 0));
    Step(false);
    // x = 9 is the last column inside a rectangle from 0 to 10, and y = 0 shows that the top edge
    // belongs to it.
    Step(true, 9, 0);
    EXPECT_TRUE(IO_ButtonPressed(2, 0));
    EXPECT_TRUE(IO_ButtonPressed(3, 0));
    EXPECT_FALSE(IO_ButtonDown(2, 0));
    // No new event is sent: the pointer is still down from the step before, and this second step
    // turns pressed into held.
    IO_CopyPointerTable();
    IO_Update();
    EXPECT_TRUE(IO_ButtonDown(2, 0)) << "held from the second step on";
    EXPECT_FALSE(IO_ButtonPressed(2, 0));
    // The pointer is still down but has moved off the rectangle, which releases the button just as
    // lifting it would.
    Step(true, 10, 0); // the right edge is outside
    EXPECT_TRUE(IO_ButtonReleased(2, 0));
}

TEST_F(VirtualKeyTest, RecordsFromThirtyTwoOnNeverRespond)
{
    // Fills records 0 to 31 far away from the touch, so that the next one gets id 32 and lies
    // under it.
    for (int i = 0; i < 32; ++i)
        Add(1000, 1000, 1, 1, 'A', 0);
    VirtualKeyRecord* late = Add(0, 0, 50, 50, 'L', 0);
    EXPECT_EQ(late->id, 32);
    Step(true, 5, 5);
    // A second step with the pointer still down, so that a held state would show as well as a
    // press.
    IO_CopyPointerTable();
    IO_Update();
    EXPECT_FALSE(IO_KeyPressed('L'));
    EXPECT_FALSE(IO_KeyDown('L'));
    EXPECT_EQ(VirtualKeyMask, 0u);
}

TEST_F(VirtualKeyTest, OptionsFileEntriesNameKeysAndButtons)
{
    // Names such as vk_SPACE are looked up among the registered constants, so these must exist
    // before the entries are loaded.
    Constant_RegisterBuiltIns();
    IniFile ini;
    // The entries cover a single character (A gives 65), a constant in mixed case (32), an unknown
    // name (0), mouse buttons in either case, a button name without its prefix (0) and a section
    // without any values.
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=6\nTEXTURE=pad.png\n"
                       "[IO_BUTTON_0]\nX=5\nY=6\nW=10\nH=20\nU=1\nV=2\nKEY=A\n"
                       "[IO_BUTTON_1]\nKEY=vk_SPACE\n"
                       "[IO_BUTTON_2]\nKEY=VK_NOSUCHKEY\n"
                       "[IO_BUTTON_3]\nKEY=MB_LEFT\nBUTTON=mb_right\n"
                       "[IO_BUTTON_4]\nKEY=mb_left\nBUTTON=left\n"
                       "[IO_BUTTON_5]\n");
    IO_LoadVirtualButtons(&ini);
    EXPECT_EQ(VirtualKeyTexture, "pad.png");
    const VirtualKeyRecord& a = VirtualKeys[0];
    EXPECT_EQ(a.key, 65);
    EXPECT_EQ(a.flags, 1);
    // The far corner is worked out from position and size: 5 + 10 = 15 and 6 + 20 = 26.
    EXPECT_EQ(a.x2, 15);
    EXPECT_EQ(a.y2, 26);
    EXPECT_EQ(a.u, 1);
    EXPECT_EQ(a.v, 2);
    EXPECT_EQ(VirtualKeys[1].key, 32);
    EXPECT_EQ(VirtualKeys[2].key, 0);
    // A key that names a mouse button is stored as 0, the value that makes a record drive the
    // button in its other field.
    EXPECT_EQ(VirtualKeys[3].key, 0);
    EXPECT_EQ(VirtualKeys[3].button, 2);
    EXPECT_EQ(VirtualKeys[4].key, 0);
    EXPECT_EQ(VirtualKeys[4].button, 0);
    EXPECT_EQ(VirtualKeys[5].flags, 1);
    EXPECT_EQ(VirtualKeys[6].flags, 0);
    // A text that starts with white space (one the options file keeps) names no key.
    IniFile blank;
    blank.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1\n[IO_BUTTON_0]\nKEY=\vB\n");
    IO_LoadVirtualButtons(&blank);
    // Loading adds to the table instead of replacing it: the first file took records 0 to 5, so
    // this entry lands in 6. It is active although its key text gave 0.
    EXPECT_EQ(VirtualKeys[6].flags, 1);
    EXPECT_EQ(VirtualKeys[6].key, 0);
    Constant_Release();
}

TEST_F(VirtualKeyTest, FullTableSkipsFurtherEntries)
{
    // Leaves exactly one free record for three entries, so X=7 is taken and X=8 finds no room.
    for (int i = 0; i < VIRTUAL_KEY_COUNT - 1; ++i)
        Add(0, 0, 1, 1, 'A', 0);
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\n[IO_BUTTON_0]\nX=7\n[IO_BUTTON_1]\nX=8\n");
    IO_LoadVirtualButtons(&ini);
    EXPECT_EQ(VirtualKeys[VIRTUAL_KEY_COUNT - 1].x1, 7);
    EXPECT_EQ(IO_FindFreeVirtualKey(), nullptr);
    // Indexes just below and just above the table are ignored. Deleting record 3 then makes it the
    // first free one, since the search starts from the front.
    IO_DeleteVirtualKey(-1);
    IO_DeleteVirtualKey(VIRTUAL_KEY_COUNT);
    IO_DeleteVirtualKey(3);
    EXPECT_EQ(IO_FindFreeVirtualKey(), &VirtualKeys[3]);
    IO_ClearVirtualKeys();
    EXPECT_EQ(IO_FindFreeVirtualKey(), &VirtualKeys[0]);
}

TEST_F(VirtualKeyTest, SavedFormRoundTripsAndRefusesBadMarkersAndCounts)
{
    Add(1, 2, 3, 4, 'K', 0)->flags = 3;
    IBuffer saved(16, buffer_grow, 1);
    IO_SaveVirtualKeysState(&saved);
    // A header of 8 bytes, with the count at offset 4, followed by 44 bytes for each record of the
    // table, used or not.
    EXPECT_EQ(saved.position, 8 + VIRTUAL_KEY_COUNT * 44);

    auto loadFrom = [](const std::string& bytes) {
        // The buffer is exactly as long as the given bytes, so a shortened text really runs out of
        // data while loading.
        IBuffer b(static_cast<int32_t>(bytes.size()), buffer_fixed, 1);
        std::memcpy(b.data, bytes.data(), bytes.size());
        return IO_LoadVirtualKeysState(&b);
    };
    std::string bytes(reinterpret_cast<const char*>(saved.data), static_cast<size_t>(saved.position));
    // The table is emptied before each load, so values found afterwards can only come from the
    // bytes, and a refused load must leave zeros.
    IO_ClearVirtualKeys();
    EXPECT_TRUE(loadFrom(bytes));
    EXPECT_EQ(VirtualKeys[0].flags, 3);
    EXPECT_EQ(VirtualKeys[0].key, 'K');
    EXPECT_EQ(VirtualKeys[0].y2, 6);

    IO_ClearVirtualKeys();
    std::string wrongMarker = bytes;
    wrongMarker[0] = 0x55; // 853
    EXPECT_FALSE(loadFrom(wrongMarker));
    EXPECT_EQ(VirtualKeys[0].flags, 0) << "the table is unchanged";

    std::string tooMany = bytes;
    tooMany[4] = static_cast<char>(129);
    // Bytes for one more record are appended, so the refusal comes from the count and not from
    // missing data.
    EXPECT_FALSE(loadFrom(tooMany + std::string(44, '\0')));
    EXPECT_EQ(VirtualKeys[0].flags, 0);
    EXPECT_EQ(VirtualKeyCount, VIRTUAL_KEY_COUNT);

    // Just the last byte is missing. The first record is complete in the data, yet it is not
    // applied either: a load takes the whole table or nothing.
    EXPECT_FALSE(loadFrom(bytes.substr(0, bytes.size() - 1))) << "records cut short";
    EXPECT_EQ(VirtualKeys[0].flags, 0);
}

namespace
{
class VirtualKeyDrawTest : public RendererTest
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the renderer exists for as long
        // as the virtual keys do.
        RendererTest::SetUp();
        IO_Reset();
        IO_VirtualKeys_InstallHooks();
        IO_CreateVirtualKeys();
        // The window is twice the size of the GUI in both directions, so a missing or doubled
        // scale shows in the vertex positions.
        g_Display.windowWidth = g_Display.backWidth = 200;
        g_Display.windowHeight = g_Display.backHeight = 100;
        Gui.width = 100;
        Gui.height = 50;
    }
    void TearDown() override
    {
        // This fixture creates the table directly, without IO_Init, and therefore frees it
        // directly too.
        IO_FreeVirtualKeys();
        IO_Reset();
        Gui = GuiState{};
        Mainloop.drawVirtualKeys = nullptr;
        RendererTest::TearDown();
        TestDisplay_Reset();
    }
};
} // namespace

TEST_F(VirtualKeyDrawTest, ShownKeysDrawAsWhiteRectanglesInWindowPixels)
{
    Mainloop.drawVirtualKeys();
    // Draws are collected in a batch and reach the recording device on a flush; without it the
    // list would be empty even if something had been drawn.
    GR_Batch_Flush();
    EXPECT_TRUE(device.draws.empty()) << "nothing shown, nothing drawn";

    VirtualKeys[0].flags = 1; // active, not shown
    // Flags 3 mean active and shown, where the 1 above is active alone. The corners are (10, 5)
    // and (30, 15) in GUI units.
    VirtualKeys[5] = VirtualKeyRecord{3, 5, 10, 5, 30, 15, 20, 10, 0, 0, 'X', 0};
    Mainloop.drawVirtualKeys();
    GR_Batch_Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    const RecordedDraw& d = device.draws[0];
    // Count, stride and size are asserted before the cast below, so the loop cannot read past the
    // recorded bytes.
    ASSERT_EQ(d.vertexCount, 6u);
    ASSERT_EQ(d.stride, sizeof(GR_VertexColour));
    ASSERT_EQ(d.vertices.size(), 6 * sizeof(GR_VertexColour));
    const auto* v = reinterpret_cast<const GR_VertexColour*>(d.vertices.data());
    // Two triangles that share a diagonal, in window pixels. With the scale of 200 / 100 = 2, x 10
    // and 30 become 20 and 60, and y 5 and 15 become 10 and 30.
    const float expected[6][2] = {{20, 10}, {60, 10}, {60, 30}, {60, 30}, {20, 30}, {20, 10}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
    }
}
