/*
 * Gives each report test an empty folder named after the process and the test, so that tests
 * running at the same time in separate processes don't share files. SetUp clears and creates it,
 * TearDown deletes it, and StampAt makes a stamp for a chosen second through a FixedClock.
 */
#pragma once

// Report files in a temporary folder of their own, and the stamps the tests use.

#include "report/test_report.h"
#include "report/utc_stamp.h"
#include "support/fixed_clock.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace qlr::test_support {

inline int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

inline constexpr std::int64_t kFormStart = 1197727930; // UTC:Sat Dec 15 14:12:10 2007
inline constexpr std::int64_t kCommand = 1197729007;   // UTC:Sat Dec 15 14:30:07 2007

inline UtcStamp StampAt(std::int64_t seconds) {
    UtcStamp stamp;
    stamp.UpdateUtcStamp(FixedClock(seconds));
    return stamp;
}

class TestReportFiles : public ::testing::Test {
protected:
    // Declared before report, which is built from it; the folder itself is made later, in SetUp.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qlr_report_" + std::to_string(ProcessId()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TestReport report{dir};

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // A test may have taken permissions away, and a folder without write permission can't be
        // emptied.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    std::string Read(const std::string& name) {
        // Binary, so that line endings are compared as written. A file that can't be opened reads
        // as empty.
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

} // namespace qlr::test_support
