// InputQuery: the runner's own small dialogs (text input, yes/no question, message, login),
// modal or asynchronous. Asynchronous dialogs are requests of the pending-request list that
// wait in a chain and are shown one at a time, oldest first; the player's answer completes
// the request and becomes a dialog event (asynchronous subtype 63) at the next pass.
#pragma once

#include <cstdint>
#include <string>

#include "Files/IO/Async_Requests.h"

constexpr int32_t DIALOG_KIND_INPUT_QUERY = 0;
constexpr int32_t DIALOG_KIND_QUESTION = 1;
constexpr int32_t DIALOG_KIND_MESSAGE = 2;
constexpr int32_t DIALOG_KIND_LOGIN = 3;
constexpr int32_t DIALOG_EVENT_SUBTYPE = 63;
// The longest default text a dialog takes, in bytes; a longer one is cut on a character
// boundary.
constexpr size_t DIALOG_DEFAULT_TEXT_MAX = 8193;

// A dialog as it opens: its kind, whether the game waits for it, the request it answers (-1
// for a modal one), its caption, its text (the prompt, the question or the message) and the
// initial contents of its fields (the edit, or the login's user name and password).
struct DialogShown
{
    int32_t kind = DIALOG_KIND_MESSAGE;
    bool modal = false;
    int32_t request = -1;
    std::string caption;
    std::string text;
    std::string defaultText;
    std::string defaultPassword;
};

// The player's answer: OK or Yes (ok), Cancel or No (not ok); the edit's text, or the login's
// user name, and the login's password. The two login fields are carried apart.
struct DialogReply
{
    bool ok = false;
    std::string text;
    std::string password;
};

// The text (null: "") at most maxBytes long, cut before a character that would not fit whole.
std::string Dialog_CutText(const char* text, size_t maxBytes);

// The scripted answerer (tests) sees every dialog as it opens, in place of a window. For a
// modal dialog it fills the reply and returns true. For an asynchronous one it may answer at
// once (true), or return false to leave the dialog open until Dialog_AnswerOpen.
using DialogAnswerer = bool (*)(const DialogShown& dialog, DialogReply* reply);
void InputQuery_SetAnswerer(DialogAnswerer answerer);

// Modal dialogs. The input query copies the default text (cut as above); OK frees the old
// *result, stores a new MemoryManager copy of the entered text and returns true; Cancel
// returns false and leaves *result alone. The question is true when Yes was chosen. Without
// a display and without an answerer every dialog answers Cancel or No at once and prints its
// caption and text on the standard error stream.
bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, char** result);
bool Dialog_Question(const char* caption, const char* text);
// A modal message with its one button, OK.
void Dialog_Message(const char* caption, const char* text);

// Asynchronous dialogs: each makes a request (status 1, kind as named), links it at the front
// of the dialog chain, shows it when no other dialog request was waiting, and returns its id.
int32_t Dialog_InputQueryAsync(const char* caption, const char* prompt, const char* defaultText);
int32_t Dialog_QuestionAsync(const char* caption, const char* text);
int32_t Dialog_MessageAsync(const char* caption, const char* text);
int32_t Dialog_LoginAsync(const char* userName, const char* password);
// The same, after the display's preparation for a dialog.
int32_t Dialog_ShowMessageAsync(const char* caption, const char* text);
int32_t Dialog_ShowQuestionAsync(const char* caption, const char* text);
int32_t Dialog_ShowLoginAsync(const char* userName, const char* password);

// Shows the oldest request of the chain when none is on screen and it is still unanswered.
void Dialog_ShowNext();
// The id of the request whose dialog is on screen, -1 when none is.
int32_t Dialog_OpenRequest();
// The player answered the dialog on screen: closes it and completes its request. Nothing
// when no dialog is open.
void Dialog_AnswerOpen(const DialogReply& reply);
// Records the answer of request `id` under "HttpMutex": status 7, the answer code and data.
// Nothing for an id that is no longer pending or already answered.
void Dialog_Complete(int32_t id, const DialogReply& reply);

// The answerer removed, the dialog on screen closed (the requests themselves belong to the
// pending-request list, which drops them at a new run).
void InputQuery_Reset();

// The request of an asynchronous dialog.
struct DialogRequestContext : HttpRequestContext
{
    DialogRequestContext(int32_t kind, const char* caption, const char* text, const char* defaultText);
    ~DialogRequestContext() override;

    int32_t kind;
    std::string caption;     // the caption, or the login's default user name
    std::string text;        // the prompt or message, or the login's default password
    std::string defaultText; // the input query's default text
    int32_t answerCode = 0;
    std::string answer;   // the entered text, "1" for Yes, "OK" for a message, the user name
    std::string password; // the login's password
    DialogRequestContext* nextDialog = nullptr; // the chain, newest first
    bool inChain = false;
};
