// SPDX-License-Identifier: MIT
// Reading MEALS.TXT of any content, through reads of any size: every line is
// 46 characters, read as the line rules say (up to LF, a CR before it dropped,
// tabs as spaces, other bytes kept, a 0x1A that is the last byte dropped), and the end of the
// file stays the end; read in bulk and split, the same lines. Records written and read back come out as written, with
// control characters as spaces; appended to a file of any content, after its
// old text.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/meal_file.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using namespace nutrilog;
using fuzz::check;

constexpr std::size_t kWidth = kMealLineLength;

std::string padded(std::string line) {
    if (line.size() > kWidth) line.resize(kWidth);
    line.resize(kWidth, ' ');
    return line;
}

// The lines a reader must see in `bytes`, worked out from the line rules
// alone, apart from the reader's buffering.
std::vector<std::string> expected_lines(std::string_view bytes) {
    std::string_view text = bytes;
    if (text.ends_with('\x1A')) text.remove_suffix(1);
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char& c : line) {
            if (c == '\t') c = ' ';
        }
        lines.push_back(padded(std::move(line)));
    }
    return lines;
}

std::vector<std::string> read_all(MealFile& file) {
    check(file.open_input().ok(), "open_input failed on a regular file");
    std::vector<std::string> lines;
    for (;;) {
        const FileStatus status = file.read_next();
        check(file.line().size() == kWidth, "a line is not 46 characters");
        if (status.category() == '1') break;
        check(status == kStatusOk, "read_next gave neither 0 nor 1 on a regular file");
        lines.push_back(file.line());
    }
    for (int i = 0; i < 2; ++i) {
        check(file.read_next().category() == '1', "a read after the end did not report the end");
        check(file.line() == std::string(kWidth, ' '), "a read after the end left a line that is not blank");
    }
    file.close();
    return lines;
}

// Reads give at most `limit` bytes (0: as many as asked for), so that lines
// and the end of the text fall across buffer refills.
FileSystemOps short_reads(std::size_t limit) {
    FileSystemOps ops;
    if (limit > 0) {
        ops.read = [limit](int fd, void* buf, std::size_t count) {
            return ::read(fd, buf, count < limit ? count : limit);
        };
    }
    ops.fsync = [](int) { return 0; };  // the scratch files need not reach the disk
    return ops;
}

// The lines in bulk, split into their records as the meal scanner splits them.
std::vector<std::string> read_all_in_bulk(MealFile& file) {
    check(file.open_input().ok(), "open_input failed on a regular file");
    std::vector<std::string> lines;
    std::string_view bulk;
    MealRecordSpace space;
    for (;;) {
        const FileStatus status = file.read_lines(bulk);
        if (status.category() == '1') break;
        check(status == kStatusOk, "read_lines gave neither 0 nor 1 on a regular file");
        check(!bulk.empty() && bulk.back() == '\n', "read_lines gave lines that do not end with a line end");
        for (const char* at = bulk.data(); at < bulk.data() + bulk.size();)
            lines.emplace_back(next_meal_record(at, bulk.data() + bulk.size(), space));
    }
    check(file.read_lines(bulk).category() == '1', "a bulk read after the end did not report the end");
    file.close();
    return lines;
}

void reading(const std::filesystem::path& path, std::string_view bytes, std::size_t limit) {
    fuzz::write_file(path, bytes);
    MealFile file(path, short_reads(limit));
    const std::vector<std::string> expected = expected_lines(bytes);
    check(read_all(file) == expected, "the lines read differ from the line rules");
    check(read_all_in_bulk(file) == expected, "the lines read in bulk differ from the line rules");
}

void writing(const std::filesystem::path& path, std::string_view bytes, std::size_t limit) {
    std::filesystem::remove(path);
    std::vector<std::string> records;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = static_cast<unsigned char>(bytes[at]) % (kWidth + 12);
        records.emplace_back(bytes.substr(at + 1, length));
        at += 1 + length;
    }
    MealFile out(path, short_reads(0));
    check(out.open_extend().ok(), "open_extend failed");
    for (const std::string& record : records) out.write(record);
    check(out.close().ok(), "close after writing failed");

    MealFile in(path, short_reads(limit));
    const std::vector<std::string> lines = read_all(in);
    check(lines.size() == records.size(), "records written and lines read back differ in number");
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::string expected = records[i];
        for (char& c : expected) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) c = ' ';
        }
        check(lines[i] == padded(expected), "a record read back differs from the one written");
    }
}

// A save into a file of any content: the old text reads as it did, and the
// new lines follow it whole (starting a line of their own, in place of a
// final 0x1A).
void appending(const std::filesystem::path& path, std::string_view bytes, std::size_t limit) {
    fuzz::write_file(path, bytes);
    const std::vector<std::string> records = {"**MEAL** 12/25/26 18:00", "", "APPENDED"};
    MealFile out(path, short_reads(0));
    check(out.open_extend().ok(), "open_extend failed");
    for (const std::string& record : records) out.write(record);
    check(out.close().ok(), "close after appending failed");

    std::vector<std::string> expected = expected_lines(bytes);
    for (const std::string& record : records) expected.push_back(padded(record));
    MealFile in(path, short_reads(limit));
    check(read_all(in) == expected, "the lines after a save are not the old text's and then the new ones");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchDir dir("meal-file");
    FuzzedDataProvider in(data, size);
    const auto limit = in.ConsumeIntegralInRange<std::size_t>(0, 64);
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    reading(dir / "MEALS.TXT", bytes, limit);
    writing(dir / "MEALS.TXT", bytes, limit);
    appending(dir / "MEALS.TXT", bytes, limit);
    return 0;
}
