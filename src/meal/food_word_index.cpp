// SPDX-License-Identifier: MIT
#include "meal/food_word_index.hpp"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <span>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/text.hpp"
#include "files/food_database.hpp"
#include "meal/food_words.hpp"

namespace nutrilog {

namespace {

// The three lanes of FoodWordIndex::word_hits_: bit i of a lane for typed word i.
constexpr unsigned kWholeLane = 0;  // the typed word is the name word (or its singular or plural)
constexpr unsigned kBeginLane = 16; // the name word begins with the typed word, or is it whole
constexpr unsigned kFindLane = 32;  // any find, the end of a compound too
constexpr std::uint64_t kLaneBits = 0xFFFF;

std::uint64_t lane(std::uint64_t hits, unsigned which) { return (hits >> which) & kLaneBits; }

// Rank buckets: form classes (0 to 3), head (0 to 2), order (0, 1), first word
// (0, 1); within each, the foods by their names' word counts (0 to 16).
constexpr unsigned kMostForms = 3;
constexpr unsigned kRanks = (kMostForms + 1) * 3 * 2 * 2;
constexpr unsigned kMostNameWords = 16;
constexpr unsigned kBuckets = kRanks * (kMostNameWords + 1);
// How many of the four form classes a set of them holds.
constexpr std::uint8_t kFormCounts[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Each byte as the capital it files under, or 0 where it ends a word.
constexpr auto kCapitals = [] {
    std::array<char, 256> capitals{};
    for (std::size_t c = 0; c < 256; ++c)
        if (is_letter_or_digit(static_cast<char>(c))) capitals[c] = to_capital(static_cast<char>(c));
    return capitals;
}();

// Mixes every bit of h into its low bits, which pick a table slot.
std::uint32_t mixed(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

// A text's hash from eight bytes at a time.
std::uint32_t text_hash(std::string_view text) {
    std::uint64_t h = text.size() * 0x9E3779B97F4A7C15ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t v;
        std::memcpy(&v, text.data() + i, 8);
        h = (h ^ v) * 0xC4CEB9FE1A85EC53ULL;
    }
    if (i < text.size()) {
        std::uint64_t v = 0;
        std::memcpy(&v, text.data() + i, text.size() - i);
        h = (h ^ v) * 0xC4CEB9FE1A85EC53ULL;
    }
    return mixed(h);
}

// The hash of a word as the builder works it out while it splits a name into
// words: its bytes eight at a time, then its size.
constexpr std::uint64_t kWordBytesFactor = 0xC4CEB9FE1A85EC53ULL;
std::uint32_t word_hash_of(std::uint64_t bytes_hash, std::size_t size) {
    return mixed(bytes_hash ^ size * 0x9E3779B97F4A7C15ULL);
}
std::uint32_t word_hash(std::string_view word) {
    std::uint64_t hash = 0, eight = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        eight |= std::uint64_t{static_cast<unsigned char>(word[i])} << (8 * (i % 8));
        if (i % 8 == 7) {
            hash = (hash ^ eight) * kWordBytesFactor;
            eight = 0;
        }
    }
    if (word.size() % 8 != 0) hash = (hash ^ eight) * kWordBytesFactor;
    return word_hash_of(hash, word.size());
}

// The words are numbered part by part, a word's part given by the hash of
// its text, so that a build on threads can number and file each part on a
// thread of its own.
constexpr std::size_t kWordParts = 16;
std::size_t word_part(std::uint32_t hash) { return static_cast<std::size_t>((std::uint64_t{hash} * kWordParts) >> 32); }

unsigned varint_size(std::uint64_t v) {
    unsigned n = 1;
    for (; v >= 128; v >>= 7) ++n;
    return n;
}

std::uint8_t* put_varint(std::uint8_t* out, std::uint64_t v) {
    for (; v >= 128; v >>= 7) *out++ = static_cast<std::uint8_t>(v | 128);
    *out++ = static_cast<std::uint8_t>(v);
    return out;
}

std::uint64_t get_varint(const std::uint8_t*& in) {
    std::uint64_t v = *in & 127;
    for (unsigned shift = 7; (*in++ & 128) != 0; shift += 7) v |= static_cast<std::uint64_t>(*in & 127) << shift;
    return v;
}

// The last three letters of a key as one number: the words whose keys end
// with a typed key of three letters or more are among those of its number.
std::uint32_t tail_of(std::string_view key) {
    const auto at = [&](std::size_t back) { return static_cast<std::uint32_t>(static_cast<unsigned char>(key[key.size() - back])); };
    return at(3) << 16 | at(2) << 8 | at(1);
}

// The first eight bytes of a text as a number that sorts as they do.
std::uint64_t leading_bytes(std::string_view text) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v = v << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    return v;
}

// A word of one range of the records as the merging of the ranges looks it
// up: its first sixteen bytes (in two numbers as leading_bytes gives them,
// which are the whole word when it is shorter), the hash of its text, and its
// number in the range.
struct Seen {
    std::uint64_t leading, next;
    std::uint32_t hash;
    std::uint32_t word;
};
Seen seen_word(std::string_view text, std::uint32_t hash, std::uint32_t word) {
    return {leading_bytes(text), leading_bytes(text.size() > 8 ? text.substr(8) : std::string_view{}), hash, word};
}
// Whether a word of these first sixteen bytes may be longer than they are.
bool may_go_on(const Seen& word) { return (word.next & 0xFF) != 0; }
// The size of a word shorter than sixteen bytes, from its first sixteen.
std::size_t short_size(const Seen& word) {
    if (word.next != 0) return 16 - static_cast<std::size_t>(std::countr_zero(word.next)) / 8;
    return 8 - static_cast<std::size_t>(std::countr_zero(word.leading)) / 8;
}

// A word and the number it is sorted by.
struct Keyed {
    std::uint64_t key;
    std::uint32_t word;
};
using KeyedItems = FilledArray<Keyed>;

// Sorts `items` (a number and a word each) by their numbers, `bytes` bytes of
// them, one byte a pass from the lowest; a pass whose byte is the same for
// every item is left out. `tick` runs once per item of a pass.
template <typename Tick>
void radix_sort(std::span<Keyed> items, std::span<Keyed> other, unsigned bytes, const Tick& tick) {
    std::span<Keyed> from = items, to = other.first(items.size());
    for (unsigned pass = 0; pass < bytes; ++pass) {
        const unsigned shift = pass * 8;
        std::array<std::size_t, 257> starts{};
        for (const auto& item : from) ++starts[((item.key >> shift) & 255) + 1];
        if (std::any_of(starts.begin() + 1, starts.end(), [&](std::size_t n) { return n == from.size(); })) continue;
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const auto& item : from) {
            tick();
            to[starts[(item.key >> shift) & 255]++] = item;
        }
        std::swap(from, to);
    }
    if (from.data() != items.data()) std::copy(from.begin(), from.end(), items.begin());
}
template <typename Tick>
void radix_sort(KeyedItems& items, unsigned bytes, const Tick& tick) {
    KeyedItems other(items.size());
    radix_sort(std::span<Keyed>(items), std::span<Keyed>(other), bytes, tick);
}

// Bytes written once and read back once, in blocks of their own: growing
// never copies what is written, and a block goes as soon as it is read.
class ByteQueue {
public:
    void put(std::uint64_t v) {
        if (blocks_.empty() || used_.back() + 10 > kBlock) {
            blocks_.emplace_back(kBlock);
            used_.push_back(0);
        }
        std::uint8_t* at = blocks_.back().data() + used_.back();
        used_.back() = static_cast<std::size_t>(put_varint(at, v) - blocks_.back().data());
    }
    std::uint64_t get() {
        if (read_at_ == used_[read_block_]) {
            FilledArray<std::uint8_t>().swap(blocks_[read_block_]);
            ++read_block_;
            read_at_ = 0;
        }
        const std::uint8_t* at = blocks_[read_block_].data() + read_at_;
        const std::uint64_t v = get_varint(at);
        read_at_ = static_cast<std::size_t>(at - blocks_[read_block_].data());
        return v;
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::vector<FilledArray<std::uint8_t>> blocks_;
    std::vector<std::size_t> used_;
    std::size_t read_block_ = 0;
    std::size_t read_at_ = 0;
};

// Whether another food has the head of a food's name (its words before the
// first comma) as its own head: its name is that head alone, or begins with
// it and a comma. Worked out as the names come in their sort order, with no
// name kept: the names that are a head H or begin with "H," all stand among
// those that begin with H and a character from the blank to the comma, which
// follow each other in that order. For each such H still open it counts the
// names that share it and remembers the raw foods that wait on the count.
//
// For one range of the names among others, the regions that may hold names
// of the ranges before or after (those holding its first name, and those
// still open at its end) are not closed but kept for the whole reading to
// add up (deferred()): a head's region is one run of names, so the same head
// kept by several ranges is the same region.
class HeadSharing {
public:
    struct Region {
        std::string text;            // the head
        std::uint32_t count = 0;     // the names that are it or begin with it and a comma
        std::uint32_t only = kNone;  // the raw food among them, while there is one name
        std::vector<std::uint32_t> others;  // raw foods whose head it is, not among them
    };

    explicit HeadSharing(bool one_range_of_several = false) : keeping_(one_range_of_several) {}

    // `name` and `head` without their blank fill; `raw_food` the number of a
    // food whose RAW is to go when nothing shares its head, or kNone.
    template <typename Unraw>
    void add(std::string_view name, std::string_view head, std::uint32_t raw_food, const Unraw& unraw) {
        if (keeping_ && !have_first_) {
            have_first_ = true;
            first_.assign(name);
        }
        while (depth_ > 0 && !in_region(name, open_[depth_ - 1].text)) close(open_[--depth_], unraw);
        if (depth_ == 0 || open_[depth_ - 1].text != head) {
            if (depth_ == open_.size()) open_.emplace_back();
            Region& o = open_[depth_++];
            o.text.assign(head);
            o.count = 0;
            o.only = kNone;
            o.others.clear();
        }
        Region& top = open_[depth_ - 1];
        const bool own = name.size() == head.size() || (name.size() > head.size() && name[head.size()] == ',');
        if (own) {
            if (++top.count == 1) top.only = raw_food;
        } else if (raw_food != kNone) {
            top.others.push_back(raw_food);
        }
    }

    template <typename Unraw>
    void finish(const Unraw& unraw) {
        while (depth_ > 0) {
            --depth_;
            if (keeping_) deferred_.push_back(std::move(open_[depth_]));
            else close(open_[depth_], unraw);
        }
    }

    // The regions kept for the whole reading, with their foods.
    std::vector<Region>& deferred() { return deferred_; }

    // Closes a region added up over the ranges.
    template <typename Unraw>
    static void close_whole(const Region& o, const Unraw& unraw) {
        if (o.count == 1 && o.only != kNone) unraw(o.only);
        if (o.count == 0)
            for (std::uint32_t food : o.others) unraw(food);
    }

private:
    static bool in_region(std::string_view name, std::string_view head) {
        if (!name.starts_with(head)) return false;
        if (name.size() == head.size()) return true;
        const auto next = static_cast<unsigned char>(name[head.size()]);
        return next >= ' ' && next <= ',';
    }

    template <typename Unraw>
    void close(Region& o, const Unraw& unraw) {
        if (keeping_ && in_region(first_, o.text)) deferred_.push_back(std::move(o));
        else close_whole(o, unraw);
    }

