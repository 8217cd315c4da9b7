// The texture table: ids, reuse of freed slots, sizes and reciprocals.
#include "Files/Graphics_API/TexturesM.h"

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <cstring>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Runner/Runner_Form.h"
#include "host/gfx/gfx_null.h"

namespace
{
// A stand-in for device textures: stored sizes rounded up to powers of two like images are.
struct FakeStore
{
    // Make multiplies this count after raising it, so the first handle is 0x100 and none is null.
    int created = 0;
    std::vector<DeviceTexture*> destroyed;
    std::map<DeviceTexture*, std::pair<int, int>> stored;
    std::vector<uint32_t> lastPixels;
    bool uploadOk = true;
    int lastFormat = -1, lastFlags = -1;
    std::vector<std::string> paths;
};
// The hook lambdas capture nothing, so they reach the running test's store through this pointer.
// SetUp must set it before a hook can run, and TearDown clears it last.
FakeStore* s_store = nullptr;

// Doubles from 1 until n is reached: 100 gives 128, 60 gives 64, and 1 or less gives 1. Above 2^30
// the shift would overflow an int, so sizes must stay below that.
int Pow2(int n)
{
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

DeviceTexture* Make(int w, int h)
{
    // The handle is a made-up address with no object behind it. Code reached through these hooks
    // may compare it and pass it on, but must not dereference it.
    auto* t = reinterpret_cast<DeviceTexture*>(static_cast<uintptr_t>(0x100 * ++s_store->created));
    s_store->stored[t] = {Pow2(w), Pow2(h)};
    return t;
}

class TextureTable : public ::testing::Test
{
protected:
    // Each hook records its call in the store and answers without a graphics device, so the tests
    // can check which path the table took and with what arguments.
    void SetUp() override
    {
        s_store = &store;
        GR_TextureDeviceHooks hooks{};
        hooks.createFromRGBA = [](const void*, int32_t w, int32_t h) {
            s_store->paths.push_back("rgba");
            return Make(w, h);
        };
        // The bytes are ignored: whatever is passed in, the reported size is 100 by 60, which the
        // tests below count on.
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
        // The pixels are copied because the pointer need not outlive the call. Returning uploadOk
        // lets a test make the upload fail after the texture has been created.
        hooks.updatePixels = [](DeviceTexture*, int32_t w, int32_t h, const uint32_t* px) {
            s_store->lastPixels.assign(px, px + size_t(w) * size_t(h));
            return s_store->uploadOk;
        };
        hooks.destroy = [](DeviceTexture* t) { s_store->destroyed.push_back(t); };
        hooks.storedSize = [](const DeviceTexture* t, int32_t* w, int32_t* h) {
            auto it = s_store->stored.find(const_cast<DeviceTexture*>(t));
            // A handle that Make did not issue leaves the outputs as the caller set them. The 0x77
            // handle in the register test is such a case.
            if (it == s_store->stored.end()) return;
            *w = it->second.first;
            *h = it->second.second;
        };
        GR_Texture_SetDeviceHooks(hooks);
    }
    void TearDown() override
    {
        // Remaining textures go while the hooks are still set, so their destroy calls reach a live
        // store. Clearing s_store earlier would make the destroy hook dereference null.
        GR_Texture_FreeAll();
        GR_Texture_SetDeviceHooks({});
        s_store = nullptr;
    }
    FakeStore store;
};

const uint32_t kWhite = 0xFFFFFFFFu;

TEST_F(TextureTable, FreedSlotIsReusedFirst)
{
    // The ids run from 0 to 4. Freeing 3 leaves a gap that the next create fills, so the count is
    // 5 again, and only the create after that extends the table to id 5.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GR_Texture_CreateFromData(1, 1, &kWhite, 4), i);
    GR_Texture_Free(3);
    EXPECT_FALSE(GR_Texture_Exists(3));
    EXPECT_EQ(GR_Texture_Get(3), nullptr);
    EXPECT_EQ(GR_Texture_CreateFromData(1, 1, &kWhite, 4), 3);
    EXPECT_EQ(GR_Texture_Count(), 5);
    EXPECT_EQ(GR_Texture_CreateFromData(1, 1, &kWhite, 4), 5);
    EXPECT_EQ(store.destroyed.size(), 1u);
}

// Eight bytes are far fewer than the 24000 that 100 by 60 raw pixels take, so the data goes to the
// image hook. The store rounds to 128 by 64, giving 100/128 = 0.78125 and 60/64 = 0.9375.
TEST_F(TextureTable, FractionsOfAStoredPowerOfTwo)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    int id = GR_Texture_CreateFromData(100, 60, kPng, sizeof kPng);
    ASSERT_GE(id, 0);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 0.78125f);
    EXPECT_FLOAT_EQ(GR_Texture_GetHeightFraction(id), 0.9375f);
}

