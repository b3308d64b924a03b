/*
 * Talks SCPI to an analyser or power meter line by line and turns the answers into checked
 * readings, means and a Y-factor. Setup sends the set-up commands and asks for an error after
 * each; Read then sends the query, finds the answer that belongs to it and has ParseAnswer judge
 * the text. How answers are paired with queries is learned from the first reading that gets an
 * answer and kept in matching_. Stray lines are dropped but noted in warnings_ until TakeWarnings
 * collects them. The averaging functions need no session and work in linear power.
 */
#include "scpi_session.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <utility>

namespace qlr::instrument {
namespace {

// A carriage return is cut at the end only, where a CR LF line end leaves one. The result is a
// view into the text given and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string FormatBound(double dbm) {
    // to_string writes a minus by itself but no plus, so 30 becomes "+30" and -5 stays "-5". The
    // cast drops a fraction.
    return (dbm > 0 ? "+" : "") + std::to_string(static_cast<int>(dbm));
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

const char* UnitName(Unit unit) {
    switch (unit) {
    case Unit::kDbm:
        return "dBm";
    case Unit::kDbmPerHz:
        return "dBm/Hz";
    case Unit::kWatt:
        return "W";
    }
    return "";
}

std::optional<Preset> PresetFromName(std::string_view name) {
    // The index is cast to the enum, so kPresetNames must stay in the order of Preset's values.
    for (std::size_t i = 0; i < std::size(kPresetNames); ++i) {
        if (name == kPresetNames[i]) {
            return static_cast<Preset>(i);
        }
    }
    if (name == "noise-marker") {
        return Preset::kKeysightNoiseMarker;
    }
    if (name == "channel-power") {
        return Preset::kKeysightChannelPower;
    }
    return std::nullopt;
}

Commands CommandsFor(Preset preset, const std::string& customSetup,
                     const std::string& customQuery) {
    // Single sweeps: a continuous sweep's fetch gives the last result again when no new
    // sweep has finished.
    switch (preset) {
    // *WAI between the start of the sweep and the marker query holds the query back until the
    // sweep is over; without it the marker could be read from the trace before.
    case Preset::kKeysightNoiseMarker:
        // A marker in noise-density mode reads the noise floor per hertz.
        return {{":INIT:CONT OFF", ":CALC:MARK1:STAT ON", ":CALC:MARK1:FUNC NOIS"},
                ":INIT:IMM;*WAI;:CALC:MARK1:Y?",
                Unit::kDbmPerHz};
    case Preset::kRsNoiseMarker:
        return {{"INIT:CONT OFF", "CALC:MARK1 ON", "CALC:MARK1:FUNC:NOIS ON"},
                "INIT;*WAI;:CALC:MARK1:FUNC:NOIS:RES?",
                Unit::kDbmPerHz};
    case Preset::kKeysightChannelPower:
        // READ: a new measurement, waited for, then its result.
        return {{":CONF:CHP", ":INIT:CONT OFF"}, ":READ:CHP:CHP?", Unit::kDbm};
    case Preset::kRsChannelPower:
        return {{"INIT:CONT OFF", "CALC:MARK:FUNC:POW:SEL CPOW"},
                "INIT;*WAI;:CALC:MARK:FUNC:POW:RES? CPOW",
                Unit::kDbm};
    case Preset::kPowerMeter:
        // MEAS?: the power meters' documented short query, a new measurement each time.
        return {{"UNIT:POW W"}, "MEAS?", Unit::kWatt};
    case Preset::kCustom:
        break;
    }
    // The unit is not set, so a custom query's answers are judged by the default Commands carries.
    // An empty set-up text is left out, and Setup then sends nothing, not even *CLS.
    Commands custom;
    if (!customSetup.empty()) {
        custom.setup.push_back(customSetup);
    }
    custom.query = customQuery;
    return custom;
}

// Either value or error is set on return, not both. The checks go from the form of the text to the
// size of the number, and the first that fails names the reason.
Answer ParseAnswer(std::string_view line, Unit unit) {
    const std::string_view text = Trimmed(line);
    Answer answer;
    // An SCPI error answer: a negative code, a comma and a quoted text.
    const std::size_t comma = text.find(',');
    // The quote after the comma tells an error from a list of numbers: -113,"Undefined header" is
    // an error, while -70.1,-70.2 falls through and is refused below as not a number.
    if (!text.empty() && text.front() == '-' && comma != std::string_view::npos &&
        comma + 1 < text.size() && text[comma + 1] == '"') {
        int code = 0;
        const auto [end, status] = std::from_chars(text.data(), text.data() + comma, code);
        if (status == std::errc() && end == text.data() + comma) {
            answer.error = "the instrument answered an error: " + std::string(text);
            return answer;
        }
    }
    std::string_view number = text;
    // from_chars does not accept a leading plus, so without this step a good positive reading
    // would be refused.
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1); // SCPI writes "+1.234E-03"
    }
    double value = 0.0;
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The number has to use up the whole text: "-70.5 dBm" stops at the blank and is refused.
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    if (number.empty() || status != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value)) {
        answer.error = "the instrument answered '" + std::string(text) + "', not a number";
        return answer;
    }
    // SCPI's "not a number" and overload markers are numbers too: 9.91E37 and 9.9E37.
    if (std::fabs(value) >= 9.9e37) {
        answer.error = "the instrument answered '" + std::string(text) + "' (no valid reading)";
        return answer;
    }
    // Comes before the conversion to dBm below, as the logarithm of 0 or less has no finite value.
    if (unit == Unit::kWatt && value <= 0) {
        answer.error =
            "the instrument answered '" + std::string(text) + "', a power of 0 W or less";
        return answer;
    }
    if (unit != Unit::kWatt && value <= -999) {
        answer.error = "the instrument answered '" + std::string(text) + "' (no measurement)";
        return answer;
    }
    // No analyser or meter reads a power outside this (a floor far below any noise, a
    // level that would burn the input): such a number is a fault, not a reading.
    const double dbm = unit == Unit::kWatt ? 10 * std::log10(value) + 30 : value;
    // Watts were brought to dBm for this check: 0.001 W gives -30 + 30 = 0. A dBm/Hz value is held
    // to the same bounds as it stands, with no bandwidth added, and the caller gets the reading in
    // its own unit.
    if (!(dbm >= kLowestDbm && dbm <= kHighestDbm)) {
        answer.error = "the instrument answered '" + std::string(text) +
                       "', outside what an analyser or meter reads (" + FormatBound(kLowestDbm) +
                       " to " + FormatBound(kHighestDbm) + " dBm)";
        return answer;
    }
    answer.value = value;
    return answer;
}

