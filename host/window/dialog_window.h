// Dialog window: a small window of our own for the runner's dialogs that a message box cannot
// show (a text field, a hidden password field, two buttons, the text wrapped to the width).
#pragma once

#include <string>

namespace hostwin
{

struct DialogWindowLayout
{
    const char* caption = "";
    const char* text = "";       // shown above the fields, wrapped to the window's width
    bool centred = false;        // the text centred rather than left-aligned
    int fieldCount = 0;          // 0, 1 or 2 text fields
    const char* fieldLabels[2] = {nullptr, nullptr};
    const char* fieldTexts[2] = {"", ""};
    bool fieldHidden[2] = {false, false}; // a password field shows dots only
    const char* buttons[2] = {"OK", "Cancel"};
    int buttonCount = 2;
    // The glyphs: an RGBA image of 32 columns by 8 rows of 8 x 16 cells, one per 8-bit code,
    // white with the coverage in alpha, each glyph in the 8 x 12 top of its cell. Codes
    // outside 32..126 show as '?'. Null draws no text.
    const unsigned char* glyphImage = nullptr;
};

// Runs the dialog until a button is pressed (Return presses the first, Escape or closing the
// window the last); the fields' texts come back in fields. Returns the index of the button,
// or -1 when no window can be shown.
int DialogRunModal(const DialogWindowLayout& layout, std::string fields[2]);

// Opens the dialog beside the game and returns at once; its events are taken from the game's
// message pump, and onAnswer is called there when a button is pressed (the window is closed
// first). False when no window can be shown. Only one is open at a time: opening another
// closes the first without an answer.
using DialogAnswerFn = void (*)(int button, const std::string fields[2]);
bool DialogOpen(const DialogWindowLayout& layout, DialogAnswerFn onAnswer);
// Closes an open dialog without an answer.
void DialogClose();

} // namespace hostwin