// Raw pixels need exactly width * height * 4 bytes. The calls pass 4 of 4, 3 of 4, 4 of 8 and 8 of
// 4, so only the first takes the raw path; too many bytes count as a mismatch just as too few do.
TEST_F(TextureTable, RawDataOnlyWhenTheSizeMatches)
{
    GR_Texture_CreateFromData(1, 1, &kWhite, 4);
    GR_Texture_CreateFromData(1, 1, &kWhite, 3);
    GR_Texture_CreateFromData(2, 1, &kWhite, 4);
    const uint32_t two[2] = {kWhite, kWhite};
    GR_Texture_CreateFromData(1, 1, two, sizeof two); // more bytes than the pixels take
    EXPECT_EQ(store.paths, (std::vector<std::string>{"rgba", "image", "image", "image"}));
}

TEST_F(TextureTable, ImageBlocksUseTheImageSize)
{
    int id = GR_Texture_CreateFromImageBlock("x", 1, true);
    const CTexture* e = GR_Texture_GetEntry(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->width, 100);
    EXPECT_EQ(e->height, 60);
    // The store holds this texture at 128 wide, yet the fraction is 1, unlike the 0.78125 that
    // CreateFromData gives for the same image size.
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 1.0f);
}

TEST_F(TextureTable, InvalidIdsGiveNeutralAnswers)
{
    GR_Texture_CreateFromData(1, 1, &kWhite, 4);
    // With one texture in the table, these are an id below the range, the first id past its end
    // and one far beyond. A fraction of 1 leaves a coordinate multiplied by it unchanged.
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
    // Coverage goes into the top byte and the other three stay full, so 0x80 becomes 0x80FFFFFF
    // and zero coverage still carries white.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(store.lastPixels[i], (uint32_t(coverage[i]) << 24) | 0xFFFFFFu);
    // The device texture already exists when its upload fails, so it has to be destroyed, and the
    // call returns -1 instead of an id.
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
    // In these rows a target starts at flags 2, the extra argument adds 8 (giving 10) and surface
    // depth adds 4 (giving 6). The last row asks for both without being a target and gets 0.
    for (Case c : {Case{false, false, false, 0, 0, 6}, {true, false, false, 0, 2, 6}, {true, true, false, 1, 10, 12},
                   {true, false, true, 2, 6, 13}, {false, true, true, 3, 0, 6}})
    {
        GR_Texture_SetSurfaceDepth(c.depth);
        ASSERT_GE(GR_Texture_CreateRenderTarget(64, 32, c.target, c.extra, c.kind), 0);
        EXPECT_EQ(store.lastFlags, c.flags);
        EXPECT_EQ(store.lastFormat, c.format);
    }
    // The depth setting outlives a single create call, so it is put back for the tests that
    // follow.
    GR_Texture_SetSurfaceDepth(false);
}

TEST_F(TextureTable, RegisterUsesTheGivenSize)
{
    int id = GR_Texture_Register(reinterpret_cast<DeviceTexture*>(0x77), 50, 25);
    // The reciprocal comes from the size passed in: 1/50 = 0.02. The handle is unknown to the
    // store, so no rounded size can enter into it.
    EXPECT_FLOAT_EQ(GR_Texture_GetEntry(id)->reciprocalWidth, 0.02f);
    EXPECT_FLOAT_EQ(GR_Texture_GetWidthFraction(id), 1.0f);
    EXPECT_EQ(GR_Texture_Register(nullptr, 1, 1), -1);
}

