#pragma once

// Reading a report back: the test entries between "Start of Test" and "End of Test", for
// charts and summaries. Reports written last year, by the form or by quillary-cli, read the
// same; an entry a user's edit made unreadable is skipped and counted, never a failure.

#include "gt/test_setup.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlr {

struct ReportEntry {
    std::string utc; // the stamp line as written ("UTC:Sat Dec 15 14:30:07 2007")
    std::string antennaId;
    std::int32_t source = kSourceSolar;
    std::string sourceWord; // as the report writes it: SUN, MOON, CASS-A
    std::int32_t frequencyMHz = 0;
    std::string polarization; // RHCP or LHCP, as written
    double gt = 0.0;          // dB/K, as written (four decimals)
    std::string gtText;       // the figure as written
};

struct ReportContents {
    std::vector<ReportEntry> entries;
    int skipped = 0; // blocks between the two markers that could not be read
};

ReportContents ReadReport(std::string_view text);

} // namespace qlr
