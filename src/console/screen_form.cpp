#include "console/screen_form.hpp"

namespace nutrilog {

ScreenForm& ScreenForm::clear() {
    entries_.push_back({.type = FormEntry::Type::clear});
    return *this;
}

ScreenForm& ScreenForm::bell() {
    entries_.push_back({.type = FormEntry::Type::bell});
    return *this;
}

ScreenForm& ScreenForm::add_field(FieldKind kind, bool relative, int line, int column, int width, TextAttr attr,
                                  FieldChars chars) {
    FormEntry e;
    e.type = FormEntry::Type::field;
    e.kind = kind;
    e.relative = relative;
    e.line = line;
    e.column = column;
    e.width = width;
    e.attr = attr;
    e.chars = chars;
    entries_.push_back(e);
    return *this;
}

ScreenForm& ScreenForm::output(int line, int column, int width, TextAttr attr) {
    return add_field(FieldKind::output, false, line, column, width, attr, FieldChars::text);
}

ScreenForm& ScreenForm::input(int line, int column, int width, TextAttr attr, FieldChars chars) {
    return add_field(FieldKind::input, false, line, column, width, attr, chars);
}

ScreenForm& ScreenForm::update(int line, int column, int width, TextAttr attr, FieldChars chars) {
    return add_field(FieldKind::update, false, line, column, width, attr, chars);
}

ScreenForm& ScreenForm::output_below(int lines_down, int column, int width, TextAttr attr) {
    return add_field(FieldKind::output, true, lines_down, column, width, attr, FieldChars::text);
}

ScreenForm& ScreenForm::erase(int count) {
    FormEntry e;
    e.type = FormEntry::Type::erase;
    e.erase_count = count;
    entries_.push_back(e);
    return *this;
}

int ScreenForm::buffer_size() const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.type == FormEntry::Type::field) n += e.width;
    return n;
}

FilledForm& FilledForm::text(int line, int column, int width, TextAttr attr, std::string_view text) {
    form.output(line, column, width, attr);
    buffer += fit(text, static_cast<size_t>(width));
    return *this;
}

}  // namespace nutrilog
