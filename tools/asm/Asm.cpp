// The bytecode assembler: instruction text into "CODE" entries of a game-data description.
#include "tools/asm/Asm.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "Files/Code/VM_Instr.h"

namespace
{
// How an instruction's operand and the fields after it are written.
enum class Form
{
    Push,      // push.T constant or variable
    PushScope, // push.l / push.g / push.b: a variable of one scope
    PushI,     // push.i.T immediate
    PushV,     // pushv.T target
    Pop,       // pop.T.T variable, or pop.e.T shuffle immediate
    PopV,      // popv.T.T target
    Dup,       // dup.T immediate
    Arith,     // conv, arithmetic and logic: optional mode
    Set,       // set.T.T comparison
    Call,      // call.i function argc, call.v argc
    Plain,     // ret, exit, popz
    Branch,    // b, bt, bf
    // Written as a branch target and then, optionally, the word "object".
    PushEnv,
    // Written as a branch target, or as the word "exit" in place of one.
    PopEnv,
    // Written as a single 16-bit immediate.
    Break,
};

// One row per spelling the text form accepts. The form picks the parser in Instruction, so two
// mnemonics that share a form also share their operand syntax.
struct Mnemonic
{
    // Compared in full with the base that ParseMnemonic builds, so it may contain a dot ("push.i")
    // but never the type suffixes.
    const char* name;
    uint8_t opcode;
    int suffixes; // type suffixes the text form carries: 0, 1 (type 1) or 2 (type 1, type 2)
    Form form;
};

// The lookup compares whole names and scans the entire table, so rows may stand in any order as
// long as no name occurs twice. A new instruction with a known form needs a row here and nothing
// else in this file; a new form also needs a case in Instruction.
constexpr Mnemonic MNEMONICS[] = {
    {"popv", VMOP_POPV, 2, Form::PopV},        {"conv", VMOP_CONV, 2, Form::Arith},
    {"mul", VMOP_MUL, 2, Form::Arith},         {"div", VMOP_DIV, 2, Form::Arith},
    {"rem", VMOP_REM, 2, Form::Arith},         {"mod", VMOP_MOD, 2, Form::Arith},
    {"add", VMOP_ADD, 2, Form::Arith},         {"sub", VMOP_SUB, 2, Form::Arith},
    {"and", VMOP_AND, 2, Form::Arith},         {"or", VMOP_OR, 2, Form::Arith},
    {"xor", VMOP_XOR, 2, Form::Arith},         {"neg", VMOP_NEG, 2, Form::Arith},
    {"not", VMOP_NOT, 2, Form::Arith},         {"shl", VMOP_SHL, 2, Form::Arith},
    {"shr", VMOP_SHR, 2, Form::Arith},         {"set", VMOP_SET, 2, Form::Set},
    {"pop", VMOP_POP, 2, Form::Pop},           {"pushv", VMOP_PUSHV, 1, Form::PushV},
    {"push.i", VMOP_PUSHI, 1, Form::PushI},    {"dup", VMOP_DUP, 1, Form::Dup},
    {"call", VMOP_CALL, 1, Form::Call},        {"ret", VMOP_RET, 1, Form::Plain},
    {"exit", VMOP_EXIT, 1, Form::Plain},       {"popz", VMOP_POPZ, 1, Form::Plain},
    {"b", VMOP_B, 0, Form::Branch},            {"bt", VMOP_BT, 0, Form::Branch},
    {"bf", VMOP_BF, 0, Form::Branch},          {"pushenv", VMOP_PUSHENV, 0, Form::PushEnv},
    {"popenv", VMOP_POPENV, 0, Form::PopEnv},  {"push", VMOP_PUSH, 1, Form::Push},
    {"push.l", VMOP_PUSHL, 1, Form::PushScope}, {"push.g", VMOP_PUSHG, 1, Form::PushScope},
    {"push.b", VMOP_PUSHB, 1, Form::PushScope}, {"break", VMOP_BREAK, 0, Form::Break},
};

// Type suffixes by type code; codes 10 to 14 have none.
struct Suffix
{
    // Without its dot, because ParseMnemonic splits the text at the dots first.
    const char* text;
    int type;
};
// The codes go into the instruction word as they stand and also select the operand layout in
// PushConstant, so they must agree with the VMT_ constants that Instruction compares against.
constexpr Suffix SUFFIXES[] = {{"d", 0}, {"f", 1}, {"i", 2}, {"l", 3}, {"b", 4}, {"v", 5},
                               {"s", 6}, {"ds", 7}, {"~", 8}, {"u", 9}, {"e", 15}};

// Words that Target accepts in place of a number. They are tried first, and an exact lower-case
// match is needed.
constexpr struct
{
    const char* name;
    int32_t target;
} TARGET_NAMES[] = {{"self", VM_TARGET_SELF},     {"other", VM_TARGET_OTHER},   {"all", VM_TARGET_ALL},
                    {"noone", VM_TARGET_NOONE},   {"global", VM_TARGET_GLOBAL}, {"builtin", VM_TARGET_BUILTIN},
                    {"local", VM_TARGET_LOCAL}};

// Names for the comparison kinds of "set". Instruction shifts the kind left by 8, into the four
// bits that mode=N also writes.
constexpr struct
{
    const char* name;
    int kind;
} COMPARISONS[] = {{"lt", VMCMP_LT}, {"le", VMCMP_LE}, {"eq", VMCMP_EQ},
                   {"ne", VMCMP_NE}, {"ge", VMCMP_GE}, {"gt", VMCMP_GT}};

// Where a variable name lives: a global, an instance variable, a local of the code, or a name
// the loader looks up (a built-in variable, or a name bound elsewhere).
enum class Scope
{
    // Ids are handed out from d_.globalCount, which grows with each new entry.
    Global,
    // Ids are handed out from d_.instanceCount. Entries share their scope value with Lookup and
    // are told apart by id.
    Instance,
    // Numbered from 0 again in each code entry, in order of first use.
    Local,
    // Gets one fixed id instead of a number of its own, so no counter moves.
    Lookup,
};

// A bare token always holds at least one character, while a quoted one may be empty. Code that
// reads text[0] therefore has to check quoted first, as the parsers below do.
struct Token
{
    std::string text;
    bool quoted = false; // a string literal (escapes already decoded)
};

// A branch to a label, kept until the code ends because the label may stand further down.
struct Fixup
{
    // Index into the code's words, not a byte position.
    size_t word; // the branch word
    std::string label;
    // Lets EndCode report an unknown label at the branch, although the problem is only noticed at
    // the end of the code.
    int line;
};

// Works line by line. Run cuts the source into lines, Line takes labels off the front and passes
// the rest to Directive or Instruction, and these append words to the open code entry. Names
// become entries in the description with the places that use them, while branches to labels wait
// as fixups. EndCode, reached from the next .code or from the end of the source, resolves those
// and resets the state that belongs to one code. A method that returns false has ended the whole
// run.
class Assembler
{
  public:
    // Copies the description, so the caller's own stays as it was until Asm_Assemble moves the
    // result back. The pointer must not be null.
    explicit Assembler(GameDataDescription* d) : d_(*d) {}

