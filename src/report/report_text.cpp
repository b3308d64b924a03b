/*
 * Builds the texts of a report as strings: the file name is cut by position out of the UTC stamp,
 * and the header and entries are put together line by line with CR LF. Both TestEntry overloads
 * share one layout: the one taking an Evaluation prepares a state from it and hands over to the
 * other. AntennaIdProblem measures with the same label constant the entry writes, so its bound
 * follows the actual line if the label changes.
 */
#include "report_text.h"

#include "flux/flux_file.h"
#include "gt/c_format.h"
#include "gt/conversions.h"
#include "gt/flux_interval.h"
#include "report_reader.h"
#include "utc_stamp.h"

namespace qlr {
namespace {

constexpr char kEol[] = "\r\n";
constexpr char kAntennaIdLabel[] = "Antenna ID = ";
constexpr char kCreditLine[] = "Antenna figure of merit (G/T) test report written by Quillary";

// A code outside the list gives an empty word, here and in the two functions below, so the entry
// keeps its line with nothing after the label.
const char* SourceWord(std::int32_t source) {
    switch (source) {
    case kSourceSolar:
        return "SUN";
    case kSourceMoon:
        return "MOON";
    case kSourceCassA:
        return "CASS-A";
    default:
        return "";
    }
}

const char* AntennaWord(std::int32_t type) {
    switch (type) {
    case kAntennaPrimeFocus:
        return "Prime Focus";
    case kAntennaCassegrain:
        return "Cassegrain";
    default:
        return "";
    }
}

const char* TransmitterWord(std::int32_t state) {
    switch (state) {
    case kTransmitterOn:
        return "ON";
    case kTransmitterOff:
        return "OFF";
    case kTransmitterNone:
        return "NO Transmitter";
    default:
        return "";
    }
}

} // namespace

// The offsets are those of the 28-character stamp: in "UTC:Wed Dec 05 09:03:00 2007" the year
// starts at 24, the day at 12 and the time at 15, 18 and 21, which gives "GT2007_05_090300.qrp". A
// shorter text could make substr throw.
std::string ReportFileName(const UtcStamp& stamp) {
    const std::string& s = stamp.Text();
    return "GT" + s.substr(24, 4) + "_" + s.substr(12, 2) + "_" + s.substr(15, 2) +
           s.substr(18, 2) + s.substr(21, 2) + kReportExtension;
}

std::string ReportHeader(const std::string& fileName) {
    std::string header = "******************** Quillary **********************";
    header += kEol;
    header += kCreditLine;
    header += kEol;
    header += "Report file name: " + fileName + kEol;
    header += kEol;
    return header;
}

std::string TestEntry(const TestSetup& setup, const ComputationState& state,
                      const std::string& stampText, const std::string& fluxFileTime) {
    std::string e;
    const auto line = [&e](const std::string& text) {
        e += text;
        e += kEol;
    };
    line("Start of Test **************************************************************");
    line("");
    line(stampText);
    line(std::string("Measurement source = ") + SourceWord(setup.m_source));
    line(kAntennaIdLabel + setup.m_antennaId);
    line(std::string("Antenna Type = ") + AntennaWord(setup.m_antennaType));
    // printf's formats, written without printf: a campaign writes an entry a row.
    e += "Beam Correction Factor = ";
    AppendFixed(e, static_cast<double>(state.m_beamFactor), 1, 2);
    line("");
    e += "RF frequency of test = ";
    AppendInt(e, setup.m_frequency, 4);
    line(" MHz");
    e += "Antenna elevation of test = ";
    AppendInt(e, setup.m_elevation, 3);
    line(" degrees");
    e += "Antenna size = ";
    AppendFixed(e, static_cast<double>(setup.m_antennaSize), 1, 2);
    line(" meters");
    // Only the LHCP value is tested; every other value is written as RHCP.
    line(std::string("Receive polarity of test = ") +
         (setup.m_polarization == kPolarizationLhcp ? "LHCP" : "RHCP"));
    line(std::string("Transmitter state during test = ") + TransmitterWord(setup.m_transmitter));
    e += "Cold sky delta = ";
    AppendFixed(e, static_cast<double>(setup.m_noiseDelta), 2, 4);
    line(" dB");
    // Station, file time and flux values belong to a solar measurement, so entries for other
    // sources go straight on to the G/T line.
    if (setup.m_source == kSourceSolar) {
        line("Solar Flux Measurement station: " + std::string(StationName(setup.m_station)));
        line("Flux file time = " + fluxFileTime);
        // Intervals count from 1. One outside the range skips the flux values but keeps the
        // station and file time lines.
        if (state.m_fluxInterval >= 1 && state.m_fluxInterval <= kFluxIntervalCount) {
            const FluxInterval interval = FluxIntervalPair(state.m_fluxInterval);
            std::array<std::int32_t, 2> used = {interval.lowIndex, interval.highIndex};
            // The pair held in the state wins over the interval's own two ends, but only when both
            // indices are set; a negative one in either place means the interval's pair is used.
            if (state.m_fluxPairIndex[0] >= 0 && state.m_fluxPairIndex[1] >= 0) {
                used = state.m_fluxPairIndex;
            }
            // One index picks both the frequency and the flux text, so the two arrays must keep
            // the same order. The text goes out as it stands, not as a number formatted again.
            for (const std::int32_t index : used) {
                line(FormatC("Flux used for calculation @%d =  ",
                             kFluxFrequenciesMHz[static_cast<std::size_t>(index)]) +
                     setup.m_fluxText[static_cast<std::size_t>(index)]);
            }
        }
    }
    e += "G/T Calculation =  ";
    AppendFixed(e, static_cast<double>(state.m_gt), 4, 6);
    line(" dB/K");
    line("");
    line("End of Test ****************************************************************");
    line("");
    line("");
    return e;
}

std::string TestEntry(const Evaluation& evaluation, const std::string& stampText) {
    ComputationState state = StoredState(evaluation);
    // Sending the G/T through its displayed text drops the digits the display does not show, so
    // the entry agrees with the figure on the form. If that text does not read back, the full
    // value is used.
    state.m_gt = ReadDecimal(ShowDecimal(evaluation.gt)).value_or(evaluation.gt);
    return TestEntry(evaluation.input.setup, state, stampText, evaluation.input.fluxFileTime);
}

std::optional<std::string> AntennaIdProblem(const std::string& antennaId) {
    // sizeof counts the terminating zero, hence the 1 taken off: the label uses 13 bytes of the
    // line. The bound is in bytes, not characters, and an identifier of exactly this size still
    // passes.
    const std::size_t room = ReportEntryReader::kMaxLineBytes - (sizeof kAntennaIdLabel - 1);
    if (antennaId.size() <= room) {
        return std::nullopt;
    }
    return FormatC("the antenna identifier is %zu bytes, more than the %zu a report line can hold "
                   "and be read back",
                   antennaId.size(), room);
}

} // namespace qlr
