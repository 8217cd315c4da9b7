// TestDebugger: the remote debugger's message queue read back in tests, and the game-data
// settings that decide whether the game's messages reach it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Empties the debugger's message queue; each message as "kind:text", in queue order.
std::vector<std::string> TakeDebuggerMessages();
// Empties the queue; the texts of the messages of one kind.
std::vector<std::string> TakeDebuggerTexts(uint16_t kind);

// While alive, the game data's version-2 switch and no-debugger flag may be changed; the
// destructor puts both back and empties the message queue.
class DebuggerOutputSettings
{
  public:
    DebuggerOutputSettings();
    ~DebuggerOutputSettings();
    DebuggerOutputSettings(const DebuggerOutputSettings&) = delete;
    DebuggerOutputSettings& operator=(const DebuggerOutputSettings&) = delete;
    // Sets both, as loaded game data would.
    void Set(bool version2, uint8_t noDebugger);

  private:
    bool version2_;
    uint8_t noDebugger_;
};