// Clearing forgets the entries without calling destroy, so the first handle is no longer the
// table's to release. The later FreeAll therefore destroys just the second texture.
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

TEST(TextureFlush, FlushAllDropsDeviceCopiesExceptKeptOnesUnlessAll)
{
    std::unique_ptr<gfx::GfxDevice> device(gfx::CreateNullDevice(gfx::NullDeviceOptions{}));
    const int32_t levels[] = {gfx::kFeatureLevel_11_0};
    ASSERT_EQ(device->CreateDevice(gfx::GfxDriver::Hardware, levels, 1, nullptr), gfx::kOk);
    GR_Render_SetDevice(device.get());
    const uint32_t pixels[4] = {1, 2, 3, 4};
    DeviceTexture* plain = GR_D3D_CreateTextureFromRGBA(pixels, 2, 2, nullptr);
    DeviceTexture* kept = GR_D3D_CreateTextureFromRGBA(pixels, 2, 2, nullptr);
    kept->flags |= DT_KEEP_ON_FLUSH;
    // Both textures are readied for drawing before the flush, so that it has device resources to
    // drop from one and to spare on the other.
    GR_D3D_EnsureTexture(plain, false, 0);
    GR_D3D_EnsureTexture(kept, false, 0);
    GR_Texture_FlushAll(false);
    EXPECT_EQ(plain->resources, nullptr);
    EXPECT_NE(plain->image, nullptr); // the image stays for the next use
    EXPECT_NE(kept->resources, nullptr);
    GR_Texture_FlushAll(true);
    EXPECT_EQ(kept->resources, nullptr);
    // The textures are reset while the device is still set and alive. The global pointer is
    // cleared next, because the device is destroyed when this scope ends.
    GR_D3D_TexturesReset();
    GR_Render_SetDevice(nullptr);
}

// A game-data image holding texture groups or embedded images at known offsets.
class GroupData
{
public:
    // Appends v with its low byte first and returns the offset where it starts, which other
    // records store as a reference.
    uint32_t Word(uint32_t v)
    {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return at;
    }
    // The returned offset is that of the characters, not of the length word before them. "Main"
    // takes 4 bytes of length, then 5 with its terminator, padded to 8 so that the next word stays
    // aligned.
    uint32_t Text(const char* s)
    {
        Word(static_cast<uint32_t>(std::strlen(s)));
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), s, s + std::strlen(s) + 1);
        while (bytes.size() % 4) bytes.push_back(0);
        return at;
    }
    uint32_t List(std::initializer_list<uint32_t> ids)
    {
        uint32_t at = Word(static_cast<uint32_t>(ids.size()));
        for (uint32_t id : ids) Word(id);
        return at;
    }
    // Overwrites four bytes in place and never grows the data, so at + 3 must already lie inside
    // it.
    void Patch(uint32_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // Call this after the last append: the reader gets the current address and size, and growing
    // the vector can move its buffer.
    void Publish() { GameDataView = GameDataReader(bytes.data(), bytes.size()); }
    const uint8_t* At(uint32_t offset) const { return bytes.data() + offset; }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }
    std::vector<uint8_t> bytes;
};

class TextureGroups : public ::testing::Test
{
protected:
    // Tables and the view are reset here, before the fixture's data member is destroyed along with
    // the bytes they were loaded from.
    void TearDown() override
    {
        TextureGroup_Free();
        EmbeddedImage_Free();
        TextureGroup_SetSkeletonHooks({});
        GameDataView = GameDataReader();
    }
    // Two groups: "Main" with pages 0 and 5 and one skeleton sprite; "Menus" with page 1.
    uint32_t Build(int32_t version)
    {
        // The language leaves open which list argument is appended first. Either order works,
        // because the record refers to the lists by offset.
        uint32_t main = Record("Main", data.List({0, 5}), data.List({7}));
        uint32_t menus = Record("Menus", data.List({1}), 0);
        // The chunk is four words: version at +0, count at +4 and the two record offsets at +8 and
        // +12. The records are written first because their offsets are needed here.
        uint32_t chunk = data.Word(static_cast<uint32_t>(version));
        data.Word(2);
        data.Word(main);
        data.Word(menus);
        data.Publish();
        return chunk;
    }
    uint32_t Record(const char* name, uint32_t pages, uint32_t skeletons)
    {
        // Name and sprite list are appended before the record starts, so that its six words stay
        // contiguous.
        uint32_t n = data.Text(name);
        uint32_t sprites = data.List({3, 4});
        uint32_t at = data.Word(n);
        for (uint32_t v : {pages, sprites, skeletons, 0u, 0u}) data.Word(v);
        return at;
    }
    GroupData data;
};

