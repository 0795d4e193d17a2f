/*
 * Provides CLI11 validators that are each built once, on their first call, and then returned by
 * reference. A validator returns an empty string to accept its text or a message to refuse it.
 * index_or_none turns text the validator accepted into an index, or into no value for "none".
 */
#include "cli/sprite_options.h"

#include "cli/frame_names.h"

namespace cli {

const CLI::Validator& slot_range_validator() {
    static const CLI::Validator validator(
        [](std::string& text) {
            return parse_slot_range(text) ? std::string{} : "\"" + text + "\" is not a slot or a range A-B of slots 1..1000";
        },
        "SLOT|A-B");
    return validator;
}

std::optional<int> index_or_none(const std::string& text) {
    if (text == "none") return std::nullopt;
    // std::stoi throws on text that is not a number, so this relies on the validator having
    // accepted the text first.
    return std::stoi(text);
}

const CLI::Validator& index_or_none_validator() {
    static const CLI::Validator validator(
        [](std::string& text) {
            if (text == "none") return std::string{};
            std::size_t used = 0;
            int value = -1;
            try {
                value = std::stoi(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // used must cover the whole text, so "12x" is refused even though stoi reads 12. Text
            // that stoi cannot read leaves used at 0 and is refused; "-1" parses but fails value
            // >= 0.
            return used == text.size() && value >= 0 && value <= 255 ? std::string{}
                                                                     : "\"" + text + "\" is neither none nor an index 0..255";
        },
        "INDEX|none");
    return validator;
}

}  // namespace cli