std::optional<std::string> StaleSeriesWarning(const std::vector<double>& readings) {
    // Compares exactly: a result sent twice parses to the same double, while one differing reading
    // is enough to clear the series. A single reading proves nothing either way.
    if (readings.size() < 2 || std::any_of(readings.begin(), readings.end(), [&readings](double r) {
            return r != readings.front();
        })) {
        return std::nullopt;
    }
    return "all " + std::to_string(readings.size()) +
           " readings are the same value: the instrument may have returned its last result "
           "again (check that each reading starts a new sweep)";
}

double Linear(double reading, Unit unit) {
    // Logarithmic readings become milliwatts, or milliwatts per hertz, while watts stay watts.
    // Ratios do not depend on this, but linear values of different units must not be mixed.
    return unit == Unit::kWatt ? reading : std::pow(10.0, reading / 10.0);
}

double MeanReading(const std::vector<double>& readings, Unit unit) {
    double sum = 0.0;
    for (const double r : readings) {
        sum += Linear(r, unit);
    }
    // Powers are averaged, not decibels: -70 and -60 dBm are 1e-7 and 1e-6 mW, their mean 5.5e-7,
    // which is -62.6 dBm and not -65. An empty series would give 0 / 0, so at least one reading is
    // needed.
    const double mean = sum / static_cast<double>(readings.size());
    return unit == Unit::kWatt ? mean : 10 * std::log10(mean);
}

