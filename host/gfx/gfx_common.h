// Graphics device layer: what the back ends share — the swap chain's bookkeeping (its back
// buffer, the fullscreen flag) and look-ups of objects by handle.
#pragma once

#include <cstdint>
#include <utility>

#include "host/gfx/gfx_device.h"

namespace gfx
{

// The object a handle names in a back end's table (keyed by handle id), or null.
template <typename Table>
auto FindByHandle(Table& table, uint32_t id) -> decltype(&table.begin()->second)
{
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

// Stores an object a back end has made in its table under the next handle id and counts it in
// `live`; gives the id.
template <typename Table, typename Object>
uint32_t AddByHandle(Table& table, uint32_t& next, uint64_t& live, Object&& object)
{
    const uint32_t id = next++;
    table[id] = std::forward<Object>(object);
    ++live;
    return id;
}

// A device whose swap chain is a back-buffer texture of its own plus a fullscreen flag. The
// back end makes the texture with the bind flags it needs and does what fullscreen means to
// its window.
class SwapChainDevice : public GfxDevice
{
public:
    bool HasSwapChain() const override { return m_swapChain; }
    GfxTexture BackBuffer() const override { return m_backBuffer; }
    bool GetFullscreenState() const override { return m_fullscreen; }

    GfxResult ResizeBuffers(int32_t width, int32_t height) override
    {
        if (!m_swapChain)
            return kErrInvalidCall;
        // The new buffer is made first: when it cannot be, the swap chain keeps the old one.
        GfxTexture made;
        GfxResult r = CreateTexture(BackBufferDesc(width, height, BackBufferBindFlags()), nullptr, 0, &made);
        if (Failed(r)) return r;
        DropBackBuffer();
        m_backBuffer = made;
        return kOk;
    }

    GfxResult SetFullscreenState(bool fullscreen) override
    {
        if (!m_swapChain)
            return kErrInvalidCall;
        GfxResult r = ApplyFullscreen(fullscreen);
        if (Failed(r))
            return r;
        m_fullscreen = fullscreen;
        return kOk;
    }

protected:
    // Bind flags of the back-buffer texture.
    virtual uint32_t BackBufferBindFlags() const = 0;
    // Puts the window into or out of fullscreen; a failure leaves the flag as it was.
    virtual GfxResult ApplyFullscreen(bool fullscreen) = 0;

    GfxResult MakeBackBuffer(int32_t width, int32_t height)
    {
        return CreateTexture(BackBufferDesc(width, height, BackBufferBindFlags()), nullptr, 0, &m_backBuffer);
    }
    // Releases the back-buffer texture (the swap chain itself stays).
    void DropBackBuffer()
    {
        if (m_backBuffer)
            ReleaseTexture(m_backBuffer);
        m_backBuffer = {};
    }
    // Makes the back buffer and marks the swap chain made.
    GfxResult OpenSwapChain(int32_t width, int32_t height)
    {
        GfxResult r = MakeBackBuffer(width, height);
        if (Failed(r))
            return r;
        m_swapChain = true;
        return kOk;
    }
    // Drops the back buffer and marks the swap chain gone.
    void CloseSwapChain()
    {
        DropBackBuffer();
        m_swapChain = false;
    }

    bool m_swapChain = false;
    bool m_fullscreen = false;
    GfxTexture m_backBuffer;
};

} // namespace gfx
