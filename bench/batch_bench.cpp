// A campaign of 10^6 mixed Sun, Moon and Cas-A rows: the bare computation loop over the
// rows (the three computations alone) against quillary-cli batch from a file to
// /dev/null, timed in the same run. Target: the batch within 2.5 times the bare loop.

#include "gt/g_over_t.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::int32_t source;
    std::int32_t frequency;
    float delta;
    std::int32_t elevation;
};

std::vector<Row> Rows(std::size_t count) {
    std::vector<Row> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto source = static_cast<std::int32_t>(i % 3);
        const float delta = source == 0 ? 19.0f : source == 1 ? 1.0f : 0.6f;
        rows.push_back({source, 2000 + static_cast<std::int32_t>(i % 97) * 10,
                        delta + static_cast<float>(i % 13) * 0.01f,
                        20 + static_cast<std::int32_t>(i % 50)});
    }
    return rows;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000000;
    if (argc < 2) {
        std::fprintf(stderr, "usage: qlr_batch_bench QUILLARY_CLI [ROWS]\n");
        return 2;
    }
    const std::vector<Row> rows = Rows(count);
    const std::string file = "/tmp/qlr_batch_bench.csv";
    {
        std::ofstream out(file);
        out << "source,delta,frequency,elevation,flux_1415,flux_2695,flux_2800,flux_4995,"
               "flux_8800,flux_15400,year\n";
        const char* names[] = {"sun", "moon", "cass-a"};
        for (const Row& r : rows) {
            out << names[r.source] << ',' << r.delta << ',' << r.frequency << ',' << r.elevation;
            out << (r.source == 0 ? ",100,120,125,150,250,550" : ",,,,,,") << ",2026\n";
        }
    }

    auto start = std::chrono::steady_clock::now();
    double sum = 0.0;
    for (const Row& r : rows) {
        qlr::TestSetup setup;
        setup.m_source = r.source;
        setup.m_frequency = r.frequency;
        setup.m_noiseDelta = r.delta;
        setup.m_elevation = r.elevation;
        const qlr::GtResult result = r.source == 0   ? qlr::ComputeSolarGt(setup, 1, 100, 120)
                                     : r.source == 1 ? qlr::ComputeLunarGt(setup)
                                                     : qlr::ComputeCassAGt(setup, 2026);
        sum += result.gt;
    }
    const double bare = Seconds(start);

    start = std::chrono::steady_clock::now();
    const std::string command = std::string(argv[1]) + " batch " + file + " > /dev/null";
    const int status = std::system(command.c_str());
    const double batch = Seconds(start);
    std::remove(file.c_str());

    std::printf("rows: %zu (checksum %.3f)\n", count, sum);
    std::printf("bare computation loop: %.3f s\n", bare);
    std::printf("quillary-cli batch, file to /dev/null: %.3f s (exit %d)\n", batch, status);
    std::printf("ratio: %.2f (target 2.5 or less)\n", bare > 0 ? batch / bare : 0.0);
    return 0;
}
