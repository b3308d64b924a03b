#include "batch_command.h"

#include "cli_support.h"
#include "csv_reader.h"
#include "gt/c_format.h"
#include "gt/civil_time.h"
#include "gt/conversions.h"
#include "gt/messages.h"
#include "gt_command.h"
#include "gt_evaluation.h"
#include "report/clock.h"
#include "report/report_text.h"
#include "report/utc_stamp.h"
#include "system/system.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qlr::cli {
namespace {

// Columns: the gt option names without dashes, "_" for "-", plus the flux values, the
// time of the measurement and an identifier echoed to the output.
enum Column {
    kSource,
    kDelta,
    kAntenna,
    kSize,
    kElevation,
    kFrequency,
    kMoonFraction,
    kBfPrime,
    kBfCass,
    kYear,
    kAntennaId,
    kPolarization,
    kTransmitter,
    kStation,
    kFlux1415,
    kFlux2695,
    kFlux2800,
    kFlux4995,
    kFlux8800,
    kFlux15400,
    kTime,
    kId,
    kColumnCount
};
constexpr std::array<const char*, kColumnCount> kColumnNames = {
    "source",        "delta",      "antenna",   "size",      "elevation",  "frequency",
    "moon_fraction", "bf_prime",   "bf_cass",   "year",      "antenna_id", "polarization",
    "transmitter",   "station",    "flux_1415", "flux_2695", "flux_2800",  "flux_4995",
    "flux_8800",     "flux_15400", "time",      "id"};

constexpr char kCsvHeader[] =
    "row,id,source,gt,gt_display,beam_factor,flux_interval,warnings,error\n";

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) {
    g_interrupted = true;
}

void AppendCsvField(std::string& out, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

std::string Joined(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) {
        joined += (joined.empty() ? "" : "; ") + item;
    }
    return joined;
}

