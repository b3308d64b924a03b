#pragma once

// The texts of a test report: file name, header and one test entry, line by line with
// CR LF, as reports have always been written (other tools read them).

#include "gt/evaluation.h"
#include "gt/test_setup.h"

#include <optional>
#include <string>

namespace qlr {

class UtcStamp;

inline constexpr char kReportExtension[] = ".qrp";

// "GT" + year + "_" + day + "_" + hhmmss + ".qrp", from the stamp as it stands.
std::string ReportFileName(const UtcStamp& stamp);

// The four header lines; line 3 names the file (without a folder).
std::string ReportHeader(const std::string& fileName);

// Why an antenna identifier cannot go into an entry that the report's reader reads back
// (its line would pass the reader's bound), or nothing when it can.
std::optional<std::string> AntennaIdProblem(const std::string& antennaId);

// One test entry. stampText is the UTC stamp of the command that adds it; fluxFileTime
// the time stamp of the NOAA file the flux values came from.
std::string TestEntry(const TestSetup& setup, const ComputationState& state,
                      const std::string& stampText, const std::string& fluxFileTime);

// The entry of an evaluated test, as the form adds it: the G/T as its six-digit field
// reads back, the flux values, interval and file time of the evaluation.
std::string TestEntry(const Evaluation& evaluation, const std::string& stampText);

} // namespace qlr
