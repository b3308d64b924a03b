#include "report_reader.h"

#include "gt/conversions.h"

#include <charconv>
#include <optional>

namespace qlr {
namespace {

constexpr std::string_view kStart = "Start of Test ";
constexpr std::string_view kEnd = "End of Test ";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value after "label" on a line of the block, if the line is there.
std::optional<std::string_view> Field(const std::vector<std::string_view>& lines,
                                      std::string_view label) {
    for (const std::string_view line : lines) {
        if (line.substr(0, label.size()) == label) {
            return Trim(line.substr(label.size()));
        }
    }
    return std::nullopt;
}

std::optional<ReportEntry> Entry(const std::vector<std::string_view>& lines) {
    ReportEntry e;
    const auto utc = Field(lines, "UTC:");
    const auto source = Field(lines, "Measurement source = ");
    const auto antenna = Field(lines, "Antenna ID = ");
    const auto frequency = Field(lines, "RF frequency of test = ");
    const auto polarity = Field(lines, "Receive polarity of test = ");
    const auto gt = Field(lines, "G/T Calculation = ");
    if (!utc || !source || !antenna || !frequency || !polarity || !gt) {
        return std::nullopt;
    }
    e.utc = "UTC:" + std::string(*utc);
    e.antennaId = std::string(*antenna);
    e.sourceWord = std::string(*source);
    if (*source == "SUN") {
        e.source = kSourceSolar;
    } else if (*source == "MOON") {
        e.source = kSourceMoon;
    } else if (*source == "CASS-A") {
        e.source = kSourceCassA;
    } else {
        return std::nullopt;
    }
    std::size_t used = 0;
    const auto mhz = ReadInteger(*frequency, &used);
    if (!mhz || Trim(frequency->substr(used)) != "MHz") {
        return std::nullopt;
    }
    e.frequencyMHz = *mhz;
    if (*polarity != "RHCP" && *polarity != "LHCP") {
        return std::nullopt;
    }
    e.polarization = std::string(*polarity);
    const auto value = ReadDecimal(*gt, &used);
    if (!value || Trim(gt->substr(used)) != "dB/K") {
        return std::nullopt;
    }
    e.gtText = std::string(Trim(gt->substr(0, used)));
    // The text as written, not its 32-bit narrowing; from_chars reads it in any locale.
    if (std::from_chars(e.gtText.data(), e.gtText.data() + e.gtText.size(), e.gt).ec !=
        std::errc()) {
        e.gt = static_cast<double>(*value); // inf or nan as written
    }
    return e;
}

} // namespace

ReportContents ReadReport(std::string_view text) {
    ReportContents contents;
    std::vector<std::string_view> block;
    bool inside = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string_view line =
            text.substr(at, end == std::string_view::npos ? text.npos : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.substr(0, kStart.size()) == kStart) {
            if (inside) {
                ++contents.skipped; // a block that never ended
            }
            inside = true;
            block.clear();
        } else if (inside && line.substr(0, kEnd.size()) == kEnd) {
            inside = false;
            if (auto entry = Entry(block)) {
                contents.entries.push_back(std::move(*entry));
            } else {
                ++contents.skipped;
            }
        } else if (inside) {
            block.push_back(line);
        }
    }
    if (inside) {
        ++contents.skipped;
    }
    return contents;
}

} // namespace qlr