    std::vector<Region> open_;
    std::size_t depth_ = 0;
    bool keeping_ = false;
    bool have_first_ = false;
    std::string first_;  // the range's first name
    std::vector<Region> deferred_;
};

// A set of foods as bits, one for each food (`bits`) and one for each 64 of
// those that are not all clear (`blocks`): listing or clearing the set takes
// time for the foods in it, not for every food of the index.
class FoodBits {
public:
    FoodBits(std::vector<std::uint64_t>& bits, std::vector<std::uint64_t>& blocks) : bits_(bits), blocks_(blocks) {
        if (blocks_.size() != (bits_.size() + 63) / 64) blocks_.assign((bits_.size() + 63) / 64, 0);
    }

    // Foods come in ascending order, as the postings of a word do: the bits of
    // 64 of them gather here until a food past those comes. flush() then.
    void add(std::uint32_t food) {
        const std::size_t word = food / 64;
        if (word != word_) {
            flush();
            word_ = word;
        }
        pending_ |= std::uint64_t{1} << (food % 64);
    }
    void flush() {
        if (pending_ == 0) return;
        bits_[word_] |= pending_;
        blocks_[word_ / 64] |= std::uint64_t{1} << (word_ % 64);
        pending_ = 0;
    }

    bool has(std::uint32_t food) const { return (bits_[food / 64] >> (food % 64) & 1) != 0; }

    // Calls visit(food) for the foods of the set, ascending.
    template <typename Visit>
    void for_each(const Visit& visit) const {
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            for (std::uint64_t block = blocks_[b]; block != 0; block &= block - 1) {
                const std::size_t word = b * 64 + static_cast<std::size_t>(std::countr_zero(block));
                for (std::uint64_t bits = bits_[word]; bits != 0; bits &= bits - 1)
                    visit(static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
            }
    }

    void clear() {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            for (std::uint64_t block = blocks_[b]; block != 0; block &= block - 1)
                bits_[b * 64 + static_cast<std::size_t>(std::countr_zero(block))] = 0;
            blocks_[b] = 0;
        }
    }

private:
    std::vector<std::uint64_t>& bits_;
    std::vector<std::uint64_t>& blocks_;
    std::size_t word_ = 0;
    std::uint64_t pending_ = 0;
};

}  // namespace

namespace {

// While it lives, the calling thread takes no signals but those of faults: a
// thread it makes starts with that mask and keeps it.
class QuietSignals {
public:
    QuietSignals() {
        sigset_t quiet;
        sigfillset(&quiet);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&quiet, fault);
        pthread_sigmask(SIG_BLOCK, &quiet, &mask_);
    }
    QuietSignals(const QuietSignals&) = delete;
    QuietSignals& operator=(const QuietSignals&) = delete;
    ~QuietSignals() { pthread_sigmask(SIG_SETMASK, &mask_, nullptr); }

private:
    sigset_t mask_;
};

