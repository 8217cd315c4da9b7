// Textures from run-time images: bitmaps of either byte order upload as red, green, blue,
// alpha, and image blocks that a texture owns are decoded and go with it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_FunctionsM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "tests/Files/Graphics_API/RendererFixture.h"
#include "tests/support/TestImages.h"

namespace
{
class TextureImages : public RendererTest
{
  protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        GR_D3D_InstallTextureHooks();
        GR_Texture_InstallHooks();
    }
    void TearDown() override
    {
        GR_Texture_FreeAll();
        GR_D3D_TexturesReset();
        RendererTest::TearDown();
    }
    std::vector<uint8_t> Pixels(int32_t id, int32_t w, int32_t h)
    {
        DeviceTexture* t = GR_Texture_Get(id);
        GR_D3D_EnsureTexture(t, false, 0);
        std::unique_ptr<uint8_t[]> p(GR_Texture_GetPixels(t, 0, 0, w, h));
        if (!p) return {};
        return std::vector<uint8_t>(p.get(), p.get() + w * h * 4);
    }
};
} // namespace

TEST_F(TextureImages, BitmapsUploadRedFirstWhateverTheirOrder)
{
    CBitmap32 filled(2, 1, 0x0000FF); // engine red, held blue-first
    const int32_t a = GR_Texture_CreateFromBitmap(&filled);
    ASSERT_GE(a, 0);
    EXPECT_EQ(Pixels(a, 2, 1), (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));

    const std::vector<uint8_t> rgba = {10, 20, 30, 40};
    std::unique_ptr<CBitmap32> decoded(Bitmap32_FromRGBA(rgba.data(), 1, 1, false, false, true));
    const int32_t b = GR_Texture_CreateFromBitmap(decoded.get());
    ASSERT_GE(b, 0);
    EXPECT_EQ(Pixels(b, 1, 1), rgba);

    EXPECT_EQ(GR_Texture_CreateFromBitmap(nullptr), -1);
    CBitmap32 invalid(static_cast<const CBitmap32*>(nullptr));
    EXPECT_EQ(GR_Texture_CreateFromBitmap(&invalid), -1);
}

TEST_F(TextureImages, OwnedImageBlocksDecodeAndGoWithTheirTexture)
{
    const std::vector<uint8_t> png = TestImages_PngRGBA(2, 1, {1, 2, 3, 255, 4, 5, 6, 255});
    auto* block = new uint8_t[png.size()];
    std::copy(png.begin(), png.end(), block);
    const int32_t id = GR_Texture_CreateFromOwnedImage(block, static_cast<int32_t>(png.size()));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Pixels(id, 2, 1), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    GR_Texture_Free(id); // frees the block (the leak check of the test run sees it otherwise)

    // A block that makes no texture is freed at once.
    auto* junk = new uint8_t[8]{'n', 'o', 't', ' ', 'a', 'n', 'y', '!'};
    EXPECT_EQ(GR_Texture_CreateFromOwnedImage(junk, 8), -1);
    // Blocks it does not own are never freed.
    GR_Texture_ReleaseSource(png.data());
}
