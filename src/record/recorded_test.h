#pragma once

// A test as its record line holds it (report/report_record.h writes it), read back once
// for everything that reads it: the fields typed, a missing or renamed member showing as
// not recorded rather than as a zero.

#include "gt/evaluation.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlr::record {

struct RecordedTerm {
    std::string name;
    std::string description;
    double uDb = 0;
};

struct RecordedTest {
    int entry = 0;       // the entry's index in the report, from 1
    std::string utc;     // as the entry's UTC line
    std::string testUtc; // the test's own time, ISO 8601; empty in older records
    std::string line;    // the line as written, without its end
    std::optional<TestSite> site;
    std::string instrument;    // empty: none
    std::string testId;        // a UUID; empty in records before it was written
    std::string groundStation; // empty: not set

    // The inputs.
    std::string antenna; // "prime", "cassegrain"
    double sizeM = 0;
    double bfPrime = 0;
    double bfCass = 0;
    std::string transmitter; // empty: not said
    int elevationDeg = 0;
    double noiseDeltaDb = 0;
    std::vector<double> readingsDb;
    std::vector<double> measuredReadingsDb; // an instrument's, beside its Y
    std::array<int, kFluxCount> fluxSfu{};

    // The judgement.
    std::vector<double> readingGts; // those readings with a G/T of their own
    double typeADb = 0;
    // The readings type A comes from (n - 1 degrees of freedom).
    std::size_t TypeAReadings() const {
        return measuredReadingsDb.empty() ? readingsDb.size() : measuredReadingsDb.size();
    }
    double sourceFluxPercent = 0;
    double typeBDb = 0;
    std::vector<RecordedTerm> terms;
    double combinedDb = 0;
    std::optional<double> nuEff; // none: infinite
    double k = 2;
    double expandedDb = 0;
    std::optional<double> publishedDifferenceDb;
    struct Decided {
        std::string decision; // "meets", "does not meet", "not decided"
        double requiredGt = 0;
    };
    std::optional<Decided> conformity;
    std::vector<std::string> warnings;

    struct Flux {
        std::string product, issued, station;
        std::string day, observedUtc; // a radio data file's
    };
    std::optional<Flux> fluxSource;
    std::optional<double> sefdJy; // none in records before it was written
    std::string fluxPairRule;     // Sun: "table" or "bracketing"; empty in older records
    struct Bracketing {
        int lowMHz = 0;
        int highMHz = 0;
        double gt = 0;
        double differenceDb = 0;
    };
    std::optional<Bracketing> fluxBracketing;

    // The conditions of the test.
    std::string source; // "sun", "moon", "cass-a"
    double moonFraction = 0;
    int year = 0; // Cas A's flux is that of this year
    struct Air {
        double pressureHpa = 0, temperatureC = 0, waterVapourGm3 = 0;
        std::vector<std::string> given; // measured ones; the rest standard
        double slantDb = 0;
        double gt = 0; // the figure with the gases along the path
        double differenceDb = 0;
    };
    std::optional<Air> air;
    struct Cycle {
        double riseDb = 0;
        double onErrorMaxDeg = 0;
    };
    std::vector<Cycle> cycles; // a hands-free test's on/off cycles

    // Why the line cannot be the writer's own (a member of another type, an expanded
    // uncertainty that is not k times the combined one): a hand edit, read as none. Empty
    // for a line as written.
    std::string changedByHand;
};

// A test's line, or none for another kind of line or one that is not the record's.
std::optional<RecordedTest> ReadRecordedTest(std::string_view line);

// The record beside a report, read along with the report's entries in their order: each
// entry's line is found without holding the record, in memory bounded by one line (and by
// the places where the record's indices start again). A line is replaced by a later line of
// the same or a lower index: a writer killed after a record line and before its entry
// leaves such a line, and the next writer gives its own entry that index again.
class RecordAlongReport {
public:
    explicit RecordAlongReport(const std::filesystem::path& report);
    // The record as an open stream, closed with this object (nullptr: no record).
    explicit RecordAlongReport(std::FILE* record);
    ~RecordAlongReport();
    RecordAlongReport(const RecordAlongReport&) = delete;
    RecordAlongReport& operator=(const RecordAlongReport&) = delete;

    bool Exists() const { return file_ != nullptr; }
    // The entry's test, when the record holds it under the same index and UTC line.
    std::optional<RecordedTest> For(int entryIndex, const std::string& utc);
    // Why the last For found nothing, in words for a list of such entries.
    const std::string& Miss() const { return miss_; }
    // The lines of the whole record passed over for their length (more than 1 MiB: not the
    // record's).
    int TooLong() const { return tooLong_; }

private:
    bool NextLine();
    bool Replaced(int entry);

    std::FILE* file_ = nullptr;
    std::string line_;
    long long lineNumber_ = 0;
    std::optional<RecordedTest> pending_;
    int tooLong_ = 0;
    bool firstPass_ = true;
    int tornSince_ = 0; // lines that are no JSON passed since the last entry's line
    std::string miss_;
    // Where the indices start again: after line `after`, no line has an index above `least`.
    struct Restart {
        long long after = 0;
        int least = 0;
    };
    std::vector<Restart> restarts_;
    std::size_t nextRestart_ = 0;
};

} // namespace qlr::record
