// Feeds arbitrary bytes to the fonts made from font files: the bytes are written as a font
// file in the game's folder, a font is added from it and the printable codes (and the
// missing-code glyph) are rasterised into its glyph cache.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "PondrelM.h"

namespace
{
std::string s_folder, s_fontPath;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        MemoryManager::Init();
        char folder[] = "/tmp/pondrel_fuzz_font_XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        setenv("XDG_DATA_HOME", folder, 1);
        GameData_SetFilePath((std::string(folder) + "/data.win").c_str());
        Variable_SetWorkingDirectory();
        SaveArea_SetProjectName("fuzzfont");
        GR_D3D_InstallTextureHooks();
        s_folder = folder;
        s_fontPath = s_folder + "/font.ttf";
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(s_folder, ignored);
        });
        Font_Init();
        return true;
    }();
    (void)ready;
    if (size > (1u << 20)) return 0;
    FILE* f = std::fopen(s_fontPath.c_str(), "wb");
    if (!f) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The first byte picks the point size, so that cells of many sizes are filled.
    const float points = size > 0 ? static_cast<float>(data[0] % 48) : 12.0f;
    const int32_t index = Font_Add("font.ttf", points, false, false, 32, 127);
    if (const CFontPN* font = Font_Get(index))
    {
        for (int32_t code = 32; code < 128; ++code)
            font->GetGlyph(code);
        font->GetGlyph(FONT_MISSING_GLYPH);
        const int32_t text[] = {'W', 'g', 0x25AF, 0};
        (void)font->TextWidth(text);
    }
    Font_Delete(index);
    std::remove(s_fontPath.c_str());
    return 0;
}