// Threads made once for a build and given one batch of tasks after another:
// run() hands out task(0) to task(count - 1), one at a time to whichever
// thread is free, while the calling thread runs `wait` every few
// milliseconds. The threads take no signals (they start with the mask of the
// thread that makes them): a stop signal comes to the calling thread, which
// sees it in `wait`, and interrupts no thread's read.
class Workers {
public:
    explicit Workers(std::size_t threads) {
        const QuietSignals quiet;
        try {
            for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() { stop(); }

    std::size_t size() const { return threads_.size(); }

    // Runs `job` on one more thread, beside the tasks, until
    // finish_background() (or the end of the workers) waits for it.
    template <typename Job>
    void start_background(Job&& job) {
        finish_background();
        const QuietSignals quiet;
        background_ = std::thread(std::forward<Job>(job));
    }
    void finish_background() {
        if (background_.joinable()) background_.join();
    }

    // Rethrows what a task threw. When `wait` throws, `abandon` is set for
    // the tasks under way to see, no other task starts, and the exception
    // goes on once the tasks under way are over.
    template <typename Wait>
    void run(std::size_t count, const std::function<void(std::size_t)>& task, std::atomic<bool>& abandon,
             const Wait& wait) {
        std::unique_lock held(lock_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        finished_ = 0;
        failure_ = nullptr;
        work_.notify_all();
        try {
            while (!done_.wait_for(held, std::chrono::milliseconds(2), [&] { return finished_ == count_; })) {
                held.unlock();
                wait();
                held.lock();
            }
        } catch (...) {
            abandon.store(true);
            if (!held.owns_lock()) held.lock();
            count_ = next_;
            done_.wait(held, [&] { return finished_ == count_; });
            task_ = nullptr;
            throw;
        }
        task_ = nullptr;
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    void work() {
        std::unique_lock held(lock_);
        for (;;) {
            work_.wait(held, [&] { return stopping_ || next_ < count_; });
            if (stopping_) return;
            const std::size_t k = next_++;
            const std::function<void(std::size_t)>& task = *task_;
            held.unlock();
            std::exception_ptr failure;
            try {
                task(k);
            } catch (...) {
                failure = std::current_exception();
            }
            held.lock();
            if (failure && !failure_) failure_ = failure;
            if (++finished_ == count_) done_.notify_one();
        }
    }

    void stop() {
        {
            const std::lock_guard held(lock_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_) t.join();
        finish_background();
    }

    std::mutex lock_;
    std::condition_variable work_, done_;
    const std::function<void(std::size_t)>* task_ = nullptr;
    std::size_t count_ = 0, next_ = 0, finished_ = 0;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    std::thread background_;
};

}  // namespace

// Ranks the foods found, met in the order of their numbers: each goes into
// its bucket (its rank, then the number of words of its name) and a
// counting sort puts them in bucket order, those of a bucket in the order met.
class FoodWordIndex::Ranking {
public:
    // `typed_forms`: the form classes that the typed words name themselves,
    // which do not count; `most` foods at most, kept in `foods` and `buckets`.
    Ranking(std::uint8_t typed_forms, std::size_t most, std::vector<std::uint32_t>& foods,
            std::vector<std::uint16_t>& buckets)
        : foods_(foods), buckets_(buckets) {
        for (unsigned f = 0; f < 16; ++f)
            forms_start_[f] = std::min<unsigned>(kFormCounts[f & ~typed_forms & 0xF], kMostForms) * kFormStep;
        foods_.resize(most);
        buckets_.resize(most);
    }

    // A food and what the typed words find of its name (`info` as filed):
    // `begun` and `whole` the places (bits) of the words that a typed word
    // begins or is whole, `order` 0 when the typed words stand in the order
    // typed, `first` whether the first typed word begins the name's first word.
    void add(std::uint32_t food, std::uint16_t info, std::uint64_t begun, std::uint64_t whole, unsigned order,
             bool first) {
        const unsigned head_count = head_count_of(info);
        const std::uint64_t head_mask = (std::uint64_t{1} << head_count) - 1;
        // The head: each of its words begun by a typed word (1), each whole too (0), or not (2).
        const bool head_begun = head_count != 0 && (begun & head_mask) == head_mask;
        const bool head_whole = head_begun && (whole & head_mask) == head_mask;
        const unsigned head = 2 - unsigned{head_begun} - unsigned{head_whole};
        const unsigned bucket = forms_start_[forms_of(info)] + head * kHeadStep + order * kOrderStep +
                                (first ? 0 : kFirstStep) + std::min(word_count_of(info), kMostNameWords);
        foods_[count_] = food;
        buckets_[count_] = static_cast<std::uint16_t>(bucket);
        ++count_;
        ++starts_[bucket + 1];
        runs_ += bucket != last_bucket_ ? 1 : 0;
        last_bucket_ = bucket;
    }

    // The foods added, in rank order.
    std::vector<std::uint32_t> ranked() {
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        std::vector<std::uint32_t> ranked(count_);
        if (runs_ * 4 > count_) {
            for (std::size_t k = 0; k < count_; ++k) ranked[starts_[buckets_[k]]++] = foods_[k];
            return ranked;
        }
        // Foods of one bucket mostly come in runs, as names of one kind stand
        // together: a run is placed with its bucket's place held here, not
        // read back from the one just moved for each food.
        for (std::size_t k = 0; k < count_;) {
            const std::uint16_t bucket = buckets_[k];
            std::uint32_t at = starts_[bucket];
            do ranked[at++] = foods_[k++];
            while (k < count_ && buckets_[k] == bucket);
            starts_[bucket] = at;
        }
        return ranked;
    }

private:
    static constexpr unsigned kFirstStep = kMostNameWords + 1, kOrderStep = 2 * kFirstStep, kHeadStep = 2 * kOrderStep,
                              kFormStep = 3 * kHeadStep;
    static_assert(kFormStep * (kMostForms + 1) == kBuckets);

    std::vector<std::uint32_t>& foods_;
    std::vector<std::uint16_t>& buckets_;
    std::size_t count_ = 0;
    std::size_t runs_ = 0;  // of foods of one bucket
    unsigned last_bucket_ = kBuckets;
    std::array<unsigned, 16> forms_start_{};
    std::array<std::uint32_t, kBuckets + 1> starts_{};
};

// What the ranking gathers of one food found, from the postings of the words
// the typed words hit.
struct FoodWordIndex::Accumulated {
    std::uint64_t first_at = ~std::uint64_t{0};  // 4 bits a typed word: the first place it finds
    std::uint16_t begun = 0;                      // the places whose word a typed word begins
    std::uint16_t whole = 0;                      // the places whose word a typed word is whole
    std::uint16_t found_by = 0;                   // the typed words that find some word of it
    bool first = false;                           // the first typed word begins the name's first word
};

template <typename Visit>
void FoodWordIndex::for_each_posting(std::uint32_t word, const Visit& visit, std::uint32_t last) const {
    const std::uint8_t* at = postings_.data() + postings_starts_[word];
    const std::uint8_t* const end = postings_.data() + postings_starts_[word + 1];
    std::uint64_t food = 0;
    while (at < end) {
        const std::uint64_t v = get_varint(at);
        food += v >> 4;
        if (food > last) return;
        visit(static_cast<std::uint32_t>(food), static_cast<unsigned>(v & 15));
    }
}

// Files the foods as they come, in their names' sort order, each under its
// words; then writes the postings and sorts the words for the searches. The
// words of each food wait in a queue of bytes between the two, so that the
// database is read once and nothing of a name is kept.
class FoodWordIndex::Builder {
    // A food found to be eaten raw: no other food shares the head of its
    // name, so RAW tells it from nothing.
    auto unraw() {
        return [this](std::uint32_t food) {
            index_.food_info_[food] = static_cast<std::uint16_t>(index_.food_info_[food] & ~(kFormRaw << kFormShift));
        };
    }

public:
    // The records of one range of the database filed on a thread of their
    // own, beside others: the entry of the range's first food place, and a
    // flag that ends the work (by throwing Abandoned) once set.
    struct OneRangeOfSeveral {
        std::uint32_t first_entry = 0;
        const std::atomic<bool>* abandon = nullptr;
    };
    struct Abandoned {};

    Builder(FoodWordIndex& index, Checkpoint checkpoint, const WordFilter* filter,
            const OneRangeOfSeveral* range = nullptr)
        : index_(index), checkpoint_(checkpoint), filter_(filter),
          first_entry_(range != nullptr ? range->first_entry : 0),
          abandon_(range != nullptr ? range->abandon : nullptr), tags_(4096, 0), slots_(4096), heads_(range != nullptr) {
        index_.word_starts_.assign(1, 0);
    }

    // False once a name came before the one filed last.
    bool in_order() const { return in_order_; }

    // The threads of a build on threads, for the work that is shared out.
    void share_work(Workers& workers) { workers_ = &workers; }

    void add_record(const FoodRecord& record, std::size_t number) {
        tick(kFoodEntriesPerRecord);
        for (int n = 1; n <= kFoodEntriesPerRecord && in_order_; ++n)
            if (!record.entry_is_empty(n))
                add_food(record.name(n), static_cast<std::uint32_t>(number * kFoodEntriesPerRecord + (n - 1)));
        file_batch();
    }

    // `name` blank-filled to its 32 characters, to stay where it is until
    // the batch it joins is filed; `entry` its place in the records.
    void add_food(std::string_view name, std::uint32_t entry) {
        if (!in_order_) return;
        if (have_previous_ && compare_food_keys(key_view(previous_), name) > 0) {
            in_order_ = false;
            return;
        }
        if (!have_previous_) std::copy_n(name.begin(), kFoodNameWidth, first_.begin());
        have_previous_ = true;
        std::copy_n(name.begin(), kFoodNameWidth, previous_.begin());
        if (batch_.size() == kBatchFoods) file_batch();
        Pending& food = batch_.emplace_back();
        food.own = trim_trailing_blanks(name);
        food.comma = std::min(food.own.find(','), food.own.size());
        food.entry = entry;
        food.kept = filter_ == nullptr || filter_->keeps(name);
        food.words_begin = static_cast<std::uint32_t>(words_.size());
        if (food.kept) split_words(food, words_, text_.data(), text_used_);
    }

    // Files every record of `foods` in `ranges` ranges of records, each
    // range filed by a thread of its own as add_record would file it alone,
    // then puts the ranges together: the words numbered in the order the
    // whole reading first meets them, each word's postings the ranges' one
    // after the other, the heads shared across ranges added up. The index is
    // the one add_record would make of the whole. The checkpoint runs here,
    // at least every few milliseconds; an exception from it stops the
    // threads first.
    FileResult add_records_in_ranges(const FoodDatabase& foods, std::size_t ranges);
    void finish() {
        file_batch();
        heads_.finish(unraw());
        write_postings();
        // A filtered index keeps the order first met: its stand-ins are
        // numbered by it.
        if (filter_ == nullptr) number_by_parts();
        finish_orders();
    }
    // Numbers the words by their parts (word_part of the hash of their
    // texts), in each part in the order first met: the numbers a build on
    // threads gives them.
    void number_by_parts() {
        const auto words = static_cast<std::uint32_t>(index_.word_forms_.size());
        std::vector<std::uint8_t> part_of(words);
        std::array<std::uint32_t, kWordParts + 1> next{};
        for (std::uint32_t w = 0; w < words; ++w) {
            part_of[w] = static_cast<std::uint8_t>(word_part(word_hash(index_.text_of(w))));
            ++next[part_of[w] + 1];
        }
        std::partial_sum(next.begin(), next.end(), next.begin());
        std::vector<std::uint32_t> old_of(words);  // by new number
        for (std::uint32_t w = 0; w < words; ++w) old_of[next[part_of[w]]++] = w;
        FilledArray<char> chars;
        chars.reserve(index_.word_chars_.size());
        FilledArray<std::uint32_t> starts{0}, postings_starts{0};
        starts.reserve(std::size_t{words} + 1);
        postings_starts.reserve(std::size_t{words} + 1);
        FilledArray<std::uint8_t> forms(words), postings;
        postings.reserve(index_.postings_.size());
        for (std::uint32_t n = 0; n < words; ++n) {
            const std::uint32_t w = old_of[n];
            const std::string_view text = index_.text_of(w);
            chars.insert(chars.end(), text.begin(), text.end());
            starts.push_back(static_cast<std::uint32_t>(chars.size()));
            forms[n] = index_.word_forms_[w];
            const auto* from = index_.postings_.data() + index_.postings_starts_[w];
            postings.insert(postings.end(), from, from + index_.postings_size(w));
            postings_starts.push_back(static_cast<std::uint32_t>(postings.size()));
        }
        index_.word_chars_.swap(chars);
        index_.word_starts_.swap(starts);
        index_.word_forms_.swap(forms);
        index_.postings_.swap(postings);
        index_.postings_starts_.swap(postings_starts);
    }

    // The orders of the words and the scratch of the searches, once the
    // foods are filed and the postings written.
    void finish_orders() {
        sort_words();
        index_.found_bits_.assign((index_.food_info_.size() + 63) / 64, 0);
    }

private:
    // What one range's filing gives the whole.
    struct Filed {
        FoodWordIndex index;  // food numbers from 0 for the range's first food
        FilledArray<std::uint32_t> last_foods;         // by word: the last food filed under it
        // The words part by part, those of part p from seen_starts[p] on, in
        // each part in the order first met.
        FilledArray<Seen> seen;
        std::array<std::uint32_t, kWordParts + 1> seen_starts{};
        std::vector<HeadSharing::Region> heads;        // regions that may go on in other ranges
        std::uint32_t first_entry = 0;
        bool listing_entries = false;
        bool in_order = true;
        bool any = false;  // whether the range holds a food
        FoodKey first_name{}, last_name{};
        FileResult result = FileResult::ok;
        std::exception_ptr failure;
    };
    static std::span<const Seen> part_of_seen(const Filed& range, std::size_t part) {
        return {range.seen.data() + range.seen_starts[part], range.seen_starts[part + 1] - range.seen_starts[part]};
    }
    static void file_range(const FoodDatabase& foods, std::size_t first, std::size_t end,
                           const std::atomic<bool>& abandon, Filed& out);
    void merge(std::vector<Filed>& filed);
    // A word met in the merging: its first sixteen bytes, its hash, its
    // number in its part (kNone: no word).
    struct Met {
        std::uint64_t leading = 0, next = 0;
        std::uint32_t hash = 0;
        std::uint32_t number = kNone;
    };
    struct Merging {
        // By range, beside its Filed::seen: each word's number in its part.
        std::vector<FilledArray<std::uint32_t>> numbers;
        std::vector<std::vector<FilledArray<Met>>> tables;  // by part: the tables that numbered its words
        std::vector<std::uint32_t> part_starts;  // part p's words are numbered from part_starts[p] on
    };
    // What a merging leaves, to go on the build's background thread.
    struct Retired {
        std::vector<Filed> filed;
        Merging merging;
        void swap(Retired& other) noexcept {
            filed.swap(other.filed);
            std::swap(merging, other.merging);
        }
    };
    void merge_words(std::vector<Filed>& filed, Merging& m);
    void merge_postings(std::vector<Filed>& filed, const std::vector<std::uint32_t>& offsets, Merging& m);
    // Runs task(0) to task(count - 1) on the build's threads while this
    // thread runs the checkpoint every few milliseconds; `abandon` is set
    // once this thread leaves early, for the tasks that look at it.
    template <typename Task>
    void in_parallel(std::size_t count, const Task& task, std::atomic<bool>& abandon);

public:

    // The foods of `records`, in their names' sort order, each a name and
    // where it stands; for a database whose entries are not in that order.
    static std::vector<std::pair<FoodKey, std::uint32_t>> sorted_names(const std::vector<FoodRecord>& records) {
        std::vector<std::pair<FoodKey, std::uint32_t>> names;
        for (std::size_t r = 0; r < records.size(); ++r)
            for (int n = 1; n <= kFoodEntriesPerRecord; ++n)
                if (!records[r].entry_is_empty(n))
                    names.emplace_back(make_food_key(records[r].name(n)),
                                       static_cast<std::uint32_t>(r * kFoodEntriesPerRecord + (n - 1)));
        std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
            return compare_food_keys(key_view(a.first), key_view(b.first)) < 0;
        });
        return names;
    }

private:
    // A batch of foods waiting to be filed, and their words.
    struct Pending {
        std::string_view own;  // the name without its blank fill
        std::size_t comma = 0;
        std::uint32_t entry = 0;
        bool kept = false;
        std::uint32_t words_begin = 0;  // in words_
        std::uint32_t head_words = 0;   // how many of its words stand before the comma
    };
    struct Word {
        std::string_view text;
        std::uint32_t hash;
        std::uint32_t number;
    };
    static constexpr std::size_t kBatchFoods = kFoodEntriesPerRecord;

    // Appends the words of `food` to `words` in capitals, each with its
    // hash, taken eight letters at a time as they come; their texts go to
    // `text` from `used` on, 32 characters at most.
    static void split_words(Pending& food, std::vector<Word>& words, char* text, std::size_t& used) {
        std::size_t length = 0;
        std::uint64_t hash = 0, eight = 0;
        for (std::size_t i = 0; i <= food.own.size(); ++i) {
            const char capital = i < food.own.size() ? kCapitals[static_cast<unsigned char>(food.own[i])] : '\0';
            if (capital != '\0') {
                text[used + length] = capital;
                eight |= std::uint64_t{static_cast<unsigned char>(capital)} << (8 * (length % 8));
                if (++length % 8 == 0) {
                    hash = (hash ^ eight) * kWordBytesFactor;
                    eight = 0;
                }
                continue;
            }
            if (length > 0) {
                if (length % 8 != 0) hash = (hash ^ eight) * kWordBytesFactor;
                const std::string_view word(text + used, length);
                words.push_back({word, word_hash_of(hash, length), 0});
                used += length;
                length = 0;
                hash = eight = 0;
            }
            if (i == food.comma) food.head_words = static_cast<std::uint32_t>(words.size()) - food.words_begin;
        }
    }

    // Files the foods of the batch.
    void file_batch() {
        if (!in_order_) batch_.clear(), words_.clear();
        file_foods(batch_, words_);
        batch_.clear();
        words_.clear();
        text_used_ = 0;
    }

    // Files `foods`, whose words are `words`, in their order. The words are
    // looked up a group at a time in three sweeps first, each asking the
    // memory for what the next needs, so that a large vocabulary waits on
    // the memory once a group instead of once a word.
    void file_foods(const std::vector<Pending>& foods, std::vector<Word>& words) {
        constexpr std::size_t kGroup = kBatchFoods * 4;
        // A small vocabulary stays in the caches, where prefetching would only cost.
        const bool prefetch = tags_.size() >= kLargeTable;
        for (std::size_t first = 0; first < words.size(); first += kGroup) {
            const std::span<Word> group(words.data() + first, std::min(kGroup, words.size() - first));
            if (prefetch) prefetch_words(group);
            for (Word& w : group) w.number = word_number(w.text, w.hash);
        }
        for (std::size_t k = 0; k < foods.size(); ++k) {
            const Pending& food = foods[k];
            std::uint32_t raw_food = kNone;
            if (food.kept) {
                const std::uint32_t number = number_food(food.entry);
                const auto words_end = k + 1 < foods.size() ? foods[k + 1].words_begin : static_cast<std::uint32_t>(words.size());
                const std::uint16_t info = file_words(food, words, words_end, number);
                index_.food_info_.push_back(info);
                if ((forms_of(info) & kFormRaw) != 0) raw_food = number;
            }
            heads_.add(food.own, trim_trailing_blanks(food.own.substr(0, food.comma)), raw_food, unraw());
        }
    }

    static constexpr std::size_t kLargeTable = std::size_t{1} << 15;
    static constexpr std::size_t kManyWords = std::size_t{1} << 16;
    void prefetch_words(std::span<const Word> words) const {
        const std::size_t mask = tags_.size() - 1;
        for (const Word& w : words) __builtin_prefetch(&tags_[w.hash & mask]);
        for (const Word& w : words)
            if (tags_[w.hash & mask] == tag_of(w.hash)) __builtin_prefetch(&slots_[w.hash & mask]);
        for (const Word& w : words)
            if (tags_[w.hash & mask] == tag_of(w.hash)) __builtin_prefetch(&index_.word_starts_[slots_[w.hash & mask]]);
    }

    // The index's number for the next food kept, the database entry `entry`;
    // the list of entries by number is started only once a number and its
    // entry first differ (foods out of order, or gaps in the database).
    std::uint32_t number_food(std::uint32_t entry) {
        const auto number = static_cast<std::uint32_t>(index_.food_info_.size());
        if (entry != first_entry_ + number && !listing_entries_) {
            listing_entries_ = true;
            index_.entries_.resize(number);
            std::iota(index_.entries_.begin(), index_.entries_.end(), first_entry_);
        }
        if (listing_entries_) index_.entries_.push_back(entry);
        return number;
    }

    // Files food `number` under its words, each once; returns what the
    // ranking reads of it.
    std::uint16_t file_words(const Pending& food, const std::vector<Word>& words_of, std::uint32_t words_end,
                             std::uint32_t number) {
        std::array<std::uint32_t, kMostNameWords> words;
        unsigned different = 0;
        const std::uint16_t info = different_words(
            food, words_end, [&](std::uint32_t k) { return words_of[k].number; },
            [&](std::uint32_t w) { return index_.word_forms_[w]; }, words, different);
        queue_.put(different);
        for (unsigned place = 0; place < different; ++place) {
            const std::uint32_t w = words[place];
            queue_.put(w);
            if (stands_in(w)) continue;
            tally(w, number, place);
        }
        return info;
    }

    void tally(std::uint32_t w, std::uint32_t number, unsigned place) {
        Tally& t = tallies_[w];
        t.bytes += varint_size((std::uint64_t{number - t.last_food} << 4) | place);
        t.last_food = number;
    }

    // The different words of `food` (numbered by number_of(k) for its k-th
    // word) in the order they first stand, sixteen at most, into `words`;
    // returns what the ranking reads of the food.
    template <typename NumberOf, typename FormsOf>
    static std::uint16_t different_words(const Pending& food, std::uint32_t words_end, const NumberOf& number_of,
                                         const FormsOf& forms_of_word, std::array<std::uint32_t, kMostNameWords>& words,
                                         unsigned& different) {
        unsigned head = 0;
        std::uint8_t forms = 0;
        for (std::uint32_t k = food.words_begin; k < words_end; ++k) {
            if (k - food.words_begin == food.head_words) head = different;
            const std::uint32_t w = number_of(k);
            if (std::find(words.begin(), words.begin() + different, w) == words.begin() + different &&
                different < words.size()) {
                words[different++] = w;
                forms |= forms_of_word(w);
            }
        }
        const unsigned all = words_end - food.words_begin;
        if (all == food.head_words) head = different;
        return static_cast<std::uint16_t>(std::min(all, 31U) | head << kHeadShift | unsigned{forms} << kFormShift);
    }

    // The number of a word: its own, met before or new; with a filter and no
    // typed word finding it, that of the stand-in for its form classes.
    // `known_forms` the word's form classes when they were worked out before.
    std::uint32_t word_number(std::string_view text, std::uint32_t hash, int known_forms = -1) {
        const std::size_t mask = tags_.size() - 1;
        const std::uint8_t tag = tag_of(hash);
        std::size_t slot = hash & mask;
        for (; tags_[slot] != 0; slot = (slot + 1) & mask) {
            if (tags_[slot] != tag) continue;
            const std::uint32_t w = slots_[slot];
            if (index_.text_of(w) == text) return filed_as_.empty() ? w : filed_as_[w];
        }
        const std::uint8_t forms = known_forms >= 0 ? static_cast<std::uint8_t>(known_forms) : form_classes(text);
        std::uint32_t filed = kNone;
        if (filter_ != nullptr && !filter_->finds_word(text)) {
            // A stand-in's text begins with a control character, which no
            // typed word does: no search finds it.
            if (stand_ins_[forms] == kNone) {
                stand_ins_[forms] = new_word(std::string{'\x01', static_cast<char>('A' + forms)}, forms, 0);
                filed_as_.push_back(stand_ins_[forms]);
            }
            filed = stand_ins_[forms];
        }
        const std::uint32_t w = new_word(text, forms, hash);
        if (filter_ != nullptr) filed_as_.push_back(filed == kNone ? w : filed);
        tags_[slot] = tag;
        slots_[slot] = w;
        if (++table_words_ * 4 > tags_.size() * 3) grow_table();
        return filed == kNone ? w : filed;
    }

    std::uint32_t new_word(std::string_view text, std::uint8_t forms, std::uint32_t hash) {
        const auto w = static_cast<std::uint32_t>(index_.word_forms_.size());
        index_.word_chars_.insert(index_.word_chars_.end(), text.begin(), text.end());
        index_.word_starts_.push_back(static_cast<std::uint32_t>(index_.word_chars_.size()));
        index_.word_forms_.push_back(forms);
        word_hashes_.push_back(hash);
        tallies_.push_back({});
        return w;
    }

    // Room in the arrays by word, and in the table, for `times` as many words
    // as filed so far, when that is many: they then seldom grow (and copy
    // what they hold) again. A small vocabulary is left to grow as it goes.
    void foresee_words(std::size_t times) {
        const std::size_t words = index_.word_forms_.size() * times;
        if (words < kManyWords) return;
        index_.word_chars_.reserve(index_.word_chars_.size() * times + 512);
        index_.word_starts_.reserve(words + 1);
        index_.word_forms_.reserve(words);
        word_hashes_.reserve(words);
        tallies_.reserve(words);
        while (words * 4 > tags_.size() * 3) grow_table();
    }

    // A table slot's tag: set, and seven bits of the hash that its place
    // does not give.
    static std::uint8_t tag_of(std::uint32_t hash) { return static_cast<std::uint8_t>(0x80 | hash >> 25); }

    void grow_table() {
        FilledArray<std::uint8_t> tags(tags_.size() * 2, 0);
        FilledArray<std::uint32_t> slots(tags.size());
        const std::size_t mask = tags.size() - 1;
        for (std::size_t from = 0; from < tags_.size(); ++from) {
            if (tags_[from] == 0) continue;
            const std::uint32_t w = slots_[from];
            std::size_t slot = word_hashes_[w] & mask;
            while (tags[slot] != 0) slot = (slot + 1) & mask;
            tags[slot] = tags_[from];
            slots[slot] = w;
        }
        tags_.swap(tags);
        slots_.swap(slots);
    }

    // A word no search finds: a stand-in, or a word filed as one.
    bool stands_in(std::uint32_t w) const {
        return !filed_as_.empty() && (filed_as_[w] != w || index_.text_of(w).starts_with('\x01'));
    }

    // The words filed, part by part (word_part of their hashes), those of part
    // p from starts[p] on, in each part in the order first met.
    void list_words_by_part(FilledArray<Seen>& seen, std::array<std::uint32_t, kWordParts + 1>& starts) const {
        const auto words = static_cast<std::uint32_t>(word_hashes_.size());
        starts.fill(0);
        for (std::uint32_t w = 0; w < words; ++w) ++starts[word_part(word_hashes_[w]) + 1];
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        std::array<std::uint32_t, kWordParts> next{};
        std::copy_n(starts.begin(), kWordParts, next.begin());
        seen.resize(words);
        for (std::uint32_t w = 0; w < words; ++w)
            seen[next[word_part(word_hashes_[w])]++] = seen_word(index_.text_of(w), word_hashes_[w], w);
    }

    // The postings of every word, from the words of each food in the queue.
    void write_postings() {
        const std::size_t words = index_.word_forms_.size();
        FilledArray<std::uint8_t>().swap(tags_);
        FilledArray<std::uint32_t>().swap(slots_);
        FilledArray<std::uint32_t>().swap(word_hashes_);
        FilledArray<std::uint32_t>& starts = index_.postings_starts_;
        starts.assign(words + 1, 0);
        for (std::size_t w = 0; w < words; ++w) starts[w + 1] = starts[w] + tallies_[w].bytes;
        index_.postings_.resize(starts[words]);
        // Each tally now says where the word's next posting goes.
        for (std::size_t w = 0; w < words; ++w) tallies_[w] = {starts[w], 0};
        std::uint8_t* const postings = index_.postings_.data();
        const auto foods = static_cast<std::uint32_t>(index_.food_info_.size());
        // A few foods at a time, their words' tallies and postings asked of
        // the memory before they are written.
        constexpr std::uint32_t kFoodsAhead = 16;
        std::array<std::uint32_t, kFoodsAhead * kMostNameWords> ahead;
        std::array<std::uint32_t, kFoodsAhead + 1> ends{};  // ends[k + 1]: where food k's words end in `ahead`
        for (std::uint32_t first = 0; first < foods; first += kFoodsAhead) {
            tick(kFoodsAhead);
            const std::uint32_t count = std::min(kFoodsAhead, foods - first);
            std::uint32_t n = 0;
            for (std::uint32_t k = 0; k < count; ++k) {
                const auto different = static_cast<unsigned>(queue_.get());
                for (unsigned place = 0; place < different; ++place) {
                    ahead[n] = static_cast<std::uint32_t>(queue_.get());
                    __builtin_prefetch(&tallies_[ahead[n]]);
                    ++n;
                }
                ends[k + 1] = n;
            }
            for (std::uint32_t j = 0; j < n; ++j) __builtin_prefetch(postings + tallies_[ahead[j]].bytes, 1);
            std::uint32_t j = 0;
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::uint32_t number = first + k;
                for (unsigned place = 0; j < ends[k + 1]; ++j, ++place) {
                    const std::uint32_t w = ahead[j];
                    if (stands_in(w)) continue;
                    Tally& t = tallies_[w];
                    const std::uint64_t v = (std::uint64_t{number - t.last_food} << 4) | place;
                    t.bytes = static_cast<std::uint32_t>(put_varint(postings + t.bytes, v) - postings);
                    t.last_food = number;
                }
            }
        }
        queue_ = ByteQueue();
        if (abandon_ != nullptr) {
            last_foods_.resize(words);
            for (std::size_t w = 0; w < words; ++w) last_foods_[w] = tallies_[w].last_food;
        }
        FilledArray<Tally>().swap(tallies_);
    }

    // The three orders of the words a search may find.
    void sort_words() {
        const auto words = static_cast<std::uint32_t>(index_.word_starts_.size() - 1);
        // Many words are sorted on the build's threads, if it has them.
        const bool on_threads = words >= kWordsForThreads && workers_ != nullptr;
        const std::size_t threads = on_threads ? workers_->size() : 1;
        const auto searchable = [&](std::uint32_t w) { return !stands_in(w); };
        const auto by_word = [](const Keyed& a, const Keyed& b) { return a.word < b.word; };
        // The memory of the sorts is had first: then what the ranges filed
        // goes on a thread of its own while the words are sorted (giving
        // back its pages takes long, one page at a time), which then holds
        // up no mapping of new memory here.
        KeyedItems scratch;  // for the sorts on threads, one after the other
        FilledArray<std::uint32_t> key_hashes(words), tails_of(words);
        if (on_threads) {
            scratch.resize(words);
            for (FilledArray<std::uint32_t>* order : {&index_.by_text_, &index_.by_key_, &index_.key_hashes_,
                                                      &index_.by_tail_, &index_.tails_})
                order->reserve(words);
        }
        if (retired_.has_value() && workers_ != nullptr) {
            workers_->start_background([gone = std::move(*retired_)]() mutable { Retired().swap(gone); });
            retired_.reset();
        }
        // The words that make(w, item) gives an item for, in the order of the
        // low `bytes` bytes of the items' numbers, those of the same number
        // as `same_number` orders them: their words to `words_out` and, given
        // `numbers_out`, the numbers there too.
        const auto sort_into = [&](unsigned bytes, unsigned part_bits, const auto& make, const auto& same_number,
                                   FilledArray<std::uint32_t>& words_out, FilledArray<std::uint32_t>* numbers_out) {
            if (on_threads) {
                sorted_on_threads(words, bytes, part_bits, threads, scratch, make, same_number, words_out, numbers_out);
                return;
            }
            KeyedItems items;
            items.reserve(words);
            Keyed item;
            for (std::uint32_t w = 0; w < words; ++w)
                if (make(w, item)) items.push_back(item);
            radix_sort(items, bytes, [this] { tick(); });
            // The sort keeps the order of the words among items of the same number.
            for (std::size_t i = 0; i < items.size();) {
                std::size_t j = i + 1;
                while (j < items.size() && items[j].key == items[i].key) ++j;
                const auto first = items.begin() + static_cast<std::ptrdiff_t>(i), last = items.begin() + static_cast<std::ptrdiff_t>(j);
                if (!std::is_sorted(first, last, same_number)) std::sort(first, last, same_number);
                i = j;
            }
            words_out.resize(items.size());
            if (numbers_out != nullptr) numbers_out->resize(items.size());
            put_sorted(items, 0, items.size(), words_out, numbers_out);
        };

        // By text: by the first eight bytes, then the whole text where they are the same.
        sort_into(
            8, 16,
            [&](std::uint32_t w, Keyed& item) {
                if (!searchable(w)) return false;
                item = {leading_bytes(index_.text_of(w)), w};
                return true;
            },
            [&](const Keyed& a, const Keyed& b) { return index_.text_of(a.word) < index_.text_of(b.word); },
            index_.by_text_, nullptr);

        // By the hash of the key, and by the key's last three letters (none
        // for a key too short to have them). The search's scratch by word is
        // cleared on the way.
        index_.word_hits_.clear();
        index_.word_hits_.resize(words);
        const auto keys_of = [&](std::uint32_t from, std::uint32_t to) {
            std::string key;
            for (std::uint32_t w = from; w < to; ++w) {
                index_.word_hits_[w] = 0;
                if (!searchable(w)) continue;
                word_key_to(index_.text_of(w), key);
                key_hashes[w] = text_hash(key);
                tails_of[w] = key.size() >= kShortestTailKey ? tail_of(key) : kNone;
            }
        };
        if (on_threads) {
            std::atomic<bool> abandon{false};
            in_parallel(
                threads,
                [&](std::size_t k) {
                    keys_of(static_cast<std::uint32_t>(words * k / threads), static_cast<std::uint32_t>(words * (k + 1) / threads));
                },
                abandon);
        } else {
            for (std::uint32_t w = 0; w < words; w += 1024) {
                tick(1024);
                keys_of(w, std::min(words, w + 1024));
            }
        }
        sort_into(
            4, 12,
            [&](std::uint32_t w, Keyed& item) {
                if (!searchable(w)) return false;
                item = {key_hashes[w], w};
                return true;
            },
            by_word, index_.by_key_, &index_.key_hashes_);
        sort_into(
            3, 16,
            [&](std::uint32_t w, Keyed& item) {
                if (!searchable(w) || tails_of[w] == kNone) return false;
                item = {tails_of[w], w};
                return true;
            },
            by_word, index_.by_tail_, &index_.tails_);
    }

    // Items first to last of `items`, sorted, into the same places of
    // `words_out` and, given `numbers_out`, their numbers' low 32 bits.
    static void put_sorted(const KeyedItems& items, std::size_t first, std::size_t last,
                           FilledArray<std::uint32_t>& words_out, FilledArray<std::uint32_t>* numbers_out) {
        for (std::size_t i = first; i < last; ++i) {
            words_out[i] = items[i].word;
            if (numbers_out != nullptr) (*numbers_out)[i] = static_cast<std::uint32_t>(items[i].key);
        }
    }

    // Sorts as sort_words' sort_into does, on the build's threads. Each of
    // `threads` threads counts the items of its share of the words by the
    // highest `part_bits` bits of the sorted bytes (two letters of a text,
    // where one would leave too few parts to share) and puts them in their
    // places among the others; the threads then sort the items of each such
    // part, part after part, and put each part's words where they go.
    static constexpr std::size_t kWordsForThreads = std::size_t{1} << 16;
    static constexpr std::size_t kFewestForPasses = 64;  // fewer items in a part are sorted by comparing
    template <typename Make, typename Same>
    void sorted_on_threads(std::uint32_t words, unsigned bytes, unsigned part_bits, std::size_t threads,
                           KeyedItems& items,
                           const Make& make, const Same& same_number, FilledArray<std::uint32_t>& words_out,
                           FilledArray<std::uint32_t>* numbers_out) {
        // `items` holds them while they are sorted.
        const std::size_t parts = std::size_t{1} << part_bits;
        const unsigned bits = 8 * bytes;
        const unsigned shift = bits > part_bits ? bits - part_bits : 0;
        const std::uint64_t mask = bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        const auto part_of = [&](std::uint64_t number) { return static_cast<std::size_t>((number & mask) >> shift); };
        const auto share = [&](std::size_t t, std::uint32_t& from, std::uint32_t& to) {
            from = static_cast<std::uint32_t>(std::uint64_t{words} * t / threads);
            to = static_cast<std::uint32_t>(std::uint64_t{words} * (t + 1) / threads);
        };
        // counts[t][p]: thread t's items in part p; then where the next goes.
        std::vector<std::vector<std::uint32_t>> counts(threads);
        std::atomic<bool> abandon{false};
        in_parallel(
            threads,
            [&](std::size_t t) {
                counts[t].assign(parts, 0);
                std::uint32_t from = 0, to = 0;
                share(t, from, to);
                Keyed item;
                for (std::uint32_t w = from; w < to; ++w)
                    if (make(w, item)) ++counts[t][part_of(item.key)];
            },
            abandon);
        // Each part's items, then where each thread's first item of each
        // part goes: a thread's counts read one after the other.
        std::vector<std::uint32_t> part_starts(parts + 1, 0);
        for (std::size_t t = 0; t < threads; ++t)
            for (std::size_t p = 0; p < parts; ++p) part_starts[p + 1] += counts[t][p];
        std::partial_sum(part_starts.begin(), part_starts.end(), part_starts.begin());
        const std::uint32_t total = part_starts[parts];
        {
            std::vector<std::uint32_t> next(part_starts.begin(), part_starts.end() - 1);
            for (std::size_t t = 0; t < threads; ++t)
                for (std::size_t p = 0; p < parts; ++p) next[p] += std::exchange(counts[t][p], next[p]);
        }
        if (items.size() < total) items.resize(total);
        in_parallel(
            threads,
            [&](std::size_t t) {
                std::uint32_t from = 0, to = 0;
                share(t, from, to);
                Keyed item;
                for (std::uint32_t w = from; w < to; ++w)
                    if (make(w, item)) items[counts[t][part_of(item.key)]++] = item;
            },
            abandon);
        words_out.resize(total);
        if (numbers_out != nullptr) numbers_out->resize(total);
        // A part's items stand in the order of their words, as the threads'
        // shares do: a sort that keeps that order among items of the same
        // number (the bytes below the part's, one byte a pass) orders them
        // by their numbers and then by their words; `same_number` then
        // orders those of the same number where it would not.
        const unsigned low_bytes = (shift + 7) / 8;
        std::atomic<std::size_t> next_part{0};
        in_parallel(
            threads,
            [&](std::size_t) {
                KeyedItems other;
                // The parts are taken a few at a time: most hold few items.
                constexpr std::size_t kPartsAtOnce = 16;
                for (std::size_t p = next_part.fetch_add(kPartsAtOnce), taken = 0; p < parts;
                     p = ++taken % kPartsAtOnce == 0 ? next_part.fetch_add(kPartsAtOnce) : p + 1) {
                    const std::span<Keyed> part(items.data() + part_starts[p], part_starts[p + 1] - part_starts[p]);
                    if (part.size() < kFewestForPasses) {
                        std::sort(part.begin(), part.end(), [&](const Keyed& x, const Keyed& y) {
                            const std::uint64_t kx = x.key & mask, ky = y.key & mask;
                            return kx != ky ? kx < ky : same_number(x, y);
                        });
                    } else {
                        if (other.size() < part.size()) other.resize(part.size());
                        radix_sort(part, std::span<Keyed>(other), low_bytes, [] {});
                        for (std::size_t i = 0; i < part.size();) {
                            std::size_t j = i + 1;
                            while (j < part.size() && ((part[j].key ^ part[i].key) & mask) == 0) ++j;
                            const auto first = part.begin() + static_cast<std::ptrdiff_t>(i), last = part.begin() + static_cast<std::ptrdiff_t>(j);
                            if (j - i > 1 && !std::is_sorted(first, last, same_number)) std::sort(first, last, same_number);
                            i = j;
                        }
                    }
                    put_sorted(items, part_starts[p], part_starts[p + 1], words_out, numbers_out);
                }
            },
            abandon);
    }

    // The checkpoint, once per kTicksPerCheckpoint steps of the work (a
    // food filed, an item of a sort pass): a few milliseconds apart.
    static constexpr std::uint32_t kTicksPerCheckpoint = 16 * 1024;
    void tick(std::uint32_t steps = 1) {
        ticks_ += steps;
        if (ticks_ >= kTicksPerCheckpoint) {
            ticks_ = 0;
            if (checkpoint_ != nullptr) checkpoint_();
            if (abandon_ != nullptr && abandon_->load(std::memory_order_relaxed)) throw Abandoned{};
        }
    }

    FoodWordIndex& index_;
    Checkpoint checkpoint_ = nullptr;
    const WordFilter* filter_ = nullptr;
    std::uint32_t ticks_ = 0;
    bool in_order_ = true;
    bool listing_entries_ = false;  // some food is not the entry of its number
    bool have_previous_ = false;
    FoodKey first_{};     // the name filed first
    FoodKey previous_{};  // the name filed last
    std::uint32_t first_entry_ = 0;  // the entry of food 0, when the entries follow each other
    const std::atomic<bool>* abandon_ = nullptr;
    Workers* workers_ = nullptr;
    FilledArray<std::uint32_t> last_foods_;  // one range of several: by word, the last food filed under it
    std::optional<Retired> retired_;         // what the merging of the ranges left, until it goes
    std::vector<Pending> batch_;
    std::vector<Word> words_;
    std::array<char, kBatchFoods * kFoodNameWidth> text_{};  // the batch's words in capitals
    std::size_t text_used_ = 0;

    // While filing: the words by the hash of their texts; the bytes of each
    // word's postings and the food filed last under it; with a filter, the
    // number each word is filed under.
    // The table: by slot, its tag (tag_of the word's hash, or 0 for none) and
    // its word; by word, its hash (none for a stand-in, which no slot holds).
    // A word looked up that is not in the table is told by the tags alone,
    // which take a byte a slot and so stay in the caches.
    FilledArray<std::uint8_t> tags_;
    FilledArray<std::uint32_t> slots_;
    FilledArray<std::uint32_t> word_hashes_;
    std::size_t table_words_ = 0;
    struct Tally {
        std::uint32_t bytes = 0;
        std::uint32_t last_food = 0;
    };
    FilledArray<Tally> tallies_;
    std::vector<std::uint32_t> filed_as_;
    std::array<std::uint32_t, 16> stand_ins_ = [] {
        std::array<std::uint32_t, 16> none{};
        none.fill(kNone);
        return none;
    }();
    ByteQueue queue_;
    HeadSharing heads_;
};

void FoodWordIndex::Builder::file_range(const FoodDatabase& foods, std::size_t first, std::size_t end,
                                        const std::atomic<bool>& abandon, Filed& out) {
    try {
        out.first_entry = static_cast<std::uint32_t>(first * kFoodEntriesPerRecord);
        const OneRangeOfSeveral range{out.first_entry, &abandon};
        Builder builder(out.index, nullptr, nullptr, &range);
        std::size_t number = first;
        // Once an eighth of the range is filed, its arrays by word make room
        // for what the whole range is likely to hold.
        const std::size_t foresee_at = end - first >= 64 ? first + (end - first) / 8 : end;
        out.result = foods.for_each_record(first, end, [&](const FoodRecord& record) {
            builder.add_record(record, number++);
            if (number == foresee_at) builder.foresee_words(8);
        });
        out.in_order = builder.in_order();
        if (out.result != FileResult::ok || !out.in_order) return;
        builder.file_batch();
        builder.heads_.finish(builder.unraw());
        builder.list_words_by_part(out.seen, out.seen_starts);
        builder.write_postings();
        out.last_foods = std::move(builder.last_foods_);
        out.heads = std::move(builder.heads_.deferred());
        out.listing_entries = builder.listing_entries_;
        out.any = builder.have_previous_;
        out.first_name = builder.first_;
        out.last_name = builder.previous_;
    } catch (const Abandoned&) {
    } catch (...) {
        out.failure = std::current_exception();
    }
}

template <typename Task>
void FoodWordIndex::Builder::in_parallel(std::size_t count, const Task& task, std::atomic<bool>& abandon) {
    const std::function<void(std::size_t)> each = [&task](std::size_t k) { task(k); };
    workers_->run(count, each, abandon, [this] {
        if (checkpoint_ != nullptr) checkpoint_();
    });
}

FileResult FoodWordIndex::Builder::add_records_in_ranges(const FoodDatabase& foods, std::size_t ranges) {
    const std::size_t records = foods.record_count();
    ranges = std::clamp<std::size_t>(ranges, 1, std::max<std::size_t>(records, 1));
    std::vector<Filed> filed(ranges);
    std::atomic<bool> abandon{false};
    in_parallel(
        ranges,
        [&](std::size_t k) {
            file_range(foods, records * k / ranges, records * (k + 1) / ranges, abandon, filed[k]);
        },
        abandon);
    for (Filed& range : filed) {
        if (range.failure) std::rethrow_exception(range.failure);
        if (range.result != FileResult::ok) return range.result;
    }
    const Filed* before = nullptr;
    for (const Filed& range : filed) {
        if (!range.in_order) in_order_ = false;
        if (!range.any) continue;
        if (before != nullptr && compare_food_keys(key_view(before->last_name), key_view(range.first_name)) > 0)
            in_order_ = false;
        before = &range;
    }
    if (!in_order_) return FileResult::ok;
    // What the threads freed (their byte queues) stays with their heaps,
    // where the merging could not use it again: it goes back first.
    ::malloc_trim(0);
    merge(filed);
    return FileResult::ok;
}

// Puts the ranges' filings together into this builder's index.
void FoodWordIndex::Builder::merge(std::vector<Filed>& filed) {
    // The foods: numbered on from range to range; their entries listed
    // unless each food is the entry of its number.
    std::vector<std::uint32_t> offsets(filed.size());
    std::uint32_t foods = 0;
    bool entries_follow = true;
    for (std::size_t k = 0; k < filed.size(); ++k) {
        offsets[k] = foods;
        const auto count = static_cast<std::uint32_t>(filed[k].index.food_info_.size());
        if (count > 0 && (filed[k].listing_entries || filed[k].first_entry != foods)) entries_follow = false;
        foods += count;
    }
    index_.food_info_.reserve(foods);
    if (!entries_follow) index_.entries_.reserve(foods);
    for (Filed& range : filed) {
        const FilledArray<std::uint16_t>& infos = range.index.food_info_;
        index_.food_info_.insert(index_.food_info_.end(), infos.begin(), infos.end());
        if (!entries_follow)
            for (std::uint32_t n = 0; n < infos.size(); ++n)
                index_.entries_.push_back(range.listing_entries ? range.index.entries_[n] : range.first_entry + n);
        FilledArray<std::uint16_t>().swap(range.index.food_info_);
        std::vector<std::uint32_t>().swap(range.index.entries_);
    }

    // The heads whose regions may reach over a range's end, added up.
    std::unordered_map<std::string, HeadSharing::Region> heads;
    for (std::size_t k = 0; k < filed.size(); ++k) {
        for (HeadSharing::Region& region : filed[k].heads) {
            HeadSharing::Region& whole = heads[region.text];
            if (whole.count == 0 && region.count > 0 && region.only != kNone) whole.only = region.only + offsets[k];
            whole.count += region.count;
            for (std::uint32_t food : region.others) whole.others.push_back(food + offsets[k]);
        }
        std::vector<HeadSharing::Region>().swap(filed[k].heads);
    }
    for (const auto& [text, region] : heads) HeadSharing::close_whole(region, unraw());

    Merging merging;
    merge_words(filed, merging);
    merge_postings(filed, offsets, merging);
    // What the ranges filed goes once the sorts of the words have their memory.
    retired_.emplace(Retired{std::move(filed), std::move(merging)});
}

// The words of the ranges numbered as number_by_parts numbers them: by the
// parts their hashes fall in, in each part in the order the ranges first meet
// them. Each part's words, listed by each range as it filed them (with their
// hashes and first eight bytes, so that the lists alone are read), are looked
// up in a table of the part's own on a thread of its own, which numbers the
// part's different words and then writes their texts; no two threads write
// the same memory.
void FoodWordIndex::Builder::merge_words(std::vector<Filed>& filed, Merging& m) {
    const std::size_t ranges = filed.size();
    const auto text_at = [&](std::size_t k, std::uint32_t w) { return filed[k].index.text_of(w); };
    std::atomic<bool> abandon{false};
    m.tables.resize(kWordParts);
    m.numbers.resize(ranges);
    for (std::size_t k = 0; k < ranges; ++k) m.numbers[k].resize(filed[k].seen.size());

    // By part, by number there: where the word is first met (range << 28 | word).
    static_assert(kMostRanges <= 16, "a range's number takes four bits");
    std::vector<std::vector<std::uint32_t>> first_met(kWordParts);
    std::vector<std::uint32_t> chars(kWordParts + 1, 0);
    in_parallel(
        kWordParts,
        [&](std::size_t part) {
            // Room for the most words one range has here, twice over; the
            // table grows once half full.
            std::size_t most = 0;
            for (std::size_t k = 0; k < ranges; ++k)
                most = std::max<std::size_t>(most, filed[k].seen_starts[part + 1] - filed[k].seen_starts[part]);
            std::size_t size = 64;
            while (size < 2 * most) size *= 2;
            // The tables, the last one in use, go once every part is
            // numbered: giving their pages back here would hold up the other
            // threads.
            std::vector<FilledArray<Met>>& tables = m.tables[part];
            tables.emplace_back(size);
            const auto grow = [&tables](std::size_t times) {
                FilledArray<Met> larger(tables.back().size() * times);
                for (const Met& met : tables.back()) {
                    if (met.number == kNone) continue;
                    std::size_t to = met.hash & (larger.size() - 1);
                    while (larger[to].number != kNone) to = (to + 1) & (larger.size() - 1);
                    larger[to] = met;
                }
                tables.push_back(std::move(larger));
            };
            std::vector<std::uint32_t>& firsts = first_met[part];
            std::uint32_t part_chars = 0;
            for (std::size_t k = 0; k < ranges; ++k) {
                if (abandon.load(std::memory_order_relaxed)) return;
                const std::span<const Seen> seen = part_of_seen(filed[k], part);
                const std::span<std::uint32_t> numbers(m.numbers[k].data() + filed[k].seen_starts[part], seen.size());
                // The table's places of the words a few ahead asked of the
                // memory before they are needed.
                constexpr std::size_t kAhead = 8;
                const FilledArray<Met>& first_table = tables.back();
                for (std::size_t i = 0; i < std::min(kAhead, seen.size()); ++i)
                    __builtin_prefetch(&first_table[seen[i].hash & (first_table.size() - 1)]);
                for (std::size_t i = 0; i < seen.size(); ++i) {
                    FilledArray<Met>& table = tables.back();
                    if (i + kAhead < seen.size()) __builtin_prefetch(&table[seen[i + kAhead].hash & (table.size() - 1)]);
                    const Seen& word = seen[i];
                    std::size_t slot = word.hash & (table.size() - 1);
                    for (; table[slot].number != kNone; slot = (slot + 1) & (table.size() - 1)) {
                        const Met& met = table[slot];
                        if (met.hash != word.hash || met.leading != word.leading || met.next != word.next) continue;
                        // A word shorter than sixteen bytes is its first sixteen.
                        if (!may_go_on(word)) break;
                        const std::uint32_t first = firsts[met.number];
                        if (text_at(first >> 28, first & 0x0FFFFFFF) == text_at(k, word.word)) break;
                    }
                    if (table[slot].number != kNone) {
                        numbers[i] = table[slot].number;
                        continue;
                    }
                    const auto number = static_cast<std::uint32_t>(firsts.size());
                    numbers[i] = number;
                    firsts.push_back(static_cast<std::uint32_t>(k << 28 | word.word));
                    part_chars += static_cast<std::uint32_t>(may_go_on(word) ? text_at(k, word.word).size() : short_size(word));
                    table[slot] = {word.leading, word.next, word.hash, number};
                    // Full before half the ranges are read, the table is far
                    // from holding all the part's words: it grows fourfold.
                    if (firsts.size() * 2 > table.size()) grow(2 * k < ranges ? 4 : 2);
                }
            }
            chars[part + 1] = part_chars;
        },
        abandon);

    m.part_starts.assign(kWordParts + 1, 0);
    for (std::size_t part = 0; part < kWordParts; ++part)
        m.part_starts[part + 1] = m.part_starts[part] + static_cast<std::uint32_t>(first_met[part].size());
    std::partial_sum(chars.begin(), chars.end(), chars.begin());
    const std::uint32_t words = m.part_starts[kWordParts];
    index_.word_forms_.resize(words);
    index_.word_starts_.resize(std::size_t{words} + 1);
    index_.word_starts_[0] = 0;
    index_.word_chars_.resize(chars[kWordParts]);
    index_.postings_starts_.resize(std::size_t{words} + 1);
    // The postings take what the ranges' do, but for a range's first posting
    // of a word, which may take a few more bytes once it counts from a food
    // of a range before: room for them (the array grows should it need more).
    std::size_t most_postings = 0;
    for (const Filed& range : filed) most_postings += range.index.postings_.size() + 4 * range.seen.size();
    index_.postings_.reserve(most_postings);
    // The tables are done with: once the arrays by word have their memory,
    // they go on the background thread while the texts and the postings are
    // put together.
    workers_->start_background([tables = std::move(m.tables)]() mutable {
        std::vector<std::vector<FilledArray<Met>>>().swap(tables);
    });
    in_parallel(
        kWordParts,
        [&](std::size_t part) {
            std::uint32_t number = m.part_starts[part], at = chars[part];
            for (const std::uint32_t first : first_met[part]) {
                const FoodWordIndex& range = filed[first >> 28].index;
                const std::uint32_t w = first & 0x0FFFFFFF;
                const std::string_view text = range.text_of(w);
                std::copy(text.begin(), text.end(), index_.word_chars_.begin() + at);
                at += static_cast<std::uint32_t>(text.size());
                index_.word_starts_[number + 1] = at;
                index_.word_forms_[number++] = range.word_forms_[w];
            }
        },
        abandon);
}

// The postings: each word's, range after range. A range's first posting of a
// word counts from the food filed under it last in the ranges before; the
// rest stand as they are. The parts of the words are worked on side by side,
// each on a thread of its own: their words' postings, where each range's
// go, then copied there.
void FoodWordIndex::Builder::merge_postings(std::vector<Filed>& filed, const std::vector<std::uint32_t>& offsets,
                                            Merging& m) {
    const std::size_t ranges = filed.size();
    const std::size_t words = index_.word_forms_.size();
    std::atomic<bool> abandon{false};
    // Range k's postings of its word w: where they begin, and their first
    // re-coded to count from food `after`, with where the rest begin.
    const auto postings_of = [&](std::size_t k, std::uint32_t w) {
        return filed[k].index.postings_.data() + filed[k].index.postings_starts_[w];
    };
    const auto first_posting = [&](std::size_t k, std::uint32_t w, std::uint32_t after, const std::uint8_t*& rest) {
        rest = postings_of(k, w);
        const std::uint64_t v = get_varint(rest);
        return (((v >> 4) + offsets[k] - after) << 4) | (v & 15);
    };
    FilledArray<std::uint32_t>& starts = index_.postings_starts_;
    // Each part sets the starts of its words.
    starts.resize(words + 1);
    starts[0] = 0;
    // Calls place(n, moved, rest, rest_size, at) for each range's postings
    // of word n of `part`, range after range: `moved` is the first re-coded,
    // the others follow it from `rest`, and `at` says where they go among
    // the word's. Then, `counting`, sets the word's bytes in the starts.
    const auto walk = [&](std::size_t part, bool counting, const auto& place) {
        const std::uint32_t first_word = m.part_starts[part];
        const std::size_t part_words = m.part_starts[part + 1] - first_word;
        // By word of the part: the bytes of its postings so far, the food
        // filed under it last.
        FilledArray<std::uint32_t> bytes(part_words, 0), last(part_words, 0);
        for (std::size_t k = 0; k < ranges; ++k) {
            if (abandon.load(std::memory_order_relaxed)) return false;
            const FoodWordIndex& range = filed[k].index;
            const std::span<const Seen> seen = part_of_seen(filed[k], part);
            const std::uint32_t* const numbers = m.numbers[k].data() + filed[k].seen_starts[part];
            for (std::size_t i = 0; i < seen.size(); ++i) {
                const std::uint32_t w = seen[i].word, n = numbers[i];
                const std::uint32_t size = range.postings_size(w);
                if (size == 0) continue;
                const std::uint8_t* rest = nullptr;
                const std::uint64_t moved = first_posting(k, w, last[n], rest);
                const auto rest_size = size - static_cast<std::uint32_t>(rest - postings_of(k, w));
                place(n, moved, rest, rest_size, bytes[n]);
                bytes[n] += rest_size + varint_size(moved);
                last[n] = filed[k].last_foods[w] + offsets[k];
            }
        }
        if (counting) std::copy(bytes.begin(), bytes.end(), starts.begin() + first_word + 1);
        return true;
    };
    in_parallel(
        kWordParts, [&](std::size_t part) { walk(part, true, [](auto&&...) {}); }, abandon);
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    index_.postings_.resize(starts[words]);
    std::uint8_t* const postings = index_.postings_.data();
    in_parallel(
        kWordParts,
        [&](std::size_t part) {
            const std::uint32_t first_word = m.part_starts[part];
            walk(part, false, [&](std::uint32_t n, std::uint64_t moved, const std::uint8_t* rest, std::uint32_t rest_size,
                                  std::uint32_t at) {
                std::uint8_t* out = put_varint(postings + starts[first_word + n] + at, moved);
                std::memcpy(out, rest, rest_size);
            });
        },
        abandon);
}

std::optional<FoodWordIndex> FoodWordIndex::build(const FoodDatabase& foods, Checkpoint checkpoint, Reading reading) {
    return build_from(foods, checkpoint, nullptr, reading);
}

std::optional<FoodWordIndex> FoodWordIndex::build(const FoodDatabase& foods, const WordFilter& filter) {
    return build_from(foods, nullptr, &filter, Reading::in_this_thread);
}

FoodWordIndex FoodWordIndex::from_records(const std::vector<FoodRecord>& records, const WordFilter* filter) {
    FoodWordIndex index;
    index.records_ = records;
    {
        Builder builder(index, nullptr, filter);
        for (std::size_t r = 0; r < records.size(); ++r) builder.add_record(records[r], r);
        if (builder.in_order()) {
            builder.finish();
            return index;
        }
    }
    FoodWordIndex sorted;
    sorted.records_ = records;
    Builder builder(sorted, nullptr, filter);
    // The names stay until the builder has filed them all.
    const auto names = Builder::sorted_names(records);
    for (const auto& [name, entry] : names) builder.add_food(key_view(name), entry);
    builder.finish();
    return sorted;
}

std::optional<FoodWordIndex> FoodWordIndex::build_from(const FoodDatabase& foods, Checkpoint checkpoint,
                                                       const WordFilter* filter, Reading reading) {
    FoodWordIndex index;
    index.database_ = &foods;
    {
        Builder builder(index, checkpoint, filter);
        // A small database is filed sooner than threads start.
        const std::size_t records = foods.record_count();
        const std::size_t threads = std::min<std::size_t>(std::thread::hardware_concurrency(), kMostRanges);
        std::size_t ranges = 1;
        if (reading == Reading::in_ranges)
            ranges = std::clamp<std::size_t>(records / kFewestRangeRecords, 2, std::max<std::size_t>(threads, 2));
        else if (reading == Reading::any && records >= kRecordsForRanges && threads > 1)
            ranges = std::min(threads, records / kFewestRangeRecords);
        std::optional<Workers> workers;
        // As many threads as ranges, made up to a number that the parts of
        // the words share out evenly, so that no part waits for a thread.
        if (ranges > 1) builder.share_work(workers.emplace(std::min(std::bit_ceil(ranges), kWordParts)));
        std::size_t number = 0;
        const FileResult read =
            ranges > 1 ? builder.add_records_in_ranges(foods, ranges)
                       : foods.for_each_record([&](const FoodRecord& record) { builder.add_record(record, number++); });
        if (read != FileResult::ok) return std::nullopt;
        if (builder.in_order()) {
            if (ranges > 1) {
                builder.finish_orders();
                workers->finish_background();
                // What the threads' work left freed goes back too: the
                // index is all that stays for the session.
                ::malloc_trim(0);
            } else {
                builder.finish();
            }
            return index;
        }
    }
    // Entries out of their names' order (a database from elsewhere): the
    // names sorted first, then filed in that order.
    std::vector<FoodRecord> records;
    if (foods.for_each_record([&](const FoodRecord& record) { records.push_back(record); }) != FileResult::ok)
        return std::nullopt;
    const auto names = Builder::sorted_names(records);
    std::vector<FoodRecord>().swap(records);
    FoodWordIndex sorted;
    sorted.database_ = &foods;
    Builder builder(sorted, checkpoint, filter);
    for (const auto& [name, entry] : names) builder.add_food(key_view(name), entry);
    builder.finish();
    return sorted;
}

bool FoodWordIndex::same_filing(const FoodWordIndex& other) const {
    return entries_ == other.entries_ && food_info_ == other.food_info_ && word_chars_ == other.word_chars_ &&
           word_starts_ == other.word_starts_ && word_forms_ == other.word_forms_ &&
           postings_starts_ == other.postings_starts_ && postings_ == other.postings_ && by_text_ == other.by_text_ &&
           by_key_ == other.by_key_ && key_hashes_ == other.key_hashes_ && by_tail_ == other.by_tail_ &&
           tails_ == other.tails_;
}

Food FoodWordIndex::food(std::uint32_t number) const {
    if (number >= food_info_.size()) throw std::out_of_range("no food " + std::to_string(number) + " in the word index");
    const std::uint32_t entry = entries_.empty() ? number : entries_[number];
    const std::size_t record = entry / kFoodEntriesPerRecord;
    const int n = static_cast<int>(entry % kFoodEntriesPerRecord) + 1;
    if (database_ == nullptr) return records_.at(record).food(n);
    // The records of the foods shown last stay at hand: a page shown again,
    // or a search that finds some of the same foods, reads nothing.
    if (cached_.empty()) {
        cached_.resize(kCachedRecords);
        cached_records_.fill(kNoRecord);
    }
    const std::size_t slot = record % kCachedRecords;
    if (cached_records_[slot] != record) {
        cached_records_[slot] = kNoRecord;
        if (database_->read_record(record, cached_[slot]) != FileResult::ok) return Food{};
        cached_records_[slot] = record;
    }
    return cached_[slot].food(n);
}

std::vector<std::uint32_t> FoodWordIndex::find_words(std::string_view typed, std::size_t i) const {
    std::vector<std::uint32_t> found;
    const std::string key = word_key(typed);
    const std::uint64_t find_bit = std::uint64_t{1} << (kFindLane + i);
    const auto take = [&](std::uint32_t w, bool whole, bool begins) {
        std::uint64_t& hits = word_hits_[w];
        if (hits == 0) hit_words_.push_back(w);
        if ((hits & find_bit) == 0) found.push_back(w);
        hits |= (std::uint64_t{whole} << (kWholeLane + i)) | (std::uint64_t{begins} << (kBeginLane + i)) | find_bit;
    };
    std::string other_key;
    const auto key_of = [&](std::uint32_t w) -> const std::string& {
        word_key_to(text_of(w), other_key);
        return other_key;
    };

    // Words of the same key: singular and plural alike, found whole.
    const std::uint32_t key_hash = text_hash(key);
    for (auto at = std::lower_bound(key_hashes_.begin(), key_hashes_.end(), key_hash);
         at != key_hashes_.end() && *at == key_hash; ++at) {
        const std::uint32_t w = by_key_[static_cast<std::size_t>(at - key_hashes_.begin())];
        if (key_of(w) == key) take(w, true, true);
    }

    // Words that begin with the typed word.
    auto first = std::lower_bound(by_text_.begin(), by_text_.end(), typed,
                                  [&](std::uint32_t w, std::string_view t) { return text_of(w) < t; });
    for (; first != by_text_.end() && text_of(*first).starts_with(typed); ++first)
        take(*first, text_of(*first) == typed, true);

    // Words whose key ends with the typed key: the last part of a compound.
    if (key.size() >= kShortestTailKey) {
        const std::uint32_t tail = tail_of(key);
        for (auto at = std::lower_bound(tails_.begin(), tails_.end(), tail); at != tails_.end() && *at == tail; ++at) {
            const std::uint32_t w = by_tail_[static_cast<std::size_t>(at - tails_.begin())];
            if (key_of(w).ends_with(key)) take(w, false, false);
        }
    }
    return found;
}

std::vector<std::uint32_t> FoodWordIndex::foods_under_all(const std::vector<std::vector<std::uint32_t>>& finds) const {
    if (finds.size() == 1) return foods_under_one();
    // The foods of the typed word whose words hold the fewest are the
    // candidates; the postings of every word hit then say which of them
    // every typed word finds, and where.
    std::size_t fewest = 0, fewest_bytes = static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i < finds.size(); ++i) {
        std::size_t bytes = 0;
        for (std::uint32_t w : finds[i]) bytes += postings_size(w);
        if (bytes < fewest_bytes) fewest = i, fewest_bytes = bytes;
    }
    FoodBits candidates(found_bits_, found_blocks_);
    for (std::uint32_t w : finds[fewest]) for_each_posting(w, [&](std::uint32_t food, unsigned) { candidates.add(food); });
    candidates.flush();

