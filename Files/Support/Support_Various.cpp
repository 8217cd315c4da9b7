// Support_Various: small text routines shared by the text drawers.
#include "Files/Support/Support_Various.h"

#include "Files/Base/Utf8.h"
#include "Pondrel.h"

int32_t Text_HashToNewline(char* text)
{
    if (!text) return 0;
    if (Runner.version2Data) return Utf8_Length(text);
    // Code point by code point; the writer never runs ahead of the reader.
    const char* read = text;
    char* write = text;
    int32_t count = 0;
    bool afterBackslash = false;
    while (*read)
    {
        const char* from = read;
        const uint32_t code = Utf8_Decode(&read);
        if (code == '#')
        {
            if (afterBackslash)
                write[-1] = '#'; // the backslash becomes the '#'
            else
            {
                *write++ = '\n';
                ++count;
            }
            afterBackslash = false;
            continue;
        }
        // The bytes the decoder stepped over are copied as they are, so the writer never
        // overtakes the reader whatever the text holds.
        afterBackslash = code == '\\';
        while (from < read) *write++ = *from++;
        ++count;
    }
    *write = '\0';
    return count;
}
