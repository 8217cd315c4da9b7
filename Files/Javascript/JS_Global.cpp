// JS_Global: the object runtime's shared predicates: white space and radix digits.
#include "Files/Javascript/JS_Global.h"

#include <utf8proc.h>

namespace
{
const char LOWER_DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char UPPER_DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool IsWhiteSpaceCategory(utf8proc_category_t category)
{
    switch (category)
    {
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
        return true;
    default:
        return false;
    }
}
} // namespace

bool JS_IsWhiteSpace(uint32_t codePoint)
{
    switch (codePoint)
    {
    case 0x20:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x0B:
    case 0xA0:
    case 0x0C:
    case 0x2028:
        return true;
    default:
        break;
    }
    if (codePoint <= 0xA0) return false;
    // Code points past U+10FFFF take the table's first entry (Cn), which is not white space.
    if (codePoint >= 0x110000) return false;
    return IsWhiteSpaceCategory(utf8proc_category(static_cast<utf8proc_int32_t>(codePoint)));
}

int32_t JS_DigitValue(uint8_t byte, int32_t radix)
{
    for (int32_t i = 0; i < radix && i < 36; ++i)
        if (LOWER_DIGITS[i] == byte || UPPER_DIGITS[i] == byte) return i;
    return -1;
}

bool JS_IsRadixDigit(uint8_t byte, int32_t radix)
{
    return JS_DigitValue(byte, radix) >= 0;
}
