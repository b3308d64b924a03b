// Report writing where the system's own rules matter: folder permissions, several
// processes at once, a full disk. POSIX only (fork, mount).

#include "report/formula_appendix.h"
#include "report/report_file.h"
#include "report/report_text.h"
#include "support/report_files.h"

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qlr {
namespace {

using test_support::kCommand;
using test_support::kFormStart;
using test_support::StampAt;
using test_support::TestReportFiles;

TEST_F(TestReportFiles, ReadOnlyFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: folder permissions are not enforced for root";
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_exec);
    report.BeginEntry(StampAt(kFormStart));
    const TestReport::WriteResult result = report.AddEntry("entry\r\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "Permission denied");
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// An entry that says who wrote it, long enough that torn or interleaved writes would show.
std::string WriterEntry(int writer, int n) {
    std::string entry =
        "Start of Test writer " + std::to_string(writer) + " entry " + std::to_string(n) + "\r\n";
    entry += std::string(300, static_cast<char>('a' + writer)) + "\r\nEnd of Test\r\n";
    return entry;
}

TEST_F(TestReportFiles, ParallelWritersKeepEveryEntryWholeAndOneHeader) {
    constexpr int kWriters = 4;
    constexpr int kEntries = 25;
    const std::filesystem::path path = dir / "GT2007_15_141210.qrp";
    const std::string header = ReportHeader("GT2007_15_141210.qrp");
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Every writer races to create the same new report, then appends.
            bool ok = CreateReportFile(path, header, WriterEntry(w, 0)).ok;
            for (int n = 1; n < kEntries; ++n) {
                ok = AppendToFile(path, WriterEntry(w, n)).ok && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string report = Read("GT2007_15_141210.qrp");
    EXPECT_EQ(report.rfind(header, 0), 0u) << "the header first";
    EXPECT_EQ(Count(report, header), 1u) << "and only once";
    EXPECT_EQ(Count(report, "Start of Test"), std::size_t{kWriters * kEntries});
    std::size_t expectedSize = header.size();
    for (int w = 0; w < kWriters; ++w) {
        for (int n = 0; n < kEntries; ++n) {
            EXPECT_EQ(Count(report, WriterEntry(w, n)), 1u) << "writer " << w << " entry " << n;
            expectedSize += WriterEntry(w, n).size();
        }
    }
    EXPECT_EQ(report.size(), expectedSize) << "nothing else in between";
}

// The record's line names its writer and entry: the index it was given must be the
// entry's place in the report, whatever the order the writers got the lock in.
TEST_F(TestReportFiles, ParallelWritersGiveEachRecordItsEntrysPlace) {
    constexpr int kWriters = 4;
    constexpr int kEntries = 10;
    const std::filesystem::path path = dir / "GT2007_15_141211.qrp";
    const std::string header = ReportHeader("GT2007_15_141211.qrp");
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = true;
            for (int n = 0; n < kEntries; ++n) {
                const RecordLine record = [&](int index, std::int64_t) {
                    return std::to_string(index) + " writer " + std::to_string(w) + " entry " +
                           std::to_string(n) + "\n";
                };
                ok = (n == 0 ? CreateReportFile(path, header, WriterEntry(w, n), &record)
                             : AppendToFile(path, WriterEntry(w, n), &record))
                         .ok &&
                     ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The k-th "Start of Test" line of the report against the record of index k.
    std::vector<std::string> starts;
    std::istringstream report(Read("GT2007_15_141211.qrp"));
    for (std::string line; std::getline(report, line);) {
        if (line.rfind("Start of Test", 0) == 0) {
            starts.push_back(line.substr(14, line.size() - 15)); // "writer w entry n"
        }
    }
    std::istringstream records(Read("GT2007_15_141211.qrp.jsonl"));
    std::size_t lines = 0;
    for (std::string line; std::getline(records, line); ++lines) {
        const std::size_t blank = line.find(' ');
        const std::size_t index = std::stoul(line.substr(0, blank));
        ASSERT_GE(index, 1u);
        ASSERT_LE(index, starts.size());
        EXPECT_EQ(starts[index - 1], line.substr(blank + 1)) << line;
    }
    EXPECT_EQ(lines, std::size_t{kWriters * kEntries});
    EXPECT_EQ(starts.size(), std::size_t{kWriters * kEntries});
}

// A small tmpfs stands for a full disk; only root may mount one.
class FullDisk : public TestReportFiles {
protected:
    std::filesystem::path disk = dir / "disk";
    bool mounted = false;

    void SetUp() override {
        TestReportFiles::SetUp();
        std::filesystem::create_directories(disk);
        const std::string mount =
            "mount -t tmpfs -o size=64k qlr-full-disk '" + disk.string() + "' 2>/dev/null";
        mounted = std::system(mount.c_str()) == 0;
        if (!mounted) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): full-disk case skipped";
        }
    }
    void TearDown() override {
        if (mounted) {
            [[maybe_unused]] const int ignored =
                std::system(("umount '" + disk.string() + "'").c_str());
        }
        TestReportFiles::TearDown();
    }
    // Takes every free byte; removing the filler frees them again.
    void Fill() {
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    std::string ReadDisk(const std::string& name) {
        std::ifstream in(disk / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(FullDisk, FailedWritesLeaveTheReportAsItWasAndTheRetryCompletesIt) {
    TestReport onDisk{disk};
    onDisk.BeginEntry(StampAt(kFormStart));
    ASSERT_TRUE(onDisk.AddEntry(WriterEntry(0, 0)).ok);
    const std::string name = onDisk.m_reportPath;
    Fill();
    const std::string before = ReadDisk(name);

    // An entry larger than the slack of the report's last block: only part would fit.
    const std::string big = "Start of Test\r\n" + std::string(9000, 'x') + "\r\nEnd of Test\r\n";
    onDisk.BeginEntry(StampAt(kCommand));
    const TestReport::WriteResult full = onDisk.AddEntry(big);
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.reason, "No space left on device");
    EXPECT_EQ(ReadDisk(name), before) << "no half entry";

    // The appendix does not fit either: the report stays open and unchanged.
    const TestReport::WriteResult closeOut = onDisk.CloseOut();
    EXPECT_FALSE(closeOut.ok);
    EXPECT_TRUE(onDisk.m_reportOpen);
    EXPECT_TRUE(onDisk.m_reportExists);
    EXPECT_EQ(ReadDisk(name), before) << "no partial appendix";

    // A new report that cannot be written leaves no file behind.
    TestReport other{disk};
    other.BeginEntry(StampAt(kCommand));
    EXPECT_FALSE(other.AddEntry(big).ok);
    EXPECT_FALSE(std::filesystem::exists(disk / other.m_reportName));

    // Space freed: the retry and the close-out complete the report, entries in pairs.
    std::filesystem::remove(disk / "filler");
    onDisk.BeginEntry(StampAt(kCommand));
    ASSERT_TRUE(onDisk.AddEntry(big).ok);
    ASSERT_TRUE(onDisk.CloseOut().ok);
    EXPECT_FALSE(onDisk.m_reportOpen);
    const std::string report = ReadDisk(name);
    EXPECT_EQ(report, before + big + FormulaAppendix());
    EXPECT_EQ(Count(report, "Start of Test"), Count(report, "End of Test"));
}

// The entry fits in the slack of the report's last block; its record needs a block of its
// own: neither stays.
TEST_F(FullDisk, AnEntryWhoseRecordCannotBeWrittenIsUndoneWithIt) {
    TestReport onDisk{disk};
    onDisk.BeginEntry(StampAt(kFormStart));
    ASSERT_TRUE(onDisk.AddEntry(WriterEntry(0, 0)).ok);
    const std::string name = onDisk.m_reportPath;
    Fill();
    const std::string before = ReadDisk(name);
    const RecordLine record = [](int index, std::int64_t) {
        return std::string(8000, 'r') + std::to_string(index) + "\n";
    };
    onDisk.BeginEntry(StampAt(kCommand));
    const TestReport::WriteResult full = onDisk.AddEntry(WriterEntry(0, 1), &record);
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.reason,
              "its record " + name + ".jsonl could not be written: No space left on device");
    EXPECT_EQ(ReadDisk(name), before) << "the entry went with its record";
    EXPECT_FALSE(std::filesystem::exists(disk / (name + ".jsonl"))) << "no empty record";

    std::filesystem::remove(disk / "filler");
    onDisk.BeginEntry(StampAt(kCommand));
    ASSERT_TRUE(onDisk.AddEntry(WriterEntry(0, 1), &record).ok);
    EXPECT_EQ(ReadDisk(name), before + WriterEntry(0, 1));
    EXPECT_EQ(ReadDisk(name + ".jsonl"), std::string(8000, 'r') + "2\n") << "the second entry";
}

// A campaign's group that the disk cannot hold whole: the entries that fit stand, each with
// its record, and the writer says how many; the rest are gone from both files.
TEST_F(FullDisk, AGroupKeepsTheEntriesThatFitEachWithItsRecord) {
    const std::filesystem::path path = disk / "campaign.qrp";
    const std::string header = ReportHeader("campaign.qrp");
    const RecordLine record = [](int index, std::int64_t) {
        return "{\"entry\":" + std::to_string(index) + ",\"pad\":\"" + std::string(3000, 'r') +
               "\"}\n";
    };
    ReportAppender appender(path);
    constexpr int kGroup = 40; // 40 entries and records of 3.3 kB: twice what 64 kB holds
    for (int i = 0; i < kGroup; ++i) {
        ASSERT_TRUE(appender.Append(header, WriterEntry(0, i), record).ok);
    }
    const FileWrite written = appender.Commit();
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.reason, "No space left on device");
    EXPECT_GT(written.kept, 0);
    EXPECT_LT(written.kept, kGroup);

    const std::string report = ReadDisk("campaign.qrp");
    const std::string records = ReadDisk("campaign.qrp.jsonl");
    std::string expected = header;
    for (int i = 0; i < written.kept; ++i) {
        expected += WriterEntry(0, i);
    }
    EXPECT_EQ(report, expected) << "whole entries only";
    EXPECT_EQ(Count(records, "\n"), static_cast<std::size_t>(written.kept));
    EXPECT_EQ(records.substr(records.rfind("{")), record(written.kept, 0));
}

} // namespace
} // namespace qlr
