/*
 * Turns script text into ScriptCommand steps, one line at a time. parse_script splits the text
 * into lines, skips blank and comment lines, and hands every other line to a fresh LineParser. The
 * parser picks the command by its first word and appends the steps that command expands to, each
 * tagged with its line number. Helpers split words on blanks and tabs, end the argument list at a
 * word that starts with '#', and read numbers with from_chars. The first line that fails ends
 * parsing: every command is dropped and only the error is kept.
 */
#include "toolkit/platform/script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "toolkit/platform.h"

namespace toolkit {

namespace {

// A drag without STEPS moves in 8 steps; a given STEPS must lie in 1..10000.
constexpr int default_drag_steps = 8;
constexpr int max_drag_steps = 10000;

struct ButtonName {
    std::string_view name;
    int mask;
};

// The masks are bits: left 1, right 2, middle 4. "both" is left and right together, 3.
constexpr std::array<ButtonName, 4> button_names{{{"left", 1}, {"right", 2}, {"both", 3}, {"middle", 4}}};

std::optional<int> button_mask(std::string_view word) {
    for (const ButtonName& button : button_names)
        if (word == button.name) return button.mask;
    return std::nullopt;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Takes the next blank-separated word off the front of `rest`.
std::string_view take_word(std::string_view& rest) {
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// The words up to the end of the line or a word that starts a comment.
std::vector<std::string_view> arguments_of(std::string_view rest) {
    std::vector<std::string_view> words;
    // "move 10 20 # corner" gives two words. The comment must start a word, so "20#x" stays one
    // word and then fails as a number.
    for (std::string_view word = take_word(rest); !word.empty() && word.front() != '#'; word = take_word(rest))
        words.push_back(word);
    return words;
}

// A file name runs to the end of the line or to a '#' after a blank.
std::string_view file_name_of(std::string_view rest) {
    rest = trim(rest);
    // '#' counts only at the start or after a blank. So "shot#1.png" stays a whole name, and
    // "shot.png # first" gives "shot.png".
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == '#' && (i == 0 || is_blank(rest[i - 1]))) return trim(rest.substr(0, i));
    return rest;
}

template <typename Number>
std::optional<Number> number_of(std::string_view word) {
    Number value{};
    const char* end = word.data() + word.size();
    // from_chars accepts no leading blanks or '+', and no '-' for unsigned types. An out-of-range
    // value returns an error, so "4294967296" is not a wait time.
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    // Trailing text such as "10px" fails this stop check.
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

// Parses one line into commands; the text of an error otherwise.
class LineParser {
public:
    // out_ is the caller's list. Each parse_ method checks all its words before its first add, so
    // a failing line adds nothing.
    LineParser(int line, std::vector<ScriptCommand>& out) : line_(line), out_(out) {}

    std::string parse(std::string_view text) {
        std::string_view rest = text;
        // take_word skips the line's leading blanks. The command word is matched exactly, case
        // included.
        const std::string_view command = take_word(rest);
        if (command == "move") return parse_move(arguments_of(rest));
        if (command == "down") return parse_down(arguments_of(rest));
        if (command == "up") return parse_up(arguments_of(rest));
        if (command == "click") return parse_click(arguments_of(rest));
        if (command == "drag") return parse_drag(arguments_of(rest));
        if (command == "key") return parse_key(rest);
        if (command == "type") return parse_type(rest);
        if (command == "wait") return parse_wait(arguments_of(rest));
        if (command == "snapshot") return parse_file(ScriptAction::snapshot, rest);
        if (command == "dac") return parse_file(ScriptAction::dac, rest);
        return "unknown command '" + std::string(command) + "'";
    }

private:
    using Words = std::vector<std::string_view>;

    ScriptCommand& add(ScriptAction action) {
        ScriptCommand& command = out_.emplace_back();
        command.action = action;
        command.line = line_;
        return command;
    }

    void add_move(int x, int y) {
        ScriptCommand& command = add(ScriptAction::move);
        command.x = x;
        command.y = y;
    }

    void add_buttons(int mask) { add(ScriptAction::buttons).buttons = mask; }

    // Reads the coordinates words[first], words[first + 1] as a screen point.
    std::string point_of(const Words& words, std::size_t first, int& x, int& y) {
        const auto px = number_of<int>(words[first]);
        const auto py = number_of<int>(words[first + 1]);
        if (!px || !py) return "expected X and Y as numbers, got '" + std::string(words[first]) + " " +
                               std::string(words[first + 1]) + "'";
        // A point off the screen is refused here rather than clamped later.
        if (*px < 0 || *px >= screen_width)
            return "X must be 0.." + std::to_string(screen_width - 1) + ", got " + std::to_string(*px);
        if (*py < 0 || *py >= screen_height)
            return "Y must be 0.." + std::to_string(screen_height - 1) + ", got " + std::to_string(*py);
        x = *px;
        y = *py;
        return {};
    }

    // An optional leading button word; left when there is none.
    static int take_button(Words& words) {
        // "click 10 20" clicks with left; "click right 10 20" has its button word removed, which
        // leaves the two coordinates.
        if (words.empty()) return 1;
        const auto mask = button_mask(words.front());
        if (!mask) return 1;
        words.erase(words.begin());
        return *mask;
    }

    std::string parse_move(const Words& words) {
        if (words.size() != 2) return "move needs X Y";
        int x = 0, y = 0;
        if (std::string error = point_of(words, 0, x, y); !error.empty()) return error;
        add_move(x, y);
        return {};
    }

    std::string parse_down(const Words& words) {
        if (words.size() > 1) return "down takes at most one of left, right, both, middle";
        // "down" with no word holds the left button.
        const auto mask = words.empty() ? std::optional<int>(1) : button_mask(words.front());
        if (!mask) return "unknown button '" + std::string(words.front()) + "' (left, right, both, middle)";
        add_buttons(*mask);
        return {};
    }

    std::string parse_up(const Words& words) {
        if (!words.empty()) return "up takes no arguments";
        // Buttons 0 releases whatever is held.
        add_buttons(0);
        return {};
    }

    std::string parse_click(Words words) {
        const int mask = take_button(words);
        if (words.size() != 2) return "click needs [left|right] X Y";
        int x = 0, y = 0;
        if (std::string error = point_of(words, 0, x, y); !error.empty()) return error;
        // A click becomes three steps: a move, a press and a release.
        add_move(x, y);
        add_buttons(mask);
        add_buttons(0);
        return {};
    }

    std::string parse_drag(Words words) {
        const int mask = take_button(words);
        if (words.size() != 4 && words.size() != 5) return "drag needs [left|right] X1 Y1 X2 Y2 [STEPS]";
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (std::string error = point_of(words, 0, x1, y1); !error.empty()) return error;
        if (std::string error = point_of(words, 2, x2, y2); !error.empty()) return error;
        int steps = default_drag_steps;
        if (words.size() == 5) {
            const auto given = number_of<int>(words[4]);
            if (!given || *given < 1 || *given > max_drag_steps)
                return "STEPS must be 1.." + std::to_string(max_drag_steps) + ", got '" + std::string(words[4]) + "'";
            steps = *given;
        }
        add_move(x1, y1);
        add_buttons(mask);
        for (int step = 1; step <= steps; ++step) {
            // For drag 0 0 10 5 with 8 steps, step 1 goes to (lround 1.25, lround 0.625) = (1, 1)
            // and step 4 to (5, lround 2.5) = (5, 3). The last step has part 1.0 and lands exactly
            // on (10, 5). A drag adds steps + 3 commands.
            const double part = double(step) / steps;
            add_move(x1 + int(std::lround((x2 - x1) * part)), y1 + int(std::lround((y2 - y1) * part)));
        }
        add_buttons(0);
        return {};
    }

    std::string parse_key(std::string_view rest) {
        // The name is always the first word, so '#' can be typed as a key.
        const std::string_view name = take_word(rest);
        if (name.empty()) return "key needs a key name";
        // A trailing "# comment" is allowed, because arguments_of stops at it.
        if (!arguments_of(rest).empty()) return "key takes one key name";
        // A single visible character is typed as itself, so "key F" is the letter F and "key #" is
        // the hash. Longer words such as "Space" go to the name table.
        const bool printable = name.size() == 1 && name[0] > ' ' && name[0] <= '~';
        const auto stroke = printable ? key_for_character(name[0]) : key_for_name(name);
        if (!stroke) return "unknown key '" + std::string(name) + "'";
        add(ScriptAction::keys).keys.push_back(*stroke);
        return {};
    }

    std::string parse_type(std::string_view rest) {
        // The text is everything after the separator, '#' and blanks included.
        if (!rest.empty()) rest.remove_prefix(1);
        if (rest.empty()) return "type needs text";
        std::vector<KeyStroke> keys;
        for (char c : rest) {
            // Only tab and printable ASCII are accepted; any other byte is reported by its number.
            const auto stroke = c == '\t' || (c >= ' ' && c <= '~') ? key_for_character(c) : std::nullopt;
            if (!stroke) return "type cannot type the byte " + std::to_string(static_cast<unsigned char>(c));
            keys.push_back(*stroke);
        }
        add(ScriptAction::keys).keys = std::move(keys);
        return {};
    }

    std::string parse_wait(const Words& words) {
        // Exactly one word, read as an unsigned 32-bit count.
        const auto ms = words.size() == 1 ? number_of<std::uint32_t>(words.front()) : std::nullopt;
        if (!ms) return "wait needs a number of milliseconds";
        add(ScriptAction::wait).ms = *ms;
        return {};
    }

    std::string parse_file(ScriptAction action, std::string_view rest) {
        const std::string_view file = file_name_of(rest);
        if (file.empty()) return std::string(action == ScriptAction::snapshot ? "snapshot" : "dac") + " needs a file name";
        add(action).file = file;
        return {};
    }

    int line_;
    std::vector<ScriptCommand>& out_;
};

}  // namespace

ParsedScript parse_script(std::string_view text, std::string_view file_name) {
    ParsedScript result;
    int number = 0;
    while (!text.empty()) {
        // The last line needs no newline: npos makes substr take the rest, and remove_prefix
        // empties the text.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        // The CR of a CRLF line ending is dropped before trimming.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view content = trim(line);
        // Blank and whole-line comment lines are skipped but still counted, so error line numbers
        // match the file.
        if (content.empty() || content.front() == '#') continue;
        // The untrimmed line is parsed so that type keeps its text exactly as written.
        std::string error = LineParser(number, result.commands).parse(line);
        if (!error.empty()) {
            // Clearing the list means a script with any bad line plays no steps at all.
            result.commands.clear();
            result.error = std::string(file_name) + ":" + std::to_string(number) + ": " + error;
            return result;
        }
    }
    return result;
}

}  // namespace toolkit
