#pragma once

// A simulated bench instrument on 127.0.0.1: it answers *IDN? and each query from a script
// of answers, and can stall, answer garbage or an SCPI error, or hang up mid-series.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qlr::test_support {

class ScpiSimulator {
public:
    struct Script {
        std::string idn = "Quillary Test,Simulated Analyser,0001,1.0";
        std::vector<std::string> answers; // to the reading queries, in order
        int stallAfter = -1;              // stop answering after this many answers
        int closeAfter = -1;              // hang up after this many answers
    };

    explicit ScpiSimulator(Script script);
    ~ScpiSimulator();
    ScpiSimulator(const ScpiSimulator&) = delete;
    ScpiSimulator& operator=(const ScpiSimulator&) = delete;

    int Port() const { return port_; }
    // Every line the instrument was sent, in order.
    std::vector<std::string> Received() const;

private:
    void Serve();
    void Talk(int client);

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::thread thread_;
};

} // namespace qlr::test_support
