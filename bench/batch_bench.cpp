// A campaign of 10^6 mixed Sun, Moon and Cas-A rows: a bare loop that reads the same CSV
// file and computes the three formulas, against quillary-cli batch from the file to
// /dev/null, timed in the same run. Target: the batch within 3 times the bare loop.

#include "gt/g_over_t.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

struct Row {
    std::int32_t source;
    std::int32_t frequency;
    float delta;
    std::int32_t elevation;
};

Row RowAt(std::size_t i) {
    const auto source = static_cast<std::int32_t>(i % 3);
    const float delta = source == 0 ? 19.0f : source == 1 ? 1.0f : 0.6f;
    return {source, 2000 + static_cast<std::int32_t>(i % 97) * 10,
            delta + static_cast<float>(i % 13) * 0.01f, 5 + static_cast<std::int32_t>(i % 60)};
}

std::int32_t Integer(const char* text) {
    std::int32_t value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// The bare loop reads the same file as the batch does: lines split at commas, the numbers
// converted, one of the three formulas per row.
double BareLoop(const std::string& file) {
    double sum = 0.0;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    char line[256];
    if (!std::fgets(line, sizeof line, in)) { // the header
        std::fclose(in);
        return sum;
    }
    while (std::fgets(line, sizeof line, in)) {
        char* cell[11];
        std::size_t cells = 0;
        for (char* p = line; cells < 11 && p; p = std::strchr(p, ',')) {
            if (*p == ',') {
                *p++ = '\0';
            }
            cell[cells++] = p;
        }
        qlr::TestSetup setup;
        setup.m_source = cell[0][0] == 's' ? 0 : cell[0][0] == 'm' ? 1 : 2;
        if (std::from_chars(cell[1], cell[2], setup.m_noiseDelta).ec != std::errc()) {
            continue; // a bad row
        }
        setup.m_frequency = Integer(cell[2]);
        setup.m_elevation = Integer(cell[3]);
        const std::int32_t year = Integer(cell[10]);
        const qlr::GtResult result =
            setup.m_source == 0 ? qlr::ComputeSolarGt(setup, 1, Integer(cell[4]), Integer(cell[5]))
            : setup.m_source == 1 ? qlr::ComputeLunarGt(setup)
                                  : qlr::ComputeCassAGt(setup, year);
        sum += result.gt;
    }
    std::fclose(in);
    return sum;
}

// The command through the shell, started with posix_spawn (no copy of this process).
int Run(const std::string& command) {
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double OwnCpuSeconds() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
}

// User and system time of the children that ended (the batch and its shell).
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000000;
    if (argc < 2) {
        std::fprintf(stderr, "usage: qlr_batch_bench QUILLARY_CLI [ROWS]\n");
        return 2;
    }
    const std::string file = "/tmp/qlr_batch_bench.csv";
    {
        // Row by row, never held: a child started from this process inherits its largest
        // resident set.
        std::ofstream out(file);
        out << "source,delta,frequency,elevation,flux_1415,flux_2695,flux_2800,flux_4995,"
               "flux_8800,flux_15400,year\n";
        const char* names[] = {"sun", "moon", "cass-a"};
        for (std::size_t i = 0; i < count; ++i) {
            const Row r = RowAt(i);
            // Some rows are bad (a delta that is no number), some warned (low elevation).
            out << names[r.source] << ',';
            if (i == 0 || i % 101 != 0) {
                out << r.delta;
            } else {
                out << "n/a";
            }
            out << ',' << r.frequency << ',' << r.elevation;
            out << (r.source == 0 ? ",100,120,125,150,250,550" : ",,,,,,") << ",2026\n";
        }
    }

    // CPU time (the machine's other load moves wall time by a third), seven runs of each
    // taken in turn; the ratio is the median of the seven pairs' ratios, so that a busy
    // moment of the machine decides neither side.
    constexpr int kRuns = 7;
    std::vector<double> bare;
    std::vector<double> batch;
    std::vector<double> ratios;
    double sum = 0.0;
    int status = 0;
    const std::string command = std::string(argv[1]) + " batch " + file + " > /dev/null";
    for (int run = 0; run < kRuns; ++run) {
        const double cpuBefore = OwnCpuSeconds();
        sum = BareLoop(file);
        bare.push_back(OwnCpuSeconds() - cpuBefore);
        const double childrenBefore = ChildrenCpuSeconds();
        status = Run(command);
        batch.push_back(ChildrenCpuSeconds() - childrenBefore);
        ratios.push_back(bare.back() > 0 ? batch.back() / bare.back() : 0.0);
    }
    std::remove(file.c_str());
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);

    std::printf("rows: %zu (checksum %.3f)\n", count, sum);
    std::printf("bare loop reading the file and computing: %.3f s of CPU (median of %d)\n",
                Median(bare), kRuns);
    std::printf("quillary-cli batch, file to /dev/null: %.3f s of CPU (median of %d, exit %d)\n",
                Median(batch), kRuns, status);
    std::printf("quillary-cli batch, largest resident set: %ld kB\n", usage.ru_maxrss);
    std::printf("ratio: %.2f (median of the runs' ratios; target 3 or less)\n", Median(ratios));
    return 0;
}
