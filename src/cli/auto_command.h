#pragma once

#include "gt_command.h"

#include <string>

namespace qlr::cli {

// The options of "quillary-cli auto" as typed: the rotator, the analyser, the cycles, and
// gt's options for the figure (its --delta measured here, its time the cycles').
struct AutoOptions {
    std::string rotator;    // HOST[:PORT], rotctld's protocol
    std::string instrument; // HOST[:PORT], SCPI
    std::string preset;
    std::string setup;
    std::string query;
    std::string cycles;
    std::string readings = "5";
    std::string offBeamwidths = "3";
    std::string deadbandDeg = "0.2";
    std::string settleS = "2";
    std::string moveTimeoutS = "120";
    std::string timeoutMs = "5000";
    GtOptions gt;
};

// Points, reads and computes; FileError (exit 1) for a fault of the rotator, the analyser
// or the sky; 130/143 after SIGINT/SIGTERM with the antenna stopped and nothing written.
int RunAuto(const AutoOptions& options);

} // namespace qlr::cli
