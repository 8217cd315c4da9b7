// Utf8: decoding of one code point from UTF-8 text, without validation.
#pragma once

#include <cstdint>

// Code point returned for a sequence that the end of the text cuts short.
constexpr uint32_t UTF8_TRUNCATED = 0xFFFD;

// Decodes the code point at *cursor and advances the cursor past it. Lead bytes below
// 0x80 are one byte, 11110xxx four bytes, others with bit 0x20 set three bytes, the rest
// two; continuation bytes give their low six bits. A NUL is never stepped over as a
// continuation byte: the cursor stops on it and UTF8_TRUNCATED is returned.
uint32_t Utf8_Decode(const char** cursor);
