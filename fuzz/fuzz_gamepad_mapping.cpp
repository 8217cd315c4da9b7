// Feeds arbitrary text to the gamepad mapping parser as a database text, writes every mapping
// back and parses that again (it must give the same text), then applies each mapping to a
// device whose raw values and counts come from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/Gamepad_Mapping.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        return true;
    }();
    (void)ready;
    GamepadDB_Parse(reinterpret_cast<const char*>(data), size);
    float axes[8], buttons[128];
    int32_t hats[4];
    for (int i = 0; i < 8; ++i) axes[i] = size ? (static_cast<float>(data[i % size]) - 128.0f) / 128.0f : 0.0f;
    for (int i = 0; i < 128; ++i) buttons[i] = size && (data[i % size] & 1) ? 1.0f : 0.0f;
    for (int i = 0; i < 4; ++i) hats[i] = size ? data[(i * 7) % size] & 15 : 0;
    for (CGamepadMapping* m = GamepadDB_Head(); m; m = m->next)
    {
        const std::string text = m->ToString();
        CGamepadMapping* again = GamepadMapping_Parse(text.c_str());
        // A name or GUID holding a comma cannot come back the same; everything else must.
        if (again && m->guid.find(',') == std::string::npos && m->name.find(',') == std::string::npos &&
            again->ToString() != text)
            std::abort();
        CGamepad slot(GAMEPAD_DINPUT_BUTTONS, GAMEPAD_DINPUT_AXES);
        if (again && slot.TestMapping(text.c_str()))
        {
            CDirectInputDevice device;
            device.slot = &slot;
            device.buttonCount = size % 129;
            device.axisCount = size % 9;
            device.povCount = size % 5;
            GamepadMapping_Apply(&device, axes, buttons, hats);
            for (int32_t i = 0; i < slot.GetButtonCount() + 2; ++i) slot.GetButtonValue(i);
        }
        delete again;
    }
    GamepadDB_Clear();
    return 0;
}