    // Each candidate gets a place of its own, in the order of the food numbers.
    if (slot_of_.size() != food_info_.size()) slot_of_.assign(food_info_.size(), 0);
    std::vector<std::uint32_t> matches;
    matches.reserve(fewest_bytes);
    candidates.for_each([&](std::uint32_t food) {
        slot_of_[food] = static_cast<std::uint32_t>(matches.size());
        matches.push_back(food);
    });
    const auto count = static_cast<std::uint32_t>(matches.size());
    if (count == 0) return {};
    // No posting past the last candidate is read.
    const std::uint32_t last = matches.back();

    // What the ranking needs of each: where the typed words find its words.
    std::vector<Accumulated> gathered(count);
    std::uint8_t typed_forms = 0;
    for (std::uint32_t w : hit_words_) {
        const std::uint64_t hits = word_hits_[w];
        const bool begins = lane(hits, kBeginLane) != 0, whole = lane(hits, kWholeLane) != 0;
        const bool first = (lane(hits, kBeginLane) & 1) != 0;
        const std::uint64_t finders = lane(hits, kFindLane);
        if (begins) typed_forms |= word_forms_[w];
        const auto begun = static_cast<std::uint16_t>(begins), whole_bit = static_cast<std::uint16_t>(whole);
        const bool one_finder = (finders & (finders - 1)) == 0;
        const unsigned only_shift = 4 * static_cast<unsigned>(std::countr_zero(finders));
        for_each_posting(
            w,
            [&](std::uint32_t food, unsigned place) {
                if (!candidates.has(food)) return;
                Accumulated& a = gathered[slot_of_[food]];
                a.found_by = static_cast<std::uint16_t>(a.found_by | finders);
                a.begun = static_cast<std::uint16_t>(a.begun | begun << place);
                a.whole = static_cast<std::uint16_t>(a.whole | whole_bit << place);
                a.first = a.first || (place == 0 && first);
                if (one_finder) {
                    if (((a.first_at >> only_shift) & 15) > place)
                        a.first_at = (a.first_at & ~(std::uint64_t{15} << only_shift)) | (std::uint64_t{place} << only_shift);
                    return;
                }
                for (std::uint64_t f = finders; f != 0; f &= f - 1) {
                    const unsigned shift = 4 * static_cast<unsigned>(std::countr_zero(f));
                    if (((a.first_at >> shift) & 15) > place)
                        a.first_at = (a.first_at & ~(std::uint64_t{15} << shift)) | (std::uint64_t{place} << shift);
                }
            },
            last);
    }
    candidates.clear();

