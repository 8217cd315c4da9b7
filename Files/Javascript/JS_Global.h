// JS_Global: the object runtime's shared predicates: white space and radix digits.
#pragma once

#include <cstdint>

// White space as the number grammar and the string trimming see it: the listed ASCII and
// Latin-1 code points, U+2028, and above U+00A0 every code point whose Unicode general
// category is Mc, Zs, Zl, Zp, Cc, Cf, Cs or Co.
bool JS_IsWhiteSpace(uint32_t codePoint);
// The value of a byte as a digit of the radix (2 to 36, either letter case), or -1.
int32_t JS_DigitValue(uint8_t byte, int32_t radix);
bool JS_IsRadixDigit(uint8_t byte, int32_t radix);
