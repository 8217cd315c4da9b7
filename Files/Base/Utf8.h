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

// Writes the code point's bytes at *cursor and advances it: one byte below 0x80, two below
// 0x800, three below 0x10000, four otherwise (bits above 20 are dropped).
void Utf8_Encode(char** cursor, uint32_t codePoint);
// The number of bytes Utf8_Encode writes for the code point.
int Utf8_EncodedSize(uint32_t codePoint);
// Code points before the NUL, stepping by lead byte (0 for a null text).
int32_t Utf8_Length(const char* text);
// The position n code points on from text, or its NUL when fewer remain.
const char* Utf8_Advance(const char* text, int64_t n);
// Compares at most n code points: 0 when n matched (or n is 0), otherwise the difference
// of the first pair that differs, the end of a text counting as code point 0.
int Utf8_CompareN(const char* a, const char* b, int32_t n);
// Compares through a lower-case mapping that does not depend on the process locale; stops at
// the first pair that differs or at either end; the difference of the unmapped code points.
int Utf8_CompareNoCase(const char* a, const char* b);
// 0-based code-point index of the first match of the pattern in the text; -1 when there is
// none or when either text is missing or empty.
int32_t Utf8_IndexOf(const char* pattern, const char* text);
// The first byte position of the text where the pattern's code points match, or null (also
// for a missing or empty text). An empty pattern matches at the first byte.
const char* Utf8_FindSubstring(const char* text, const char* pattern);
// The last code point equal to c1 or c2, or null.
const char* Utf8_FindLastOf2(const char* text, uint32_t c1, uint32_t c2);

// The operations below make or change MemoryManager blocks; a null text counts as empty.
// Frees *result and makes a new text of count code points from the 0-based start (the
// count cut to what remains; a start at or beyond the end gives the empty text).
void Utf8_Substring(char** result, const char* text, int32_t start, int32_t count);
// Removes count code points from the 1-based position in place; nothing happens for a null
// text, a count <= 0 or a position outside the text.
void Utf8_DeleteInPlace(char* text, int32_t position, int32_t count);
// Frees *result and makes the text with the first (all: every) occurrence of the pattern
// replaced, left to right, replacements not searched again. An empty pattern never matches.
void Utf8_Replace(char** result, const char* text, const char* pattern, const char* replacement, bool all);
// Replaces *text by a new block holding it followed by add.
void Text_Append(char** text, const char* add);
