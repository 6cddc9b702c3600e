// SPDX-License-Identifier: MIT
#include "history/meal_deletion.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "files/meal_file.hpp"
#include "files/meal_lines.hpp"
#include "support/meal_text.hpp"
#include "support/scratch_dir.hpp"

namespace nutrilog {
namespace {

using test::read_bytes;
using test::write_bytes;
using testing::saved_meal_text;

const std::string kOne = saved_meal_text({2026, 12, 20, 8, 5}, {{"APPLE", 400, 80}});
const std::string kTwo = saved_meal_text({2026, 12, 22, 12, 30}, {{"PIZZA", 1250, 1125}, {"COLA", 1200, 144}});
const std::string kThree = saved_meal_text({2026, 12, 24, 7, 45}, {{"EGG", 200, 150}});

// Deletes meal `n` of `bytes`; the file afterwards.
std::string after_deleting(const std::string& bytes, long n) {
    test::ScratchDir dir;
    write_bytes(dir / "MEALS.TXT", bytes);
    const MealSearch found = find_saved_meal(dir / "MEALS.TXT", n);
    EXPECT_TRUE(found.place) << n;
    if (!found.place) return "";
    // Found again by the meals of pieces of a byte or more counted side by
    // side: the same bytes.
    const MealSearch in_pieces = find_saved_meal(dir / "MEALS.TXT", n, 1);
    EXPECT_TRUE(in_pieces.place && in_pieces.place->begin == found.place->begin &&
                in_pieces.place->end == found.place->end && in_pieces.meals == found.meals)
        << n;
    const DeletionResult done = delete_saved_meal(dir / "MEALS.TXT", *found.place, dir / "MEALS.BAK");
    EXPECT_TRUE(done.ok()) << done.error;
    EXPECT_EQ(read_bytes(dir / "MEALS.BAK"), bytes);
    return read_bytes(dir / "MEALS.TXT");
}

TEST(MealDeletion, TakesOutTheMealAloneAndKeepsEveryOtherByte) {
    std::string two_lf = kTwo;
    for (std::size_t at; (at = two_lf.find('\r')) != std::string::npos;) two_lf.erase(at, 1);
    const std::string broken = "**MEAL** 12/21/26 09:00\r\nHALF A MEAL\r\n";
    struct Case {
        std::string bytes;
        long n;
        std::string left;
    };
    const Case cases[] = {
        {kOne + kTwo + kThree, 2, kOne + kThree},
        {kOne + kTwo + kThree, 1, kTwo + kThree},
        {kOne + kTwo + kThree, 3, kOne + kTwo},
        // Lines that are not meals stay where they are, and do not count.
        {"my notes\r\n" + kOne + broken + kTwo + "scribble\r\n" + kThree, 2,
         "my notes\r\n" + kOne + broken + "scribble\r\n" + kThree},
        // LF line ends, a meal without its trailing blank line, an end mark.
        {kOne + two_lf + kThree, 2, kOne + kThree},
        {kOne + kTwo.substr(0, kTwo.size() - 2) + "note\r\n", 2, kOne + "note\r\n"},
        {kOne + kTwo + "\x1A", 2, kOne + "\x1A"},
        {kOne + kTwo.substr(0, kTwo.size() - 4), 2, kOne},  // the last line without its line end
    };
    for (const Case& c : cases) EXPECT_EQ(after_deleting(c.bytes, c.n), c.left) << c.bytes;
}

TEST(MealDeletion, ANumberOfNoMealFindsNothing) {
    test::ScratchDir dir;
    write_bytes(dir / "MEALS.TXT", kOne + "**MEAL** 12/21/26 09:00\r\n" + kTwo);
    const MealSearch found = find_saved_meal(dir / "MEALS.TXT", 3);
    EXPECT_FALSE(found.place);
    EXPECT_EQ(found.meals, 2);
    EXPECT_EQ(find_saved_meal(dir / "MEALS.TXT", 3, 1).meals, 2);
    EXPECT_TRUE(find_saved_meal(dir / "NONE.TXT", 1).error == "no such file");
}

TEST(MealDeletion, AFileChangedSinceItWasReadIsLeftAlone) {
    test::ScratchDir dir;
    write_bytes(dir / "MEALS.TXT", kOne + kTwo);
    const MealSearch found = find_saved_meal(dir / "MEALS.TXT", 1);
    ASSERT_TRUE(found.place);
    ASSERT_TRUE(append_meal(dir / "MEALS.TXT", {MealItem{"EGG", 200, 150}}, 150, {2026, 12, 25, 8, 0}).ok);
    const std::string now = read_bytes(dir / "MEALS.TXT");
    const DeletionResult done = delete_saved_meal(dir / "MEALS.TXT", *found.place, dir / "MEALS.BAK");
    EXPECT_EQ(done.error, "MEALS.TXT changed while it was read; nothing deleted");
    EXPECT_EQ(read_bytes(dir / "MEALS.TXT"), now);
    EXPECT_FALSE(std::filesystem::exists(dir / "MEALS.BAK"));
}

TEST(MealDeletion, ASaveThatWaitedAppendsToTheNewFile) {
    test::ScratchDir dir;
    write_bytes(dir / "MEALS.TXT", kOne + kTwo);
    // A save under way: the file is open, its lines wait for the lock.
    MealFile saver(dir / "MEALS.TXT");
    ASSERT_TRUE(saver.open_extend().ok());
    for (const std::string& line : saved_meal_lines({MealItem{"EGG", 200, 150}}, 150, {2026, 12, 24, 7, 45}))
        saver.write(line);
    const MealSearch found = find_saved_meal(dir / "MEALS.TXT", 1);
    ASSERT_TRUE(found.place);
    ASSERT_TRUE(delete_saved_meal(dir / "MEALS.TXT", *found.place, dir / "MEALS.BAK").ok());
    ASSERT_TRUE(saver.close().ok());
    EXPECT_EQ(read_bytes(dir / "MEALS.TXT"), kTwo + kThree);
    EXPECT_EQ(read_bytes(dir / "MEALS.BAK"), kOne + kTwo);
}

TEST(MealDeletion, ALockHeldTooLongWritesNothing) {
    test::ScratchDir dir;
    write_bytes(dir / "MEALS.TXT", kOne + kTwo);
    const MealSearch found = find_saved_meal(dir / "MEALS.TXT", 1);
    ASSERT_TRUE(found.place);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Another process holds the save's lock for longer than a save waits.
        const int fd = ::open((dir / "MEALS.TXT").c_str(), O_RDWR);
        struct flock region{};
        region.l_type = F_WRLCK;
        region.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLKW, &region);
        (void)::write(ready[1], "x", 1);
        ::sleep(4);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const DeletionResult done = delete_saved_meal(dir / "MEALS.TXT", *found.place, dir / "MEALS.BAK");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(done.error, "MEALS.TXT is in use: another program held its lock too long; nothing deleted");
    EXPECT_EQ(read_bytes(dir / "MEALS.TXT"), kOne + kTwo);
    EXPECT_FALSE(std::filesystem::exists(dir / "MEALS.BAK"));
}

}  // namespace
}  // namespace nutrilog