std::optional<YFactor> ComputeY(const std::vector<double>& cold, const std::vector<double>& hot,
                                Unit unit) {
    if (cold.empty() || cold.size() != hot.size()) {
        return std::nullopt;
    }
    YFactor y;
    for (std::size_t i = 0; i < cold.size(); ++i) {
        const double c = Linear(cold[i], unit);
        const double h = Linear(hot[i], unit);
        y.meanColdLinear += c;
        y.meanHotLinear += h;
        // Reading i of one series is paired with reading i of the other, so both have to be in the
        // order they were taken.
        y.pairsDb.push_back(10 * std::log10(h / c));
    }
    y.meanColdLinear /= static_cast<double>(cold.size());
    y.meanHotLinear /= static_cast<double>(hot.size());
    // The ratio of the means, not the mean of pairsDb: cold 1 and 1 with hot 2 and 4 give 3 / 1,
    // or 4.77 dB, where the pairs' 3.01 and 6.02 would average to 4.52.
    y.yDb = 10 * std::log10(y.meanHotLinear / y.meanColdLinear);
    // A mean power of 0 on either side makes the logarithm infinite or undefined; nothing is
    // returned then.
    if (!std::isfinite(y.yDb)) {
        return std::nullopt;
    }
    return y;
}

void Session::Drain(std::chrono::milliseconds wait) {
    std::string line;
    std::string ignored;
    // The wait applies to each line anew, so the loop ends once the instrument has been silent
    // that long. Running out of time is the normal end, which is why the error text is ignored.
    while (transport_.ReadLine(line, wait, ignored)) {
        Unasked(line);
    }
}

void Session::Unasked(std::string_view line) {
    // Blank lines are dropped without a word. The cut at 80 characters keeps a long dump from
    // filling the warning.
    if (!Trimmed(line).empty()) {
        warnings_.push_back("a line the instrument sent unasked was dropped: '" +
                            std::string(Trimmed(line).substr(0, 80)) + "'");
    }
}

std::vector<std::string> Session::TakeWarnings() {
    // Leaves the list empty, so each warning is handed out once.
    return std::exchange(warnings_, {});
}

// Takes the first line after the command as its answer, so a line left over from before would be
// mistaken for it.
std::optional<std::string> Session::Query(const std::string& command, std::string& error) {
    // Lines nobody asked for (a set-up command's answer, a greeting) drained first.
    Drain(kDrainWait);
    if (!transport_.SendLine(command, error)) {
        return std::nullopt;
    }
    std::string line;
    if (!transport_.ReadLine(line, timeout_, error)) {
        return std::nullopt;
    }
    return std::string(Trimmed(line));
}

std::optional<std::string> Session::ReadingAnswer(const std::string& command, std::string& error) {
    if (matching_ == Matching::kPlain) {
        return Query(command, error);
    }
    // No waiting is needed once the marker is in use: a line that arrives late is told apart by it
    // in MatchedAnswer.
    Drain(std::chrono::milliseconds(0)); // what already came, without waiting
    if (!transport_.SendLine(command + kMatch, error)) {
        return std::nullopt;
    }
    if (matching_ == Matching::kOpc) {
        return MatchedAnswer(error);
    }
    // The first reading shows whether the instrument answers *OPC? after the query.
    std::string line;
    // A failure here leaves matching_ undecided, so the next reading tries to learn it again.
    if (!transport_.ReadLine(line, timeout_, error)) {
        return std::nullopt;
    }
    const std::string_view text = Trimmed(line);
    // Query and marker answered on one line: "-70.5;1" loses its last two characters and leaves
    // "-70.5".
    if (EndsWith(text, ";1")) {
        matching_ = Matching::kOpc;
        return std::string(Trimmed(text.substr(0, text.size() - 2)));
    }
    std::string next;
    std::string ignored;
    // The value came alone, so the marker may follow on a line of its own. An instrument that does
    // not answer *OPC? stays silent here, and the value already read is still used.
    if (transport_.ReadLine(next, kDrainWait, ignored)) {
        if (Trimmed(next) == "1") {
            matching_ = Matching::kOpc;
            return std::string(text);
        }
        Unasked(next);
    }
    // From now on readings go through Query, which waits for stray lines before it sends because
    // no marker can sort them out.
    matching_ = Matching::kPlain;
    return std::string(text);
}

