/*
 * Reads the remote debugger's message queue back for tests by having it written into a buffer and
 * decoding the bytes. Both public readers go through TakeQueue, which empties the queue, so
 * messages of other kinds that TakeDebuggerTexts passes over are gone as well.
 * DebuggerOutputSettings remembers two game-data settings when built; its destructor restores them
 * and drains the queue for the next test.
 */
#include "tests/support/TestDebugger.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"

void Debug_WriteMessages(IBuffer* b); // the debugger's message queue, written and emptied

namespace
{
struct QueuedMessage
{
    uint16_t kind;
    std::string text;
};

// The queue as the debugger's packet carries it: a 16-bit count, then each message's 16-bit
// kind, 32-bit length and text with its NUL.
std::vector<QueuedMessage> TakeQueue()
{
    Buffer_Standard sent(64, buffer_grow, 1);
    Debug_WriteMessages(&sent);
    std::vector<QueuedMessage> messages;
    const uint8_t* p = sent.data;
    // The low byte comes first: bytes 5 and 1 give 5 + 256 = 261.
    const uint16_t count = static_cast<uint16_t>(p[0] | p[1] << 8);
    size_t at = 2;
    for (uint16_t i = 0; i < count; ++i)
    {
        const uint16_t kind = static_cast<uint16_t>(p[at] | p[at + 1] << 8);
        // The top byte is made unsigned before the shift, as 0x80 or more would not fit a signed
        // int.
        const uint32_t length =
            p[at + 2] | p[at + 3] << 8 | p[at + 4] << 16 | static_cast<uint32_t>(p[at + 5]) << 24;
        messages.push_back({kind, reinterpret_cast<const char*>(p + at + 6)});
        // The fixed part is 6 bytes and the length counts the NUL, so "hi" has length 3 and the
        // next message starts 9 bytes on.
        at += 6 + length;
    }
    return messages;
}
} // namespace

std::vector<std::string> TakeDebuggerMessages()
{
    std::vector<std::string> lines;
    for (const QueuedMessage& m : TakeQueue())
        lines.push_back(std::to_string(m.kind) + ":" + m.text);
    return lines;
}

std::vector<std::string> TakeDebuggerTexts(uint16_t kind)
{
    std::vector<std::string> texts;
    for (const QueuedMessage& m : TakeQueue())
        if (m.kind == kind) texts.push_back(m.text);
    return texts;
}

DebuggerOutputSettings::DebuggerOutputSettings()
    : version2_(Runner.version2Data), noDebugger_(GameInfo.noDebugger)
{
}

DebuggerOutputSettings::~DebuggerOutputSettings()
{
    Runner.version2Data = version2_;
    GameInfo.noDebugger = noDebugger_;
    TakeQueue();
}

void DebuggerOutputSettings::Set(bool version2, uint8_t noDebugger)
{
    Runner.version2Data = version2;
    GameInfo.noDebugger = noDebugger;
}