    // The candidates that every typed word finds, ranked.
    const std::size_t typed_count = finds.size();
    const auto every_word = static_cast<std::uint16_t>((1U << typed_count) - 1);
    Ranking ranking(typed_forms, count, found_foods_, found_buckets_);
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        const Accumulated& a = gathered[slot];
        if (a.found_by != every_word) continue;
        // The typed words in the order typed: where each is first found
        // along the name never goes back.
        unsigned order = 0;
        for (std::size_t i = 1; i < typed_count && order == 0; ++i)
            if (((a.first_at >> (4 * i)) & 15) < ((a.first_at >> (4 * (i - 1))) & 15)) order = 1;
        const std::uint32_t food = matches[slot];
        ranking.add(food, food_info_[food], a.begun, a.whole, order, a.first);
    }
    return ranking.ranked();
}

// One typed word: every food filed under a word it hits is found. What the
// ranking needs of a food is where its words are begun or whole: a bit for
// each place in each half of one number (the first typed word begins the
// name's first word when place 0 is begun). The numbers of the foods of
// several words gather by food, a set of bits listing the foods in the order
// of their numbers; the word hit with most foods, when it holds at least
// half of them, is read last, in step with the foods of the others.
std::vector<std::uint32_t> FoodWordIndex::foods_under_one() const {
    constexpr unsigned kWholeShift = 16;
    std::uint8_t typed_forms = 0;
    std::size_t most_foods = 0;
    std::uint32_t main = hit_words_.front();
    for (std::uint32_t w : hit_words_) {
        // The form classes that the typed word names itself do not count.
        if (lane(word_hits_[w], kBeginLane) != 0) typed_forms |= word_forms_[w];
        most_foods += postings_size(w);
        if (postings_size(w) > postings_size(main)) main = w;
    }
    const bool in_step = postings_size(main) * 2 >= most_foods;
    const auto gathered_of = [&](std::uint32_t w) {
        const std::uint64_t hits = word_hits_[w];
        return (lane(hits, kBeginLane) != 0 ? 1U : 0U) | (lane(hits, kWholeLane) != 0 ? 1U << kWholeShift : 0U);
    };
    Ranking ranking(typed_forms, most_foods, found_foods_, found_buckets_);
    const auto take = [&](std::uint32_t food, std::uint32_t a) {
        ranking.add(food, food_info_[food], a & 0xFFFF, a >> kWholeShift, 0, (a & 1) != 0);
    };

    // The foods of the other words (of all, when none is read in step),
    // with what they gather.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> others;
    if (hit_words_.size() > 1) {
        if (gathered_.size() != food_info_.size()) gathered_.assign(food_info_.size(), 0);
        FoodBits foods(found_bits_, found_blocks_);
        for (std::uint32_t w : hit_words_) {
            if (in_step && w == main) continue;
            const std::uint32_t gathered = gathered_of(w);
            for_each_posting(w, [&](std::uint32_t food, unsigned place) {
                gathered_[food] |= gathered << place;
                foods.add(food);
            });
        }
        foods.flush();
        foods.for_each([&](std::uint32_t food) {
            if (in_step)
                others.emplace_back(food, gathered_[food]);
            else
                take(food, gathered_[food]);
            gathered_[food] = 0;
        });
        foods.clear();
        if (!in_step) return ranking.ranked();
    }

    const std::uint32_t main_gathered = gathered_of(main);
    std::size_t next = 0;
    for_each_posting(main, [&](std::uint32_t food, unsigned place) {
        std::uint32_t a = main_gathered << place;
        for (; next < others.size() && others[next].first <= food; ++next) {
            if (others[next].first == food) {
                a |= others[next].second;
            } else {
                take(others[next].first, others[next].second);
            }
        }
        take(food, a);
    });
    for (; next < others.size(); ++next) take(others[next].first, others[next].second);
    return ranking.ranked();
}

