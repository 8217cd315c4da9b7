// Dialog window over SDL2: a renderer window with wrapped text, text fields and buttons.
#include "host/window/dialog_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "host/window/window.h"

namespace
{
constexpr int WIDTH = 480;
constexpr int PAD = 12;
constexpr int CELL_W = 8, CELL_H = 16, GLYPH_H = 12, LINE_H = 16;
constexpr int FIELD_H = 22, LABEL_W = 88, BUTTON_W = 90, BUTTON_H = 26;

struct Rect
{
    int x, y, w, h;
    bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct Dialog
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* glyphs = nullptr;
    hostwin::DialogWindowLayout layout;
    std::string caption;
    std::vector<std::string> lines;
    std::string fields[2];
    Rect fieldRects[2] = {};
    Rect buttonRects[2] = {};
    int focus = 0;
    int pressed = -1; // the button pressed, -1 while open
};

Dialog* s_open = nullptr; // the modeless dialog
hostwin::DialogAnswerFn s_onAnswer = nullptr;

// The text in lines of at most `columns` characters, broken at spaces where possible; each
// newline starts a new piece.
std::vector<std::string> Wrap(const std::string& text, size_t columns)
{
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;)
    {
        size_t end = text.find('\n', start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        do
        {
            if (piece.size() <= columns)
            {
                out.push_back(piece);
                break;
            }
            size_t cut = piece.rfind(' ', columns);
            if (cut == std::string::npos || cut == 0) cut = columns;
            out.push_back(piece.substr(0, cut));
            piece.erase(0, piece[cut] == ' ' ? cut + 1 : cut);
        } while (!piece.empty());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

void DrawText(Dialog& d, int x, int y, const std::string& text)
{
    if (!d.glyphs) return;
    for (unsigned char c : text)
    {
        if ((c & 0xC0) == 0x80) continue; // one cell per character
        const unsigned char code = c >= 32 && c <= 126 ? c : '?';
        SDL_Rect src{(code % 32) * CELL_W, (code / 32) * CELL_H, CELL_W, GLYPH_H};
        SDL_Rect dst{x, y, CELL_W, GLYPH_H};
        SDL_RenderCopy(d.renderer, d.glyphs, &src, &dst);
        x += CELL_W;
    }
}

int TextWidth(const std::string& text)
{
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n * CELL_W;
}

void Frame(SDL_Renderer* r, const Rect& rect, Uint8 fill)
{
    SDL_Rect box{rect.x, rect.y, rect.w, rect.h};
    SDL_SetRenderDrawColor(r, fill, fill, fill, 255);
    SDL_RenderFillRect(r, &box);
    SDL_SetRenderDrawColor(r, 90, 90, 90, 255);
    SDL_RenderDrawRect(r, &box);
}

void Render(Dialog& d)
{
    SDL_SetRenderDrawColor(d.renderer, 240, 240, 240, 255);
    SDL_RenderClear(d.renderer);
    if (d.glyphs) SDL_SetTextureColorMod(d.glyphs, 0, 0, 0);
    int y = PAD;
    for (const std::string& line : d.lines)
    {
        int x = d.layout.centred ? (WIDTH - TextWidth(line)) / 2 : PAD;
        DrawText(d, x, y, line);
        y += LINE_H;
    }
    for (int i = 0; i < d.layout.fieldCount; ++i)
    {
        const Rect& f = d.fieldRects[i];
        if (d.layout.fieldLabels[i]) DrawText(d, PAD, f.y + 5, d.layout.fieldLabels[i]);
        Frame(d.renderer, f, 255);
        std::string shown = d.layout.fieldHidden[i] ? std::string(static_cast<size_t>(TextWidth(d.fields[i]) / CELL_W), '*')
                                                  : d.fields[i];
        // The end of a long text stays in view.
        const size_t fits = static_cast<size_t>((f.w - 8) / CELL_W);
        std::string tail = shown;
        while (TextWidth(tail) / CELL_W > static_cast<int>(fits))
        {
            size_t at = 1;
            while (at < tail.size() && (static_cast<unsigned char>(tail[at]) & 0xC0) == 0x80)
                ++at;
            tail.erase(0, at);
        }
        DrawText(d, f.x + 4, f.y + 5, tail);
        if (i == d.focus)
        {
            SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
            const int cx = f.x + 4 + TextWidth(tail);
            SDL_RenderDrawLine(d.renderer, cx, f.y + 4, cx, f.y + f.h - 5);
        }
    }
    for (int i = 0; i < d.layout.buttonCount; ++i)
    {
        const Rect& b = d.buttonRects[i];
        Frame(d.renderer, b, i == 0 ? 215 : 225);
        const std::string label = d.layout.buttons[i] ? d.layout.buttons[i] : "";
        DrawText(d, b.x + (b.w - TextWidth(label)) / 2, b.y + 7, label);
    }
    SDL_RenderPresent(d.renderer);
}

void Destroy(Dialog* d)
{
    if (!d) return;
    SDL_StopTextInput();
    if (d->glyphs) SDL_DestroyTexture(d->glyphs);
    if (d->renderer) SDL_DestroyRenderer(d->renderer);
    if (d->window) SDL_DestroyWindow(d->window);
    delete d;
}

Dialog* Create(const hostwin::DialogWindowLayout& layout)
{
    if (!hostwin::HasDisplay()) return nullptr;
    auto* d = new Dialog;
    d->layout = layout;
    d->caption = layout.caption ? layout.caption : "";
    d->layout.caption = d->caption.c_str();
    d->lines = Wrap(layout.text ? layout.text : "", static_cast<size_t>((WIDTH - 2 * PAD) / CELL_W));
    for (int i = 0; i < 2; ++i)
        d->fields[i] = layout.fieldTexts[i] ? layout.fieldTexts[i] : "";
    int y = PAD + static_cast<int>(d->lines.size()) * LINE_H + (d->lines.empty() ? 0 : PAD / 2);
    for (int i = 0; i < std::min(layout.fieldCount, 2); ++i)
    {
        const int x = layout.fieldLabels[i] ? PAD + LABEL_W : PAD;
        d->fieldRects[i] = {x, y, WIDTH - PAD - x, FIELD_H};
        y += FIELD_H + 8;
    }
    d->layout.fieldCount = std::min(layout.fieldCount, 2);
    d->layout.buttonCount = std::clamp(layout.buttonCount, 1, 2);
    y += 4;
    for (int i = 0; i < d->layout.buttonCount; ++i)
        d->buttonRects[i] = {WIDTH - PAD - (d->layout.buttonCount - i) * (BUTTON_W + 8) + 8, y, BUTTON_W, BUTTON_H};
    const int height = y + BUTTON_H + PAD;

    d->window = SDL_CreateWindow(d->caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, height,
                                 SDL_WINDOW_SHOWN);
    if (d->window) d->renderer = SDL_CreateRenderer(d->window, -1, 0);
    if (!d->renderer && d->window) d->renderer = SDL_CreateRenderer(d->window, -1, SDL_RENDERER_SOFTWARE);
    if (!d->renderer)
    {
        Destroy(d);
        return nullptr;
    }
    if (layout.glyphImage)
    {
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(layout.glyphImage), 32 * CELL_W,
                                                                8 * CELL_H, 32, 32 * CELL_W * 4, SDL_PIXELFORMAT_RGBA32);
        if (image)
        {
            d->glyphs = SDL_CreateTextureFromSurface(d->renderer, image);
            SDL_FreeSurface(image);
            if (d->glyphs) SDL_SetTextureBlendMode(d->glyphs, SDL_BLENDMODE_BLEND);
        }
    }
    SDL_RaiseWindow(d->window);
    SDL_StartTextInput();
    Render(*d);
    return d;
}

// One event of the dialog's window; true when it belonged to the dialog.
bool Handle(Dialog& d, const SDL_Event& e)
{
    const Uint32 id = SDL_GetWindowID(d.window);
    switch (e.type)
    {
    case SDL_WINDOWEVENT:
        if (e.window.windowID != id) return false;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) d.pressed = d.layout.buttonCount - 1;
        break;
    case SDL_TEXTINPUT:
        if (e.text.windowID != id) return false;
        if (d.layout.fieldCount > 0) d.fields[d.focus] += e.text.text;
        break;
    case SDL_KEYDOWN:
        if (e.key.windowID != id) return false;
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) d.pressed = 0;
        else if (e.key.keysym.sym == SDLK_ESCAPE) d.pressed = d.layout.buttonCount - 1;
        else if (e.key.keysym.sym == SDLK_TAB && d.layout.fieldCount > 1) d.focus = (d.focus + 1) % d.layout.fieldCount;
        else if (e.key.keysym.sym == SDLK_BACKSPACE && d.layout.fieldCount > 0)
        {
            std::string& f = d.fields[d.focus];
            while (!f.empty() && (static_cast<unsigned char>(f.back()) & 0xC0) == 0x80)
                f.pop_back();
            if (!f.empty()) f.pop_back();
        }
        break;
    case SDL_KEYUP:
        if (e.key.windowID != id) return false;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID != id) return false;
        for (int i = 0; i < d.layout.fieldCount; ++i)
            if (d.fieldRects[i].Holds(e.button.x, e.button.y)) d.focus = i;
        for (int i = 0; i < d.layout.buttonCount; ++i)
            if (d.buttonRects[i].Holds(e.button.x, e.button.y)) d.pressed = i;
        break;
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
        if ((e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID) != id) return false;
        break;
    default: return false;
    }
    if (d.pressed < 0) Render(d);
    return true;
}

