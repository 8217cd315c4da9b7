// InputQuery: the runner's own dialogs, modal and asynchronous, and their requests.
#include "Files/Debug/InputQuery.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Font/Font_BuiltinGlyphs.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Graphics/Graphics_Display.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "host/window/dialog_window.h"
#include "host/window/window.h"

namespace
{
const char* const INPUT_QUERY_FILE = "Files\\Debug\\InputQuery.cpp";

DialogAnswerer s_answerer = nullptr;
// The chain of dialog requests, newest first; the oldest is the one shown.
DialogRequestContext* s_chain = nullptr;
int32_t s_openRequest = -1;
int32_t s_openKind = -1; // the kind of the dialog on screen

std::string Text(const char* text)
{
    return text ? text : "";
}

// The default text as the dialog takes it.
std::string DefaultText(const char* text)
{
    return Dialog_CutText(text, DIALOG_DEFAULT_TEXT_MAX);
}

// Without a display the dialog is written on the standard error stream (never a password)
// and answered as cancelled.
void PrintDialog(const DialogShown& dialog)
{
    std::fprintf(stderr, "%s\n%s\n", dialog.caption.c_str(), dialog.text.c_str());
    if (dialog.kind == DIALOG_KIND_INPUT_QUERY && !dialog.defaultText.empty())
        std::fprintf(stderr, "%s\n", dialog.defaultText.c_str());
    if (dialog.kind == DIALOG_KIND_LOGIN && !dialog.defaultText.empty())
        std::fprintf(stderr, "Username: %s\n", dialog.defaultText.c_str());
    std::fflush(stderr);
}

// A question's dialog ends with the button that was chosen, and says so on the debug console.
void ReportQuestionEnd(bool yes)
{
    DebugConsole->Printf(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
}

// The answer of a dialog that no one can see: Cancel or No; a message's only button is OK.
DialogReply Unanswered(const DialogShown& dialog)
{
    DialogReply reply;
    reply.ok = dialog.kind == DIALOG_KIND_MESSAGE;
    return reply;
}

// The runner's own glyphs for the dialog window, painted once.
const unsigned char* GlyphImage()
{
    static std::vector<uint8_t> image;
    if (image.empty())
    {
        image.resize(static_cast<size_t>(OVERLAY_FONT_WIDTH) * OVERLAY_FONT_HEIGHT * 4);
        BuiltinGlyphs_PaintOverlay(image.data(), OVERLAY_FONT_WIDTH, OVERLAY_FONT_HEIGHT);
    }
    return image.data();
}

// The window layout of each kind.
hostwin::DialogWindowLayout WindowLayoutOf(const DialogShown& dialog)
{
    hostwin::DialogWindowLayout layout;
    layout.caption = dialog.caption.c_str();
    layout.text = dialog.text.c_str();
    layout.centred = dialog.modal;
    layout.glyphImage = GlyphImage();
    switch (dialog.kind)
    {
    case DIALOG_KIND_INPUT_QUERY:
        layout.fieldCount = 1;
        layout.fieldTexts[0] = dialog.defaultText.c_str();
        break;
    case DIALOG_KIND_QUESTION:
        layout.centred = true;
        layout.buttons[0] = "Yes";
        layout.buttons[1] = "No";
        break;
    case DIALOG_KIND_MESSAGE:
        layout.buttonCount = 1;
        layout.centred = false;
        break;
    case DIALOG_KIND_LOGIN:
        layout.caption = "Login";
        layout.text = "";
        layout.fieldCount = 2;
        layout.fieldLabels[0] = "Username";
        layout.fieldLabels[1] = "Password";
        layout.fieldTexts[0] = dialog.defaultText.c_str();
        layout.fieldTexts[1] = dialog.defaultPassword.c_str();
        layout.fieldHidden[1] = true;
        break;
    default: break;
    }
    return layout;
}

DialogReply ReplyFromWindow(int button, const std::string fields[2])
{
    DialogReply reply;
    reply.ok = button == 0;
    if (reply.ok)
    {
        reply.text = fields[0];
        reply.password = fields[1];
    }
    return reply;
}

// Runs a modal dialog: the answerer, else a window, else the text on the standard error
// stream and Cancel.
DialogReply RunModal(const DialogShown& dialog)
{
    GR_Display_BeforeDialog();
    DialogReply reply;
    if (s_answerer)
    {
        if (!s_answerer(dialog, &reply)) reply = Unanswered(dialog);
        return reply;
    }
    if (hostwin::HasDisplay())
    {
        if (dialog.kind == DIALOG_KIND_QUESTION)
        {
            const char* const buttons[] = {"Yes", "No"};
            int pressed = hostwin::ShowMessageBox(dialog.caption.c_str(), dialog.text.c_str(), buttons, 2);
            if (pressed >= 0)
            {
                reply.ok = pressed == 0;
                return reply;
            }
        }
        else
        {
            std::string fields[2];
            int pressed = hostwin::DialogRunModal(WindowLayoutOf(dialog), fields);
            if (pressed >= 0) return ReplyFromWindow(pressed, fields);
        }
    }
    PrintDialog(dialog);
    return Unanswered(dialog);
}

void WindowAnswered(int button, const std::string fields[2])
{
    Dialog_AnswerOpen(ReplyFromWindow(button, fields));
}

DialogRequestContext* FindPending(int32_t id)
{
    for (HttpRequestContext* r = HttpRequests; r; r = r->next)
        if (r->id == id && r->dialogMark == 1) return static_cast<DialogRequestContext*>(r);
    return nullptr;
}

void Unlink(DialogRequestContext* request)
{
    if (!request->inChain) return;
    for (DialogRequestContext** link = &s_chain; *link; link = &(*link)->nextDialog)
        if (*link == request)
        {
            *link = request->nextDialog;
            break;
        }
    request->nextDialog = nullptr;
    request->inChain = false;
    if (s_openRequest == request->id)
    {
        s_openRequest = -1;
        hostwin::DialogClose();
    }
}

// The completion of a dialog request: its async_load map, then the next dialog shown.
int32_t DialogProcess(HttpRequestContext* base, void*, int32_t* asyncLoad)
{
    auto* request = static_cast<DialogRequestContext*>(base);
    const int32_t map = DsMap_Create();
    DsMap_AddKeyNumber(map, "id", request->id);
    switch (request->kind)
    {
    case DIALOG_KIND_INPUT_QUERY:
    case DIALOG_KIND_QUESTION:
        DsMap_AddKeyString(map, "result", request->answer.c_str());
        DsMap_AddKeyNumber(map, "value", std::atof(request->answer.c_str()));
        break;
    case DIALOG_KIND_LOGIN:
        DsMap_AddKeyString(map, "username", request->answer.c_str());
        DsMap_AddKeyString(map, "password", request->password.c_str());
        break;
    default: break;
    }
    DsMap_AddKeyNumber(map, "status", request->answerCode);
    *asyncLoad = map;
    Unlink(request);
    Dialog_ShowNext();
    return DIALOG_EVENT_SUBTYPE;
}

int32_t MakeRequest(int32_t kind, const char* caption, const char* text, const char* defaultText)
{
    auto* request = new DialogRequestContext(kind, caption, text, defaultText);
    const int32_t id = request->id;
    const bool alone = s_chain == nullptr;
    request->nextDialog = s_chain;
    request->inChain = true;
    s_chain = request;
    if (alone) Dialog_ShowNext();
    return id;
}
} // namespace

DialogRequestContext::DialogRequestContext(int32_t kind_, const char* caption_, const char* text_,
                                           const char* defaultText_)
    : HttpRequestContext(nullptr, 0, DialogProcess, nullptr, nullptr, true), kind(kind_), caption(Text(caption_)),
      text(Text(text_)), defaultText(DefaultText(defaultText_))
{
    dialogMark = 1;
}

DialogRequestContext::~DialogRequestContext()
{
    Unlink(this);
}

void InputQuery_SetAnswerer(DialogAnswerer answerer)
{
    s_answerer = answerer;
}

std::string Dialog_CutText(const char* text, size_t maxBytes)
{
    std::string s = text ? text : "";
    if (s.size() <= maxBytes) return s;
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    s.resize(cut);
    return s;
}

bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, char** result)
{
    DialogShown dialog;
    dialog.kind = DIALOG_KIND_INPUT_QUERY;
    dialog.modal = true;
    dialog.caption = Text(caption);
    dialog.text = Text(prompt);
    dialog.defaultText = DefaultText(defaultText);
    DialogReply reply = RunModal(dialog);
    if (!reply.ok) return false;
    if (result)
    {
        MemoryManager::Free(*result);
        *result = static_cast<char*>(MemoryManager::Alloc(reply.text.size() + 1, INPUT_QUERY_FILE, __LINE__, false));
        std::memcpy(*result, reply.text.c_str(), reply.text.size() + 1);
    }
    return true;
}

