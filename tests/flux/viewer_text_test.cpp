/*
 * Checks how downloaded text is cut for the viewer and how files are written and read whole. The
 * viewer tests build numbered lines and compare exact output, since the limit of 19 counts pieces
 * of at most 100 characters and not lines. The file tests each work in a temporary directory, made
 * before the test and removed after it, and count its entries to notice leftovers.
 */
#include "flux/file_io.h"
#include "flux/viewer_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace qlr {
namespace {

std::string Lines(int count, const char* end = "\n") {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "line " + std::to_string(i) + end;
    }
    return text;
}

TEST(NoaaViewerText, NineteenPiecesWithCrLf) {
    std::string expected;
    for (int i = 1; i <= 19; ++i) {
        expected += "line " + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(NoaaViewerText(Lines(25)), expected) << "only the first 19 lines";
    EXPECT_EQ(NoaaViewerText(Lines(3)), "line 1\r\nline 2\r\nline 3\r\n");
    EXPECT_EQ(NoaaViewerText(Lines(2, "\r\n")), "line 1\r\r\nline 2\r\r\n")
        << "a CR before the LF stays: nothing is removed";
    EXPECT_EQ(NoaaViewerText("no end"), "no end");
    EXPECT_EQ(NoaaViewerText(""), "");
}

TEST(NoaaViewerText, LongLinesAreTakenInPiecesOfAHundred) {
    const std::string longLine(250, 'x');
    // The long line uses three of the 19 pieces, so 16 of the 30 short lines remain. Its x's and
    // CR LF fill the first 252 characters, which is where the checks split the result.
    const std::string text = longLine + "\n" + Lines(30);
    const std::string shown = NoaaViewerText(text);
    // Three pieces for the long line (100, 100, 50 + CR LF), then 16 more lines.
    EXPECT_EQ(shown.substr(0, 252), std::string(250, 'x') + "\r\n");
    EXPECT_EQ(shown.substr(252), NoaaViewerText(Lines(16)));
    // A line of exactly 100 characters before its LF: the LF is the next piece.
    const std::string hundred = std::string(100, 'y') + "\n" + "next\n";
    EXPECT_EQ(NoaaViewerText(hundred), std::string(100, 'y') + "\r\nnext\r\n");
}

class FileIoTest : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests of this fixture don't share a directory.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("qlr_file_io_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Counts direct entries only, and a subdirectory counts as one.
    std::size_t FileCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                      std::filesystem::directory_iterator()));
    }
};

TEST_F(FileIoTest, ReplaceWritesWholeBytesAndLeavesNoTemporaryFile) {
    // The explicit length of 6 keeps the bytes after the NUL; without it the string would end at
    // "a".
    const std::string bytes("a\0b\r\n\xFF", 6);
    ASSERT_TRUE(ReplaceFileAtomically(dir / "f.txt", bytes));
    // Writing 12 bytes over the existing 6 shows that the old content is replaced, not appended
    // to, which would give 18.
    ASSERT_TRUE(ReplaceFileAtomically(dir / "f.txt", bytes + bytes));
    EXPECT_EQ(ReadWholeFile(dir / "f.txt"), bytes + bytes);
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(FileIoTest, AFailedReplaceKeepsTheOldFileAndSaysWhy) {
    ASSERT_TRUE(ReplaceFileAtomically(dir / "f.txt", "old"));
    std::string reason;
    EXPECT_FALSE(ReplaceFileAtomically(dir / "missing" / "f.txt", "new", &reason));
    EXPECT_FALSE(reason.empty());
    // A directory where the file should go cannot be replaced by a file.
    std::filesystem::create_directories(dir / "taken");
    EXPECT_FALSE(ReplaceFileAtomically(dir / "taken", "new", &reason));
    EXPECT_EQ(ReadWholeFile(dir / "f.txt"), "old");
    EXPECT_EQ(FileCount(), 2u) << "f.txt and the folder, no temporary files";
    std::string why;
    EXPECT_FALSE(ReadWholeFile(dir / "nothing.txt", &why).has_value());
    EXPECT_EQ(why, "No such file or directory");
}

} // namespace
} // namespace qlr