TEST_F(TextureGroups, LoadRemapAndFind)
{
    // A zero offset means that an item is absent, as with the skeleton list of "Menus", so no real
    // item may start there.
    data.Word(0); // nothing sits at offset 0
    uint32_t chunk = Build(1);
    GR_TextureGroupSkeletonHooks hooks{};
    hooks.atlasPageCount = [](int32_t sprite) { return sprite == 7 ? 2 : 0; };
    hooks.atlasPageTexture = [](int32_t, int32_t page) { return 40 + page; };
    TextureGroup_SetSkeletonHooks(hooks);
    ASSERT_TRUE(TextureGroup_LoadChunk(data.At(chunk), data.Size() - chunk));
    ASSERT_EQ(TextureGroup_Count(), 2);
    const TextureGroup* main = TextureGroup_FindByName("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->textureCount, 2);
    EXPECT_EQ(main->spriteCount, 2);
    // Two listed pages plus the two atlas pages that the hooks report for sprite 7, with ids 40
    // and 41.
    ASSERT_EQ(main->textureArrayCount, 4);
    const int32_t pageIds[] = {10, 11, 12, 13, 14};
    TextureGroup_RemapTextures(pageIds, 5);
    // Page 0 becomes its id; page 5, the table's size, is past it and stays; atlas pages are
    // ids already.
    EXPECT_EQ(std::vector<int32_t>(main->textures, main->textures + 4), (std::vector<int32_t>{10, 5, 40, 41}));
    EXPECT_EQ(TextureGroup_FindByItem(11), TextureGroup_FindByName("Menus"));
    EXPECT_EQ(TextureGroup_FindByItem(41), main);
    EXPECT_EQ(TextureGroup_FindByItem(99), nullptr);
    EXPECT_EQ(TextureGroup_FindByName("main"), nullptr); // case-sensitive
    EXPECT_EQ(TextureGroup_FindByName(nullptr), nullptr);
}

TEST_F(TextureGroups, NewerVersionAndRecordsOutsideTheDataAreRefused)
{
    data.Word(0);
    uint32_t chunk = Build(2);
    EXPECT_FALSE(TextureGroup_LoadChunk(data.At(chunk), data.Size() - chunk));
    data.Patch(chunk, 1);
    data.Patch(chunk + 12, 0x7FFFFFF0u); // the second record's offset points past the end
    EXPECT_FALSE(TextureGroup_LoadChunk(data.At(chunk), data.Size() - chunk));
    // The first record was valid, but one bad record refuses the whole chunk and leaves no group
    // behind.
    EXPECT_EQ(TextureGroup_Count(), 0);
}

TEST_F(TextureGroups, EmbeddedImagesByExactNameOrSubstring)
{
    data.Word(0);
    uint32_t a = data.Text("particle_star");
    uint32_t b = data.Text("particle_ring");
    uint32_t image = data.Word(0x474E5089u);
    uint32_t chunk = data.Word(1);
    data.Word(2);
    // Entries are pairs of name offset and image offset. The second has no image, so it can still
    // be found by name but its data is null.
    for (uint32_t v : {a, image, b, 0u}) data.Word(v);
    data.Publish();
    ASSERT_TRUE(EmbeddedImage_LoadChunk(data.At(chunk), data.Size() - chunk));
    const EmbeddedImage* star = EmbeddedImage_Find("particle_star", false);
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->data, data.At(image));
    EXPECT_EQ(EmbeddedImage_Find("ring", false), nullptr);
    const EmbeddedImage* ring = EmbeddedImage_Find("ring", true);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->data, nullptr);
    EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);
    data.Patch(chunk, 2);
    EXPECT_FALSE(EmbeddedImage_LoadChunk(data.At(chunk), data.Size() - chunk));
}
} // namespace
