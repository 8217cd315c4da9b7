// Standin_DataFiles: the text files beside the stand-in game data: the six dialogue files (one
// per language) and the staff roll. UTF-8 without a byte-order mark, CR LF line ends.
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/gamedata/Standin_Assets.h"

namespace
{
// The languages in the order of the cue table's columns.
struct Language
{
    // Also serves as the tag in the generated text, such as " (en)", and as the column's name in
    // the error for a bad phrase.
    const char* column; // column of dialogue_cues.tsv
    const char* file;   // file under data/
    const char* jump;   // the language's placeholder of the jump button
};
// The position in this array is the only link between a language and its phrases: row entry i
// belongs to LANGUAGES[i]. A new or moved language needs the same change in CUE_HEADER, or phrases
// land in the wrong file.
constexpr std::array<Language, 6> LANGUAGES = {{
    {"ja", "dial.txt", "[ジャンプボタン]"},
    {"en", "dial_e.txt", "[Jump Button]"},
    {"zh", "dial_c.txt", "[跳跃键]"},
    {"ko", "dial_k.txt", "[점프 버튼]"},
    {"fr", "dial_f.txt", "[Saut]"},
    {"de", "dial_g.txt", "[Sprungtaste]"},
}};

constexpr const char* CUE_TABLE = "dialogue_cues.tsv";
constexpr const char* CUE_HEADER = "message\tja\ten\tzh\tko\tfr\tde";
constexpr const char* SPEAKER = "$0000#player"; // face 00, name 00, anchored to the first player

// Every message id the game may open: "#s00".."#s99", "#sa0".."#sb9", then the same for "t".
std::vector<std::string> MessageIds()
{
    // Yields 240 ids: for each of the two letters, 100 numbered ones and 20 in groups a and b.
    // ReadCues accepts just these, and DialogueLines writes a block for each, so both follow a
    // change made here.
    std::vector<std::string> ids;
    for (char kind : {'s', 't'})
    {
        for (int n = 0; n < 100; ++n)
            ids.push_back(std::string("#") + kind + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10));
        for (char group : {'a', 'b'})
            for (int n = 0; n < 10; ++n)
                ids.push_back(std::string("#") + kind + group + static_cast<char>('0' + n));
    }
    return ids;
}

// The music tracks whose titles the HUD shows.
std::vector<std::string> TrackNames()
{
    // Gives 27 names: 6 + 9 + 9 numbered ones and 3 plain ones. The single digit appended after
    // the "0" holds only while the loops stay below 10.
    std::vector<std::string> names;
    for (int n = 0; n <= 5; ++n)
        names.push_back("bgm0" + std::to_string(n));
    for (int n = 0; n <= 8; ++n)
        names.push_back("boss0" + std::to_string(n));
    for (int n = 0; n <= 8; ++n)
        names.push_back("ivent0" + std::to_string(n));
    for (const char* name : {"end", "end2", "title"})
        names.push_back(name);
    return names;
}

// Holds for 0 to 99, as 7 gives "07". From 100 on, the first character would no longer be a digit.
std::string TwoDigits(int n)
{
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// Keeps empty fields, so the field count is the number of tabs plus one: "a\t\tb" gives "a", ""
// and "b". ReadCues relies on this to tell an empty phrase from a missing column.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The cue phrases by message id, each a row of six phrases in the languages' order. The whole
// table is checked before anything is written.
bool ReadCues(const std::string& path, std::map<std::string, std::vector<std::vector<std::string>>>* cues,
              std::string* error)
{
    // Binary mode leaves the line ends as they are in the file on every platform; the carriage
    // return is taken off below.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        *error = path + ": cannot be read";
        return false;
    }
    const std::vector<std::string> ids = MessageIds();
    const std::set<std::string> known(ids.begin(), ids.end());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        // Has to come before the header comparison and the split. Otherwise a table with CR LF
        // ends would fail on its header, and each "de" phrase would carry a stray carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string at = path + ":" + std::to_string(number) + ": ";
        if (number == 1)
        {
            if (line != CUE_HEADER)
            {
                *error = at + "the header must be \"message, ja, en, zh, ko, fr, de\" separated by tabs";
                return false;
            }
            continue;
        }
        // Blank lines are skipped but still counted, so the number in a message matches what an
        // editor shows.
        if (line.empty()) continue;
        std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() != LANGUAGES.size() + 1)
        {
            *error = at + "has " + std::to_string(fields.size()) + " fields, not " + std::to_string(LANGUAGES.size() + 1);
            return false;
        }
        if (!known.count(fields[0]))
        {
            *error = at + "\"" + fields[0] + "\" is not a message id (#s00..#sb9, #t00..#tb9)";
            return false;
        }
        // Field 0 is the id, so field i belongs to LANGUAGES[i - 1]. The empty test comes first
        // because the others look at the first character. A row that passes is appended under its
        // id, so an id listed twice keeps both rows in table order.
        for (size_t i = 1; i < fields.size(); ++i)
            if (fields[i].empty() || fields[i][0] == '$' || fields[i][0] == '#')
            {
                // A page beginning with "$" or "#" would be read as a header or an end line.
                *error = at + "the " + LANGUAGES[i - 1].column + " phrase is empty or starts with \"$\" or \"#\"";
                return false;
            }
        (*cues)[fields[0]].emplace_back(fields.begin() + 1, fields.end());
    }
    // The loop ends both at the end of the file and on a failed read; bad() singles out the failed
    // read, so a partly read table is not taken as whole.
    if (in.bad())
    {
        *error = path + ": cannot be read";
        return false;
    }
    return true;
}

