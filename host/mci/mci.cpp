// Media command layer: no interpreter on this platform; a test handler may stand in.
#include "host/mci/mci.h"

#include <atomic>
#include <cstdio>

namespace mci
{
namespace
{
// One process-wide handler decides every command: SendString passes the text to it, or fails when
// it is null, and GetErrorString words the resulting code. It is atomic, so threads may send while
// another swaps it.
std::atomic<Handler> s_handler{nullptr};
} // namespace

uint32_t SendString(const char* command, char* answer, uint32_t answerSize)
{
    if (answer && answerSize > 0) answer[0] = '\0';
    // Loaded once, so the null check and the call use the same handler.
    Handler handler = s_handler.load();
    if (!handler || !command) return ERROR_NO_DEVICE;
    uint32_t code = handler(command, answer, answerSize);
    // Terminates the answer even if the handler filled the whole buffer.
    if (answer && answerSize > 0) answer[answerSize - 1] = '\0';
    return code;
}

bool GetErrorString(uint32_t code, char* text, uint32_t size)
{
    if (!text || size == 0) return false;
    text[0] = '\0';
    if (code == 0) return false;
    if (code == ERROR_NO_DEVICE)
        std::snprintf(text, size, "no media device is available");
    else
        std::snprintf(text, size, "media command failed (error %u)", code);
    return true;
}

void SetHandler(Handler handler)
{
    s_handler.store(handler);
}

} // namespace mci
