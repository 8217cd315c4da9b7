// TestPreparedGame: a game-data file loaded and prepared the way the runner does it, with the
// sound start-up on the loopback audio back end and the sound built-ins registered; and the
// asynchronous events the sound system queued.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/audio/audio_loopback.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"

// While alive: the game data (the options chunk choosing the sound system when newSystem is
// set; describe may add to it) is loaded and prepared, which starts the sound layers on the
// loopback output. The destructor stops the sound device and frees the sounds, the listener
// and the emitters.
class PreparedGame
{
  public:
    explicit PreparedGame(bool newSystem, const std::function<void(GameDataDescription&)>& describe = nullptr,
                          const audio::LoopbackOptions& options = {});
    ~PreparedGame();
    PreparedGame(const PreparedGame&) = delete;
    PreparedGame& operator=(const PreparedGame&) = delete;

    // One frame as the main loop runs it for sound: the output renders `outputFrames` frames
    // (the device's share of the frame), then the sound tick.
    void Frame(int32_t outputFrames = 800);

    bool loaded = false;
    bool prepared = false;
    audio::LoopbackBackend backend;

  private:
    TestCode code;
    TestGameData data;
};

// One asynchronous event waiting in the pending list: its subtype and its map's real and
// text entries.
struct QueuedAsyncEvent
{
    int32_t subtype;
    int32_t buffer; // the buffer deleted after it, -1 none
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
};
// The queued events, oldest first.
std::vector<QueuedAsyncEvent> QueuedAsyncEvents();
