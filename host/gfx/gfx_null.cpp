// Null graphics device: objects live in memory; clears, uploads, copies and read-back work on
// the stored images, draws only count.
#include "host/gfx/gfx_null.h"

#include "host/gfx/gfx_common.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace gfx
{
namespace
{

// Large level blocks of released textures, kept for the next level of the same size: a game's
// texture pages come and go together (a room's or a whole session's), and fresh memory for
// each costs a page fault for every 4 KB written. The cache holds a bounded number of bytes;
// what it holds is freed when the process ends (the state is plain data, so blocks given
// back by objects destroyed after that are freed at once).
class LevelCache
{
public:
    // A kept block of exactly size bytes, still holding what its last level held, or null.
    static uint8_t* Take(size_t size)
    {
        // Give refuses blocks below this size, so no slot can match and the lock need not be
        // taken.
        if (size < kSmallest)
            return nullptr;
        Lock lock;
        // The match is on the exact size, so a caller never gets a block with spare room and can
        // hand the same size back to Give later.
        for (Slot& slot : s_slots)
            if (slot.block && slot.size == size)
            {
                // Emptying the slot under the lock is what keeps one block from being handed out
                // twice. A null block marks a free slot; the size left behind in it is ignored.
                uint8_t* block = std::exchange(slot.block, nullptr);
                s_held -= size;
                return block;
            }
        return nullptr;
    }
    // Keeps the block when it is large and there is room; frees it otherwise.
    static void Give(uint8_t* block, size_t size)
    {
        if (block && size >= kSmallest)
        {
            // The lock ends with this scope, so the std::free below runs outside it.
            Lock lock;
            // Two limits apply, 192 MiB and 16 slots. Levels of 2048 x 2048 at 4 bytes are 16 MiB
            // each, so twelve fit and a thirteenth is freed; levels of 4 MiB run out of slots
            // first, at 64 MiB.
            if (!s_closed && s_held + size <= kMostHeld)
                for (Slot& slot : s_slots)
                    if (!slot.block)
                    {
                        // Registered with the first block kept, so a process that keeps none has
                        // no exit hook. If std::atexit fails the flag stays false and the next
                        // kept block tries again.
                        if (!s_exitHook)
                            s_exitHook = std::atexit(Close) == 0;
                        slot = {size, block};
                        s_held += size;
                        return;
                    }
        }
        std::free(block);
    }

private:
    struct Slot
    {
        size_t size;
        uint8_t* block;
    };
    // Spins until the flag is free, with no sleeping. That suits the short slot searches done
    // under it; the acquire and release orders make one holder's slot changes visible to the next.
    struct Lock
    {
        Lock()
        {
            while (s_busy.test_and_set(std::memory_order_acquire))
                ;
        }
        ~Lock() { s_busy.clear(std::memory_order_release); }
    };
    // Runs at process exit. Setting s_closed under the same lock as the frees means that a later
    // Give sees the closed cache and frees its block instead of storing it where nobody would
    // collect it.
    static void Close()
    {
        Lock lock;
        s_closed = true;
        for (Slot& slot : s_slots)
            std::free(std::exchange(slot.block, nullptr));
        s_held = 0;
    }
    // 1 MiB: a 512 x 512 level at 4 bytes per pixel is exactly this size and is kept, a 512 x 256
    // one is not.
    static constexpr size_t kSmallest = size_t{1} << 20;
    static constexpr size_t kMostHeld = size_t{192} << 20;
    // Constant-initialised, and Slot has no destructor, so the array is usable before other static
    // objects are built and after they are destroyed.
    static inline Slot s_slots[16] = {};
    static inline size_t s_held = 0;
    static inline bool s_closed = false;
    static inline bool s_exitHook = false;
    static inline std::atomic_flag s_busy = ATOMIC_FLAG_INIT;
};

// The bytes of a texture level: zeroed memory, from the cache above or from calloc, whose
// large blocks arrive as fresh zero pages, so that a level is not written twice when it is
// made (once zeroed, then uploaded). A block from the cache is zeroed when its bytes are
// first used, and not at all when that use overwrites every one of them (an upload of the
// whole level).
class LevelBytes
{
public:
    // The initialisers run in the order the members are declared, and m_stale reads m_bytes, so
    // m_bytes must stay declared before m_stale.
    explicit LevelBytes(size_t size) : m_size(size), m_bytes(LevelCache::Take(size)), m_stale(m_bytes != nullptr)
    {
        // std::calloc may return null for a zero size. Asking for one byte instead makes null mean
        // out of memory and nothing else, while m_size still says 0.
        if (!m_bytes)
            m_bytes = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
        if (!m_bytes)
            throw std::bad_alloc();
    }
    // Delegates for the memory and then writes through Overwritten(), so a block from the cache is
    // not zeroed just before the copy covers it. other.data() zeroes the source first if it is
    // still stale.
    LevelBytes(const LevelBytes& other) : LevelBytes(other.m_size)
    {
        std::memcpy(Overwritten(), other.data(), m_size);
    }
    // The source is left with a null block and size 0, which its destructor can hand to Give
    // without effect. Being noexcept lets std::vector move levels instead of copying their bytes
    // when it grows.
    LevelBytes(LevelBytes&& other) noexcept
        : m_size(std::exchange(other.m_size, 0)), m_bytes(std::exchange(other.m_bytes, nullptr)),
          m_stale(std::exchange(other.m_stale, false))
    {
    }
    // Builds the copy first and then swaps it in, so a failed allocation leaves this level as it
    // was. The old block goes back through the cache when the temporary dies.
    LevelBytes& operator=(const LevelBytes& other)
    {
        if (this != &other)
            *this = LevelBytes(other);
        return *this;
    }
    // A swap, so nothing is freed here: the old block leaves with other and is given back when
    // that object is destroyed.
    LevelBytes& operator=(LevelBytes&& other) noexcept
    {
        std::swap(m_size, other.m_size);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_stale, other.m_stale);
        return *this;
    }
    ~LevelBytes() { LevelCache::Give(m_bytes, m_size); }

    size_t size() const { return m_size; }
    // Any access through here, and so through operator[], zeroes a stale block first. Code that
    // will overwrite the whole level and wants to avoid that cost must call Overwritten().
    uint8_t* data()
    {
        Zero();
        return m_bytes;
    }
    const uint8_t* data() const
    {
        Zero();
        return m_bytes;
    }
    uint8_t& operator[](size_t i) { return data()[i]; }
    const uint8_t& operator[](size_t i) const { return data()[i]; }
    // The bytes for a caller that writes every one of them before anything reads them.
    uint8_t* Overwritten()
    {
        m_stale = false;
        return m_bytes;
    }

private:
    // Const because reading through a const level must also see zeros, which is why m_stale is
    // mutable. The flag drops after the first call, so bytes written later are not wiped.
    void Zero() const
    {
        if (m_stale)
        {
            std::memset(m_bytes, 0, m_size);
            m_stale = false;
        }
    }
    size_t m_size;
    uint8_t* m_bytes;
    mutable bool m_stale; // a block from the cache, not zeroed yet
};

// The pixels of levels[0] are only current when clearPending is false. Code that reads or partly
// writes that level calls Settle() first; code that replaces all of it drops the flag instead.
struct NullTexture
{
    GfxTextureDesc desc;
    std::vector<LevelBytes> levels; // top row first, packed rows
    // A clear of the first level not yet written out: its pixel fills the level when the
    // pixels are next read or partly written (a frame clears its targets several times and
    // seldom reads them, so the fill is left until something looks).
    bool clearPending = false;
    uint8_t clearPixel[4] = {};

    // Writes out a pending clear.
    void Settle()
    {
        if (!clearPending)
            return;
        // The flag drops before the early return, so a level with no whole pixel does not stay
        // pending.
        clearPending = false;
        auto& level = levels[0];
        // Rounded down to whole 4-byte pixels. When bytes are left over, data() is used below so
        // that the tail reads as zero and not as a cached block's old contents.
        const size_t bytes = level.size() / 4 * 4;
        if (bytes == 0)
            return;
        // The first pixel, then the filled part copied onto the rest, doubling each time.
        uint8_t* dst = bytes == level.size() ? level.Overwritten() : level.data();
        std::memcpy(dst, clearPixel, 4);
        for (size_t filled = 4; filled < bytes;)
        {
            // The chunk is never longer than what is filled, so source and destination do not
            // overlap and memcpy is allowed. For 28 bytes, filled goes 4, 8, 16 and then 28, the
            // last chunk being cut to 12.
            const size_t chunk = std::min(filled, bytes - filled);
            std::memcpy(dst + filled, dst, chunk);
            filled += chunk;
        }
    }
};

// bytes gets its full size when the buffer is made and is not resized afterwards, so a pointer
// given out by Map or BufferData stays good until the buffer is released.
struct NullBuffer
{
    GfxBufferDesc desc;
    std::vector<uint8_t> bytes;
    bool mapped = false;
};


// Keeps resources in maps keyed by handle and the current bindings in m_state. Setters change
// m_state or only count the call, and Draw copies m_state to m_last for the NullDevice_ functions
// below. Results that a real device would produce come from m_options, so a caller can script
// failures.
class NullDevice final : public SwapChainDevice
{
public:
    explicit NullDevice(const NullDeviceOptions& options) : m_options(options) {}
    ~NullDevice() override { ReleaseDevice(); }

    // Read at the moment of each call, so a change made through NullDevice_Options takes effect at
    // once.
    NullDeviceOptions m_options;
    // The bindings as they stand now; m_last is the copy taken at the latest draw. Releasing a
    // texture or the device edits m_state and leaves m_last alone.
    NullDrawRecord m_state;
    NullDrawRecord m_last;
    bool m_hasLast = false;
    // -1 until the first Present on a swap chain.
    int32_t m_lastInterval = -1;
    // Index into the scripted present results. It is not reset with the device or the swap chain,
    // so a script runs on across re-creation.
    int m_presentCalls = 0;

    // ---- device ----
    GfxResult CreateDevice(GfxDriver driver, const int32_t* levels, int count, int32_t* obtained) override
    {
        // The scripted result for the driver kind comes before the argument checks, so a scripted
        // failure is returned even for a bad level list.
        GfxResult r = driver == GfxDriver::Hardware ? m_options.hardwareResult : m_options.warpResult;
        if (Failed(r))
            return r;
        if (count <= 0 || levels == nullptr)
            return kErrInvalidArg;
        // One unknown level refuses the whole list, even if others in it are known: with
        // highestKnownLevel 5, the list 6, 5 fails and the list 5 succeeds with level 5.
        for (int i = 0; i < count; ++i)
            if (levels[i] > m_options.highestKnownLevel)
                return kErrInvalidArg;
        // Done after all checks, so a failed call leaves an existing device and its objects in
        // place.
        ReleaseDevice();
        m_device = true;
        m_level = levels[0];
        if (obtained)
            *obtained = m_level;
        return kOk;
    }
    bool HasDevice() const override { return m_device; }
    // Drops every object at once and so sets the live counts to zero by hand. The running totals,
    // such as draws and uploads, are kept, and m_next is not rewound. Calling it with no device is
    // harmless, and the destructor relies on it.
    void ReleaseDevice() override
    {
        m_textures.clear();
        m_buffers.clear();
        m_states.clear();
        m_swapChain = false;
        m_backBuffer = {};
        m_device = false;
        m_state = NullDrawRecord{};
        m_stats.liveTextures = m_stats.liveBuffers = m_stats.liveStates = 0;
    }
    int32_t FeatureLevel() const override { return m_level; }
    int32_t MaxTextureSize() const override { return 16384; }
    uint32_t CheckMultisampleQualityLevels(GfxFormat format, int32_t samples) override
    {
        if (!m_device || FormatBytesPerPixel(format) == 0 || samples < 1)
            return 0;
        // One quality level for each sample count up to the limit: with maxSamples 4, asking for 4
        // gives 1 and asking for 8 gives 0.
        return samples <= m_options.maxSamples ? 1 : 0;
    }
    const char* AdapterDescription() const override { return "null device"; }
    GfxResult DeviceRemovedReason() const override { return kOk; }
    void MakeCurrent() override {}

    // ---- swap chain ----
    GfxResult CreateSwapChain(SDL_Window*, int32_t width, int32_t height, bool fullscreen) override
    {
        if (!m_device)
            return kErrInvalidCall;
        // The old chain goes before the new one is opened, so a failure below does not bring it
        // back.
        ReleaseSwapChain();
        GfxResult r = OpenSwapChain(width, height);
        if (Failed(r))
            return r;
        m_fullscreen = fullscreen;
        return kOk;
    }
    void ReleaseSwapChain() override { CloseSwapChain(); }
    GfxResult Present(int32_t interval) override
    {
        if (!m_swapChain)
            return kErrInvalidCall;
        m_lastInterval = interval;
        ++m_stats.presents;
        // The call is counted and its interval recorded even when the scripted result is a
        // failure. With two scripted results, the first two calls return them and the third
        // returns kOk.
        int call = m_presentCalls++;
        if (m_options.presentResults && call < m_options.presentResultCount)
            return m_options.presentResults[call];
        return kOk;
    }
    void SetVSync(bool) override {}
    GfxResult GetContainingOutput(GfxOutputInfo* info) override
    {
        if (!m_swapChain)
            return kErrInvalidCall;
        if (Failed(m_options.containingOutputResult))
            return m_options.containingOutputResult;
        return GetOutputInfo(0, info);
    }
    // Does not wait; the hook, if set, runs in place of the wait and is given waitUser.
    GfxResult WaitForVBlank() override
    {
        if (m_options.onWaitForVBlank)
            m_options.onWaitForVBlank(m_options.waitUser);
        return kOk;
    }
    GfxResult GetOutputInfo(int32_t output, GfxOutputInfo* info) override
    {
        // There is one output, number 0. A caller that counts outputs upward stops at kErrNotFound
        // for 1.
        if (output != 0)
            return kErrNotFound;
        if (info)
        {
            info->desktopRight = m_options.desktopWidth;
            info->desktopBottom = m_options.desktopHeight;
            info->refreshRate = m_options.refreshRate;
            info->index = 0;
        }
        return kOk;
    }

    // ---- textures ----
    GfxResult CreateTexture(const GfxTextureDesc& desc, const void* data, uint32_t rowPitch,
                            GfxTexture* out) override
    {
        // Cleared before the checks, so a failed call leaves the caller with an empty handle and
        // not an old one.
        if (out)
            *out = {};
        if (!m_device || out == nullptr)
            return kErrInvalidCall;
        if (desc.width <= 0 || desc.height <= 0 || desc.mipLevels < 1 || desc.width > 16384 ||
            desc.height > 16384 || desc.sampleCount < 1)
            return kErrInvalidArg;
        int bpp = FormatBytesPerPixel(desc.format);
        // Block formats have no whole byte count per pixel, so they are recognised by name and
        // sized by blocks instead.
        bool block = desc.format == GfxFormat::BC1 || desc.format == GfxFormat::BC2 ||
                     desc.format == GfxFormat::BC3;
        if (bpp == 0 && !block)
            return kErrInvalidArg;
        NullTexture t;
        t.desc = desc;
        // Memory for every level is made whether or not data is given; without data the levels
        // read as zero. sampleCount does not enter the size: one value is stored per pixel.
        for (int l = 0; l < desc.mipLevels; ++l)
        {
            int w = LevelSize(desc.width, l), h = LevelSize(desc.height, l);
            t.levels.emplace_back(block ? BlockImageBytes(desc.format, w, h)
                                        : static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bpp));
        }
        if (data && block)
        {
            // The block rows as given, packed per level.
            const uint8_t* src = static_cast<const uint8_t*>(data);
            uint32_t pitch = rowPitch ? rowPitch : BlockRowPitch(desc.format, desc.width);
            for (int l = 0; l < desc.mipLevels; ++l)
            {
                int w = LevelSize(desc.width, l), h = LevelSize(desc.height, l);
                uint32_t packed = BlockRowPitch(desc.format, w);
                // Rows of blocks, each four pixels high and rounded up: a height of 5 has two, a
                // height of 1 still has one.
                for (int row = 0; row < (h + 3) / 4; ++row)
                    std::memcpy(&t.levels[l][static_cast<size_t>(row) * packed], src + static_cast<size_t>(row) * pitch,
                                packed);
                src += static_cast<size_t>(pitch) * ((h + 3) / 4);
                // The source pitch halves with each level but stays at least one block. A
                // 16-pixel-wide BC1 image with 8-byte blocks goes 32, 16, 8, and then 8 again for
                // the 2-pixel level, which still needs a whole block.
                pitch = std::max<uint32_t>(static_cast<uint32_t>(FormatBlockBytes(desc.format)), pitch / 2);
            }
        }
        if (data && bpp > 0)
        {
            const uint8_t* src = static_cast<const uint8_t*>(data);
            // Taken as given, with no packed default for 0 as the block formats have.
            uint32_t pitch = rowPitch;
            for (int l = 0; l < desc.mipLevels; ++l)
            {
                size_t w = static_cast<size_t>(LevelSize(desc.width, l));
                size_t h = static_cast<size_t>(LevelSize(desc.height, l));
                for (size_t y = 0; y < h; ++y)
                    std::memcpy(&t.levels[l][y * w * bpp], src + y * pitch, w * bpp);
                // The levels follow each other in the source, so the next starts after h rows at
                // this level's pitch. The stored rows are packed whatever that pitch is.
                src += pitch * h;
                pitch = std::max<uint32_t>(static_cast<uint32_t>(bpp), pitch / 2);
            }
        }
        // Moved, so the level blocks change owner without their bytes being copied.
        out->id = AddByHandle(m_textures, m_next, m_stats.liveTextures, std::move(t));
        return kOk;
    }
    void ReleaseTexture(GfxTexture texture) override
    {
        // erase returns 0 for an unknown or already released handle, so a double release does not
        // lower the live count twice.
        if (m_textures.erase(texture.id))
            --m_stats.liveTextures;
        // The handle is also taken out of the current bindings, so that later draw records do not
        // name a texture that is gone.
        for (auto& t : m_state.textures)
            if (t == texture)
                t = {};
        for (auto& t : m_state.renderTargets)
            if (t == texture)
                t = {};
        if (m_state.depth == texture)
            m_state.depth = {};
    }
    bool GetTextureDesc(GfxTexture texture, GfxTextureDesc* out) const override
    {
        auto it = m_textures.find(texture.id);
        if (it == m_textures.end())
            return false;
        if (out)
            *out = it->second.desc;
        return true;
    }
    GfxResult UpdateTexture(GfxTexture texture, int32_t level, int32_t x, int32_t y, int32_t width,
                            int32_t height, const void* data, uint32_t rowPitch) override
    {
        NullTexture* t = Find(texture);
        if (!t || data == nullptr || !LevelRegionValid(t->desc, level, x, y, width, height))
            return kErrInvalidArg;
        int lw = LevelSize(t->desc.width, level);
        int bpp = FormatBytesPerPixel(t->desc.format);
        ++m_stats.textureUploads;
        // An upload of the whole level writes every byte of it: what was there before (a
        // pending clear, or the zero bytes of a new level) is never looked at.
        const bool wholeLevel = bpp > 0 && FormatBlockBytes(t->desc.format) == 0 && x == 0 && y == 0 &&
                                width == lw && height == LevelSize(t->desc.height, level);
        // Only the first level can have a pending clear. A partial upload must write it out first,
        // because a later Settle() would paint over the new pixels; a full upload drops it for the
        // same reason.
        if (level == 0)
        {
            if (wholeLevel)
                t->clearPending = false;
            else
                t->Settle();
        }
        if (int32_t blockBytes = FormatBlockBytes(t->desc.format))
        {
            // Blocks cover 4 x 4 pixels and cannot be split, so the region has to start on a
            // multiple of 4.
            if ((x & 3) || (y & 3))
                return kErrInvalidArg;
            const uint8_t* src = static_cast<const uint8_t*>(data);
            uint32_t packed = BlockRowPitch(t->desc.format, lw);
            uint32_t rowBytes = BlockRowPitch(t->desc.format, width);
            uint32_t pitch = rowPitch ? rowPitch : rowBytes;
            // The offset counts whole blocks. In a 64-pixel-wide BC1 level a block row is 16 x 8 =
            // 128 bytes, so x 8, y 4 starts at 1 x 128 + 2 x 8 = 144.
            for (int r = 0; r < (height + 3) / 4; ++r)
                std::memcpy(&t->levels[level][static_cast<size_t>(y / 4 + r) * packed + static_cast<size_t>(x / 4) * blockBytes],
                            src + static_cast<size_t>(r) * pitch, rowBytes);
            return kOk;
        }
        if (bpp == 0)
            return kOk;
        const uint8_t* src = static_cast<const uint8_t*>(data);
        // Overwritten() is allowed only because wholeLevel proves that the loop writes each byte.
        // A partial upload takes data(), so the pixels around the region are zero and not a cached
        // block's leftovers.
        uint8_t* dst = wholeLevel ? t->levels[level].Overwritten() : t->levels[level].data();
        // The source starts at the region's own corner, the destination at its place in the level:
        // with a width of 8 and 4 bytes per pixel, x 2, y 1 starts at (1 x 8 + 2) x 4 = 40.
        for (int r = 0; r < height; ++r)
            std::memcpy(dst + (static_cast<size_t>(y + r) * lw + x) * bpp, src + static_cast<size_t>(r) * rowPitch,
                        static_cast<size_t>(width) * bpp);
        return kOk;
    }
    GfxResult CopyTextureRegion(GfxTexture dest, int32_t dx, int32_t dy, GfxTexture src, int32_t sx,
                                int32_t sy, int32_t width, int32_t height) override
    {
        NullTexture* d = Find(dest);
        NullTexture* s = Find(src);
        // Formats need only agree in bytes per pixel. The bytes are copied raw, so no channels are
        // swapped between two formats of equal size.
        if (!d || !s || FormatBytesPerPixel(d->desc.format) != FormatBytesPerPixel(s->desc.format))
            return kErrInvalidArg;
        if (!Inside(s->desc, sx, sy, width, height) || !Inside(d->desc, dx, dy, width, height))
            return kErrInvalidArg;
        int bpp = FormatBytesPerPixel(d->desc.format);
        s->Settle();
        // The destination is settled too, since the copy may cover only part of it and the cleared
        // pixels around it must be there.
        d->Settle();
        // Each row passes through this buffer because dest and src may be the same texture, and
        // memcpy must not be given overlapping ranges.
        std::vector<uint8_t> row(static_cast<size_t>(width) * bpp);
        for (int r = 0; r < height; ++r)
        {
            std::memcpy(row.data(), &s->levels[0][(static_cast<size_t>(sy + r) * s->desc.width + sx) * bpp], row.size());
            std::memcpy(&d->levels[0][(static_cast<size_t>(dy + r) * d->desc.width + dx) * bpp], row.data(), row.size());
        }
        return kOk;
    }
    // The levels hold one value per pixel whatever the sample count, so a resolve is a plain copy
    // of the first level.
    GfxResult ResolveTexture(GfxTexture dest, GfxTexture src) override
    {
        NullTexture* d = Find(dest);
        NullTexture* s = Find(src);
        if (!d || !s || d->desc.width != s->desc.width || d->desc.height != s->desc.height)
            return kErrInvalidArg;
        s->Settle();
        d->levels[0] = s->levels[0];
        // The destination's own pending clear is older than the copy; left set, it would later
        // wipe the resolved pixels.
        d->clearPending = false;
        return kOk;
    }
    GfxResult ReadTexture(GfxTexture texture, int32_t x, int32_t y, int32_t width, int32_t height,
                          void* dest, uint32_t rowPitch) override
    {
        NullTexture* t = Find(texture);
        if (!t || dest == nullptr || !Inside(t->desc, x, y, width, height))
            return kErrInvalidArg;
        // The row arithmetic below assumes 4 bytes per pixel. The bytes come out in their stored
        // order, with no conversion between the two formats.
        if (t->desc.format != GfxFormat::RGBA8 && t->desc.format != GfxFormat::BGRA8)
            return kErrInvalidArg;
        t->Settle();
        uint8_t* out = static_cast<uint8_t*>(dest);
        // Each row is written rowPitch bytes after the last, and padding between rows in dest is
        // left untouched.
        for (int r = 0; r < height; ++r)
            std::memcpy(out + static_cast<size_t>(r) * rowPitch,
                        &t->levels[0][(static_cast<size_t>(y + r) * t->desc.width + x) * 4],
                        static_cast<size_t>(width) * 4);
        return kOk;
    }

    // ---- buffers ----
    GfxResult CreateBuffer(const GfxBufferDesc& desc, const void* data, GfxBuffer* out) override
    {
        if (out)
            *out = {};
        if (!m_device || out == nullptr)
            return kErrInvalidCall;
        if (!BufferDescValid(desc, data))
            return kErrInvalidArg;
        NullBuffer b;
        b.desc = desc;
        // Zeroed first, so a buffer made without data has defined contents.
        b.bytes.assign(desc.byteWidth, 0);
        if (data)
            std::memcpy(b.bytes.data(), data, desc.byteWidth);
        out->id = AddByHandle(m_buffers, m_next, m_stats.liveBuffers, std::move(b));
        return kOk;
    }
    void ReleaseBuffer(GfxBuffer buffer) override
    {
        if (m_buffers.erase(buffer.id))
            --m_stats.liveBuffers;
    }
    // Gives the stored bytes themselves, for dynamic buffers that are not already mapped, and null
    // otherwise. The map mode is ignored, so earlier contents are still there. The upload is
    // counted here, not at Unmap.
    void* Map(GfxBuffer buffer, GfxMap) override
    {
        auto it = m_buffers.find(buffer.id);
        if (it == m_buffers.end() || it->second.desc.usage != GfxUsage::Dynamic || it->second.mapped)
            return nullptr;
        it->second.mapped = true;
        ++m_stats.bufferUploads;
        return it->second.bytes.data();
    }
    void Unmap(GfxBuffer buffer) override
    {
        auto it = m_buffers.find(buffer.id);
        if (it != m_buffers.end())
            it->second.mapped = false;
    }
    GfxResult UpdateBuffer(GfxBuffer buffer, const void* data, uint32_t bytes) override
    {
        auto it = m_buffers.find(buffer.id);
        if (it == m_buffers.end() || data == nullptr || !BufferUpdatable(it->second.desc))
            return kErrInvalidArg;
        // Writes from the start of the buffer and cuts the count to its size: 100 bytes sent to a
        // 64-byte buffer store 64, and the call still succeeds.
        std::memcpy(it->second.bytes.data(), data, std::min<size_t>(bytes, it->second.bytes.size()));
        ++m_stats.bufferUploads;
        return kOk;
    }

    // ---- states, programs, layouts ----
    GfxResult NewState(uint32_t* out)
    {
        *out = 0;
        // The handle is already 0 at this point, so a caller that ignores the error holds no
        // object.
        if (!m_device)
            return kErrInvalidCall;
        *out = AddByHandle(m_states, m_next, m_stats.liveStates, true);
        return kOk;
    }
    // States, programs and input layouts share m_states and one live count, so this serves all
    // their release calls. An unknown id changes nothing.
    void DropState(uint32_t id)
    {
        if (m_states.erase(id))
            --m_stats.liveStates;
    }
    GfxResult CreateBlendState(const GfxBlendDesc&, GfxBlendState* out) override { return NewState(&out->id); }
    GfxResult CreateDepthStencilState(const GfxDepthStencilDesc&, GfxDepthStencilState* out) override { return NewState(&out->id); }
    GfxResult CreateRasterizerState(const GfxRasterizerDesc&, GfxRasterizerState* out) override { return NewState(&out->id); }
    GfxResult CreateSamplerState(const GfxSamplerDesc&, GfxSamplerState* out) override { return NewState(&out->id); }
    void ReleaseBlendState(GfxBlendState s) override { DropState(s.id); }
    void ReleaseDepthStencilState(GfxDepthStencilState s) override { DropState(s.id); }
    void ReleaseRasterizerState(GfxRasterizerState s) override { DropState(s.id); }
    void ReleaseSamplerState(GfxSamplerState s) override { DropState(s.id); }
    // The text is checked before the device, so bad code gives kErrInvalidArg even with no device.
    // The program is neither compiled nor kept; only its handle is.
    GfxResult CreateVertexShader(const void* code, size_t size, GfxVertexShader* out) override
    {
        out->id = 0;
        return IsProgramText(code, size) ? NewState(&out->id) : kErrInvalidArg;
    }
    GfxResult CreatePixelShader(const void* code, size_t size, GfxPixelShader* out) override
    {
        out->id = 0;
        return IsProgramText(code, size) ? NewState(&out->id) : kErrInvalidArg;
    }
    void ReleaseVertexShader(GfxVertexShader s) override { DropState(s.id); }
    void ReleasePixelShader(GfxPixelShader s) override { DropState(s.id); }
    const char* LastShaderLog() const override { return "the program is not GLSL text"; }
    // Only the presence of elements is checked; they are not read, and the vertex shader is not
    // matched against them.
    GfxResult CreateInputLayout(const GfxInputElement* elements, int count, GfxVertexShader,
                                GfxInputLayout* out) override
    {
        out->id = 0;
        return elements && count > 0 ? NewState(&out->id) : kErrInvalidArg;
    }
    void ReleaseInputLayout(GfxInputLayout l) override { DropState(l.id); }

    // ---- binding ----
    void SetVertexBuffer(GfxBuffer buffer, uint32_t stride, uint32_t offset) override
    {
        m_state.vertexBuffer = buffer;
        m_state.stride = stride;
        m_state.byteOffset = offset;
    }
    void SetPrimitive(GfxPrimitive kind) override { m_state.primitive = kind; }
    void SetInputLayout(GfxInputLayout layout) override { m_state.inputLayout = layout; }
    void SetVertexShader(GfxVertexShader s) override
    {
        m_state.vertexShader = s;
        ++m_stats.shaderSets;
    }
    void SetPixelShader(GfxPixelShader s) override
    {
        m_state.pixelShader = s;
        ++m_stats.shaderSets;
    }
    void SetVSConstantBuffer(int, GfxBuffer) override { ++m_stats.constantBufferSets; }
    void SetPSConstantBuffer(int, GfxBuffer) override { ++m_stats.constantBufferSets; }
    void SetTexture(int stage, GfxTexture texture) override
    {
        if (stage < 0 || stage > 7)
            return;
        m_state.textures[stage] = texture;
        ++m_stats.textureSets;
    }
    void SetSamplers(int, int count, const GfxSamplerState*) override
    {
        // Counts samplers, not calls: a call with 3 adds 3. A negative count is raised to 0 first,
        // since the cast to unsigned would turn -1 into a huge number.
        m_stats.samplerSets += static_cast<uint64_t>(std::max(count, 0));
    }
    void SetBlendState(GfxBlendState, const float*, uint32_t) override { ++m_stats.blendStateSets; }
    void SetDepthStencilState(GfxDepthStencilState, uint32_t) override { ++m_stats.depthStencilStateSets; }
    void SetRasterizerState(GfxRasterizerState) override { ++m_stats.rasterizerStateSets; }
    void SetRenderTargets(const GfxTexture* colour, int count, GfxTexture depth) override
    {
        // All four slots are rewritten on each call, so targets from an earlier call do not
        // linger: a count of 1 sets slot 0 and empties 1 to 3, and a null colour empties all four.
        for (int i = 0; i < 4; ++i)
            m_state.renderTargets[i] = (colour && i < count) ? colour[i] : GfxTexture{};
        m_state.depth = depth;
        ++m_stats.renderTargetSets;
    }
    void SetViewport(const GfxViewport& viewport) override
    {
        m_state.viewport = viewport;
        ++m_stats.viewportSets;
    }
    void SetScissorRect(const GfxRect& rect) override
    {
        m_state.scissor = rect;
        ++m_stats.scissorSets;
    }

    // ---- drawing ----
    void ClearRenderTarget(GfxTexture target, const float rgba[4]) override
    {
        NullTexture* t = Find(target);
        if (!t)
            return;
        // Counted for any known texture, but only the two 8-bit formats below have their pixels
        // changed.
        ++m_stats.clears;
        if (t->desc.format != GfxFormat::RGBA8 && t->desc.format != GfxFormat::BGRA8)
            return;
        // The whole first level takes the pixel: recorded now, written out when looked at.
        for (int c = 0; c < 4; ++c)
        {
            // Clamped first, because converting a float outside the range of uint8_t is undefined.
            // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 2.0 gives 255.
            float v = std::clamp(rgba[c], 0.0f, 1.0f);
            t->clearPixel[c] = static_cast<uint8_t>(v * 255.0f + 0.5f);
        }
        // A second clear before anything looks just replaces the pixel, so several clears cost one
        // fill.
        t->clearPending = true;
    }
    // Counts only; the stored bytes of the depth texture do not change. Flags of 0 ask for no
    // clear and are not counted.
    void ClearDepthStencil(GfxTexture depth, uint32_t flags, float, uint8_t) override
    {
        if (Find(depth) && flags != 0)
            ++m_stats.clears;
    }
    void Draw(uint32_t count, uint32_t first) override
    {
        ++m_stats.draws;
        m_stats.verticesDrawn += count;
        // The whole record is copied before the draw's own numbers are added, so later binding
        // changes do not alter what NullDevice_LastDraw shows.
        m_last = m_state;
        m_last.vertexCount = count;
        m_last.firstVertex = first;
        m_hasLast = true;
    }
    void Flush() override {}

    // Unlike Map, this works for any usage, mapped or not, and neither marks the buffer nor counts
    // an upload.
    const uint8_t* BufferData(GfxBuffer buffer, uint32_t* bytes)
    {
        auto it = m_buffers.find(buffer.id);
        if (it == m_buffers.end())
            return nullptr;
        if (bytes)
            *bytes = static_cast<uint32_t>(it->second.bytes.size());
        return it->second.bytes.data();
    }
    NullTexture* FindTexture(GfxTexture t) { return Find(t); }

private:
    NullTexture* Find(GfxTexture t) { return FindByHandle(m_textures, t.id); }
    uint32_t BackBufferBindFlags() const override { return kBindRenderTarget; }
    // There is no window mode to switch, so the change succeeds without doing anything.
    GfxResult ApplyFullscreen(bool) override { return kOk; }
    static bool Inside(const GfxTextureDesc& d, int x, int y, int w, int h) { return RectInsideTexture(d, x, y, w, h); }

    bool m_device = false;
    int32_t m_level = 0;
    // One counter serves all three maps. It starts at 1 because 0 is the handle value that failed
    // calls hand back.
    uint32_t m_next = 1;
    // Map entries do not move when others are added or erased, so a pointer from Find holds until
    // its own texture is released.
    std::map<uint32_t, NullTexture> m_textures;
    std::map<uint32_t, NullBuffer> m_buffers;
    // Only the key matters; the value is true for each entry.
    std::map<uint32_t, bool> m_states;
};

} // namespace

