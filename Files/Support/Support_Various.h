// Support_Various: small text routines shared by the text drawers.
#pragma once

#include <cstdint>

// Texts of old game data (without the version-2 flag) mark line breaks with '#': rewrites the
// text in place, '#' becoming a line feed and a backslash followed by '#' becoming '#'. Texts
// of newer data are left unchanged. Returns the number of code points of the result (0 for a
// null text).
int32_t Text_HashToNewline(char* text);
