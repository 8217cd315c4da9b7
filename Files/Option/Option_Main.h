// Option_Main: the game options of the "OPTN" chunk (the switches they set in the runner,
// the values they keep and the option constants) and their reset before every load.
#pragma once

#include <cstdint>

// Option bit n is option n of the chunk.
constexpr uint64_t OptionBit(int n)
{
    return 1ull << n;
}
// The bits the reset leaves on: show cursor, Alt+Enter, options 10 to 14, 16 and 18.
constexpr uint64_t OPTIONS_DEFAULT_FLAGS = OptionBit(4) | OptionBit(9) | OptionBit(10) | OptionBit(11) |
                                           OptionBit(12) | OptionBit(13) | OptionBit(14) | OptionBit(16) |
                                           OptionBit(18);

struct GameOptionSwitches
{
    bool errorsAreFatal = false; // every error report ends the game
    bool collisionTree = false;  // options bit 26 (forced on by version-2 game data)
    bool collisionCompatibility = false; // options bit 27 (forced on by version-2 game data)
    bool unrestrictedFileAccess = false; // option flag 0x10000000: file names may lie anywhere
    bool fullScreen = false;             // option 0 (cleared by "-inawindow"); only kept
    bool showCursor = true;              // option 4: the window shows the mouse cursor
    bool setDisplayMode = false;         // option 7: set the display mode of the three codes at start
    bool altEnterFullScreen = true;      // option 9: Alt+Enter switches full screen
    bool freezeWhenInactive = false;     // option 15: the step ends early while the window is inactive
    uint64_t flags = OPTIONS_DEFAULT_FLAGS; // every option bit as read (options 24 to 28 only in
                                            // the current layout)
    int32_t colourDepthCode = 0;  // display mode at start: 1 16 bits, 2 32 bits
    int32_t resolutionCode = 0;   // 1 320x240 ... 6 1600x1200
    int32_t frequencyCode = 0;    // 1 60 Hz ... 5 120 Hz
    uint32_t windowColour = 0xFFFFFF; // for the window's background
    // The default draw colour: all 32 bits as "@@DrawColour" gives them; without the option
    // the draw colour's own start value (black, opaque).
    uint32_t drawColour = 0xFF000000u;
    int32_t versionMajor = 0;         // the game version the debug overlay shows ("VersionMajor")
    int32_t versionMinor = 0;         // ("VersionMinor")
    // Kept and not used by this runner.
    int32_t storedValue = 100;
    int32_t storedWord1 = 0;
    int32_t storedWord2 = 0;
    uint32_t storedOffset = 0;
    bool storedFlag = true;
};
extern GameOptionSwitches GameOptions;

// The reset before every load: the switches and values to their defaults, no option
// constants, and the error dialog on. The choice of the audio layer stays.
void Options_Init();
// Reads an "OPTN" chunk (inside the loaded image). A current-layout chunk of a layout version
// other than 2 is not read (the defaults stay; true). False, with a message on the debug
// console and nothing applied, when the chunk is too short for its fields or its constant
// table, or names a text outside the image.
bool Options_Load(const uint8_t* chunk, uint32_t size);
// Frees the option constants.
void Options_Release();

// The option constants in chunk order ("@@SleepMargin" and "@@DrawColour" are not among
// them). The value text may be null (the chunk named none).
int32_t Options_ConstantCount();
const char* Options_ConstantName(int32_t index);  // null outside the list
const char* Options_ConstantValue(int32_t index); // null outside the list
