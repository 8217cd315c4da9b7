// Media command layer: the text commands through which music files and the CD drive are
// driven ("open ...", "play ...", "status ... mode"). This platform has no media command
// interpreter, so by default every command fails with an error code and an empty answer;
// tests install a handler that plays the part of a device.
#pragma once

#include <cstdint>

namespace mci
{

// The error code of a command that no device took.
constexpr uint32_t ERROR_NO_DEVICE = 1;

// Answers one command: 0 on success, else an error code. The answer (at most answerSize
// bytes with its NUL) is always terminated when answerSize > 0.
using Handler = uint32_t (*)(const char* command, char* answer, uint32_t answerSize);

// Sends a command to the installed handler, or fails it with ERROR_NO_DEVICE.
uint32_t SendString(const char* command, char* answer, uint32_t answerSize);
// The text of an error code (at most size bytes with its NUL); false for code 0.
bool GetErrorString(uint32_t code, char* text, uint32_t size);
// Installs a handler; null restores the default (no device).
void SetHandler(Handler handler);

} // namespace mci
