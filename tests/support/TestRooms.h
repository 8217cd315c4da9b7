// TestRooms: three empty stored rooms with the room order {2, 0, 1}, and the room globals
// and room commands put back afterwards.
#pragma once

#include <cstdint>

#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"

class TestRoomOrder
{
  public:
    TestRoomOrder()
    {
        Room_ResetGlobals();
        for (int i = 0; i < 3; ++i)
            Room_Add();
        GameInfoRoomOrder = order;
        GameInfoRoomOrderCount = 3;
    }
    ~TestRoomOrder()
    {
        GameInfoRoomOrder = nullptr;
        GameInfoRoomOrderCount = 0;
        Room_Release();
        Room_ResetGlobals();
        Run_Command_Reset();
    }
    TestRoomOrder(const TestRoomOrder&) = delete;
    TestRoomOrder& operator=(const TestRoomOrder&) = delete;

  private:
    int32_t order[3] = {2, 0, 1};
};
