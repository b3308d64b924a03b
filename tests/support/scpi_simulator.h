#pragma once

// A simulated bench instrument on 127.0.0.1: it answers *IDN?, SYST:ERR? from its error
// queue and each other query from a script of answers, and can stall, answer garbage or an
// SCPI error, hang up mid-series, greet before it is asked, answer a set-up command, send
// two lines for one query, send a late line unasked, or refuse a command (an error in its
// queue).

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qlr::test_support {

class ScpiSimulator {
public:
    struct Script {
        std::string idn = "Quillary Test,Simulated Analyser,0001,1.0";
        std::vector<std::string> answers;        // to the reading queries, in order
        int stallAfter = -1;                     // stop answering after this many answers
        int closeAfter = -1;                     // hang up after this many answers
        std::string greeting;                    // a line sent on connecting, before any query
        bool answersSetup = false;               // answers "1" to a command that is not a query
        bool twoLines = false;                   // each reading's answer sent twice
        std::string refused;                     // this command puts -113 in the error queue
        std::string noError = "+0,\"No error\""; // SYST:ERR?'s answer with an empty queue
        // A query followed by ";*OPC?" is answered "value;1", or (opcLine) the value and then
        // "1" on a line of its own, or (ignoresOpc) the value alone, as an instrument that
        // cannot append *OPC?'s answer.
        bool opcLine = false;
        bool ignoresOpc = false;
        int sweepMs = 0;      // how long each reading's answer takes
        std::string lateLine; // sent lateMs after each reading's answer, unasked
        int lateMs = 100;
        // When set, each reading query is answered by it (after the scripted answers).
        std::function<std::string()> live;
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
