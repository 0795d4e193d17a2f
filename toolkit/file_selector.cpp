/*
 * Runs a mouse-driven file dialog on the screen and returns the chosen or typed name, or none on
 * Cancel. read_directory fills the shared `state` with a placeholder entry 0, then the current
 * directory's subdirectories, then the names the pattern matches. The list shows entries from
 * list_top onward, one per row, and file_select's loop maps each press to a zone that scrolls,
 * enters a directory, chooses, types or cancels. file_selector() exposes the state, and
 * reset_file_selector() clears it.
 */
#include "toolkit/file_selector.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace toolkit {

namespace {

// Every function here reads and writes this one state; entries[0] is never shown, so listed
// entries start at index 1.
FileSelectorState state;

// The dialog's left edge; everything else is placed from it.
constexpr int x0 = 80;
constexpr int list_first_y = 32;
// Row r is drawn at y = 32 + 10 × r; row 3 sits at y 62.
constexpr int row_height = 10;
constexpr std::uint8_t row_color = 255;
constexpr std::uint8_t highlight_color = 40;
// The characters text_input may accept for a typed name, space included.
constexpr const char* typed_name_characters = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890_.";
constexpr std::int16_t typed_name_length = 12;


// Only ASCII letters fold, so matching is case-blind for those alone.
char fold_case(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Calls `visit(name)` for each entry of the current directory in the order the system
// gives them. A directory that may be entered but not read still has its "." and "..",
// so the user can always leave it.
template <typename Visit>
void for_each_entry(Visit visit) {
    // DirCloser closes the stream on every return, including an early stop by `visit`.
    std::unique_ptr<DIR, DirCloser> dir(opendir("."));
    if (!dir) {
        // A visitor that returns false ends the walk at once.
        for (const char* way_out : {".", ".."})
            if (!visit(std::string_view(way_out))) return;
        return;
    }
    while (const dirent* e = readdir(dir.get()))
        if (!visit(std::string_view(e->d_name))) return;
}

struct EntryFacts {
    bool exists = false;
    bool directory = false;
    std::uintmax_t size = 0;
};

// A link is what it points to; a dangling link is listed as the link itself.
EntryFacts facts_of(const std::string& name) {
    struct stat st {};
    // stat follows a link; when that fails, lstat describes the link itself, so a dangling link
    // exists but is never a directory. Both failing gives exists false.
    if (stat(name.c_str(), &st) != 0 && lstat(name.c_str(), &st) != 0) return {};
    return {true, S_ISDIR(st.st_mode), static_cast<std::uintmax_t>(st.st_size)};
}

bool add_entry(std::string_view name, const EntryFacts& facts, std::uint16_t attribute) {
    // Once entry_count exceeds max_listed_entries, this returns false, which stops the directory
    // walk that called it.
    if (state.entry_count > max_listed_entries) return false;
    // A directory's size text is "0"; draw_row shows "<DIR>" for it instead.
    state.entries.push_back({std::string(name), std::to_string(facts.directory ? 0 : facts.size), attribute});
    ++state.entry_count;
    return true;
}

std::string current_directory() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::current_path(ec);
    // An unreadable working directory gives an empty string, which draw_frame shows as "/".
    return ec ? std::string() : p.string();
}

bool row_shows_entry(int row) {
    // Row r shows entry list_top + r; with list_top 1, row 0 shows entry 1, and entry 0 is never
    // shown.
    const int entry = state.list_top + row;
    return row >= 0 && row < list_rows && entry >= 1 && entry < state.entry_count;
}

// Both texts of a row; clipped to the list's face so that a long size cannot reach the
// scroll buttons.
void draw_row(int row, std::uint8_t color) {
    if (!row_shows_entry(row)) return;
    const DirEntry& e = state.entries[std::size_t(state.list_top + row)];
    // The caller's clip rectangle is saved so it comes back unchanged after the row is drawn.
    const VideoState saved = video();
    set_clip(x0 + 1, list_first_y, x0 + 158, 169);
    set_text_fg(color);
    set_text_bg(0);
    set_text_style(0);
    const std::int16_t y = i16(list_first_y + row_height * row);
    text_out(x0 + 101, y, e.attribute == directory_attribute ? "<DIR>" : e.size.c_str(), nullptr);
    // Names longer than listed_name_length characters are cut to that length.
    text_out(x0 + 3, y, e.name.substr(0, listed_name_length).c_str(), nullptr);
    set_clip(saved.clip_left, saved.clip_top, saved.clip_right, saved.clip_bottom);
}

void draw_list() {
    mouse_hide();
    set_color(254);
    // The whole face is cleared in color 254 before every row is redrawn.
    fill_bar(x0 + 1, list_first_y, x0 + 158, 169);
    for (int row = 0; row < list_rows; ++row) draw_row(row, row_color);
    mouse_show();
}

void draw_frame(const char* title) {
    set_color(0);
    // The top ten lines are left alone; the typed name is entered there.
    fill_bar(0, 10, 319, 199);
    bevel_box(x0, 30, x0 + 160, 180);
    bevel_box(x0, 10, x0 + 160, 30);
    bevel_box(x0, 171, x0 + 160, 191);
    bevel_box(x0 + 161, 10, x0 + 180, 30);
    bevel_box(x0 + 161, 30, x0 + 180, 100);
    bevel_box(x0 + 161, 100, x0 + 180, 171);
    bevel_box(x0 + 161, 171, x0 + 180, 191);

    constexpr std::int16_t arrow_x = x0 + 170;
    set_color(253);
    draw_arrow(arrow_x, 13, arrow_x, 13, 0, 4);
    draw_arrow(arrow_x, 18, arrow_x, 18, 0, 4);
    draw_arrow(arrow_x, 50, arrow_x, 90, 0, 4);
    draw_arrow(arrow_x, 150, arrow_x, 110, 1, 4);
    draw_arrow(arrow_x, 186, arrow_x, 186, 1, 4);
    draw_arrow(arrow_x, 181, arrow_x, 181, 1, 4);

    set_text_style(0);
    set_text_fg(255);
    text_out(x0 + 30, 11, "File Selector", nullptr);
    text_out(x0 + 10, 21, title ? title : "", nullptr);
    set_text_fg(1);
    text_out(1, 192, "Path:", nullptr);
    std::string path = current_directory();
    // A trailing slash is added when missing, so "*.*" reads as a pattern inside the folder.
    if (path.empty() || path.back() != '/') path += '/';
    text_out(50, 192, (path + "*.*").c_str(), nullptr);
    text_out(0, 0, "Type filename:", nullptr);
    text_out(x0 + 60, 179, "Cancel", nullptr);
}

void show_directory(const char* title, const char* pattern) {
    draw_frame(title);
    read_directory(pattern);
    // Each new listing starts at entry 1 with row 0 marked as highlighted.
    state.list_top = 1;
    state.highlight_row = 0;
    draw_list();
}

enum class Zone { none, go_to_top, page_up, page_down, go_to_end, choose, type_name, cancel };

// Every bound is exclusive.
Zone zone_at(int x, int y) {
    // The scroll column is x 241 to 259. The button borders at y 30, 100 and 171 belong to no
    // zone, so a press there does nothing.
    if (x > x0 + 160 && x < x0 + 180) {
        if (y > 10 && y < 30) return Zone::go_to_top;
        if (y > 30 && y < 100) return Zone::page_up;
        if (y > 100 && y < 171) return Zone::page_down;
        if (y > 171 && y < 191) return Zone::go_to_end;
    }
    const bool list_columns = x > x0 + 10 && x < x0 + 160;
    // The list zone spans x 91 to 239 and y 31 to 168.
    if (list_columns && y > 30 && y < 169) return Zone::choose;
    // Any x counts here; only y below 10 matters.
    if (y < 10) return Zone::type_name;
    if (list_columns && y > 171 && y < 191) return Zone::cancel;
    return Zone::none;
}

// The row is (y − 30) / 10, so y 31 gives row 0 and y 45 gives row 1.
int row_under(int y) { return (y - 30) / row_height; }

std::int16_t scrolled_top(Zone zone) {
    // This is below 1 when there are fewer entries than list_rows; the final max then keeps top at
    // 1, as it does when page_up goes past the start.
    const int last_page_top = state.entry_count - list_rows;
    int top = state.list_top;
    switch (zone) {
    case Zone::go_to_top: top = 1; break;
    case Zone::page_up: top -= list_rows; break;
    case Zone::page_down: top = std::min(top + list_rows, last_page_top); break;
    // Only go_to_end reaches this branch among the zones file_select passes.
    default: top = last_page_top; break;
    }
    return i16(std::max(top, 1));
}

void follow_hover() {
    const MouseState& m = mouse();
    // Hovering is followed only inside the list zone.
    if (!(m.mouse_x > x0 + 10 && m.mouse_x < x0 + 160 && m.mouse_y > 30 && m.mouse_y < 169)) return;
    const int row = row_under(m.mouse_y);
    // The highlight moves only to a row that shows an entry; the old row is redrawn in the plain
    // color.
    if (row == state.highlight_row || !row_shows_entry(row)) return;
    mouse_hide();
    draw_row(state.highlight_row, row_color);
    draw_row(row, highlight_color);
    state.highlight_row = i16(row);
    mouse_show();
}

std::string without_surrounding_spaces(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    // A name of spaces only becomes empty.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string typed_name() {
    set_text_fg(1);
    set_text_bg(0);
    std::string buffer = " ";
    text_input(120, 1, buffer, typed_name_characters, typed_name_length);
    // The trimmed text is returned even when empty; nothing checks that such a file exists.
    return without_surrounding_spaces(buffer);
}

}  // namespace

