#pragma once

#include "gt/c_format.h"
#include "gt_command.h"
#include "hands_free/on_off_run.h"

#include <string>

namespace qlr::cli {

// A plan's default as the option shows it.
inline std::string Shown(double value) {
    return FormatC("%g", value);
}

// The options of "quillary-cli auto" as typed: the rotator, the analyser, the cycles, and
// gt's options for the figure (its --delta measured here, its time the cycles').
struct AutoOptions {
    std::string rotator;    // HOST[:PORT], rotctld's protocol
    std::string instrument; // HOST[:PORT], SCPI
    std::string preset;
    std::string setup;
    std::string query;
    std::string cycles;
    std::string readings = Shown(hands_free::Plan{}.readings);
    std::string offBeamwidths = Shown(hands_free::Plan{}.offBeamwidths);
    std::string deadbandDeg; // empty: a tenth of the beam, at most 0.2 degrees
    std::string azimuthRange;
    std::string settleS = Shown(hands_free::Plan{}.settleS);
    std::string moveTimeoutS = Shown(hands_free::Plan{}.moveTimeoutS);
    std::string timeoutMs = "5000";
    GtOptions gt;
};

// Points, reads and computes; FileError (exit 1) for a fault of the rotator, the analyser
// or the sky; 130/143 after SIGINT/SIGTERM with the antenna stopped and nothing written.
int RunAuto(const AutoOptions& options);

} // namespace qlr::cli