// The answer that ends with *OPC?'s "1" (on its line after a ';', or the next line): the
// query's own. A line before it is another's (a late status line, a second sweep's
// result), dropped with a warning.
std::optional<std::string> Session::MatchedAnswer(std::string& error) {
    // One deadline for all the lines together: each ReadLine gets only the time left, so stray
    // lines do not prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    // The latest line that could be the value but has no "1" after it yet.
    std::optional<std::string> candidate;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        std::string line;
        if (left.count() <= 0 || !transport_.ReadLine(line, left, error)) {
            // ReadLine was given only the remaining time, so its own message would name that; the
            // text is replaced by one with the full timeout. Other transport errors keep their
            // words.
            if (left.count() <= 0 || error.rfind("timed out", 0) == 0) {
                error = "timed out after " + std::to_string(timeout_.count()) + " ms";
            }
            if (candidate) {
                Unasked(*candidate);
            }
            return std::nullopt;
        }
        const std::string_view text = Trimmed(line);
        // This line carries value and marker together, so a candidate before it belonged to
        // something else.
        if (EndsWith(text, ";1")) {
            if (candidate) {
                Unasked(*candidate);
            }
            return std::string(Trimmed(text.substr(0, text.size() - 2)));
        }
        if (text == "1" && candidate) {
            return candidate;
        }
        // A newer line takes the candidate's place: for "-70.1", "-70.5", "1" the first is dropped
        // with a warning when the second comes, and the "1" confirms -70.5.
        if (candidate) {
            Unasked(*candidate);
        }
        // With no candidate before it a "1" confirms nothing. Kept as a candidate, it could be
        // returned as a reading of 1.
        if (text == "1") {
            Unasked(text);
            candidate.reset();
        } else {
            candidate = std::string(text);
        }
    }
}

std::optional<std::string> Session::Identify(std::string& error) {
    std::optional<std::string> idn = Query("*IDN?", error);
    // Query has trimmed the line, so an answer of blanks alone counts as empty too.
    if (idn && idn->empty()) {
        error = "the instrument gave an empty answer to *IDN?";
        return std::nullopt;
    }
    return idn;
}

bool Session::Setup(const Commands& commands, std::string& error) {
    // Errors of earlier sessions out of the queue, so that an error is this command's.
    if (!commands.setup.empty() && !transport_.SendLine("*CLS", error)) {
        return false;
    }
    for (const std::string& command : commands.setup) {
        if (!transport_.SendLine(command, error)) {
            return false;
        }
        // Asked after each command and not once at the end, so an error can be tied to the command
        // that caused it; the first refusal ends the set-up.
        const std::optional<std::string> answer = Query("SYST:ERR?", error);
        if (!answer) {
            error = "no answer to SYST:ERR? after '" + command + "': " + error;
            return false;
        }
        // "0", "+0,\"No error\"", "0,No error": the number at the start is the error's.
        const std::string_view text = *answer;
        // The plus is stepped over because from_chars would stop at it and "+0" would count as
        // unreadable.
        const std::size_t sign = !text.empty() && text.front() == '+' ? 1 : 0;
        int code = 0;
        const auto [end, status] =
            std::from_chars(text.data() + sign, text.data() + text.size(), code);
        // What follows the number has to be nothing or start with a comma, so an answer such as "0
        // V" is not taken for "no error".
        const std::string_view rest =
            Trimmed(text.substr(static_cast<std::size_t>(end - text.data())));
        if (status != std::errc() || (!rest.empty() && rest.front() != ',')) {
            error =
                "the instrument answered '" + *answer + "' to SYST:ERR? after '" + command + "'";
            return false;
        }
        if (code != 0) {
            error = "the instrument refused '" + command + "': " + *answer;
            return false;
        }
    }
    return true;
}

std::optional<double> Session::Read(const Commands& commands, std::string& error) {
    const std::optional<std::string> line = ReadingAnswer(commands.query, error);
    if (!line) {
        return std::nullopt;
    }
    // Transport failures have returned already; from here on the line arrived and only its content
    // can be refused.
    Answer answer = ParseAnswer(*line, commands.unit);
    if (!answer.value) {
        error = std::move(answer.error);
        Drain(kDrainWait); // whatever else the fault sent, before the next query
    }
    return answer.value;
}

} // namespace qlr::instrument
