#include "console/field_editor.hpp"

#include <string_view>

namespace nutrilog {

bool FieldEditor::accepts(uint8_t c) const {
    if (c < 0x20 || c > 0x7E) return false;
    if (chars_ == FieldChars::text) return true;
    // An amount also takes fractions and the letters of its units (G, KG, LB, OZ).
    if (chars_ == FieldChars::amount && std::string_view("/gGkKlLbBoOzZ").find(static_cast<char>(c)) != std::string_view::npos)
        return true;
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == ' ' || c == '+' || c == '-';
}

int FieldEditor::cursor() const {
    int width = static_cast<int>(text_.size());
    return pos_ < width ? pos_ : width - 1;
}

bool FieldEditor::apply(KeyEvent key) {
    const int width = static_cast<int>(text_.size());
    if (width == 0) return false;
    if (key.extended) {
        switch (key.code) {
            case scancode::kLeft:
                if (pos_ > 0) --pos_;
                break;
            case scancode::kRight:
                if (pos_ < width - 1) ++pos_;
                break;
            case scancode::kHome:
                pos_ = 0;
                break;
            case scancode::kEnd: {
                int last = width - 1;
                while (last >= 0 && text_[static_cast<size_t>(last)] == ' ') --last;
                pos_ = last + 1 < width ? last + 1 : width - 1;
                break;
            }
            case scancode::kDel:
                if (pos_ < width) {
                    text_.erase(static_cast<size_t>(pos_), 1);
                    text_.push_back(' ');
                }
                break;
            default:
                return false;
        }
        touched_ = true;
        return true;
    }
    if (key.code == keycode::kBackspace) {
        touched_ = true;
        if (pos_ == 0) return false;
        --pos_;
        text_.erase(static_cast<size_t>(pos_), 1);
        text_.push_back(' ');
        return true;
    }
    if (!accepts(key.code)) return false;
    if (!touched_) {
        text_.assign(static_cast<size_t>(width), ' ');
        pos_ = 0;
        touched_ = true;
    }
    if (pos_ >= width) return false;
    text_[static_cast<size_t>(pos_)] = static_cast<char>(key.code);
    ++pos_;
    return true;
}

}  // namespace nutrilog
