// The texture table: ids, reuse of freed slots, sizes and reciprocals.
#include "Files/Graphics_API/TexturesM.h"

#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// A stand-in for device textures: stored sizes rounded up to powers of two like images are.
struct FakeStore
{
    int created = 0;
    std::vector<DeviceTexture*> destroyed;
    std::map<DeviceTexture*, std::pair<int, int>> stored;
    std::vector<uint32_t> lastPixels;
    bool uploadOk = true;
    int lastFormat = -1, lastFlags = -1;
    std::vector<std::string> paths;
};
FakeStore* s_store = nullptr;

int Pow2(int n)
{
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

DeviceTexture* Make(int w, int h)
{
    auto* t = reinterpret_cast<DeviceTexture*>(static_cast<uintptr_t>(0x100 * ++s_store->created));
    s_store->stored[t] = {Pow2(w), Pow2(h)};
    return t;
}

class TextureTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_store = &store;
        GR_TextureDeviceHooks hooks{};
        hooks.createFromRGBA = [](const void*, int32_t w, int32_t h) {
            s_store->paths.push_back("rgba");
            return Make(w, h);
        };
        hooks.createFromImage = [](const void*, int32_t, bool, int32_t* w, int32_t* h) {
            s_store->paths.push_back("image");
            *w = 100;
            *h = 60;
            return Make(100, 60);
        };
        hooks.createTexture = [](int32_t w, int32_t h, int32_t, int32_t flags, int32_t format) {
            s_store->lastFlags = flags;
            s_store->lastFormat = format;
            return Make(w, h);
        };
        hooks.updatePixels = [](DeviceTexture*, int32_t w, int32_t h, const uint32_t* px) {
            s_store->lastPixels.assign(px, px + size_t(w) * size_t(h));
            return s_store->uploadOk;
        };
        hooks.destroy = [](DeviceTexture* t) { s_store->destroyed.push_back(t); };
        hooks.storedSize = [](const DeviceTexture* t, int32_t* w, int32_t* h) {
            auto it = s_store->stored.find(const_cast<DeviceTexture*>(t));
            if (it == s_store->stored.end()) return;
            *w = it->second.first;
            *h = it->second.second;
        };
        GR_Texture_SetDeviceHooks(hooks);
    }
    void TearDown() override
    {
        GR_Texture_FreeAll();
        GR_Texture_SetDeviceHooks({});
        s_store = nullptr;
    }
    FakeStore store;
};

const uint32_t kWhite = 0xFFFFFFFFu;

TEST_F(TextureTable, FreedSlotIsReusedFirst)
{
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GR_Texture_CreateFromData(1, 1, &kWhite, 4), i);
    GR_Texture_Free(3);
    EXPECT_FALSE(GR_Texture_Exists(3));
    EXPECT_EQ(GR_Texture_Get(3), nullptr);
    EXPECT_EQ(GR_Texture_CreateFromData(1, 1, &kWhite, 4), 3);
    EXPECT_EQ(GR_Texture_Count(), 5);
    EXPECT_EQ(GR_Texture_CreateFromData(1, 1, &kWhite, 4), 5);
    EXPECT_EQ(store.destroyed.size(), 1u);
}

TEST_F(TextureTable, FractionsOfAStoredPowerOfTwo)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    int id = GR_Texture_CreateFromData(100, 60, kPng, sizeof kPng);
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 0.78125f);
    EXPECT_FLOAT_EQ(GR_Texture_GetHeightFraction(id), 0.9375f);
}

TEST_F(TextureTable, RawDataOnlyWhenTheSizeMatches)
{
    GR_Texture_CreateFromData(1, 1, &kWhite, 4);
    GR_Texture_CreateFromData(1, 1, &kWhite, 3);
    GR_Texture_CreateFromData(2, 1, &kWhite, 4);
    EXPECT_EQ(store.paths, (std::vector<std::string>{"rgba", "image", "image"}));
}

TEST_F(TextureTable, ImageBlocksUseTheImageSize)
{
    int id = GR_Texture_CreateFromImageBlock("x", 1, true);
    const CTexture* e = GR_Texture_GetEntry(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->width, 100);
    EXPECT_EQ(e->height, 60);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 1.0f);
}

TEST_F(TextureTable, InvalidIdsGiveNeutralAnswers)
{
    GR_Texture_CreateFromData(1, 1, &kWhite, 4);
    for (int id : {-1, 1, 1000})
    {
        EXPECT_FALSE(GR_Texture_Exists(id));
        EXPECT_EQ(GR_Texture_Get(id), nullptr);
        EXPECT_EQ(GR_Texture_GetEntry(id), nullptr);
        EXPECT_EQ(GR_Texture_GetWidthFraction(id), 1.0f);
        EXPECT_EQ(GR_Texture_GetHeightFraction(id), 1.0f);
        GR_Texture_Free(id);
    }
    EXPECT_TRUE(store.destroyed.empty());
}

TEST_F(TextureTable, AlphaTextureIsWhiteWithCoverage)
{
    const uint8_t coverage[6] = {0, 1, 0x80, 0xFE, 0xFF, 0x10};
    int id = GR_Texture_CreateAlpha(3, 2, coverage);
    ASSERT_GE(id, 0);
    EXPECT_EQ(store.lastFormat, 6);
    ASSERT_EQ(store.lastPixels.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(store.lastPixels[i], (uint32_t(coverage[i]) << 24) | 0xFFFFFFu);
    store.uploadOk = false;
    EXPECT_EQ(GR_Texture_CreateAlpha(3, 2, coverage), -1);
    EXPECT_EQ(store.destroyed.size(), 1u);
    EXPECT_EQ(GR_Texture_CreateFromData(1, 1, &kWhite, 4), 1); // the failed slot is free again
}

TEST_F(TextureTable, RenderTargetFlagsAndFormats)
{
    struct Case
    {
        bool target, extra, depth;
        int kind, flags, format;
    };
    for (Case c : {Case{false, false, false, 0, 0, 6}, {true, false, false, 0, 2, 6}, {true, true, false, 1, 10, 12},
                   {true, false, true, 2, 6, 13}, {false, true, true, 3, 0, 6}})
    {
        GR_Texture_SetSurfaceDepth(c.depth);
        ASSERT_GE(GR_Texture_CreateRenderTarget(64, 32, c.target, c.extra, c.kind), 0);
        EXPECT_EQ(store.lastFlags, c.flags);
        EXPECT_EQ(store.lastFormat, c.format);
    }
    GR_Texture_SetSurfaceDepth(false);
}

TEST_F(TextureTable, RegisterUsesTheGivenSize)
{
    int id = GR_Texture_Register(reinterpret_cast<DeviceTexture*>(0x77), 50, 25);
    EXPECT_FLOAT_EQ(GR_Texture_GetEntry(id)->reciprocalWidth, 0.02f);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 1.0f);
    EXPECT_EQ(GR_Texture_Register(nullptr, 1, 1), -1);
}

TEST_F(TextureTable, ClearTableLeavesDeviceTexturesAlone)
{
    GR_Texture_CreateFromData(1, 1, &kWhite, 4);
    GR_Texture_ClearTable();
    EXPECT_EQ(GR_Texture_Count(), 0);
    EXPECT_TRUE(store.destroyed.empty());
    GR_Texture_CreateFromData(1, 1, &kWhite, 4);
    GR_Texture_FreeAll();
    EXPECT_EQ(store.destroyed.size(), 1u);
}
} // namespace