// The lines of one language's dialogue file.
std::vector<std::string> DialogueLines(size_t language,
                                       const std::map<std::string, std::vector<std::vector<std::string>>>& cues)
{
    const Language& lang = LANGUAGES[language];
    const std::string tag = std::string(" (") + lang.column + ")";
    // A message id missing from the file makes the box start at line 0: a valid message.
    std::vector<std::string> lines = {SPEAKER, "[stand-in] message missing", "#end"};

    // The list has 16 names: three fixed ones, then Name03 to Name15.
    lines.push_back("&&namelist");
    for (const char* name : {"Player", "Bessim", "Tesvi"})
        lines.push_back(name);
    for (int n = 3; n < 16; ++n)
        lines.push_back("Name" + TwoDigits(n));

    lines.push_back("+switchwake");
    lines.push_back("Stand-in wake screen" + tag);
    lines.push_back("Press a button" + tag);

    for (const std::string& id : MessageIds())
    {
        lines.push_back(id);
        lines.push_back(SPEAKER);
        if (auto found = cues.find(id); found != cues.end())
            for (const std::vector<std::string>& phrases : found->second)
                lines.push_back(phrases[language]);
        // The bracket before the id keeps the line from starting with "#", the same rule ReadCues
        // applies to phrases.
        lines.push_back("[" + id + "] stand-in text" + tag + ". " + lang.jump);
        lines.push_back("#end");
    }

    // Three lines per item; for item 7 in English they are "@07", "Item 07 (en)" and the
    // description.
    for (int n = 0; n < 100; ++n)
    {
        lines.push_back("@" + TwoDigits(n));
        lines.push_back("Item " + TwoDigits(n) + tag);
        lines.push_back("Stand-in item " + TwoDigits(n) + tag + ".*Its second line.");
    }

    // Each menu takes 12 lines: its header, its title and ten entries.
    for (int menu = 0; menu <= 4; ++menu)
    {
        lines.push_back(TwoDigits(menu) + "+purchase");
        lines.push_back("Shop menu " + std::to_string(menu) + tag);
        for (int entry = 0; entry < 10; ++entry)
            lines.push_back("Menu " + std::to_string(menu) + " entry " + std::to_string(entry) + tag +
                            ".*Stand-in description.");
    }

    // Two lines per track, without a language tag, so this part is the same in all six files.
    for (const std::string& track : TrackNames())
    {
        lines.push_back(track);
        lines.push_back("Stand-in " + track);
    }
    return lines;
}

// The staff roll: three pages, each ended by a "##" line.
std::vector<std::string> StaffLines()
{
    return {
        "MORVANE QUILLFEN",
        "(stand-in game data)",
        "",
        "Staff roll",
        "",
        "This roll stands in for the real one.",
        "Every line is a placeholder.",
        "",
        "Thank you for testing.",
        "##",
        "Design",
        "Stand-in designer",
        "",
        "Programming",
        "Stand-in programmer",
        "",
        "Art",
        "Generated placeholders",
        "",
        "##",
        "Music and sound",
        "Computed tones",
        "",
        "Dialogue",
        "Generated stand-in text",
        "",
        "Testing",
        "The headless harness",
        "",
        "THE END",
        "##",
    };
}

// The last line gets its CR LF too, and an empty string becomes a blank line, which the staff roll
// uses for spacing.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string* error)
{
    // Binary mode matters here: on Windows, text mode would turn each "\r\n" into "\r\r\n".
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk may show up only now. The test therefore comes
    // after it, and it also catches a file that never opened, since the failed state stays set.
    out.close();
    if (!out)
    {
        *error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}
} // namespace

bool Standin_WriteDataFiles(const std::string& tablesDir, const std::string& dataDir, std::string* error)
{
    // The helpers write their message without a null check, so they get this local string; it is
    // copied out only when the caller passed an error pointer.
    std::string problem;
    std::map<std::string, std::vector<std::vector<std::string>>> cues;
    // The table is read before the folder is made, so a bad table leaves dataDir untouched.
    if (!ReadCues(tablesDir + "/" + CUE_TABLE, &cues, &problem))
    {
        if (error) *error = problem;
        return false;
    }
    std::error_code failed;
    std::filesystem::create_directories(dataDir, failed);
    // The error code is tested rather than the return value, which is also false when the folder
    // already exists.
    if (failed)
    {
        if (error) *error = dataDir + ": cannot be made (" + failed.message() + ")";
        return false;
    }
    // Stops at the first file that fails; files written before it stay in place.
    for (size_t language = 0; language < LANGUAGES.size(); ++language)
        if (!WriteFile(std::filesystem::path(dataDir) / LANGUAGES[language].file,
                       Joined(DialogueLines(language, cues)), &problem))
        {
            if (error) *error = problem;
            return false;
        }
    if (!WriteFile(std::filesystem::path(dataDir) / "staff.txt", Joined(StaffLines()), &problem))
    {
        if (error) *error = problem;
        return false;
    }
    return true;
}