FileSelectorState& file_selector() { return state; }
void reset_file_selector() { state = FileSelectorState{}; }

bool wildcard_match(std::string_view pattern, std::string_view name) {
    // A pattern ending in ".*" also matches a dotless name through the pattern without it: "*.*"
    // matches "README" as "*".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return wildcard_match(pattern.substr(0, pattern.size() - 2), name);
    // Greedy matching that falls back to the last "*" on a mismatch.
    std::size_t p = 0;
    std::size_t n = 0;
    // On a mismatch, the last "*" absorbs one more name character. For "a*c" against "abc": 'a'
    // matches, the star is recorded at name index 1, 'c' fails on 'b', the retry resumes at index
    // 2, 'c' matches, and the pattern is used up, so the result is true.
    std::size_t star = std::string_view::npos;
    std::size_t star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_n = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || fold_case(pattern[p]) == fold_case(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void read_directory(const char* pattern) {
    state.entries.assign(1, DirEntry{});
    state.entry_count = 1;
    // The first pass lists directories whatever the pattern. A non-directory returns true so the
    // walk goes on; a full list returns false and ends it.
    for_each_entry([](std::string_view name) {
        const EntryFacts facts = facts_of(std::string(name));
        return !facts.directory || add_entry(name, facts, directory_attribute);
    });
    // A null pattern becomes empty, which matches no name, so only directories are then listed.
    const std::string_view wanted = pattern ? pattern : "";
    for_each_entry([wanted](std::string_view name) {
        if (!wildcard_match(wanted, name)) return true;
        const EntryFacts facts = facts_of(std::string(name));
        // Entries that neither stat nor lstat can describe are skipped.
        return !facts.exists || add_entry(name, facts, 0);
    });
}

std::optional<std::string> file_select(const char* title, const char* pattern) {
    // The flag is cleared on each call and set only by Cancel.
    state.file_select_cancelled = 0;
    clear_surface(0);
    set_cursor_shape(0, 7);
    text().blink_count = 1000;
    set_text_fg(255);
    set_text_bg(0);
    set_text_style(0);
    show_directory(title, pattern);
    mouse_show();

    for (;;) {
        mouse_poll();
        follow_hover();
        const MouseState& m = mouse();
        // The loop polls without pause until a button is down.
        if (m.mouse_buttons == 0) continue;
        const Zone zone = zone_at(m.mouse_x, m.mouse_y);
        switch (zone) {
        case Zone::go_to_top:
        case Zone::page_up:
        case Zone::page_down:
        case Zone::go_to_end:
            // One step per press: the list is redrawn far faster than a click lasts.
            state.list_top = scrolled_top(zone);
            draw_list();
            mouse_wait_release();
            break;
        case Zone::choose: {
            const int row = row_under(m.mouse_y);
            if (!row_shows_entry(row)) break;
            // Copied by value, because show_directory below replaces the entries vector.
            const DirEntry chosen = state.entries[std::size_t(state.list_top + row)];
            if (chosen.attribute != directory_attribute) return chosen.name;
            // A directory that cannot be entered lists the current one again.
            std::error_code ec;
            // A failure is ignored; the unchanged directory is listed again.
            std::filesystem::current_path(chosen.name, ec);
            show_directory(title, pattern);
            // The press that entered the directory must not also choose in it.
            mouse_wait_release();
            break;
        }
        case Zone::type_name:
            return typed_name();
        case Zone::cancel:
            state.file_select_cancelled = 1;
            return std::nullopt;
        case Zone::none:
            break;
        }
    }
}

}  // namespace toolkit
