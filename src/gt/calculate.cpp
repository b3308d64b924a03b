#include "calculate.h"

#include "conversions.h"
#include "flux_interval.h"
#include "g_over_t.h"
#include "messages.h"

namespace qlr {

CalculateOutcome RunCalculate(const TestSetup& setup, ComputationState& state, std::int32_t year) {
    CalculateOutcome outcome;
    RefreshFluxValues(setup.m_fluxText, state.m_fluxValue);

    outcome.lowElevationWarning = setup.m_elevation <= msg::kLowElevationDeg;
    if (!setup.m_polarizationSet) {
        outcome.stopMessage = msg::kSelectPolarization;
        return outcome;
    }
    if (setup.m_antennaId.empty()) {
        outcome.stopMessage = msg::kEnterAntennaId;
        return outcome;
    }
    if (!setup.m_transmitterSet) {
        outcome.stopMessage = msg::kSelectTransmitter;
        return outcome;
    }

    if (setup.m_source == kSourceSolar) {
        SelectFluxInterval(state, setup.m_frequency);
        outcome.highlightInterval = state.m_fluxInterval;
        const FluxInterval pair = FluxIntervalPair(state.m_fluxInterval);
        if (state.m_fluxValue[static_cast<std::size_t>(pair.lowIndex)] == 0 ||
            state.m_fluxValue[static_cast<std::size_t>(pair.highIndex)] == 0) {
            outcome.stopMessage = msg::kEnterFlux;
            return outcome;
        }
        SolarGt(setup, state);
    } else if (setup.m_source == kSourceCassA) {
        CassAGt(setup, state, year);
    } else if (setup.m_source == kSourceMoon) {
        LunarGt(setup, state);
    }
    state.m_gtPending = 1;
    return outcome;
}

} // namespace qlr
