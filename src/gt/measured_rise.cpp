/*
 * Each rise goes through its displayed text and back, so the number the figure uses and the text
 * printed for the command line hold the same rounding. GtArguments reuses those stored texts
 * instead of formatting the floats again.
 */
#include "measured_rise.h"

#include "conversions.h"

namespace qlr {
namespace {

// The value as the form shows it, and that text read back as the form reads it.
float AsShown(double value, std::string& text) {
    text = ShowDecimal(static_cast<float>(value));
    // Should the text not read back as a number, the unrounded float stands in for it.
    return ReadDecimal(text).value_or(static_cast<float>(value));
}

} // namespace

MeasuredRise RiseAsShown(double yDb, const std::vector<double>& readingsDb) {
    MeasuredRise rise;
    rise.deltaDb = AsShown(yDb, rise.deltaText);
    for (const double reading : readingsDb) {
        std::string text;
        rise.readingsDb.push_back(AsShown(reading, text));
        rise.readingTexts.push_back(std::move(text));
    }
    return rise;
}

std::vector<std::string> GtArguments(const MeasuredRise& rise) {
    std::vector<std::string> args = {"--delta", rise.deltaText};
    if (rise.readingTexts.size() > 1) {
        std::string joined;
        for (const std::string& text : rise.readingTexts) {
            // An empty string so far marks the first reading, which gets no comma before it.
            joined += (joined.empty() ? "" : ",") + text;
        }
        args.insert(args.end(), {"--delta-readings", joined});
    }
    return args;
}

} // namespace qlr
