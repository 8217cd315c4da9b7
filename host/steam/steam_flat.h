// Store client layer, run-time binding: the library's flat C entry points behind our interfaces.
//
// The client object hands out adapters over the library's versioned interface accessors and its
// flat methods (each method found once by name; a missing one answers as without the store and
// is reported once). The library's callback data reaches us as bytes in its Linux layout
// (4-byte packing); ConvertCallback reads each field at its offset into our structures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "host/steam/steam_client.h"

namespace steam::flat
{
// Reports through the log hook (printf-style).
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Names looked up in an opened library.
class Symbols
{
  public:
    explicit Symbols(void* handle) : m_handle(handle) {}
    void* Find(const char* name) const;

  private:
    void* m_handle;
};

// The client object over the library's flat interfaces.
std::unique_ptr<Client> MakeClient(const Symbols& symbols);

// Converts the library's data of callback or call result `number` (size bytes at data) into
// our structure and runs `run` with it. False (nothing run) for numbers we do not know and for
// data shorter than its structure.
bool ConvertCallback(int32_t number, const uint8_t* data, size_t size, const std::function<void(const void*)>& run);
// The largest structure ConvertCallback reads (a zeroed buffer this size converts for any number).
constexpr size_t LARGEST_CALLBACK = 16384;
} // namespace steam::flat