std::uint32_t FoodWordIndex::most_held(const std::vector<std::vector<std::uint32_t>>& finds) const {
    // The typed words each food holds, as bits: from a sorted list of the
    // foods and typed words when the words hold few foods, else gathered by
    // food, a set of bits listing the foods that hold any.
    std::size_t postings = 0;
    for (const std::vector<std::uint32_t>& words : finds)
        for (std::uint32_t w : words) postings += postings_size(w);
    std::uint32_t best = 0;
    const auto consider = [&](std::uint32_t bits) {
        const int count = std::popcount(bits), best_count = std::popcount(best);
        // As many words: the later typed words name the food ("black coffee").
        if (count > best_count || (count == best_count && bits > best)) best = bits;
    };
    if (postings < food_info_.size() / 16) {
        std::vector<std::uint64_t> held;
        for (std::size_t i = 0; i < finds.size(); ++i)
            for (std::uint32_t w : finds[i])
                for_each_posting(w, [&](std::uint32_t food, unsigned) { held.push_back(std::uint64_t{food} << 4 | i); });
        std::sort(held.begin(), held.end());
        for (std::size_t k = 0; k < held.size();) {
            std::uint32_t bits = 0;
            const std::uint64_t food = held[k] >> 4;
            for (; k < held.size() && held[k] >> 4 == food; ++k) bits |= 1U << (held[k] & 15);
            consider(bits);
        }
        return best;
    }
    if (gathered_.size() != food_info_.size()) gathered_.assign(food_info_.size(), 0);
    FoodBits foods(found_bits_, found_blocks_);
    for (std::size_t i = 0; i < finds.size(); ++i)
        for (std::uint32_t w : finds[i])
            for_each_posting(w, [&](std::uint32_t food, unsigned) {
                gathered_[food] |= 1U << i;
                foods.add(food);
            });
    foods.flush();
    foods.for_each([&](std::uint32_t food) {
        consider(gathered_[food]);
        gathered_[food] = 0;
    });
    foods.clear();
    return best;
}

