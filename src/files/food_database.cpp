#include "files/food_database.hpp"

#include <algorithm>
#include <utility>

#include "files/whole_file.hpp"

namespace nutrilog {
namespace {

bool is_four_digits(std::string_view s) {
    return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string record_label(std::size_t index) { return "record " + std::to_string(index + 1); }

}  // namespace

std::optional<std::string> find_database_fault(std::string_view bytes) {
    if (bytes.empty()) return "the file is empty";
    if (bytes.size() % kFoodRecordSize != 0) {
        return "the size, " + std::to_string(bytes.size()) + " bytes, is not a multiple of " +
               std::to_string(kFoodRecordSize);
    }
    std::size_t count = bytes.size() / kFoodRecordSize;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view rec = bytes.substr(i * kFoodRecordSize, kFoodRecordSize);
        std::string_view key = rec.substr(0, kFoodNameWidth);
        if (key.find_first_not_of(' ') == std::string_view::npos) return record_label(i) + " has a blank key";
        if (key != rec.substr(kFoodNameWidth, kFoodNameWidth)) {
            return record_label(i) + ": the key is not the name of the first entry";
        }
        if (i > 0 && compare_food_keys(bytes.substr((i - 1) * kFoodRecordSize), key) >= 0) {
            return record_label(i) + ": the key is not above the key of " + record_label(i - 1);
        }
        for (int n = 1; n <= kFoodEntriesPerRecord; ++n) {
            std::size_t at = kFoodNameWidth + static_cast<std::size_t>(n - 1) * kFoodEntryWidth + kFoodNameWidth;
            if (!is_four_digits(rec.substr(at, kFoodCaloriesWidth))) {
                return record_label(i) + ", entry " + std::to_string(n) + ": the calories are not four digits";
            }
        }
    }
    return std::nullopt;
}

FoodDatabase::FoodDatabase(std::filesystem::path path) : path_(std::move(path)) {}

FileStatus FoodDatabase::open_input() {
    close();
    WholeFile file = read_whole_file(path_);
    if (!file.error.empty()) {
        fault_ = file.error;
        return file.opened ? kStatusIoError : kStatusOpenFailed;
    }
    if (std::optional<std::string> fault = find_database_fault(file.bytes)) {
        fault_ = std::move(*fault);
        return kStatusBadFile;
    }
    std::size_t count = file.bytes.size() / kFoodRecordSize;
    records_.reserve(count);
    keys_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records_.push_back(FoodRecord::from_bytes(
            std::span<const char, kFoodRecordSize>(file.bytes.data() + i * kFoodRecordSize, kFoodRecordSize)));
        keys_.push_back(make_food_key(records_.back().key()));
    }
    fault_.clear();
    open_ = true;
    position_ = Position::at;
    index_ = -1;
    return kStatusOk;
}

FileStatus FoodDatabase::close() {
    if (!open_) return kStatusNotOpen;
    open_ = false;
    records_.clear();
    records_.shrink_to_fit();
    keys_.clear();
    keys_.shrink_to_fit();
    return kStatusOk;
}

FileStatus FoodDatabase::start(StartRelation relation, std::string_view key) {
    if (!open_) return kStatusNotOpen;
    FoodKey search = make_food_key(key);
    // The search runs over the keys alone, which stay in cache where the
    // whole records would not.
    auto less = [](const FoodKey& a, const FoodKey& b) { return compare_food_keys(key_view(a), key_view(b)) < 0; };
    auto found = relation == StartRelation::not_less ? std::lower_bound(keys_.begin(), keys_.end(), search, less)
                                                     : std::upper_bound(keys_.begin(), keys_.end(), search, less);
    if (found == keys_.end()) {
        position_ = Position::lost;
        return kStatusNotFound;
    }
    position_ = Position::before_found;
    index_ = found - keys_.begin();
    return kStatusOk;
}

FileStatus FoodDatabase::read_next() {
    if (!open_) return kStatusNotOpen;
    if (position_ == Position::lost) return kStatusNoPosition;
    return read_at(position_ == Position::before_found ? index_ : index_ + 1);
}

FileStatus FoodDatabase::read_previous() {
    if (!open_) return kStatusNotOpen;
    if (position_ == Position::lost) return kStatusNoPosition;
    return read_at(index_ - 1);
}

FileStatus FoodDatabase::read_at(std::ptrdiff_t index) {
    auto count = static_cast<std::ptrdiff_t>(records_.size());
    position_ = Position::at;
    if (index < 0 || index >= count) {
        index_ = index < 0 ? -1 : count;
        return kStatusNoNext;
    }
    index_ = index;
    record_ = records_[static_cast<std::size_t>(index)];
    return kStatusOk;
}

}  // namespace nutrilog
