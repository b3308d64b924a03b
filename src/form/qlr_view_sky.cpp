// The sky at the station: filling the elevation and the Moon's fraction, and the sky
// figures every Calculate hands to the evaluation.

#include "control_ids.h"
#include "gt/c_format.h"
#include "gt/conversions.h"
#include "qlr_view.h"
#include "qt_layer/message_box.h"
#include "qt_layer/settings.h"
#include "sky/sky.h"

#include <cmath>

namespace qlr {

namespace msg {
inline constexpr char kNoSite[] =
    "No station is set: Edit > Site... takes its latitude, longitude and height, from which "
    "Quillary computes where the source stands.";
} // namespace msg

namespace {

// Any value other than Moon or Cas A is named as the Sun.
const char* SourceName(std::int32_t source) {
    return source == kSourceMoon ? "Moon" : source == kSourceCassA ? "Cas A" : "Sun";
}

} // namespace

// Gives the figures for the source held in m_test, so callers read the form first. The result is
// empty when no site is set or SkyAt yields nothing.
std::optional<SkyFigures> CQLRView::SkyNow() const {
    const std::optional<qt_layer::settings::SiteSettings> site = qt_layer::settings::Site();
    if (!site) {
        return std::nullopt;
    }
    const std::optional<sky::Sky> now =
        sky::SkyAt({site->latitudeDeg, site->longitudeDeg, site->heightM},
                   static_cast<double>(m_clock.NowUtcSeconds()));
    if (!now) {
        return std::nullopt;
    }
    return sky::FiguresForSource(*now, m_test.m_source);
}

// An empty result with an empty `why` means that a field failed to convert and has shown its own
// message; in the other failures `why` holds the reason for the caller to show.
std::optional<hands_free::Subject> CQLRView::AutoTestSubjectNow(std::string& why) {
    why.clear();
    if (!UpdateData(true)) {
        return std::nullopt; // the field's own message was shown
    }
    const std::optional<qt_layer::settings::SiteSettings> site = qt_layer::settings::Site();
    if (!site) {
        why = msg::kNoSite;
        return std::nullopt;
    }
    if (m_test.m_antennaSize <= 0 || m_test.m_frequency <= 0) {
        why = "The antenna's size and the test frequency give its beamwidth: both must be above "
              "0";
        return std::nullopt;
    }
    // Taken from the antenna type and its field rather than from m_calc.m_beamFactor, which the
    // radio handlers set on a click and which would miss a later edit.
    const float beamFactor = m_test.m_antennaType == kAntennaPrimeFocus ? m_test.m_beamFactorPrime
                                                                        : m_test.m_beamFactorCass;
    const sky::Site station{site->latitudeDeg, site->longitudeDeg, site->heightM};
    const std::int32_t source = m_test.m_source;
    const sky::RefractionAir air = sky::RefractionAirOf(site->heightM, site->air);
    // Site, source and air are captured by value: the pointing function keeps describing this
    // setup even if the form or the settings change later, and it does not depend on the view.
    return hands_free::Subject{
        [station, source, air](double utc) { return sky::PointingAt(station, utc, source, air); },
        hands_free::BeamwidthDeg(beamFactor, m_test.m_frequency, m_test.m_antennaSize)};
}

void CQLRView::OnFillFromSky() {
    UpdateData(true);
    const std::optional<SkyFigures> sky = SkyNow();
    if (!sky) {
        m_messages.Show(msg::kNoSite, qt_layer::MbButtons::Ok, qt_layer::MbIcon::Information);
        return;
    }
    const std::int32_t source = m_test.m_source;
    std::string line =
        FormatC("Sky for the %s: azimuth %.1f, elevation %.1f (refracted %.1f) deg",
                SourceName(source), sky->azimuthDeg, sky->elevationDeg, sky->elevationRefractedDeg);
    if (source == kSourceMoon) {
        line +=
            FormatC(", fraction %.3f, distance %.0f km", sky->moonFraction, sky->moonDistanceKm);
    }
    // Below the horizon both the elevation and its remembered sky value stay as they were; the
    // status line gives the reason.
    if (!BelowHorizon(*sky)) {
        // The field holds whole degrees, rounded from the unrefracted elevation: 34.4 becomes 34
        // and 34.5 becomes 35.
        const auto elevation = static_cast<std::int32_t>(std::lround(sky->elevationDeg));
        m_test.m_elevation = elevation;
        // Remembered so that Calculate can tell a filled elevation from one changed since.
        m_skyElevation = elevation;
    } else {
        line += ": elevation not filled. " + BelowHorizonMessage(sky->elevationDeg);
    }
    if (source == kSourceMoon) {
        // As the field holds it, so that Calculate sees the same value.
        const std::optional<float> shown =
            ReadDecimal(ShowDecimal(static_cast<float>(sky->moonFraction)));
        m_test.m_moonFraction = shown.value_or(static_cast<float>(sky->moonFraction));
        m_skyFraction = m_test.m_moonFraction;
    }
    m_stamp.UpdateUtcStamp(m_clock);
    PostStatus(line + " ");
    UpdateData(false);
}

} // namespace qlr