namespace
{
// A modal dialog of the kind with its caption and text, and no fields.
DialogShown ModalDialog(int32_t kind, const char* caption, const char* text)
{
    DialogShown dialog;
    dialog.kind = kind;
    dialog.modal = true;
    dialog.caption = Text(caption);
    dialog.text = Text(text);
    return dialog;
}
} // namespace

bool Dialog_Question(const char* caption, const char* text)
{
    const bool yes = RunModal(ModalDialog(DIALOG_KIND_QUESTION, caption, text)).ok;
    ReportQuestionEnd(yes);
    return yes;
}

void Dialog_Message(const char* caption, const char* text)
{
    RunModal(ModalDialog(DIALOG_KIND_MESSAGE, caption, text));
}

int32_t Dialog_InputQueryAsync(const char* caption, const char* prompt, const char* defaultText)
{
    return MakeRequest(DIALOG_KIND_INPUT_QUERY, caption, prompt, defaultText);
}
int32_t Dialog_QuestionAsync(const char* caption, const char* text)
{
    return MakeRequest(DIALOG_KIND_QUESTION, caption, text, nullptr);
}
int32_t Dialog_MessageAsync(const char* caption, const char* text)
{
    return MakeRequest(DIALOG_KIND_MESSAGE, caption, text, nullptr);
}
int32_t Dialog_LoginAsync(const char* userName, const char* password)
{
    return MakeRequest(DIALOG_KIND_LOGIN, userName, password, nullptr);
}
int32_t Dialog_ShowMessageAsync(const char* caption, const char* text)
{
    GR_Display_BeforeDialog();
    return Dialog_MessageAsync(caption, text);
}
int32_t Dialog_ShowQuestionAsync(const char* caption, const char* text)
{
    GR_Display_BeforeDialog();
    return Dialog_QuestionAsync(caption, text);
}
int32_t Dialog_ShowLoginAsync(const char* userName, const char* password)
{
    GR_Display_BeforeDialog();
    return Dialog_LoginAsync(userName, password);
}