    // To be called once per object, since declarations, entries and counters carry on from
    // whatever was there before.
    bool Run(const std::string& source)
    {
        source_ = &source;
        size_t start = 0;
        int line = 0;
        int32_t characters = 0; // code points before the line
        // "<=" lets the last line through even when it is empty. With "a\n" the second round
        // starts at index 2, equal to the size, and handles an empty line; start then becomes 3
        // and the loop ends.
        while (start <= source.size())
        {
            size_t end = source.find('\n', start);
            if (end == std::string::npos) end = source.size();
            ++line;
            line_ = line;
            lineCharacter_ = characters;
            std::string text = source.substr(start, end - start);
            if (!Line(text)) return false;
            // Counts code points by skipping UTF-8 continuation bytes, which have the form
            // 10xxxxxx. A two-byte character such as C3 A9 adds 1, because only C3 passes the
            // test.
            for (char c : text)
                if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++characters;
            ++characters; // the newline
            start = end + 1;
        }
        // No .code follows the last entry to close it, so its branches and locals are settled
        // here.
        return EndCode();
    }

    const std::string& Error() const { return error_; }
    GameDataDescription& Result() { return d_; }

  private:
    // The working copy that everything is added to. After a failure it may hold half an entry and
    // is simply dropped.
    GameDataDescription d_;
    std::string error_;
    // The line that Fail reports, counted from 1. EndCode moves it back to the branch when a label
    // is unknown.
    int line_ = 0;
    int32_t lineCharacter_ = 0; // where the line starts in the source, in characters
    // Borrowed from Run's caller, so it is valid only while Run is executing.
    const std::string* source_ = nullptr;

    // The code entry being assembled.
    int32_t code_ = -1;
    // Word index by label name. A label after the last instruction is allowed and equals the word
    // count.
    std::map<std::string, size_t> labels_;
    // Branches of the open code whose offset bits are still zero.
    std::vector<Fixup> fixups_;
    std::vector<std::string> locals_; // local names of this code by index
    // The value of .locals. It is a lower bound: EndCode uses the number of named locals when that
    // is larger.
    int32_t minLocals_ = 0;
    // Scopes set by .global, .instance, .local and .builtin. EndCode does not clear it, so a
    // declaration holds for all code that follows, until the same name is declared again.
    std::map<std::string, Scope> declared_;

    // Always returns false, so that a parser can record the message and give up in one return
    // statement.
    bool Fail(const std::string& message)
    {
        error_ = "line " + std::to_string(line_) + ": " + message;
        return false;
    }

    // Needs an open code, because code_ is used as an index unchecked. The reference must not be
    // kept across a push to d_.codes, which may move the entries.
    std::vector<uint32_t>& Words() { return d_.codes[static_cast<size_t>(code_)].words; }

    // The debug side file's position table maps the next word to this source line; the
    // source text is the whole assembled text.
    void NotePosition()
    {
        // The debug table runs parallel to d_.codes and may be shorter, so it is brought to the
        // same length before it is indexed.
        if (d_.debugCodes.size() < d_.codes.size()) d_.debugCodes.resize(d_.codes.size());
        GDDebugCode& debug = d_.debugCodes[static_cast<size_t>(code_)];
        debug.sourceText = *source_;
        // Positions are in bytes: with three words already written the next one is at 12.
        int32_t position = static_cast<int32_t>(Words().size() * 4);
        // A second note for the same position replaces the first, so no position is listed twice
        // in a row.
        if (!debug.positions.empty() && debug.positions.back().first == position)
            debug.positions.back().second = lineCharacter_;
        else
            debug.positions.emplace_back(position, lineCharacter_);
    }

    // ---- Lines --------------------------------------------------------------------------

