// Support_Various: small text routines shared by the text drawers, and the CSV reader.
#pragma once

#include <cstdint>

// Texts of old game data (without the version-2 flag) mark line breaks with '#': rewrites the
// text in place, '#' becoming a line feed and a backslash followed by '#' becoming '#'. Texts
// of newer data are left unchanged. Returns the number of code points of the result (0 for a
// null text).
int32_t Text_HashToNewline(char* text);

// ---- CSV ----------------------------------------------------------------------------------
// load_csv: a new grid of string cells, one row per line and one column per field of the first
// line, read from the save area or else the game's folder; -1 when there is no such file, it
// is empty or no grid can be made.
int32_t Csv_Load(const char* name);
// Lines end at LF, CR or CR LF; a text that ends in a single LF has an empty last line, one
// that ends in CR or CR LF has not.
int32_t Csv_CountLines(const char* text);
// Writes NULs over the breaks; a new cleared memory-manager array of the count line starts.
char** Csv_SplitLines(char* text, int32_t count);
// 1 plus the commas outside quoted fields.
int32_t Csv_CountFields(const char* line);
// Fills the grid's rows with the lines' fields (fields past the width are dropped).
bool Csv_FillGrid(char** lines, int32_t count, int32_t width, int32_t grid);
// The cell becomes a string of the text; a missing grid or text or a cell outside: nothing.
void Csv_SetCell(int32_t grid, int32_t column, int32_t row, const char* text);

// Vertex data copied into a buffer never needs its bytes swapped on this platform.
bool Graphics_VertexDataNeedsSwap();
