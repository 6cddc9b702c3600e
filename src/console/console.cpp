#include "console/console.hpp"

#include "console/field_editor.hpp"
#include "console/program_stop.hpp"

namespace nutrilog {
namespace {

// Every caller of key_waiting loops on it until a key comes, so the terminal
// may as well block until then: an idle program then never wakes.
constexpr int kIdleWaitMs = -1;

struct PlacedField {
    const FormEntry* entry;
    int line;
    int column;
    size_t offset;  // into the form's buffer
};

// Resolves relative positions and buffer offsets of the form's fields.
std::vector<PlacedField> place_fields(const ScreenForm& form) {
    std::vector<PlacedField> out;
    int line = 1;
    size_t offset = 0;
    for (const auto& e : form.entries()) {
        if (e.type != FormEntry::Type::field) continue;
        line = e.relative ? line + e.line : e.line;
        out.push_back({&e, line, e.column, offset});
        offset += static_cast<size_t>(e.width);
    }
    return out;
}

CursorPos cell_position(int line, int column, int advance) {
    int offset = screen_offset(line, column) + advance;
    if (offset > kCells) offset = kCells;
    return {(offset - 1) / kColumns + 1, (offset - 1) % kColumns + 1};
}

}  // namespace

void Console::clear_screen() { screen_.clear(); }

void Console::display_at(int line, int column, std::string_view text, TextAttr attr) {
    int offset = screen_offset(line, column);
    for (char c : text) {
        if (offset < 1 || offset > kCells) break;
        screen_.at_offset(offset++) = Cell{static_cast<uint8_t>(c), attr.byte};
    }
}

void Console::show_screen(const ScreenForm& form, std::string_view buffer) {
    size_t offset = 0;
    int line = 1;
    const FormEntry* last_field = nullptr;
    int last_line = 1;
    for (const auto& e : form.entries()) {
        switch (e.type) {
            case FormEntry::Type::clear:
                clear_screen();
                break;
            case FormEntry::Type::bell:
                beep();
                break;
            case FormEntry::Type::field: {
                line = e.relative ? line + e.line : e.line;
                std::string_view text =
                    offset < buffer.size() ? buffer.substr(offset, static_cast<size_t>(e.width)) : std::string_view{};
                std::string padded = fit(text, static_cast<size_t>(e.width));
                display_at(line, e.column, padded, e.attr);
                offset += static_cast<size_t>(e.width);
                last_field = &e;
                last_line = line;
                break;
            }
            case FormEntry::Type::erase:
                if (last_field != nullptr && e.erase_count > 0)
                    display_at(last_line, last_field->column, std::string(static_cast<size_t>(e.erase_count), ' '),
                               last_field->attr);
                break;
        }
    }
}

std::optional<KeyStatus> Console::ending_status(KeyEvent key) {
    if (!key.extended) {
        if (key.code == keycode::kEnter) return KeyStatus{'0', keynum::kEnter, 0};
        if (key.code == keycode::kEsc) return KeyStatus{'1', keynum::kEsc, 0};
        return std::nullopt;
    }
    if (key.code >= scancode::kF1 && key.code <= scancode::kF10)
        return KeyStatus{'1', static_cast<uint8_t>(key.code - scancode::kF1 + 1), 0};
    if (key.code == scancode::kPgUp) return KeyStatus{'1', keynum::kPgUp, 0};
    if (key.code == scancode::kPgDn) return KeyStatus{'1', keynum::kPgDn, 0};
    return std::nullopt;
}

KeyStatus Console::accept_screen(const ScreenForm& form, std::string& buffer) {
    if (buffer.size() < static_cast<size_t>(form.buffer_size()))
        buffer.resize(static_cast<size_t>(form.buffer_size()), ' ');
    std::vector<PlacedField> fields;
    for (const auto& f : place_fields(form))
        if (f.entry->kind != FieldKind::output) fields.push_back(f);
    if (fields.empty()) return accept_key();

    size_t current = 0;
    while (true) {
        const PlacedField& f = fields[current];
        std::string text = buffer.substr(f.offset, static_cast<size_t>(f.entry->width));
        FieldEditor editor(text, f.entry->chars);
        while (true) {
            display_at(f.line, f.column, text, f.entry->attr);
            KeyEvent key = next_event(cell_position(f.line, f.column, editor.cursor()));
            if (auto status = ending_status(key)) {
                buffer.replace(f.offset, text.size(), text);
                if (status->number == keynum::kEnter && current + 1 < fields.size()) {
                    ++current;
                    break;
                }
                return *status;
            }
            if (!editor.apply(key)) beep();
        }
    }
}

void Console::beep() { terminal_.beep(); }

void Console::park_cursor() { display_at(kLines, kColumns, " ", kBlackOnBlack); }

KeyStatus Console::accept_key() {
    while (true) {
        park_cursor();
        KeyEvent key = next_event(std::nullopt);
        if (auto status = ending_status(key)) return *status;
    }
}

bool Console::key_waiting() {
    if (pending_scan_ || !pending_.empty()) return true;
    present(std::nullopt);
    if (auto key = terminal_.wait_key(kIdleWaitMs)) {
        note_.clear();
        pending_.push_back(*key);
        return true;
    }
    return false;
}

uint8_t Console::read_key() {
    if (pending_scan_) {
        uint8_t scan = *pending_scan_;
        pending_scan_.reset();
        return scan;
    }
    KeyEvent key = next_event(std::nullopt);
    if (key.extended) {
        pending_scan_ = key.code;
        return keycode::kExtended;
    }
    return key.code;
}

KeyEvent Console::wait_raw_key() {
    do {
        park_cursor();
    } while (!key_waiting());
    uint8_t first = read_key();
    if (first == keycode::kExtended) return extended_key(read_key());
    return ordinary_key(first);
}

void Console::write_attributes(int start_offset, int length, std::string_view attrs, int start_pos) {
    for (int i = 0; i < length; ++i) {
        int offset = start_offset + i;
        size_t src = static_cast<size_t>(start_pos - 1 + i);
        if (offset < 1 || offset > kCells || src >= attrs.size()) break;
        screen_.at_offset(offset).attr = static_cast<uint8_t>(attrs[src]);
    }
}

void Console::stop_program(int code, std::string message) { throw ProgramStop{code, std::move(message)}; }

void Console::present_now() { present(std::nullopt); }

void Console::note_until_key(std::string_view text) {
    note_ = text.empty() ? std::string() : fit(text, kColumns - 1);
}

void Console::present(std::optional<CursorPos> cursor) {
    if (note_.empty()) {
        terminal_.present(screen_, cursor);
        return;
    }
    Screen shown = screen_;
    for (int column = 1; column < kColumns; ++column)
        shown.at(kLines, column) =
            Cell{static_cast<uint8_t>(note_[static_cast<size_t>(column - 1)]), kWhiteOnBlack.byte};
    terminal_.present(shown, cursor);
}

KeyEvent Console::next_event(std::optional<CursorPos> cursor) {
    if (!pending_.empty()) {
        KeyEvent key = pending_.front();
        pending_.pop_front();
        return key;
    }
    while (true) {
        present(cursor);
        if (auto key = terminal_.wait_key(-1)) {
            note_.clear();
            return *key;
        }
    }
}

}  // namespace nutrilog