WordSearch FoodWordIndex::search_words(const std::vector<std::string>& typed_words) const {
    WordSearch result;
    std::vector<std::vector<std::uint32_t>> finds;
    bool every_word_finds = true;
    for (std::size_t i = 0; i < typed_words.size(); ++i) {
        finds.push_back(find_words(typed_words[i], i));
        every_word_finds = every_word_finds && std::any_of(finds.back().begin(), finds.back().end(),
                                                           [&](std::uint32_t w) { return postings_size(w) > 0; });
    }
    if (every_word_finds) result.foods = foods_under_all(finds);
    if (!result.foods.empty()) result.held = typed_words;
    const std::uint32_t held = result.foods.empty() ? most_held(finds) : 0;
    for (std::uint32_t w : hit_words_) word_hits_[w] = 0;
    hit_words_.clear();
    if (!result.foods.empty() || held == 0) return result;

    // No food holds every word: the foods holding the most of them, ranked
    // as if only those had been typed.
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < typed_words.size(); ++i)
        ((held >> i) & 1 ? kept : result.left_out).push_back(typed_words[i]);
    WordSearch most = search_words(kept);
    most.left_out = std::move(result.left_out);
    return most;
}

WordSearch FoodWordIndex::search(std::string_view typed) const {
    std::vector<std::string> typed_words = food_words(typed);
    if (typed_words.size() > kMostTypedWords) typed_words.resize(kMostTypedWords);
    if (typed_words.empty()) return {};
    return search_words(typed_words);
}

}  // namespace nutrilog
