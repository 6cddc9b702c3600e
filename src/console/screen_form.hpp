#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/text.hpp"
#include "console/text_attr.hpp"

namespace nutrilog {

enum class FieldKind { output, input, update };

// The characters a field entry accepts: any printable ASCII; only what makes
// up a typed number (digits, point, comma, sign and blank); or an amount,
// which is a typed number that may also be a fraction ('/').
enum class FieldChars { text, numeric, amount };

struct FormEntry {
    enum class Type { clear, bell, field, erase };
    Type type = Type::field;
    // field
    FieldKind kind = FieldKind::output;
    bool relative = false;  // line is then "previous field's line + line"
    int line = 1;
    int column = 1;
    int width = 0;
    TextAttr attr{};
    FieldChars chars = FieldChars::text;
    // erase
    int erase_count = 0;
};

// The description of one screen: clear, bell, field and erase entries in order,
// painted from one data buffer that holds the fields' characters in entry order.
class ScreenForm {
public:
    ScreenForm& clear();
    ScreenForm& bell();
    ScreenForm& output(int line, int column, int width, TextAttr attr);
    ScreenForm& input(int line, int column, int width, TextAttr attr, FieldChars chars = FieldChars::text);
    ScreenForm& update(int line, int column, int width, TextAttr attr, FieldChars chars = FieldChars::text);
    // A field `lines_down` lines below the previous field.
    ScreenForm& output_below(int lines_down, int column, int width, TextAttr attr);
    ScreenForm& erase(int count);

    // Entry index of the most recently added entry (to find an erase later).
    size_t last_index() const { return entries_.size() - 1; }
    void set_erase_count(size_t entry_index, int count) { entries_.at(entry_index).erase_count = count; }

    const std::vector<FormEntry>& entries() const { return entries_; }
    // Total characters of all fields: the size of the form's data buffer.
    int buffer_size() const;

private:
    ScreenForm& add_field(FieldKind kind, bool relative, int line, int column, int width, TextAttr attr,
                          FieldChars chars);
    std::vector<FormEntry> entries_;
};

// A form of output fields together with the buffer that fills them, built
// field by field: what most screens show.
struct FilledForm {
    ScreenForm form;
    std::string buffer;

    FilledForm& clear() {
        form.clear();
        return *this;
    }
    // An output field of `width` cells holding `text` (cut or blank-filled).
    FilledForm& text(int line, int column, int width, TextAttr attr, std::string_view text);
    // An output field exactly as wide as `text`.
    FilledForm& text(int line, int column, TextAttr attr, std::string_view text) {
        return this->text(line, column, static_cast<int>(text.size()), attr, text);
    }
};

}  // namespace nutrilog