GfxDevice* CreateNullDevice() { return new NullDevice(NullDeviceOptions{}); }
// The device is made with new and belongs to the caller. The options are copied in, so later
// changes go through NullDevice_Options.
GfxDevice* CreateNullDevice(const NullDeviceOptions& options) { return new NullDevice(options); }

NullDeviceOptions* NullDevice_Options(GfxDevice* device)
{
    // Any other kind of device, or a null pointer, gives null here, and the functions below use
    // the same test.
    auto* d = dynamic_cast<NullDevice*>(device);
    return d ? &d->m_options : nullptr;
}

const NullDrawRecord* NullDevice_LastDraw(GfxDevice* device)
{
    auto* d = dynamic_cast<NullDevice*>(device);
    // Null until the first draw. The pointer leads into the device itself, so the next draw
    // overwrites what it shows; copy the record to compare two draws.
    return d && d->m_hasLast ? &d->m_last : nullptr;
}

const uint8_t* NullDevice_BufferData(GfxDevice* device, GfxBuffer buffer, uint32_t* bytes)
{
    auto* d = dynamic_cast<NullDevice*>(device);
    return d ? d->BufferData(buffer, bytes) : nullptr;
}

const uint8_t* NullDevice_TextureData(GfxDevice* device, GfxTexture texture, int32_t level, size_t* bytes)
{
    auto* d = dynamic_cast<NullDevice*>(device);
    NullTexture* t = d ? d->FindTexture(texture) : nullptr;
    if (!t || level < 0 || level >= static_cast<int32_t>(t->levels.size()))
        return nullptr;
    // A clear may still be only recorded, and the caller reads raw memory, so it is written out
    // first. The other levels cannot have one.
    if (level == 0)
        t->Settle();
    if (bytes)
        *bytes = t->levels[level].size();
    // Rows are packed, top row first, with no padding. The pointer reaches the live level, so
    // later uploads show through it, and it ends with the texture.
    return t->levels[level].data();
}

int32_t NullDevice_SyncInterval(GfxDevice* device)
{
    auto* d = dynamic_cast<NullDevice*>(device);
    // -1 means either that this is not a null device or that nothing has been presented yet.
    return d ? d->m_lastInterval : -1;
}

} // namespace gfx
