#include "flux/flux_file.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qlr {
namespace {

// Parses from a buffer of exactly the text's size, so that a read past the end is caught
// by the address sanitizer rather than landing on a string's terminator.
FluxReading Parse(const std::string& text, std::int32_t station) {
    const std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    return ParseFluxFile(std::string_view(exact.get(), text.size()), station);
}

std::string ReadFixture(const char* name) {
    std::ifstream in(std::string(QLR_FIXTURES) + "/noaa/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const int kOffsets[kStationCount] = {8, 19, 30, 41, 63};

// One row of the flux table: the label at column 0 and a three-character cell per
// observatory at its column offset (one further right in the 15400 row).
std::string Row(const std::string& key, const std::vector<std::string>& cells) {
    std::string row(80, ' ');
    row.replace(0, key.size(), key);
    const std::size_t shift = key.size() - 4;
    for (std::size_t s = 0; s < cells.size(); ++s) {
        row.replace(static_cast<std::size_t>(kOffsets[s]) + shift, cells[s].size(), cells[s]);
    }
    return row + "\n";
}

const char kHeader[] = ":Product: indices\n:Issued: 2007 Dec 15 1430 UTC\n#\n";

std::string Table(const std::vector<std::vector<std::string>>& cellsByKey) {
    const char* keys[] = {"1415", "2695", "2800", "4995", "8800", "15400"};
    std::string text = kHeader;
    for (std::size_t i = 0; i < cellsByKey.size(); ++i) {
        text += Row(keys[i], cellsByKey[i]);
    }
    return text;
}

std::vector<std::string> Texts(const FluxReading& reading) {
    std::vector<std::string> texts;
    for (const FluxEntry& entry : reading.entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

TEST(ParseFluxFile, RealFilesForEveryObservatory) {
    struct Row {
        const char* file;
        std::int32_t station;
        const char* stamp;
        std::vector<std::string> texts;
    };
    const std::string nd = "no data";
    const Row rows[] = {
        {"curind-2025-12-19.txt",
         kStationSanVito,
         " 2025 Dec 19 2234 UTC",
         {" 78", "101", nd, "114", "273", "528"}},
        {"curind-2025-12-19.txt",
         kStationSagHill,
         " 2025 Dec 19 2234 UTC",
         {" 67", "125", nd, "107", "237", "394"}},
        {"curind-2025-12-19.txt",
         kStationPenticton,
         " 2025 Dec 19 2234 UTC",
         {nd, nd, "118", nd, nd, nd}},
        {"curind-2025-12-19.txt",
         kStationLearmonth,
         " 2025 Dec 19 2234 UTC",
         {nd, nd, nd, nd, nd, nd}},
        {"curind-2025-12-19.txt",
         kStationPalehua,
         " 2025 Dec 19 2234 UTC",
         {nd, nd, nd, nd, nd, nd}},
        {"curind-2025-12-20.txt",
         kStationSanVito,
         " 2025 Dec 20 0834 UTC",
         {nd, nd, nd, nd, nd, nd}},
        {"curind-2025-12-25.txt",
         kStationSanVito,
         " 2025 Dec 25 1434 UTC",
         {"112", "146", nd, "148", "300", "560"}},
    };
    for (const Row& row : rows) {
        const std::string text = ReadFixture(row.file);
        ASSERT_FALSE(text.empty()) << row.file;
        const FluxReading reading = Parse(text, row.station);
        EXPECT_EQ(reading.timeStamp, row.stamp) << row.file;
        EXPECT_EQ(Texts(reading), row.texts) << row.file << " station " << row.station;
        for (const FluxEntry& entry : reading.entries) {
            EXPECT_EQ(entry.found, entry.text != nd);
            if (!entry.found) {
                EXPECT_EQ(entry.value, 0);
            }
        }
    }
    const FluxReading sanVito = Parse(ReadFixture("curind-2025-12-19.txt"), kStationSanVito);
    EXPECT_EQ(sanVito.entries[0].value, 78);
    EXPECT_EQ(sanVito.entries[5].value, 528);
}

TEST(ParseFluxFile, WindowRules) {
    // Learmonth's cells exercise the rules; the other columns hold distinct values.
    const std::string text = Table({
        {"x-y", "111"}, // middle minus: missing, whatever stands around it
        {" 72", "112"}, // leading blank kept
        {"103", "113"}, //
        {"-12", "114"}, // a leading minus with a digit in the middle is a value
        {" -1", "115"}, // NOAA's own missing mark
        {"  7", "116"},
    });
    const FluxReading r = Parse(text, kStationLearmonth);
    EXPECT_EQ(r.entries[0].text, "no data");
    EXPECT_EQ(r.entries[0].value, 0);
    EXPECT_FALSE(r.entries[0].found);
    EXPECT_EQ(r.entries[1].text, " 72");
    EXPECT_EQ(r.entries[1].value, 72);
    EXPECT_TRUE(r.entries[1].found);
    EXPECT_EQ(r.entries[2].value, 103);
    EXPECT_EQ(r.entries[3].text, "-12");
    EXPECT_EQ(r.entries[3].value, -12);
    EXPECT_FALSE(r.entries[4].found);
    EXPECT_EQ(r.entries[5].text, "  7");
    EXPECT_EQ(r.entries[5].value, 7);
}

TEST(ParseFluxFile, EachObservatoryReadsItsOwnColumnAndTheFiveDigitRowIsShifted) {
    std::vector<std::vector<std::string>> cells;
    for (int k = 0; k < kFluxCount; ++k) {
        std::vector<std::string> row;
        for (int s = 0; s < kStationCount; ++s) {
            row.push_back(std::to_string(100 + 10 * k + s));
        }
        cells.push_back(row);
    }
    std::string text = Table(cells);
    // A decoy at offset 52, the column no observatory reads.
    const std::size_t row1415 = text.find("1415");
    text.replace(row1415 + 52, 3, "999");
    for (std::int32_t s = 0; s < kStationCount; ++s) {
        const FluxReading r = Parse(text, s);
        for (int k = 0; k < kFluxCount; ++k) {
            EXPECT_EQ(r.entries[static_cast<std::size_t>(k)].value, 100 + 10 * k + s)
                << "station " << s << " key " << k;
        }
    }
}

TEST(ParseFluxFile, KeysAreFoundOnlyAsRowLabels) {
    // Each text puts an earlier occurrence of a key before the table, where a search for
    // the first occurrence would read it; the row label is what counts.
    struct Row {
        const char* what;
        std::string before; // lines between line 2 and the table
        std::string issued;
    };
    const Row rows[] = {
        {"issue time", "", ":Issued: 2025 Dec 19 1415 UTC\n"},
        {"inside a longer number", "# ref 12800    777 end\n", ":Issued: x\n"},
        {"comment line", "# 2695    888    888    888\n", ":Issued: x\n"},
        {"label followed by a letter", "4995x   999\n", ":Issued: x\n"},
        {"many zeros before a key", std::string(100000, '0') + "8800    999\n", ":Issued: x\n"},
    };
    const std::string table =
        Table({{"100"}, {"120"}, {"125"}, {"150"}, {"250"}, {"550"}}).substr(std::strlen(kHeader));
    for (const Row& row : rows) {
        const std::string text = ":Product\n" + row.issued + row.before + table;
        EXPECT_EQ(Texts(Parse(text, kStationLearmonth)),
                  (std::vector<std::string>{"100", "120", "125", "150", "250", "550"}))
            << row.what;
    }
    // A label indented by blanks or a tab is still a label.
    EXPECT_EQ(Parse(":P\n:I\n\t2800    321\n", kStationLearmonth).entries[2].text, "321");
    EXPECT_EQ(Parse(":P\n:I\n  2800    321\n", kStationLearmonth).entries[2].text, "321");
}

TEST(ParseFluxFile, AWindowBeyondTheEndOfItsRowIsNoData) {
    // San Vito's column lies past the end of the 2695 row; the next row must not be read.
    const std::string text = std::string(kHeader) + Row("1415", {"101", "102"}) + "2695    182\n" +
                             Row("2800", {"  1", "  1", "  1"});
    const FluxReading r = Parse(text, kStationSanVito);
    EXPECT_EQ(r.entries[0].text, "102");
    EXPECT_EQ(r.entries[1].text, "no data");
    EXPECT_EQ(r.entries[1].value, 0);
    EXPECT_FALSE(r.entries[1].found);
    // A row that ends exactly after the window still has its value.
    EXPECT_EQ(Parse(":P\n:I\n 2695    182\n", kStationLearmonth).entries[1].text, "182");
    EXPECT_EQ(Parse(":P\n:I\n 2695    18\n", kStationLearmonth).entries[1].text, "no data");
}

TEST(ParseFluxFile, ACarriageReturnEndsARow) {
    // A short 15400 row of a CRLF file: Palehua's window would be the last two letters of
    // a trailing word and the CR ("gs\r"), which atoi reads as 0 found.
    const std::string shortRow = ":P\r\n:I\r\n15400" + std::string(53, ' ') + "readings\r\n";
    ASSERT_EQ(shortRow.find("gs\r"), shortRow.find("15400") + 64);
    const FluxEntry palehua = Parse(shortRow, kStationPalehua).entries[5];
    EXPECT_EQ(palehua.text, "no data");
    EXPECT_FALSE(palehua.found);

    // A whole table with CRLF, or with CR alone, reads as with LF.
    std::string lf =
        Table({{"100", "101"}, {"120"}, {"125"}, {"150"}, {"250"}, {"550", "", "", "", "9"}});
    for (const std::string ending : {"\r\n", "\r"}) {
        std::string other;
        for (const char c : lf) {
            other += c == '\n' ? ending : std::string(1, c);
        }
        for (std::int32_t station = 0; station < kStationCount; ++station) {
            EXPECT_EQ(Texts(Parse(other, station)), Texts(Parse(lf, station)))
                << "station " << station << (ending.size() == 1 ? " CR" : " CRLF");
        }
    }
}

TEST(ParseFluxFile, ValuesOfFourDigitsAreReadWhole) {
    // Right-aligned: the first digit stands just before the window.
    std::string text = Table({{"100"}, {"120"}, {"125"}, {"150"}, {"250"}, {"550"}});
    const std::size_t row8800 = text.find("8800");
    text.replace(row8800 + 8 - 1, 4, "1234");
    const std::size_t row15400 = text.find("15400");
    text.replace(row15400 + 9 - 2, 5, "10500");
    const FluxReading r = Parse(text, kStationLearmonth);
    EXPECT_EQ(r.entries[4].text, "1234");
    EXPECT_EQ(r.entries[4].value, 1234);
    EXPECT_EQ(r.entries[5].text, "10500");
    EXPECT_EQ(r.entries[5].value, 10500);
    EXPECT_EQ(r.entries[3].text, "150") << "three-digit values read as before";

    // Digits that run back to the key stop after it: the key is never part of a value.
    const FluxReading run = Parse(":P\n:I\n8800 1234567\n", kStationLearmonth);
    EXPECT_EQ(run.entries[4].text, "123456");
    EXPECT_EQ(run.entries[4].value, 123456);
}

TEST(ParseFluxFile, TimeStampFromLineTwo) {
    struct Row {
        std::string text;
        std::string stamp;
    };
    const std::string first = ":Product\n";
    const Row rows[] = {
        {first + ":Issued: 2007 Dec 15 1430 UTC\n", " 2007 Dec 15 1430 UTC"},
        {first + ":Issued:\n", ""}, // 8 characters: empty
        {first + ":Issue\n", ""},   // fewer
        {first + "12345678" + std::string(40, 'a') + "\n", std::string(30, 'a')},
        {first + ":Issued: 2007 Dec 15 1430 UTC\r\n", " 2007 Dec 15 1430 UTC\r"},
        {first + ":Issued: 2007", " 2007"},                      // the file ends inside line 2
        {std::string(100, 'h') + "X:Issued: stamp\n", " stamp"}, // 101st character skipped
        {std::string(120, 'h'), std::string(11, 'h')},           // line 2 is the rest
        {"", ""},
        {first, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Parse(row.text, kStationLearmonth).timeStamp, row.stamp)
            << '"' << row.text << '"';
    }
    // Line 2 never reaches past position 199.
    const std::string longFirst = std::string(60, 'h') + "\n";
    const std::string text = longFirst + "12345678" + std::string(200, 'b');
    EXPECT_EQ(Parse(text, kStationLearmonth).timeStamp, std::string(30, 'b'));
}

TEST(ParseFluxFile, MissingKeysShortFilesAndUnknownStationsGiveNoData) {
    const std::string table = Table({{"100"}, {"120"}, {"125"}, {"150"}, {"250"}, {"550"}});
    const std::string nd = "no data";

    // No 15400 row at all.
    const std::string noTop = table.substr(0, table.find("15400"));
    EXPECT_EQ(Parse(noTop, kStationLearmonth).entries[5].text, nd);
    EXPECT_EQ(Parse(noTop, kStationLearmonth).entries[4].text, "250");

    // Cut inside every window position of the last row: never a read past the end.
    const std::size_t lastRow = table.find("15400");
    for (std::size_t cut = lastRow; cut <= lastRow + 12; ++cut) {
        const FluxReading r = Parse(table.substr(0, cut), kStationLearmonth);
        EXPECT_EQ(r.entries[5].text, cut >= lastRow + 12 ? "550" : nd) << cut;
    }

    for (const std::int32_t station : {-1, 5}) {
        for (const FluxEntry& entry : Parse(table, station).entries) {
            EXPECT_EQ(entry.text, nd);
            EXPECT_EQ(entry.value, 0);
        }
    }
    for (const FluxEntry& entry : Parse("", kStationPalehua).entries) {
        EXPECT_EQ(entry.text, nd);
    }
}

TEST(Stations, NamesAndOffsets) {
    EXPECT_EQ(StationName(kStationSanVito), "San Vito");
    EXPECT_EQ(StationName(kStationPalehua), "Palehua");
    EXPECT_EQ(ColumnOffset(kStationPalehua), 63);
    EXPECT_EQ(ColumnOffset(kStationLearmonth), 8);
    EXPECT_FALSE(ColumnOffset(5).has_value());
}

TEST(FluxFile, NoaaIssueTimes) {
    EXPECT_EQ(NoaaIssueTime(" 2025 Dec 19 2234 UTC"), 1766183640);
    EXPECT_EQ(NoaaIssueTime(" 2024 Feb 29 0000 UTC"), 1709164800);
    EXPECT_FALSE(NoaaIssueTime(""));
    EXPECT_FALSE(NoaaIssueTime(" 2025 Foo 19 2234 UTC"));
    EXPECT_FALSE(NoaaIssueTime(" 2025 Dec 19 2260 UTC"));
}

} // namespace
} // namespace qlr
