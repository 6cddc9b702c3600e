// SPDX-License-Identifier: MIT
#include "history/day_indexed_scan.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "files/calendar.hpp"
#include "files/meal_file.hpp"

namespace nutrilog {

namespace {

// Whether a stretch may hold a meal of `range`: one whose days are not
// known yet may.
bool may_hold(const MealStretch& stretch, const DayRange& range) {
    if (!stretch.known) return true;
    if (stretch.meals == 0) return false;
    if (range.from && stretch.last_day < day_number(*range.from)) return false;
    if (range.to && stretch.first_day > day_number(*range.to)) return false;
    return true;
}

// Reads `stretch`, handing its meals to `on_meal`, and puts what it holds
// into it.
MealFilePieces::Piece read_stretch(const MealFilePieces& cut, MealStretch& stretch,
                                   const SavedMealScanner::MealHandler& on_meal) {
    long first = 0;
    long last = -1;
    MealFilePieces::Piece done = cut.read_bytes(stretch.begin, stretch.end, [&](const SavedMeal& meal) {
        const long day = day_number(meal.date);
        first = last < first ? day : std::min(first, day);
        last = std::max(last, day);
        on_meal(meal);
    });
    stretch.known = done.result == FileResult::ok;
    stretch.meals = done.meals;
    stretch.skipped_lines = done.skipped_lines;
    stretch.first_day = first;
    stretch.last_day = last;
    return done;
}

// The part of the work one thread does: a run of stretches to read, in
// file order, or (for a reading of the whole file) the bytes from `begin`
// to `end`, cut into stretches as it goes.
struct Share {
    std::vector<std::size_t> chosen;  // stretches of the index
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::vector<MealStretch> cut;     // the stretches cut from begin..end
    std::vector<MealFilePieces::Piece> done;
    std::exception_ptr failure;
};

// Runs `work(k)` for every share, each on a thread of its own, the first
// on this one; the first failure goes on once all are done.
void run_shares(std::vector<Share>& shares, const std::function<void(std::size_t)>& work) {
    const auto run = [&](std::size_t k) {
        try {
            work(k);
        } catch (...) {
            shares[k].failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        for (std::size_t k = 1; k < shares.size(); ++k) others.emplace_back(run, k);
        if (!shares.empty()) run(0);
    }
    for (const Share& share : shares)
        if (share.failure) std::rethrow_exception(share.failure);
}

// The chosen stretches in runs of about equal bytes, one run to a share.
std::vector<Share> shares_of(const std::vector<MealStretch>& stretches, const std::vector<std::size_t>& chosen,
                             std::size_t pieces) {
    std::uint64_t total = 0;
    for (std::size_t s : chosen) total += stretches[s].end - stretches[s].begin;
    std::vector<Share> shares;
    std::uint64_t so_far = 0;
    for (std::size_t s : chosen) {
        if (shares.empty() || (shares.size() < pieces && so_far * pieces >= total * shares.size()))
            shares.emplace_back();
        shares.back().chosen.push_back(s);
        so_far += stretches[s].end - stretches[s].begin;
    }
    return shares;
}

}  // namespace

MealScan scan_days_in_pieces(MealFile& file, const DayRange& range, std::size_t pieces,
                             const std::function<SavedMealScanner::MealHandler(std::size_t piece)>& handler_of,
                             const DayIndexSizes& sizes) {
    const MealFilePieces cut(file, std::max<std::uint64_t>(sizes.least_piece_bytes, 1), std::max<std::size_t>(pieces, 1));
    MealScan scan = cut.opened();
    if (!scan.opened) return scan;
    const std::optional<MealFileStamp> stamp = cut.size() ? cut.stamp() : std::nullopt;
    std::optional<MealDayIndex> index;
    if (stamp) index = read_day_index(file.path(), *stamp);

    std::vector<Share> shares;
    bool appended = false;  // the index has stretches still to be read
    if (index) {
        // The stretches left unread count as the index says.
        std::vector<std::size_t> chosen;
        for (std::size_t s = 0; s < index->stretches.size(); ++s) {
            const MealStretch& stretch = index->stretches[s];
            appended = appended || !stretch.known;
            if (may_hold(stretch, range)) {
                chosen.push_back(s);
            } else {
                scan.meals += stretch.meals;
                scan.skipped_lines += stretch.skipped_lines;
            }
        }
        shares = shares_of(index->stretches, chosen, std::max<std::size_t>(pieces, 1));
    } else {
        shares.resize(cut.count());
        for (std::size_t k = 0; k < cut.count(); ++k) {
            shares[k].begin = cut.begin(k);
            shares[k].end = cut.end(k);
        }
    }
    const bool make_index = !index && stamp && sizes.index_from_bytes > 0 && *cut.size() >= sizes.index_from_bytes;
    run_shares(shares, [&](std::size_t k) {
        Share& share = shares[k];
        const SavedMealScanner::MealHandler on_meal = handler_of(k);
        if (index) {
            for (std::size_t s : share.chosen) share.done.push_back(read_stretch(cut, index->stretches[s], on_meal));
            return;
        }
        if (!stamp) {
            share.done.push_back(cut.read(k, on_meal));  // a stream, read as it comes
            return;
        }
        for (std::uint64_t at = share.begin; at < share.end;) {
            std::uint64_t next = share.end;
            if (make_index && share.end - at > sizes.stretch_bytes) {
                const std::optional<std::uint64_t> start = cut.next_meal_start(at + sizes.stretch_bytes);
                if (start && *start > at && *start < share.end) next = *start;
            }
            MealStretch& stretch = share.cut.emplace_back(MealStretch{at, next});
            share.done.push_back(read_stretch(cut, stretch, on_meal));
            at = next;
        }
    });

    bool read_all = true;
    for (const Share& share : shares)
        for (const MealFilePieces::Piece& piece : share.done) {
            add_piece(scan, piece);
            read_all = read_all && piece.result == FileResult::ok;
        }
    if (!index) {
        if (make_index && read_all) {
            MealDayIndex made{*stamp, {}};
            for (Share& share : shares)
                for (MealStretch& stretch : share.cut) made.stretches.push_back(stretch);
            write_day_index(file.path(), std::move(made), sizes.stretch_bytes);
        }
        return scan;
    }
    // The stretches appended since the index was made are known now.
    if (appended && read_all) write_day_index(file.path(), std::move(*index), sizes.stretch_bytes);
    return scan;
}

}  // namespace nutrilog
