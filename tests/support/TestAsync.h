// Test fixture for asynchronous events: one instance of an object whose asynchronous events
// (every subtype from 60 to 75) record the subtype with a copy of async_load's map, taken
// while the event runs, and the asynchronous pass as the frame runs it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Files/Room/Room_Class.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestWorld.h"

struct SeenAsyncEvent
{
    int32_t subtype;
    int32_t map;                         // async_load during the event
    std::map<std::string, double> reals; // the map's real entries
    std::map<std::string, std::string> texts; // the map's string entries
    std::map<std::string, int64_t> int64s;    // the map's 64-bit integer entries
};

class AsyncEventWatcher
{
  public:
    AsyncEventWatcher();
    ~AsyncEventWatcher();
    AsyncEventWatcher(const AsyncEventWatcher&) = delete;
    AsyncEventWatcher& operator=(const AsyncEventWatcher&) = delete;

    // Runs the frame's asynchronous pass.
    void Pass();
    // Also called during each event.
    std::function<void(int32_t subtype)> during;

    std::vector<SeenAsyncEvent> seen;

  private:
    TestWorld world;
    TestCode code;
    CRoom room;
};
