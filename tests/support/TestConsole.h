// Test fixtures: a console capture, a process-exit recorder and an error-dialog answer.
#pragma once

#include <string>
#include <vector>

// Captures everything the consoles write to the standard output while it lives.
class CapturedConsole
{
public:
    CapturedConsole();
    ~CapturedConsole();
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;

    const std::string& Text() const;
    bool Contains(const std::string& piece) const;
    void Clear();
};

// Makes process exits return to the caller while it lives, recording the codes.
class ExitRecorder
{
public:
    ExitRecorder();
    ~ExitRecorder();
    ExitRecorder(const ExitRecorder&) = delete;
    ExitRecorder& operator=(const ExitRecorder&) = delete;

    const std::vector<int>& Codes() const;
    bool Exited() const { return !Codes().empty(); }
    int LastCode() const { return Codes().empty() ? -999999 : Codes().back(); }
};

// Answers the error dialog (1 abort, 0 ignore) and records the texts it was shown.
class DialogAnswer
{
public:
    explicit DialogAnswer(int answer);
    ~DialogAnswer();
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    const std::vector<std::string>& Shown() const;
    const std::vector<bool>& CanIgnore() const;
};

// Forgets the reported errors: the last report, the reported flag and the aborting state (which
// would silence the next reports), as a fresh process has none.
void TestErrors_Forget();

// Catches runtime errors for a test: console captured, process exits recorded, dialogs
// answered "ignore". Each error report ends the game (the aborting flag, the room switch to
// quit, the posted window quit and the quit a pump took from it), so Next() clears that state
// before the next error is provoked, and the trap clears it when it goes.
class RuntimeErrorTrap
{
public:
    RuntimeErrorTrap();
    ~RuntimeErrorTrap();

    // The text of the last report ("" when none) and whether one was made since Next().
    std::string LastReport() const;
    bool Reported() const;
    void Next();

    CapturedConsole console;
    ExitRecorder exits;
    DialogAnswer dialog{0};
};
