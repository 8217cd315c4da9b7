// Tobrin_Functions: the built-ins every target platform offers under the same names (the
// application surface and GUI size, virtual keys, device and OS queries, URL opening,
// hashing and base64, the relaunch of another game file) and the platform services this
// desktop build lacks, which keep their names and answer neutrally. Also the OS, device,
// browser and related constants.
#pragma once

#include <cstdint>
#include <string>

// Adds the platform family to the built-in table (group "Tobrin..", after the Steam group):
// the two named locks and the achievement cache first, then every name in its fixed order.
void Tobrin_Functions_Register();
// The platform constants, appended last by the built-in constant set-up.
void Tobrin_RegisterConstants();
// Installs the constant registration and the machine identity of secure saves (the step,
// window and asynchronous-pass services are Tobrin_Services_InstallHooks).
void Tobrin_InstallHooks();
// Module state back to its start values (between games and tests).
void Tobrin_Functions_Reset();

// The platform code of this build: 0, the desktop platform the game was made for.
double OS_GetType();
// The OS layer's device type: -1 on this platform.
double OS_GetDeviceType();
// The language code of the user's locale from the code table ("--" for a language it lacks).
const char* OS_GetLanguage();
// The language code of a locale name such as "da_DK.UTF-8" ("--" when the table lacks it).
const char* OS_LanguageForLocale(const char* locale);
// The user's country as its two-letter code from the locale ("" when the locale names none).
std::string OS_GetRegion();
// Opens an address with the desktop's default application: backslashes become slashes and a
// doubled slash after the scheme's collapses; 0 when it was started, else 1 with the error
// "Could not launch openUrl".
int32_t OS_OpenURL(const char* url);
// The normalised address that OS_OpenURL hands on.
std::string OS_NormaliseURL(const char* url);

// This machine's identifier for the game: a keyed hash (40 hexadecimal digits) of the
// system's machine identifier, with the game's id and identifier as the key; "NOT SUPPORTED"
// when the system has none.
std::string OS_GetDeviceId();
// A new ds_map: "udid" (OS_GetDeviceId) and the graphics adapter's entries.
int32_t OS_GetInfo();

// A pointer device's window position (devices 0..9; 0 for any other).
int32_t Input_GetDeviceWindowX(int32_t device);
int32_t Input_GetDeviceWindowY(int32_t device);
// A window point in GUI coordinates through the window-to-GUI matrix (no rounding).
void Window_ToGUI(float x, float y, float* guiX, float* guiY);
