#include "batch_command.h"

#include "batch_rows.h"

#include "cli_support.h"
#include "csv_reader.h"
#include "gt/conversions.h"
#include "gt/messages.h"
#include "gt_command.h"
#include "gt_evaluation.h"
#include "report/report_file.h"
#include "report/report_record.h"
#include "report/report_text.h"
#include "report/utc_stamp.h"
#include "system/clock.h"
#include "system/system.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace qlr::cli {
namespace {

// A named file, or the standard stream for "-" or no name; closed when it was opened here.
struct File {
    File(const std::string& name, const char* mode, std::FILE* standard, const char* verb)
        : handle(name.empty() || name == "-" ? standard
                                             : system::OpenFile(system::Utf8Path(name), mode)),
          owned(handle != standard) {
        if (!handle) {
            throw FileError(std::string(verb) + " " + name + ": " + system::ErrorText(errno));
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (owned) {
            std::fclose(handle);
        }
    }
    std::FILE* handle;
    bool owned;
};

constexpr std::size_t kOutputBlock = 1 << 16;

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

int RunBatch(const BatchOptions& o) {
    CatchStopSignals();
    File input(o.input, "rb", stdin, "cannot read");
    // The campaign is never written over: an output or a report that is the input file,
    // whatever name or link leads to it, is refused before anything is written.
    if (!o.output.empty() && o.output != "-" &&
        system::SameFile(input.handle, system::Utf8Path(o.output))) {
        throw UsageError("batch: --output: '" + o.output + "' is the input file");
    }
    if ((o.output.empty() || o.output == "-") && system::SameFile(input.handle, stdout)) {
        throw UsageError("batch: the standard output is the input file");
    }
    if (!o.report.empty()) {
        RequireOneLine("--report", o.report); // line 3 of a new report names the file
        if (system::SameFile(input.handle, system::Utf8Path(o.report))) {
            throw UsageError("batch: --report: '" + o.report + "' is the input file");
        }
    }
    std::optional<FluxInput> sharedFlux;
    if (!o.fluxFile.empty()) {
        sharedFlux = ReadFluxInput(o.fluxFile);
    }
    // Refused before any row when wrong.
    StationOrNearest(o.station);
    FluxDayOption(o.fluxDay);

    CsvReader reader(input.handle);
    std::vector<std::string_view> cells; // valid until the next record is read
    std::string error;
    if (!reader.Next(cells, error)) {
        if (g_stopSignal) {
            return StopStatus();
        }
        if (reader.Failed()) {
            throw FileError("cannot read " + o.input + ": " + system::ErrorText(errno));
        }
        throw UsageError("batch: the input has no header line");
    }
    if (!error.empty()) {
        throw UsageError("batch: header: " + error);
    }
    const BatchColumns columns = BatchColumns::FromHeader(cells);

    File output(o.output, "wb", stdout, "cannot write");
    // Rows are gathered here and written whole, past signals and partial writes; with a
    // report each row is written at once, so the output never lags the report's entries.
    std::string pending;
    const auto flush = [&] {
        if (!system::WriteAll(output.handle, pending)) {
            throw FileError("cannot write " +
                            (o.output.empty() ? std::string("the output") : o.output) + ": " +
                            system::ErrorText(errno));
        }
        pending.clear();
    };
    const bool jsonl = o.format == "jsonl";
    if (!jsonl) {
        pending += sharedFlux ? kCsvHeaderWithFlux : kCsvHeader;
    }

    Progress progress(o.progress == "always" ||
                      (o.progress == "auto" && system::IsTerminal(stderr)));
    const std::int64_t runTime = SystemClock().NowUtcSeconds();
    EvaluationContext context;
    context.sharedFluxFile = sharedFlux ? &*sharedFlux : nullptr;
    // What a row leaves empty; a row without a year takes its own time's year (its time
    // column, else the run's, as the report entries take it).
    GtOptions defaults;
    defaults.station = o.station;
    defaults.fluxDay = o.fluxDay;
    defaults.year = o.year;
    defaults.fluxPair = o.fluxPair;
    defaults.groundStation = o.groundStation;
    GtOptions options = defaults;
    ReadOptionTexts readTexts;
    context.readTexts = &readTexts;
    // An option whose column the header lacks keeps its default on every row.
    using Read = ReadOptionTexts;
    for (const auto& [column, option] :
         {std::pair{kAntenna, Read::kAntenna}, std::pair{kSize, Read::kSize},
          std::pair{kElevation, Read::kElevation}, std::pair{kFrequency, Read::kFrequency},
          std::pair{kMoonFraction, Read::kMoonFraction}, std::pair{kBfPrime, Read::kBfPrime},
          std::pair{kBfCass, Read::kBfCass}, std::pair{kYear, Read::kYear},
          std::pair{kStation, Read::kStation}}) {
        readTexts.entries[option].fixed = !columns.Has(column);
    }
    std::string wrongReadings;  // said without an exception: a campaign may have many
    GtEvaluation rowEvaluation; // every row's in turn, in the same memory
    context.wrongReadings = &wrongReadings;

    // With a report, entries are made durable in groups (at most every 50 ms or 256
    // entries, and whenever the input would wait), and a group's rows are written only
    // after it: the output never has a row whose entry is not durable.
    std::optional<ReportAppender> appender;
    std::string reportHeader;
    if (!o.report.empty()) {
        const std::filesystem::path path = system::Utf8Path(o.report);
        appender.emplace(path);
        reportHeader = ReportHeader(system::Utf8Name(path.filename()));
    }
    std::chrono::steady_clock::time_point groupStart;
    std::vector<std::size_t> entryRows; // where each row of the group with an entry starts
    const auto commit = [&] {
        if (appender && appender->Pending()) {
            const FileWrite written = appender->Commit();
            if (!written.ok) {
                // The rows up to the first entry that did not stand (a full disk): no row
                // without its entry.
                const auto kept = static_cast<std::size_t>(written.kept);
                pending.resize(kept < entryRows.size() ? entryRows[kept] : pending.size());
                flush();
                throw FileError("cannot write " + o.report + ": " + written.reason);
            }
        }
        entryRows.clear();
        flush();
    };
    constexpr int kGroupEntries = 256;
    constexpr auto kGroupTime = std::chrono::milliseconds(50);

    std::size_t row = 0;
    std::size_t errors = 0;
    // Before the input may wait, what is pending is made durable and written; a signal that
    // came meanwhile ends the run before the wait.
    while (!g_stopSignal && (reader.HasBuffered() || (commit(), !g_stopSignal)) &&
           reader.Next(cells, error)) {
        if (g_stopSignal) {
            break; // the record may have been cut short by the interrupted read
        }
        ++row;
        GtEvaluation* evaluation = nullptr; // the row's, when it computed
        std::string rowError = error;
        if (rowError.empty() && cells.size() != columns.Width()) {
            rowError = "line " + std::to_string(reader.Line()) + ": " +
                       std::to_string(cells.size()) + " cells where the header has " +
                       std::to_string(columns.Width());
        }
        std::optional<std::int64_t> measured;
        if (rowError.empty()) {
            try {
                columns.Options(cells, defaults, options);
                measured = columns.Time(cells);
                context.testTimeUtc = measured.value_or(runTime);
                wrongReadings.clear();
                if (rowEvaluation.Evaluate(options, context)) {
                    evaluation = &rowEvaluation;
                } else {
                    rowError = Printable(wrongReadings);
                }
            } catch (const CliError& e) {
                rowError = Printable(e.text);
            }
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
            } else {
                try {
                    Evaluation& e = evaluation->evaluation;
                    ReadReportOptions(options, e.input.setup);
                    const std::string utc = UtcAt(measured.value_or(runTime)).Text();
                    const std::int64_t writtenUtc = SystemClock().NowUtcSeconds();
                    const RecordLine record = [&](int index, std::int64_t reportSize) {
                        return TestRecordLine(e, utc, index, reportSize, writtenUtc);
                    };
                    if (!appender->Pending()) {
                        groupStart = std::chrono::steady_clock::now();
                        flush(); // the rows before the group (the header, rows in error)
                    }
                    const FileWrite written =
                        appender->Append(reportHeader, TestEntry(e, utc), record);
                    if (!written.ok) {
                        commit(); // the rows before it, with their durable entries
                        throw FileError("cannot write " + o.report + ": " + written.reason);
                    }
                    entryRows.push_back(pending.size());
                } catch (const UsageError& e) {
                    rowError = Printable(e.text);
                    evaluation = nullptr;
                }
            }
        }

        if (!rowError.empty()) {
            ++errors;
        }
        BatchRow out;
        out.number = row;
        out.id = columns.Cell(cells, kId);
        out.source = columns.Cell(cells, kSource);
        out.evaluation = evaluation;
        out.error = rowError;
        out.fluxColumns = sharedFlux.has_value();
        if (jsonl) {
            pending += JsonLine(out);
        } else {
            AppendCsvLine(pending, out);
        }
        // Whole rows only: a signal lands between two of them.
        if (appender && appender->Pending()) {
            if (appender->Pending() >= kGroupEntries ||
                std::chrono::steady_clock::now() - groupStart >= kGroupTime) {
                commit();
            }
        } else if (appender || pending.size() >= kOutputBlock) {
            flush();
        }
        progress.Update(row, errors);
    }
    commit();
    ReleaseStopSignals();
    progress.Update(row, errors, true);
    progress.Clear();
    if (g_stopSignal) {
        return StopStatus();
    }
    if (reader.Failed()) {
        throw FileError("cannot read " + o.input + ": " + system::ErrorText(errno));
    }
    return errors ? kExitBadInput : kExitOk;
}

} // namespace qlr::cli
