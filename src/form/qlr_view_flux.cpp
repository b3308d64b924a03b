// The flux commands: download or reuse NOAA's file and fill the six flux fields.

#include "qlr_view.h"
#include "qt_layer/message_box.h"

namespace qlr {

// Logs the message under the stamp as it stands, so callers wanting the present time update the
// stamp first. The form shows the new text at the next UpdateData(false).
void CQLRView::PostStatus(const std::string& message) {
    m_log.PostStatus(message, m_stamp);
    m_status = m_log.Text();
}

void CQLRView::LogStatus(const std::string& line) {
    UpdateData(true); // typed text is kept, as every command here keeps it
    PostStatus(line + " ");
    UpdateData(false);
}

// Which file is used is settled beforehand by PrepareCurrent or PreparePrevious; a station click
// calls this without either. Notices are posted ahead of the result, each with a fresh stamp.
void CQLRView::RetrieveSolarFlux() {
    UpdateData(true);
    const FluxRetrieval::Outcome outcome = m_flux.RetrieveSolarFlux(m_test, m_calc);
    for (const std::string& notice : outcome.notices) {
        m_stamp.UpdateUtcStamp(m_clock);
        PostStatus(notice + " ");
    }
    switch (outcome.result) {
    case FluxRetrieval::Result::DownloadFailed:
        m_stamp.UpdateUtcStamp(m_clock);
        PostStatus(msg::kFluxNotUpdated + outcome.reason + " ");
        m_messages.Show(msg::kCantReachNoaa, qt_layer::MbButtons::Ok, qt_layer::MbIcon::Warning,
                        outcome.reason);
        UpdateData(false);
        return;
    case FluxRetrieval::Result::NotCurrent:
        m_stamp.UpdateUtcStamp(m_clock);
        PostStatus(msg::kFluxNotUpdated + outcome.reason + " ");
        m_messages.Show(outcome.reason, qt_layer::MbButtons::Ok, qt_layer::MbIcon::Warning);
        UpdateData(false);
        return;
    case FluxRetrieval::Result::FileMissing:
        m_messages.Show(msg::kCantFindPrevious, qt_layer::MbButtons::Ok);
        return; // the form is not shown again
    case FluxRetrieval::Result::Parsed:
        m_stamp.UpdateUtcStamp(m_clock);
        PostStatus(outcome.statusLine);
        UpdateData(false);
        // Emitted after the form is refreshed, so listeners find the members and the fields in
        // agreement.
        emit fluxRetrieved();
        return;
    }
}

void CQLRView::OnGetCurrentSolarFlux() {
    m_stamp.UpdateUtcStamp(m_clock);
    PostStatus(msg::kGoingToNoaa);
    // Has to precede RetrieveSolarFlux, which carries out the retrieval prepared here.
    m_flux.PrepareCurrent();
    RetrieveSolarFlux();
    UpdateData(false);
}

void CQLRView::OnUsePreviousFluxFile() {
    m_stamp.UpdateUtcStamp(m_clock);
    PostStatus(msg::kLoadingPrevious);
    m_flux.PreparePrevious();
    RetrieveSolarFlux();
    UpdateData(false);
}

void CQLRView::UseRadioFlux(const FluxChoice& choice, const std::string& fileText) {
    // Reads typed text into the members first; otherwise the UpdateData(false) below would
    // overwrite it with older values.
    UpdateData(true);
    const std::string line = m_flux.UseRadioValues(choice, fileText, m_test, m_calc);
    m_stamp.UpdateUtcStamp(m_clock);
    PostStatus(line);
    UpdateData(false);
    emit fluxRetrieved();
}

// Each click re-reads the file for that observatory, also on the radio already checked.
void CQLRView::SelectStation(std::int32_t station) {
    // RetrieveSolarFlux begins by reading the form, station radios included, so the checked radio
    // has to match the station set here.
    m_test.m_station = station;
    RetrieveSolarFlux();
}

void CQLRView::OnLearmonth() {
    SelectStation(kStationLearmonth);
}
void CQLRView::OnSanVito() {
    SelectStation(kStationSanVito);
}
void CQLRView::OnSagHill() {
    SelectStation(kStationSagHill);
}
void CQLRView::OnPenticton() {
    SelectStation(kStationPenticton);
}
void CQLRView::OnPalehua() {
    SelectStation(kStationPalehua);
}

} // namespace qlr