bool FilterModeless(const SDL_Event& e)
{
    if (!s_open || !Handle(*s_open, e)) return false;
    if (s_open->pressed >= 0)
    {
        Dialog* d = s_open;
        s_open = nullptr;
        hostwin::SetEventFilter(nullptr);
        const int button = d->pressed;
        std::string fields[2] = {d->fields[0], d->fields[1]};
        Destroy(d);
        if (s_onAnswer) s_onAnswer(button, fields);
    }
    return true;
}
} // namespace

namespace hostwin
{

int DialogRunModal(const DialogWindowLayout& layout, std::string fields[2])
{
    Dialog* d = Create(layout);
    if (!d) return -1;
    while (d->pressed < 0)
    {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        if (e.type == SDL_QUIT)
        {
            SDL_PushEvent(&e); // the game sees the quit once the dialog is gone
            d->pressed = d->layout.buttonCount - 1;
            break;
        }
        Handle(*d, e); // the game waits: events of its window are dropped meanwhile
    }
    const int pressed = d->pressed;
    fields[0] = d->fields[0];
    fields[1] = d->fields[1];
    Destroy(d);
    return pressed;
}

bool DialogOpen(const DialogWindowLayout& layout, DialogAnswerFn onAnswer)
{
    DialogClose();
    s_open = Create(layout);
    if (!s_open) return false;
    s_onAnswer = onAnswer;
    SetEventFilter(FilterModeless);
    return true;
}

void DialogClose()
{
    if (!s_open) return;
    Destroy(s_open);
    s_open = nullptr;
    SetEventFilter(nullptr);
}

} // namespace hostwin