    bool Tokenise(const std::string& text, std::vector<Token>* out)
    {
        // Turns one line into tokens. Commas count as blanks, so "call.i f, 2" and "call.i f 2"
        // give the same result. A semicolon starts a comment, except inside a string, where the
        // inner loop consumes it.
        size_t i = 0;
        while (i < text.size())
        {
            char c = text[i];
            if (c == ';') break;
            if (c == ' ' || c == '\t' || c == '\r' || c == ',')
            {
                ++i;
                continue;
            }
            Token t;
            if (c == '"')
            {
                t.quoted = true;
                ++i;
                // Stays false if the line runs out first. Strings cannot span lines, because only
                // one line is ever passed in.
                bool closed = false;
                while (i < text.size())
                {
                    char ch = text[i++];
                    if (ch == '"')
                    {
                        closed = true;
                        break;
                    }
                    if (ch != '\\')
                    {
                        t.text += ch;
                        continue;
                    }
                    // A backslash as the very last character leaves the string open and ends in
                    // the "not closed" error below.
                    if (i >= text.size()) break;
                    char e = text[i++];
                    switch (e)
                    {
                    case 'n': t.text += '\n'; break;
                    case 'r': t.text += '\r'; break;
                    case 't': t.text += '\t'; break;
                    // Takes no further digits: "\012" is a zero byte followed by the characters 1
                    // and 2.
                    case '0': t.text += '\0'; break;
                    case '\\': t.text += '\\'; break;
                    case '"': t.text += '"'; break;
                    case 'x':
                    {
                        int value = 0, digits = 0;
                        // Takes at most two digits, so "\x41B" is the byte 0x41 followed by a
                        // plain B.
                        while (digits < 2 && i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])))
                        {
                            char h = text[i++];
                            // Setting bit 0x20 turns an upper-case letter into lower case, so one
                            // subtraction serves both. For "F" it gives 'f' - 'a' + 10 = 15.
                            value = value * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
                            ++digits;
                        }
                        if (digits == 0) return Fail("\\x needs hexadecimal digits");
                        t.text += static_cast<char>(value);
                        break;
                    }
                    default: return Fail(std::string("unknown escape \\") + e);
                    }
                }
                if (!closed) return Fail("a string is not closed");
            }
            else
            {
                // A quote also ends a bare token, so abc"def" becomes two tokens, the second one
                // quoted.
                while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != ',' &&
                       text[i] != ';' && text[i] != '"')
                    t.text += text[i++];
            }
            out->push_back(std::move(t));
        }
        return true;
    }

    // Used for labels, variables and the core of function names. Dots are allowed inside, and a
    // leading digit is refused, which keeps names apart from the numbers that Integer reads.
    static bool IsIdentifier(const std::string& s)
    {
        if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
        for (char c : s)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
        return true;
    }

    // Built-in names may also carry the runtime's markers: "@@name@@" for the compiler's
    // support built-ins and a leading "$" for the test hooks.
    static bool IsFunctionName(const std::string& s)
    {
        // More than 4 characters means that something stands between the markers. "@@@@" falls
        // through and is refused, since "@" is not an identifier character.
        if (s.size() > 4 && s.compare(0, 2, "@@") == 0 && s.compare(s.size() - 2, 2, "@@") == 0)
            return IsIdentifier(s.substr(2, s.size() - 4));
        if (s.size() > 1 && s[0] == '$') return IsIdentifier(s.substr(1));
        return IsIdentifier(s);
    }

    // Handles one source line. Blank lines, comments and lines with nothing but labels succeed
    // without writing a word.
    bool Line(const std::string& text)
    {
        std::vector<Token> tokens;
        if (!Tokenise(text, &tokens)) return false;
        size_t at = 0;
        // Labels: "name:" before the instruction (several may stand on one line).
        while (at < tokens.size() && !tokens[at].quoted && tokens[at].text.size() > 1 &&
               tokens[at].text.back() == ':')
        {
            std::string label = tokens[at].text.substr(0, tokens[at].text.size() - 1);
            if (!IsIdentifier(label)) return Fail("bad label name \"" + label + "\"");
            if (code_ < 0) return Fail("a label outside a .code");
            // The label gets the index of the next word to be written, which is why labels are
            // taken before the instruction on the same line. emplace leaves an existing entry
            // alone and reports false, so a duplicate is caught here.
            if (!labels_.emplace(label, Words().size()).second) return Fail("label " + label + " is defined twice");
            ++at;
        }
        if (at >= tokens.size()) return true;
        // Drops the labels, so for the functions called below t[0] is always the directive or
        // mnemonic and operands start at t[1].
        std::vector<Token> rest(tokens.begin() + static_cast<long>(at), tokens.end());
        if (rest[0].quoted) return Fail("a line starts with a string");
        if (rest[0].text[0] == '.') return Directive(rest);
        if (code_ < 0) return Fail("an instruction outside a .code");
        // Must come before Instruction, while the word count still gives the position of the
        // instruction's first word.
        NotePosition();
        return Instruction(rest);
    }

    // ---- Directives ---------------------------------------------------------------------

    bool Directive(const std::vector<Token>& t)
    {
        const std::string& name = t[0].text;
        // Checks the exact number of values after the directive's name; t also holds the name
        // itself, hence n + 1.
        auto needs = [&](size_t n) {
            if (t.size() != n + 1) return Fail(name + " takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
            return true;
        };
        if (name == ".code")
        {
            // The previous code is closed before a new entry is added, while code_ and the label
            // tables still belong to it.
            if (!needs(1) || !EndCode()) return false;
            if (Asm_CodeIndex(d_, t[1].text) >= 0) return Fail("code " + t[1].text + " is defined twice");
            if (d_.general.version < 15) return Fail("bytecode is written for format version 15 and later");
            GDCode c;
            c.name = t[1].text;
            d_.codes.push_back(c);
            d_.writeCode = true;
            code_ = static_cast<int32_t>(d_.codes.size() - 1);
            return true;
        }
        if (name == ".global" || name == ".instance" || name == ".local" || name == ".builtin")
        {
            if (t.size() < 2) return Fail(name + " takes variable names");
            Scope s = name == ".global" ? Scope::Global
                      : name == ".instance" ? Scope::Instance
                      : name == ".local" ? Scope::Local
                                         : Scope::Lookup;
            for (size_t i = 1; i < t.size(); ++i)
            {
                if (!IsIdentifier(t[i].text)) return Fail("bad variable name \"" + t[i].text + "\"");
                // The last declaration of a name wins. Uses that were already assembled keep the
                // entry they were given.
                declared_[t[i].text] = s;
            }
            return true;
        }
        if (code_ < 0) return Fail(name + " outside a .code");
        GDCode& c = d_.codes[static_cast<size_t>(code_)];
        if (name == ".arguments" || name == ".locals" || name == ".codeflags")
        {
            int64_t v;
            if (!needs(1) || !Integer(t[1].text, &v)) return Fail(name + " takes a number");
            if (name == ".arguments")
            {
                if (v < 0 || v > 0x1fff) return Fail(".arguments is 0 to 8191");
                // One 16-bit field holds two values: the argument count in the low 13 bits and the
                // flags in the top 3. Each directive keeps the other's bits, so they may come in
                // either order. Two arguments with flags 1 give 0x2000 | 2 = 0x2002.
                c.arguments = static_cast<uint16_t>((c.arguments & 0xe000) | v);
            }
            else if (name == ".codeflags")
            {
                if (v < 0 || v > 7) return Fail(".codeflags is 0 to 7");
                c.arguments = static_cast<uint16_t>((c.arguments & 0x1fff) | (v << 13));
            }
            else
            {
                if (v < 0 || v > 0xffff) return Fail(".locals is 0 to 65535");
                // Only remembered here. EndCode compares it with the locals actually named, so
                // .locals may stand anywhere in the code.
                minLocals_ = static_cast<int32_t>(v);
            }
            return true;
        }
        if (name == ".script")
        {
            if (!needs(1)) return false;
            // Ties the name to the code that is open now, so .script has to come after its .code
            // line.
            d_.scripts.push_back(GDScript{true, t[1].text, code_});
            return true;
        }
        if (name == ".globalinit")
        {
            if (!needs(0)) return false;
            d_.globalInit.push_back(code_);
            return true;
        }
        if (name == ".word")
        {
            if (t.size() < 2) return Fail(".word takes values");
            // One note covers the whole line, at the position of its first word.
            NotePosition();
            for (size_t i = 1; i < t.size(); ++i)
            {
                int64_t v;
                // The range spans signed and unsigned 32-bit values, so -1 and 0xffffffff both
                // write the word 0xffffffff.
                if (!Integer(t[i].text, &v) || v < INT32_MIN || v > UINT32_MAX)
                    return Fail("\"" + t[i].text + "\" is not a 32-bit word");
                Words().push_back(static_cast<uint32_t>(v));
            }
            return true;
        }
        return Fail("unknown directive " + name);
    }

    // Resolves the branches and records the locals of the code being assembled.
    bool EndCode()
    {
        // The first .code of a source, or a source without any, has nothing to close.
        if (code_ < 0) return true;
        std::vector<uint32_t>& words = Words();
        for (const Fixup& f : fixups_)
        {
            auto found = labels_.find(f.label);
            if (found == labels_.end())
            {
                // By now line_ is at the next .code or at the end of the source, so it is set back
                // to the line of the branch.
                line_ = f.line;
                return Fail("unknown label " + f.label);
            }
            // Offsets count words from the branch word itself. A branch at word 5 to a label at
            // word 2 gives -3, which is stored as 0x7ffffd in the low 23 bits.
            int64_t offset = static_cast<int64_t>(found->second) - static_cast<int64_t>(f.word);
            // The mask keeps the opcode byte and bit 23, where pushenv stores its "object" mark,
            // and replaces only the offset.
            words[f.word] = (words[f.word] & 0xff800000u) | (static_cast<uint32_t>(offset) & 0x7fffffu);
        }
        GDCode& c = d_.codes[static_cast<size_t>(code_)];
        // With ".locals 4" and two named locals the count is 4; with six named locals it is 6.
        int32_t locals = std::max<int32_t>(minLocals_, static_cast<int32_t>(locals_.size()));
        c.locals = static_cast<uint16_t>(locals);
        // The description keeps the largest count among its codes, so this value only ever goes
        // up.
        if (static_cast<uint32_t>(locals) > d_.localCount) d_.localCount = static_cast<uint32_t>(locals);
        // A code that names no local gets no name record, even if .locals gave it a count.
        if (!locals_.empty())
        {
            GDLocals names;
            names.codeName = c.name;
            for (size_t i = 0; i < locals_.size(); ++i)
                names.locals.emplace_back(static_cast<int32_t>(i), locals_[i]);
            d_.codeLocals.push_back(std::move(names));
        }
        // From here until the next .code is opened, the line handlers refuse labels and
        // instructions. The tables below are cleared so that label names and local indexes start
        // afresh in the next code.
        code_ = -1;
        labels_.clear();
        fixups_.clear();
        locals_.clear();
        minLocals_ = 0;
        return true;
    }

    // ---- Numbers ------------------------------------------------------------------------

    static bool Integer(const std::string& s, int64_t* out)
    {
        // Reads a whole text as a decimal or 0x number with an optional sign. Anything left over
        // makes it fail without an error message, so callers can use it to test whether a token is
        // a number at all.
        if (s.empty()) return false;
        size_t at = 0;
        bool negative = false;
        if (s[0] == '-' || s[0] == '+')
        {
            negative = s[0] == '-';
            at = 1;
        }
        int base = 10;
        // Needs at least one character after the prefix. A bare "0x" is read as decimal, stops at
        // the "x" and is refused.
        if (s.size() > at + 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X'))
        {
            base = 16;
            at += 2;
        }
        uint64_t value = 0;
        // from_chars takes neither a sign for an unsigned value nor a 0x prefix, which is why both
        // are skipped by hand. It also rejects an empty range, so a lone "-" fails.
        auto r = std::from_chars(s.data() + at, s.data() + s.size(), value, base);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
        if (negative)
        {
            // The magnitude may reach 2^63, one more than the largest positive value, so that the
            // lowest 64-bit integer can be written.
            if (value > (1ull << 63)) return false;
            *out = static_cast<int64_t>(0 - value);
        }
        else
        {
            *out = static_cast<int64_t>(value);
        }
        return true;
    }

    // Integer with an inclusive range and an error message; "what" names the value in that
    // message.
    bool Number(const std::string& s, int64_t low, int64_t high, int64_t* out, const char* what)
    {
        if (!Integer(s, out) || *out < low || *out > high)
            return Fail(std::string(what) + " \"" + s + "\" is not a number from " + std::to_string(low) + " to " +
                        std::to_string(high));
        return true;
    }

    static bool Real(const std::string& s, double* out)
    {
        // from_chars accepts a minus but no plus, so a leading plus is stepped over. The whole
        // text has to be used up, or the value is refused.
        auto r = std::from_chars(s.data() + (s.size() > 1 && s[0] == '+' ? 1 : 0), s.data() + s.size(), *out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    }

    // ---- Instructions -------------------------------------------------------------------

    bool ParseMnemonic(const std::string& text, const Mnemonic** m, int types[2])
    {
        // Splits at the dots, finds the table row and turns the suffixes into type codes. "push.i"
        // gives base "push" with type 2, whereas "push.i.e" gives base "push.i" with type 15.
        std::vector<std::string> parts;
        size_t start = 0;
        while (true)
        {
            size_t dot = text.find('.', start);
            parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        std::string base = parts[0];
        size_t first = 1;
        // "push.i", "push.l", "push.g" and "push.b" are mnemonics of their own when a type
        // suffix follows; without one, "push.i" is "push" of type int32.
        if (base == "push" && parts.size() >= 3 &&
            (parts[1] == "i" || parts[1] == "l" || parts[1] == "g" || parts[1] == "b"))
        {
            base += "." + parts[1];
            // The second part now belongs to the base, so the type suffixes start one place later.
            first = 2;
        }
        *m = nullptr;
        for (const Mnemonic& candidate : MNEMONICS)
            if (base == candidate.name) *m = &candidate;
        if (!*m) return Fail("unknown instruction " + text);
        size_t given = parts.size() - first;
        // The count must match exactly, so "add.i" is refused: add carries two suffixes.
        if (static_cast<int>(given) != (*m)->suffixes)
            return Fail(text + ": " + base + " takes " + std::to_string((*m)->suffixes) + " type suffix" +
                        ((*m)->suffixes == 1 ? "" : "es"));
        // Suffixes that the text does not carry count as type 0 in the word.
        types[0] = types[1] = 0;
        for (size_t i = 0; i < given; ++i)
        {
            int type = -1;
            for (const Suffix& s : SUFFIXES)
                if (parts[first + i] == s.text) type = s.type;
            if (type < 0) return Fail("unknown type suffix ." + parts[first + i]);
            types[i] = type;
        }
        return true;
    }

    // The word's immediate from a 16-bit value written signed or unsigned.
    bool Immediate(const std::string& s, uint32_t* out, const char* what)
    {
        // Accepts both readings of 16 bits: -1 and 65535 each give 0xffff.
        int64_t v;
        if (!Number(s, -32768, 65535, &v, what)) return false;
        *out = static_cast<uint32_t>(v) & 0xffffu;
        return true;
    }

    // Reads a target by name or number. It fails without a message, because its callers also use
    // it to find out whether a token is a target at all.
    bool Target(const std::string& s, int32_t* target)
    {
        for (const auto& t : TARGET_NAMES)
            if (s == t.name)
            {
                *target = t.target;
                return true;
            }
        int64_t v;
        // The upper end is 165535: instance ids start at 100000 and only their distance from it is
        // stored, in 16 bits.
        if (!Integer(s, &v) || v < -32768 || v > 100000 + 65535) return false;
        if (v > 32767 && v < 100000) return false; // neither an immediate nor an instance id
        *target = static_cast<int32_t>(v);
        return true;
    }

    // Sets the word's immediate (and bit 30 for an instance id) from a target.
    static uint32_t TargetBits(int32_t target, bool* idForm)
    {
        *idForm = target >= 100000;
        // 100005 gives idForm true and the bits 5, while -1 gives idForm false and the bits
        // 0xffff.
        return static_cast<uint32_t>(*idForm ? target - 100000 : target) & 0xffffu;
    }

    // The generic fields after an instruction: imm=N and mode=N.
    bool Generic(const Token& t, uint32_t* word, bool* used)
    {
        *used = false;
        // A token that is no generic field is not an error here. "used" stays false and NoMore
        // reports it.
        if (t.quoted) return true;
        if (t.text.rfind("imm=", 0) == 0)
        {
            uint32_t imm;
            if (!Immediate(t.text.substr(4), &imm, "imm")) return false;
            *word = (*word & ~0xffffu) | imm;
            *used = true;
        }
        else if (t.text.rfind("mode=", 0) == 0)
        {
            int64_t v;
            if (!Number(t.text.substr(5), 0, 15, &v, "mode")) return false;
            *word = (*word & ~0xf00u) | (static_cast<uint32_t>(v) << 8);
            *used = true;
        }
        return true;
    }

    // A variable reference: "$name$" (or "$#N$", a raw slot) and then its target ("stack" for
    // a target popped from the stack), "[]" for an array index popped from the stack and
    // "nodelete". Fills the word's immediate, the reference's flags and records the use.
    bool Reference(const std::vector<Token>& t, size_t at, uint32_t* word, int32_t defaultTarget, Scope defaultScope,
                   size_t* next)
    {
        if (at >= t.size() || t[at].quoted || t[at].text.size() < 3 || t[at].text.front() != '$' ||
            t[at].text.back() != '$')
            return Fail("a variable is written $name$");
        std::string name = t[at].text.substr(1, t[at].text.size() - 2);
        int32_t target = defaultTarget;
        bool fromStack = false, array = false, noDelete = false;
        size_t i = at + 1;
        // The words after the name may come in any order. The loop stops at the first token it
        // does not know, and *next passes that one on for Finish to examine.
        for (; i < t.size() && !t[i].quoted; ++i)
        {
            const std::string& s = t[i].text;
            if (s == "stack")
                fromStack = true;
            else if (s == "[]")
                array = true;
            else if (s == "nodelete")
                noDelete = true;
            else if (!Target(s, &target))
                break;
        }
        *next = i;
        // Two of the flags state an absence: they are set when no "[]" and no "stack" was written.
        // A plain "$x$" therefore carries both.
        uint32_t ref = (array ? 0 : VM_REF_NO_INDEX) | (fromStack ? 0 : VM_REF_TARGET_IMMEDIATE) |
                       (noDelete ? VM_REF_NOT_DELETABLE : 0);
        // With "stack" the immediate is left as it was, and any target written next to it is
        // ignored.
        if (!fromStack)
        {
            bool idForm;
            *word = (*word & ~0xffffu) | TargetBits(target, &idForm);
            if (idForm) ref |= VM_REF_TARGET_ID;
        }
        // A raw slot goes straight into the operand. No variable entry is looked up or made, and
        // no place is recorded.
        if (name[0] == '#')
        {
            int64_t slot;
            if (!Number(name.substr(1), 0, VM_REF_SLOT_MASK, &slot, "slot")) return false;
            Words().push_back(*word);
            Words().push_back(ref | static_cast<uint32_t>(slot));
            return true;
        }
        if (!IsIdentifier(name)) return Fail("bad variable name \"" + name + "\"");
        // A declaration comes first, then an explicit global or local target, then the
        // instruction's default. So "push.v $x$ global" uses the global x unless x was declared
        // otherwise.
        Scope scope = defaultScope;
        auto declared = declared_.find(name);
        if (declared != declared_.end())
            scope = declared->second;
        else if (!fromStack && target == VM_TARGET_GLOBAL)
            scope = Scope::Global;
        else if (!fromStack && target == VM_TARGET_LOCAL)
            scope = Scope::Local;
        GDVariable& v = Variable(name, scope);
        // Taken before the two pushes, so the place holds the index of the instruction word, not
        // of the operand after it. The operand carries only the flags; the place is what links it
        // to the variable.
        v.places.push_back(GDPlace{code_, static_cast<int32_t>(Words().size())});
        Words().push_back(*word);
        Words().push_back(ref);
        return true;
    }

    // The "VARI" entry of a name in a scope, made when it is new.
    GDVariable& Variable(const std::string& name, Scope scope)
    {
        if (scope == Scope::Local)
        {
            // Locals are numbered per code; each local of each code has its own entry.
            size_t index = 0;
            // The position in locals_ is the local's index. A new name ends the search at the size
            // and is then appended at exactly that index.
            while (index < locals_.size() && locals_[index] != name)
                ++index;
            if (index == locals_.size()) locals_.push_back(name);
            // Variable names cannot contain a newline, so the last one in the key always separates
            // code from name. The same local name in two codes gives two keys.
            std::string key = d_.codes[static_cast<size_t>(code_)].name + "\n" + name;
            auto found = localEntries_.find(key);
            if (found != localEntries_.end()) return d_.variables[found->second];
            d_.variables.push_back(GDVariable{name, VARIABLE_SCOPE_LOCAL_, static_cast<int32_t>(index), {}});
            localEntries_[key] = d_.variables.size() - 1;
            d_.writeVariables = true;
            return d_.variables.back();
        }
        // Instance and Lookup entries share the value -1. They are told apart by the id, which is
        // -6 for Lookup, so one name can have an entry of each kind.
        int32_t scopeValue = scope == Scope::Global ? -5 : -1;
        int32_t lookupId = -6;
        int32_t highest = -1;
        for (GDVariable& v : d_.variables)
        {
            bool lookup = v.id == lookupId;
            if (v.scope != scopeValue || lookup != (scope == Scope::Lookup)) continue;
            if (v.name == name) return v;
            // Lookup entries are left out, since their fixed id says nothing about which numbers
            // are taken.
            if (!lookup && v.id > highest) highest = v.id;
        }
        int32_t id = lookupId;
        if (scope != Scope::Lookup)
        {
            uint32_t& count = scope == Scope::Global ? d_.globalCount : d_.instanceCount;
            // The new id lies above both the ids in use and the stored count. With a highest id of
            // 6 and a count of 10 the new id is 10, and the count becomes 11.
            id = std::max<int32_t>(highest + 1, static_cast<int32_t>(count));
            count = static_cast<uint32_t>(id + 1);
        }
        d_.variables.push_back(GDVariable{name, scopeValue, id, {}});
        d_.writeVariables = true;
        // The reference is valid only until the next entry is added. Reference uses it at once to
        // record the place.
        return d_.variables.back();
    }
    static constexpr int32_t VARIABLE_SCOPE_LOCAL_ = -7;
    // Index into d_.variables by code name and local name. Indexes stay right when the vector
    // grows, which pointers would not.
    std::map<std::string, size_t> localEntries_;

    // The index of a text in the string table (placed first, in order of first use).
    uint32_t StringIndex(const std::string& text)
    {
        // An equal text is reused, so pushing the same string twice gives the same index and one
        // table entry.
        for (size_t i = 0; i < d_.codeStrings.size(); ++i)
            if (d_.codeStrings[i] == text) return static_cast<uint32_t>(i);
        d_.codeStrings.push_back(text);
        return static_cast<uint32_t>(d_.codeStrings.size() - 1);
    }

    // Has to run before the branch word is pushed, because it takes the current word count as the
    // branch's own index.
    bool BranchTarget(const std::vector<Token>& t, size_t at, uint32_t* word)
    {
        if (at >= t.size() || t[at].quoted) return Fail("a branch needs a label or a position");
        const std::string& s = t[at].text;
        int64_t position;
        if (Integer(s, &position))
        {
            if (position % 4 != 0) return Fail("a branch position is a multiple of 4");
            // Positions are bytes from the start of the code and offsets are words from the
            // branch. Position 8, written at word 5, gives 8 / 4 - 5 = -3.
            int64_t offset = position / 4 - static_cast<int64_t>(Words().size());
            // The limits of a signed 23-bit number.
            if (offset < -0x400000 || offset > 0x3fffff) return Fail("the branch does not reach " + s);
            *word |= static_cast<uint32_t>(offset) & 0x7fffffu;
            return true;
        }
        if (!IsIdentifier(s)) return Fail("bad label name \"" + s + "\"");
        // The offset bits stay zero until EndCode fills them in.
        fixups_.push_back(Fixup{Words().size(), s, line_});
        return true;
    }

    // Ends an operand list: from here on only imm=N and mode=N are allowed. They are applied in
    // the order written and overwrite bits set by the operands before them.
    bool NoMore(const std::vector<Token>& t, size_t at, uint32_t* word)
    {
        for (; at < t.size(); ++at)
        {
            bool used;
            if (!Generic(t[at], word, &used)) return false;
            if (!used) return Fail("unexpected \"" + t[at].text + "\"");
        }
        return true;
    }

    // For instructions without operand words. The word is pushed only after all tokens were
    // accepted.
    bool Emit(uint32_t word, const std::vector<Token>& t, size_t at)
    {
        if (!NoMore(t, at, &word)) return false;
        Words().push_back(word);
        return true;
    }

    // Constants of push: the operand words, or the immediate for int16.
    bool PushConstant(uint32_t word, int type, const std::vector<Token>& t)
    {
        std::vector<uint32_t> operand;
        size_t at = 2;
        // These types have no operand words. Type 15 carries its value in the word itself, and the
        // others (8 and up) take no value, so their generic fields start at token 1.
        if (type == 15 || (type >= 8 && type != 15))
        {
            if (type == 15)
            {
                if (t.size() < 2 || !Immediate(t[1].text, &word, "push.e")) return t.size() < 2 ? Fail("push.e needs a value") : false;
                // Immediate has just overwritten the word with the 16-bit value, so opcode and
                // type have to be put back around it.
                word = (word & 0xffffu) | VM_MakeWord(VMOP_PUSH, 15);
            }
            else
            {
                at = 1;
            }
            if (!NoMore(t, at, &word)) return false;
            Words().push_back(word);
            return true;
        }
        if (t.size() < 2) return Fail("push needs a value");
        const Token& v = t[1];
        switch (type)
        {
        case 0:
        case 1:
        {
            double real;
            if (v.quoted || !Real(v.text, &real)) return Fail("\"" + v.text + "\" is not a real number");
            if (type == 0)
            {
                uint64_t bits;
                std::memcpy(&bits, &real, 8);
                // The low half comes first: 1.0 is 0x3ff0000000000000 and gives the words 0 and
                // 0x3ff00000.
                operand = {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
            }
            else
            {
                float f = static_cast<float>(real);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                operand = {bits};
            }
            break;
        }
        case 2:
        {
            int64_t i;
            if (v.quoted || !Number(v.text, INT32_MIN, UINT32_MAX, &i, "int32")) return false;
            operand = {static_cast<uint32_t>(i)};
            break;
        }
        case 3:
        {
            int64_t i;
            if (v.quoted || !Integer(v.text, &i)) return Fail("\"" + v.text + "\" is not a 64-bit integer");
            uint64_t bits = static_cast<uint64_t>(i);
            // Split like a double, low word first. -1 gives two words of 0xffffffff.
            operand = {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
            break;
        }
        case 4:
            if (v.text == "true" || v.text == "1")
                operand = {1};
            else if (v.text == "false" || v.text == "0")
                operand = {0};
            else
                return Fail("a bool is true or false");
            break;
        case 6:
            if (!v.quoted) return Fail("push.s takes a string in double quotes");
            // The operand is the text's index in the string table, not the text.
            operand = {StringIndex(v.text)};
            break;
        case 7:
        {
            int64_t i;
            if (v.quoted || !Number(v.text, 0, UINT32_MAX, &i, "secondary string index")) return false;
            operand = {static_cast<uint32_t>(i)};
            break;
        }
        default: break;
        }
        // Generic fields are merged before anything is written, so the instruction word is
        // complete when its operand words follow it.
        if (!NoMore(t, at, &word)) return false;
        Words().push_back(word);
        for (uint32_t w : operand)
            Words().push_back(w);
        return true;
    }

    bool Instruction(const std::vector<Token>& t)
    {
        const Mnemonic* m;
        int types[2];
        if (!ParseMnemonic(t[0].text, &m, types)) return false;
        // The starting word holds opcode and types. The cases below add their bits to it, or build
        // a new word where opcode or types differ.
        uint32_t word = VM_MakeWord(m->opcode, types[0], types[1]);
        switch (m->form)
        {
        case Form::Push:
            if (types[0] == VMT_VARIABLE)
            {
                size_t next;
                if (!Reference(t, 1, &word, VM_TARGET_SELF, Scope::Instance, &next)) return false;
                return Finish(t, next);
            }
            return PushConstant(word, types[0], t);
        case Form::PushScope:
        {
            // Reference writes exactly one operand word after the instruction, so only types whose
            // operand takes 4 bytes can be used.
            if (VM_OperandSizeTable[types[0]] != 4) return Fail(std::string(m->name) + " takes a 4-byte type (.v)");
            // The mnemonic sets both the default target and the default scope. A target written on
            // the line replaces the first, and a declaration of the name replaces the second.
            int32_t target = m->opcode == VMOP_PUSHL ? VM_TARGET_LOCAL
                             : m->opcode == VMOP_PUSHG ? VM_TARGET_GLOBAL
                                                       : VM_TARGET_BUILTIN;
            Scope scope = m->opcode == VMOP_PUSHL ? Scope::Local
                          : m->opcode == VMOP_PUSHG ? Scope::Global
                                                    : Scope::Lookup;
            size_t next;
            if (!Reference(t, 1, &word, target, scope, &next)) return false;
            return Finish(t, next);
        }
        case Form::Pop:
        {
            // With this type, pop takes a number in place of a variable and has no operand word.
            if (types[0] == VMT_INT16)
            {
                uint32_t imm;
                if (t.size() < 2 || !Immediate(t[1].text, &imm, "pop.e")) return t.size() < 2 ? Fail("pop.e needs its shuffle value") : false;
                return Emit(word | imm, t, 2);
            }
            if (VM_OperandSizeTable[types[0]] != 4)
                return Fail("pop takes type .i or .v (write other words with .word)");
            size_t next;
            if (!Reference(t, 1, &word, VM_TARGET_SELF, Scope::Instance, &next)) return false;
            return Finish(t, next);
        }
        case Form::PushI:
        case Form::Dup:
        {
            uint32_t imm;
            if (t.size() < 2) return Fail(std::string(m->name) + " needs its value");
            if (!Immediate(t[1].text, &imm, m->name)) return false;
            return Emit(word | imm, t, 2);
        }
        case Form::PushV:
        case Form::PopV:
        {
            int32_t target = VM_TARGET_SELF;
            size_t at = 1;
            // The target may be left out and is then self. A token that is no target stays in
            // place for NoMore, which takes imm=N or reports it.
            if (t.size() > 1 && !t[1].quoted && Target(t[1].text, &target)) at = 2;
            bool idForm;
            return Emit(word | TargetBits(target, &idForm), t, at);
        }
        case Form::Arith:
        {
            size_t at = 1;
            // A bare number is a short way to write mode=N. Other tokens are left for NoMore.
            if (t.size() > 1 && !t[1].quoted && std::isdigit(static_cast<unsigned char>(t[1].text[0])))
            {
                int64_t mode;
                if (!Number(t[1].text, 0, 15, &mode, "mode")) return false;
                word |= static_cast<uint32_t>(mode) << 8;
                at = 2;
            }
            return Emit(word, t, at);
        }
        case Form::Set:
        {
            if (t.size() < 2) return Fail("set needs its comparison (lt, le, eq, ne, ge, gt or 1 to 15)");
            int64_t kind = -1;
            for (const auto& c : COMPARISONS)
                if (t[1].text == c.name) kind = c.kind;
            // Tried only when no name matched, so "lt" never reaches the number parser.
            if (kind < 0 && !Number(t[1].text, 0, 15, &kind, "comparison")) return false;
            return Emit(word | (static_cast<uint32_t>(kind) << 8), t, 2);
        }
        case Form::Call:
            return Call(word, types[0], t);
        case Form::Plain:
            return Emit(word, t, 1);
        case Form::Branch:
            if (!BranchTarget(t, 1, &word)) return false;
            return Emit(word, t, 2);
        case Form::PushEnv:
        {
            if (!BranchTarget(t, 1, &word)) return false;
            size_t at = 2;
            if (at < t.size() && t[at].text == "object")
            {
                // Bit 23 lies just above the 23 offset bits, so EndCode can fill in the label
                // later without losing it.
                word |= 1u << 23;
                ++at;
            }
            return Emit(word, t, at);
        }
        case Form::PopEnv:
            // "exit" is tested before the label parser, so a label with that name cannot be the
            // target of popenv. The word is built anew with 15 as its second type and has no
            // offset.
            if (t.size() > 1 && t[1].text == "exit") return Emit(VM_MakeWord(VMOP_POPENV, 0, 15), t, 2);
            if (!BranchTarget(t, 1, &word)) return false;
            return Emit(word, t, 2);
        case Form::Break:
        {
            uint32_t imm;
            if (t.size() < 2) return Fail("break needs its value");
            if (!Immediate(t[1].text, &imm, "break")) return false;
            return Emit(VM_MakeWord(VMOP_BREAK, VMT_INT16, 0, 0, imm), t, 2);
        }
        }
        return Fail("unhandled instruction");
    }

    // To be called right after Reference, whose last two words are the instruction and its
    // operand. Generic fields come later in the text than the variable, so they can only be
    // applied once both words are written.
    bool Finish(const std::vector<Token>& t, size_t at)
    {
        // The instruction's word is already out: generic fields patch it in place.
        size_t wordAt = Words().size() - 2;
        uint32_t word = Words()[wordAt];
        if (!NoMore(t, at, &word)) return false;
        Words()[wordAt] = word;
        return true;
    }

    // call.i NAME|ID ARGC: a function named through "FUNC" (or an id written as a number);
    // call.v ARGC: a function value from the stack.
    bool Call(uint32_t word, int type, const std::vector<Token>& t)
    {
        if (type == VMT_VARIABLE)
        {
            // The count may be left out and is then 0.
            uint32_t argc = 0;
            size_t at = 1;
            if (t.size() > 1 && !t[1].quoted && std::isdigit(static_cast<unsigned char>(t[1].text[0])))
            {
                if (!Immediate(t[1].text, &argc, "argument count")) return false;
                at = 2;
            }
            // Built from scratch, because a call through a value uses an opcode of its own rather
            // than the one in the mnemonic table.
            return Emit(VM_MakeWord(VMOP_CALLV, type, 0, 0, argc), t, at);
        }
        if (type != VMT_INT) return Fail("call takes .i (a function) or .v (a function value)");
        if (t.size() < 2 || t[1].quoted) return Fail("call.i needs a function name or id");
        uint32_t argc = 0;
        size_t at = 2;
        if (t.size() > 2 && !t[2].quoted && std::isdigit(static_cast<unsigned char>(t[2].text[0])))
        {
            if (!Immediate(t[2].text, &argc, "argument count")) return false;
            at = 3;
        }
        word |= argc;
        // Done before any function entry is touched, so a stray token is reported first.
        if (!NoMore(t, at, &word)) return false;
        int64_t id;
        // Function names cannot start with a digit, so a text that reads as a number is always an
        // id. It is written directly, and no entry or place is made.
        if (Integer(t[1].text, &id))
        {
            if (id < INT32_MIN || id > INT32_MAX) return Fail("a function id is a 32-bit number");
            Words().push_back(word);
            Words().push_back(static_cast<uint32_t>(id));
            return true;
        }
        if (!IsFunctionName(t[1].text)) return Fail("bad function name \"" + t[1].text + "\"");
        GDFunction* f = nullptr;
        for (GDFunction& candidate : d_.functions)
            if (candidate.name == t[1].text) f = &candidate;
        if (!f)
        {
            d_.functions.push_back(GDFunction{t[1].text, {}});
            // Taken after the push, since growing the vector may move the entries.
            f = &d_.functions.back();
        }
        d_.writeFunctions = true;
        // The place gives the index of the call word; the operand after it is written as 0, and
        // the function is known only through this entry.
        f->places.push_back(GDPlace{code_, static_cast<int32_t>(Words().size())});
        Words().push_back(word);
        Words().push_back(0);
        return true;
    }
};
} // namespace

// Either the whole source is assembled or the description stays as it was, because all work is
// done on the assembler's copy. error may be null; description may not.
bool Asm_Assemble(const std::string& source, GameDataDescription* description, std::string* error)
{
    Assembler a(description);
    if (!a.Run(source))
    {
        if (error) *error = a.Error();
        return false;
    }
    *description = std::move(a.Result());
    return true;
}

// Returns the first match, or -1. The .code directive relies on the -1 to tell that a name is
// still free.
int32_t Asm_CodeIndex(const GameDataDescription& description, const std::string& name)
{
    for (size_t i = 0; i < description.codes.size(); ++i)
        if (description.codes[i].name == name) return static_cast<int32_t>(i);
    return -1;
}
