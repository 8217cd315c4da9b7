// Facts of the game that several files compare: the view's size and the platform codes (the
// engine's `os_type` values and the game's own code `OS` made from them).
#pragma once

// The view's size, fixed for the whole game.
constexpr int GAME_VIEW_WIDTH = 640;
constexpr int GAME_VIEW_HEIGHT = 360;

// The engine's `os_type` values the boot controller knows.
constexpr int OS_TYPE_WINDOWS = 0;
constexpr int OS_TYPE_MACOSX = 1;
constexpr int OS_TYPE_IOS = 3;
constexpr int OS_TYPE_ANDROID = 4;
constexpr int OS_TYPE_LINUX = 6;
constexpr int OS_TYPE_WINPHONE = 7;
constexpr int OS_TYPE_CONSOLE = 21;

// The game's platform code (the global `OS`) for each of them, in the boot controller's order
// of tests; any other `os_type` leaves `OS` unset.
struct GamePlatformCode
{
    int osType;
    int code;
};
constexpr GamePlatformCode GAME_PLATFORM_CODES[] = {
    {OS_TYPE_WINDOWS, 0}, {OS_TYPE_ANDROID, 1},  {OS_TYPE_LINUX, 2},   {OS_TYPE_MACOSX, 3},
    {OS_TYPE_IOS, 4},     {OS_TYPE_WINPHONE, 5}, {OS_TYPE_CONSOLE, 6},
};
// The codes the game's scripts compare `OS` with: the desktop build, and the console
// platform whose pad rumbles, whose save data is committed and whose pad labels differ.
constexpr int GAME_OS_DESKTOP = 0;
constexpr int GAME_OS_CONSOLE = 6;

// The value of [unlock] "all_clear" in config.ini that marks the game as completed: the
// boss-rush stage's controller writes it, the save-slot screen offers the play modes for it.
constexpr int GAME_ALL_CLEAR_MARK = 1;
