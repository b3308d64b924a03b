// The campaign reader gives the same records, errors and line numbers whether a record
// stands whole in its buffer (cut at once) or arrives in pieces through a pipe (read
// character by character).

#include "cli/csv_reader.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qlr::cli {
namespace {

// Runs each input text through the reader twice, once from a temporary file and once from a pipe
// fed byte by byte, and requires equal record lists. FromFile and ThroughAPipe differ in how the
// bytes arrive; both hand their stream to ReadAll, which copies out fields, error and line number.
// The defaulted comparison covers all three, so a difference in any of them fails the test.
struct Record {
    std::vector<std::string> fields;
    std::string error;
    std::size_t line = 0;
    bool operator==(const Record&) const = default;
};

std::vector<Record> ReadAll(std::FILE* file) {
    CsvReader reader(file);
    std::vector<Record> records;
    Record r;
    std::vector<std::string_view> fields;
    while (reader.Next(fields, r.error)) {
        // Copies the views into strings of the record's own: a string_view owns no text, and the
        // reader is gone when the list is returned.
        r.fields.assign(fields.begin(), fields.end());
        r.line = reader.Line();
        records.push_back(r);
    }
    return records;
}

std::vector<Record> FromFile(const std::string& text) {
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    // The position stands at the end after writing; without going back the reader would find no
    // records.
    std::rewind(file);
    std::vector<Record> records = ReadAll(file);
    std::fclose(file);
    return records;
}

// One byte per write: the reader never holds a whole record.
std::vector<Record> ThroughAPipe(const std::string& text) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    // Writes while ReadAll reads, so a text larger than the pipe's capacity cannot block for ever.
    // Closing the write end gives the reader its end of file.
    std::thread writer([&] {
        for (const char c : text) {
            EXPECT_EQ(::write(ends[1], &c, 1), 1);
        }
        ::close(ends[1]);
    });
    std::FILE* file = ::fdopen(ends[0], "rb");
    std::vector<Record> records = ReadAll(file);
    writer.join();
    std::fclose(file);
    return records;
}

TEST(CsvReader, WholeOrInPiecesTheSameRecords) {
    const std::string many(2000, ',');
    const std::vector<std::string> inputs = {
        "a,b,c\n1,2,3\n",
        "a,b\r\n1,2\r\n,\r\n",
        "a,b\r1,2\r3,4",
        "x,\"q,1\",y\n1,\"he said \"\"hi\"\"\",3\n",
        "a,b\n\n\r\n\n1,2\n",
        "\xEF\xBB\xBF"
        "a,b\n1,2",
        "a,b\n1,\"open\n2,3\n",
        "a,\"b\"x,c\n1,2,3\n",
        "1,2,3\r",
        "a,b\n" + many + "\n1,2\n",
        // As many fields as a record may have, and one more.
        "a,b\n" + std::string(CsvReader::kMaxFields - 1, ',') + "\n1,2\n",
        "a,b\n" + std::string(CsvReader::kMaxFields, ',') + "\n1,2\n",
        "a,b\n1,te\"xt,\n",
    };
    for (const std::string& input : inputs) {
        const std::vector<Record> whole = FromFile(input);
        EXPECT_EQ(whole, ThroughAPipe(input)) << input;
        // Two empty lists would compare equal, so agreement alone is not enough.
        EXPECT_FALSE(whole.empty()) << input;
    }
    const std::vector<Record> crlf = FromFile("a,b\r\n1,2\r\n,\r\n");
    ASSERT_EQ(crlf.size(), 3u);
    EXPECT_EQ(crlf[1], (Record{{"1", "2"}, "", 2}));
    EXPECT_EQ(crlf[2], (Record{{"", ""}, "", 3}));
    const std::vector<Record> quoted = FromFile("x,\"q,1\",y\n1,\"he said \"\"hi\"\"\",3\n");
    ASSERT_EQ(quoted.size(), 2u);
    EXPECT_EQ(quoted[1].fields, (std::vector<std::string>{"1", "he said \"hi\"", "3"}));
    const std::vector<Record> wide = FromFile("a,b\n" + many + "\n1,2\n");
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[1].error, "line 2: a record of more than 1024 fields");
    EXPECT_EQ(wide[2], (Record{{"1", "2"}, "", 3}));
    // N - 1 commas separate N empty fields, so this record holds exactly the maximum.
    const auto widest = FromFile("a\n" + std::string(CsvReader::kMaxFields - 1, ',') + "\n");
    ASSERT_EQ(widest.size(), 2u);
    EXPECT_EQ(widest[1].fields.size(), CsvReader::kMaxFields);
    EXPECT_EQ(widest[1].error, "");
}

} // namespace
} // namespace qlr::cli