// "2026-12-16T14:05:00Z" (seconds and the zone "Z" or "+00:00" as written) as seconds
// since 1970.
std::optional<std::int64_t> IsoUtc(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    if (ScanC(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) {
        return std::nullopt;
    }
    const std::string zone = text.substr(static_cast<std::size_t>(used));
    if ((zone != "Z" && zone != "+00:00") || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 ||
        mi > 59 || s > 60 || y < 1900) {
        return std::nullopt;
    }
    return DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
           h * 3600 + mi * 60 + s;
}

class FixedTime final : public Clock {
public:
    explicit FixedTime(std::int64_t seconds) : seconds_(seconds) {}
    std::int64_t NowUtcSeconds() const override { return seconds_; }

private:
    std::int64_t seconds_;
};

struct File {
    std::FILE* handle = nullptr;
    bool owned = false;
    ~File() {
        if (owned && handle) {
            std::fclose(handle);
        }
    }
};

// One line on stderr, rewritten in place at most ten times a second.
class Progress {
public:
    explicit Progress(bool shown) : shown_(shown), start_(Clock::now()), last_(start_) {}
    void Update(std::size_t rows, std::size_t errors, bool force = false) {
        if (!shown_) {
            return;
        }
        const auto now = Clock::now();
        if (!force && now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        std::fprintf(stderr, "\r%zu rows, %.0f rows/s, %zu errors\x1b[K", rows,
                     seconds > 0 ? static_cast<double>(rows) / seconds : 0.0, errors);
        std::fflush(stderr);
    }
    void Clear() {
        if (shown_) {
            std::fputs("\r\x1b[K", stderr);
            std::fflush(stderr);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    bool shown_;
    Clock::time_point start_;
    Clock::time_point last_;
};

} // namespace

void AddBatchCommand(CLI::App& app, BatchOptions& o) {
    CLI::App* batch = app.add_subcommand(
        "batch", "Compute a measurement campaign: one G/T per row of a CSV file");
    batch->add_option("INPUT", o.input, "The campaign CSV file; - or nothing: standard input");
    batch->add_option("--output", o.output, "Write the rows here instead of standard output")
        ->type_name("FILE");
    batch->add_option("--format", o.format, "csv or jsonl")
        ->check(CLI::IsMember({"csv", "jsonl"}))
        ->capture_default_str();
    batch
        ->add_option("--report", o.report,
                     "Also add each computed row with antenna_id, polarization and transmitter "
                     "to the report FILE")
        ->type_name("FILE");
    batch
        ->add_option("--flux-file", o.fluxFile,
                     "NOAA indices file for solar rows without flux columns")
        ->type_name("FILE");
    batch
        ->add_option("--station", o.station,
                     "Observatory for --flux-file (a station column "
                     "overrides it per row)")
        ->type_name("NAME")
        ->capture_default_str();
    batch->add_option("--year", o.year, "Cass-A year for rows without a year column")
        ->type_name("YYYY");
    batch
        ->add_option("--progress", o.progress,
                     "A progress line on standard error: auto (on a terminal), always, never")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->capture_default_str();
}

int RunBatch(const BatchOptions& o) {
    g_interrupted = false;
    system::CatchInterrupt(OnInterrupt);
    File input;
    if (o.input.empty() || o.input == "-") {
        input.handle = stdin;
    } else {
        input.handle = std::fopen(o.input.c_str(), "rb");
        input.owned = true;
        if (!input.handle) {
            throw FileError("cannot read " + o.input + ": " + std::strerror(errno));
        }
    }
    std::string sharedFlux;
    if (!o.fluxFile.empty()) {
        sharedFlux = ReadWholeFile(o.fluxFile);
    }
    StationFromOption(o.station); // refused before any row when unknown

    CsvReader reader(input.handle);
    std::vector<std::string> cells;
    std::string error;
    if (!reader.Next(cells, error)) {
        if (g_interrupted) {
            return kExitInterrupted;
        }
        if (reader.Failed()) {
            throw FileError("cannot read " + o.input + ": " + std::strerror(errno));
        }
        throw UsageError("batch: the input has no header line");
    }
    if (!error.empty()) {
        throw UsageError("batch: header: " + error);
    }
    std::array<int, kColumnCount> at{};
    at.fill(-1);
    std::string unknown;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto found = std::find(kColumnNames.begin(), kColumnNames.end(), cells[i]);
        if (found == kColumnNames.end()) {
            unknown += (unknown.empty() ? "" : ", ") + ("'" + cells[i] + "'");
            continue;
        }
        const auto column = static_cast<std::size_t>(found - kColumnNames.begin());
        if (at[column] >= 0) {
            throw UsageError("batch: the header names the column '" + cells[i] + "' twice");
        }
        at[column] = static_cast<int>(i);
    }
    if (!unknown.empty()) {
        throw UsageError("batch: unknown column " + unknown +
                         " (columns: the gt option names "
                         "with _ for -, flux_1415 ... flux_15400, time, id)");
    }
    const std::size_t width = cells.size();

    File output;
    if (o.output.empty()) {
        output.handle = stdout;
    } else {
        output.handle = std::fopen(o.output.c_str(), "wb");
        output.owned = true;
        if (!output.handle) {
            throw FileError("cannot write " + o.output + ": " + std::strerror(errno));
        }
    }
    static char outputBuffer[1 << 16];
    std::setvbuf(output.handle, outputBuffer, _IOFBF, sizeof outputBuffer);
    const bool jsonl = o.format == "jsonl";
    if (!jsonl) {
        std::fputs(kCsvHeader, output.handle);
    }

    Progress progress(o.progress == "always" ||
                      (o.progress == "auto" && system::IsTerminal(stderr)));
    const std::int64_t runTime = SystemClock().NowUtcSeconds();
    EvaluationContext context;
    context.sharedFluxFile = o.fluxFile.empty() ? nullptr : &sharedFlux;
    bool lowElevation = false;
    context.onLowElevation = [&lowElevation] { lowElevation = true; };

    std::size_t row = 0;
    std::size_t errors = 0;
    std::string line;
    while (!g_interrupted && reader.Next(cells, error)) {
        if (g_interrupted) {
            break; // the record may have been cut short by the interrupted read
        }
        ++row;
        const auto cell = [&cells, &at](Column c) -> const std::string& {
            static const std::string kEmpty;
            const int i = at[c];
            return i >= 0 && static_cast<std::size_t>(i) < cells.size()
                       ? cells[static_cast<std::size_t>(i)]
                       : kEmpty;
        };
        GtOptions options;
        const auto take = [&](Column c, std::string& field) {
            if (!cell(c).empty()) {
                field = cell(c);
            }
        };
        std::optional<GtEvaluation> evaluation;
        std::string rowError = error;
        if (rowError.empty() && cells.size() != width) {
            rowError = "line " + std::to_string(reader.Line()) + ": " +
                       std::to_string(cells.size()) + " cells where the header has " +
                       std::to_string(width);
        }
        std::optional<std::int64_t> measured;
        lowElevation = false;
        if (rowError.empty()) {
            try {
                take(kSource, options.source);
                if (options.source.empty()) {
                    throw UsageError("source: missing (sun, moon or cass-a)");
                }
                take(kDelta, options.delta);
                if (options.delta.empty()) {
                    throw UsageError("delta: missing");
                }
                std::replace(options.delta.begin(), options.delta.end(), ';', ',');
                take(kAntenna, options.antenna);
                take(kSize, options.size);
                take(kElevation, options.elevation);
                take(kFrequency, options.frequency);
                take(kMoonFraction, options.moonFraction);
                take(kBfPrime, options.bfPrime);
                take(kBfCass, options.bfCass);
                options.year = o.year;
                take(kYear, options.year);
                options.station = o.station;
                take(kStation, options.station);
                take(kAntennaId, options.antennaId);
                take(kPolarization, options.polarization);
                take(kTransmitter, options.transmitter);
                bool anyFlux = false;
                for (int c = kFlux1415; c <= kFlux15400; ++c) {
                    anyFlux = anyFlux || !cell(static_cast<Column>(c)).empty();
                }
                if (anyFlux) {
                    for (int c = kFlux1415; c <= kFlux15400; ++c) {
                        options.flux += (c == kFlux1415 ? "" : ",") + cell(static_cast<Column>(c));
                    }
                }
                if (!cell(kTime).empty()) {
                    measured = IsoUtc(cell(kTime));
                    if (!measured) {
                        throw UsageError("time: '" + cell(kTime) +
                                         "' is not a UTC time such as 2026-12-16T14:05:00Z");
                    }
                }
                context.testTimeUtc = measured.value_or(runTime);
                evaluation = EvaluateGt(options, context);
            } catch (const UsageError& e) {
                rowError = e.what();
            } catch (const FileError& e) {
                rowError = e.what();
            }
        }
        if (evaluation && lowElevation) {
            evaluation->judged.warnings.insert(evaluation->judged.warnings.begin(),
                                               msg::kLowElevation);
        }

        // The report entry, as the form writes it.
        if (evaluation && !o.report.empty()) {
            const char* missing = options.antennaId.empty()      ? "antenna_id"
                                  : options.polarization.empty() ? "polarization"
                                  : options.transmitter.empty()  ? "transmitter"
                                                                 : nullptr;
            if (missing) {
                std::fprintf(stderr, "not added to the report: row %zu (missing %s)\n", row,
                             missing);
            } else if (options.delta.find(',') != std::string::npos) {
                std::fprintf(stderr, "not added to the report: row %zu (several readings)\n", row);
            } else {
                try {
                    ReadReportOptions(options, evaluation->setup);
                    ComputationState state = evaluation->state;
                    state.m_gt = ReadDecimal(ShowDecimal(evaluation->gt)).value_or(evaluation->gt);
                    state.m_beamFactor = evaluation->result.beamFactor;
                    UtcStamp stamp;
                    stamp.UpdateUtcStamp(FixedTime(measured.value_or(runTime)));
                    AppendEntryToReport(o.report, TestEntry(evaluation->setup, state, stamp.Text(),
                                                            evaluation->fluxTimeStamp));
                } catch (const UsageError& e) {
                    rowError = e.what();
                    evaluation.reset();
                }
            }
        }

        line.clear();
        if (!rowError.empty()) {
            ++errors;
        }
        if (jsonl) {
            nlohmann::ordered_json out;
            out["row"] = row;
            out["id"] = Latin1ToUtf8(cell(kId));
            out["source"] = evaluation ? SourceOption(evaluation->setup.m_source) : cell(kSource);
            if (evaluation) {
                out["gt"] = FloatJson(evaluation->gt);
                out["gt_display"] = ShowDecimal(evaluation->gt);
                out["beam_factor"] = FloatJson(evaluation->result.beamFactor);
                out["flux_interval"] =
                    evaluation->setup.m_source == kSourceSolar
                        ? nlohmann::ordered_json(evaluation->state.m_fluxInterval)
                        : nlohmann::ordered_json();
                out["warnings"] = Joined(evaluation->judged.warnings);
            } else {
                out["gt"] = nullptr;
                out["gt_display"] = "";
                out["beam_factor"] = nullptr;
                out["flux_interval"] = nullptr;
                out["warnings"] = "";
            }
            out["error"] = Latin1ToUtf8(rowError);
            nlohmann::ordered_json steps = nlohmann::ordered_json::object();
            if (evaluation) {
                for (const GtStep& step : evaluation->result.steps) {
                    steps[step.name] = DoubleJson(step.value);
                }
            }
            out["steps"] = steps;
            line = out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            line += '\n';
        } else {
            line += std::to_string(row);
            line += ',';
            AppendCsvField(line, cell(kId));
            line += ',';
            AppendCsvField(line,
                           evaluation ? SourceOption(evaluation->setup.m_source) : cell(kSource));
            line += ',';
            if (evaluation) {
                AppendGeneral(line, evaluation->gt, 9);
                line += ',';
                AppendGeneral(line, evaluation->gt, 6);
                line += ',';
                AppendGeneral(line, evaluation->result.beamFactor, 9);
                line += ',';
                if (evaluation->setup.m_source == kSourceSolar) {
                    line += std::to_string(evaluation->state.m_fluxInterval);
                }
                line += ',';
                AppendCsvField(line, Joined(evaluation->judged.warnings));
            } else {
                line += ",,,,";
            }
            line += ',';
            AppendCsvField(line, rowError);
            line += '\n';
        }
        // Whole rows only: an interrupt lands between two of them.
        if (std::fwrite(line.data(), 1, line.size(), output.handle) != line.size()) {
            throw FileError("cannot write " +
                            (o.output.empty() ? std::string("the output") : o.output) + ": " +
                            std::strerror(errno));
        }
        progress.Update(row, errors);
    }
    system::CatchInterrupt(nullptr);
    progress.Update(row, errors, true);
    progress.Clear();
    if (std::fflush(output.handle) != 0 || std::ferror(output.handle)) {
        throw FileError("cannot write " +
                        (o.output.empty() ? std::string("the output") : o.output) + ": " +
                        std::strerror(errno));
    }
    if (g_interrupted) {
        return kExitInterrupted;
    }
    if (reader.Failed()) {
        throw FileError("cannot read " + o.input + ": " + std::strerror(errno));
    }
    return errors ? kExitBadInput : kExitOk;
}

} // namespace qlr::cli