void Dialog_ShowNext()
{
    if (s_openRequest >= 0 || !s_chain) return;
    DialogRequestContext* oldest = s_chain;
    while (oldest->nextDialog)
        oldest = oldest->nextDialog;
    if (oldest->status != HTTP_STATUS_CREATED) return;

    DialogShown dialog;
    dialog.kind = oldest->kind;
    dialog.request = oldest->id;
    if (oldest->kind == DIALOG_KIND_LOGIN)
    {
        dialog.defaultText = oldest->caption;
        dialog.defaultPassword = oldest->text;
    }
    else
    {
        dialog.caption = oldest->caption;
        dialog.text = oldest->text;
        dialog.defaultText = oldest->defaultText;
    }
    s_openRequest = oldest->id;
    s_openKind = oldest->kind;
    DialogReply reply;
    if (s_answerer)
    {
        if (s_answerer(dialog, &reply)) Dialog_AnswerOpen(reply);
        return;
    }
    if (hostwin::HasDisplay() && hostwin::DialogOpen(WindowLayoutOf(dialog), WindowAnswered)) return;
    PrintDialog(dialog);
    Dialog_AnswerOpen(Unanswered(dialog));
}

int32_t Dialog_OpenRequest()
{
    return s_openRequest;
}

void Dialog_AnswerOpen(const DialogReply& reply)
{
    if (s_openRequest < 0) return;
    const int32_t id = s_openRequest;
    s_openRequest = -1;
    hostwin::DialogClose();
    if (s_openKind == DIALOG_KIND_QUESTION) ReportQuestionEnd(reply.ok);
    Dialog_Complete(id, reply);
}

void Dialog_Complete(int32_t id, const DialogReply& reply)
{
    HttpRequests_Lock();
    DialogRequestContext* request = FindPending(id);
    if (request && request->status == HTTP_STATUS_CREATED)
    {
        switch (request->kind)
        {
        case DIALOG_KIND_INPUT_QUERY:
            request->answerCode = reply.ok ? 1 : 0;
            request->answer = reply.ok ? reply.text : "";
            break;
        case DIALOG_KIND_QUESTION:
            request->answerCode = reply.ok ? 1 : 0;
            request->answer = reply.ok ? "1" : "";
            break;
        case DIALOG_KIND_MESSAGE:
            request->answerCode = 1;
            request->answer = "OK";
            break;
        case DIALOG_KIND_LOGIN:
            request->answer = reply.ok ? reply.text : "";
            request->password = reply.ok ? reply.password : "";
            request->answerCode = reply.ok && !reply.text.empty() ? static_cast<int32_t>(reply.text.size()) + 1 : 0;
            break;
        default: break;
        }
        request->status = HTTP_STATUS_COMPLETE;
    }
    HttpRequests_Unlock();
}

void InputQuery_Reset()
{
    s_answerer = nullptr;
    s_openRequest = -1;
    s_openKind = -1;
    hostwin::DialogClose();
}
