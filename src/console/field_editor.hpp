#pragma once

#include <string>

#include "console/keys.hpp"
#include "console/screen_form.hpp"

namespace nutrilog {

// Editing inside one entry field: overwrite mode; Left, Right, Home and End
// move; Backspace and Delete remove; the first printable key typed before the
// cursor has moved replaces the whole content. Only printable ASCII enters a
// field (numeric fields take digits, point, comma, signs and blank only;
// amount fields take a '/' as well).
class FieldEditor {
public:
    FieldEditor(std::string& text, FieldChars chars) : text_(text), chars_(chars) {}

    // Applies an editing key; false when the key is refused (the caller sounds
    // the bell). Keys that end an entry are not passed here.
    bool apply(KeyEvent key);

    // Cursor position within the field, 0 to width - 1.
    int cursor() const;

private:
    bool accepts(uint8_t c) const;

    std::string& text_;
    FieldChars chars_;
    int pos_ = 0;
    bool touched_ = false;
};

}  // namespace nutrilog
