/*
 * Tests ReadWholeFile, which fills a std::string or byte vector with a file's exact contents and
 * returns 1, or returns 0 on a missing file, null argument or a file larger than the given limit.
 */
#include "core/WholeFileRead.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::CScratchDir;
using testsupport::WriteFileBytes;

// Content with a zero byte and bytes above 127 comes back unchanged, into
// either container; a size right at the limit is accepted, one above refused.
TEST(WholeFileRead, ReadsExactBytesUpToTheLimit)
{
    CScratchDir dir("whole_file_read");
    const std::string content("ab\0\xFF\r\n", 6);
    const std::string path = dir.File("data.bin");
    WriteFileBytes(path, content);

    // The prior contents, "old" here and three 7s below, must be replaced rather than appended to.
    std::string text = "old";
    ASSERT_EQ(ReadWholeFile(path.c_str(), 6, &text), 1);
    EXPECT_EQ(text, content);
    std::vector<uint8_t> bytes(3, 7);
    ASSERT_EQ(ReadWholeFile(path.c_str(), 6, &bytes), 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);

    EXPECT_EQ(ReadWholeFile(path.c_str(), 5, &bytes), 0);
}

TEST(WholeFileRead, EmptyMissingAndBadArguments)
{
    CScratchDir dir("whole_file_read_edges");
    const std::string empty = dir.File("empty.bin");
    WriteFileBytes(empty, std::string());
    std::string text = "old";
    // An empty file with a limit of 0 succeeds and leaves the string empty.
    ASSERT_EQ(ReadWholeFile(empty.c_str(), 0, &text), 1);
    EXPECT_TRUE(text.empty());

    EXPECT_EQ(ReadWholeFile(dir.File("missing.bin").c_str(), 100, &text), 0);
    EXPECT_EQ(ReadWholeFile(nullptr, 100, &text), 0);
    // The cast selects the string overload for the null output.
    EXPECT_EQ(ReadWholeFile(empty.c_str(), 100, static_cast<std::string*>(nullptr)), 0);
}
