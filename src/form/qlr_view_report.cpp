// The report commands: add the pending test, close the report out, open reports.

#include "control_ids.h"
#include "form_colours.h"
#include "qlr_view.h"
#include "qt_layer/editor_launcher.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "report/report_text.h"
#include "shaded_edit.h"

#include <QFileInfo>
#include <QPushButton>

namespace qlr {
namespace {

// The filter of the "open previous report" dialog.
constexpr char kReportFilter[] = "QRP Files (*.qrp)";

std::string FailureText(const TestReport::WriteResult& result) {
    return msg::kCannotWriteReport + result.file + ": " + result.reason +
           (result.missing ? msg::kReportGoneStartsNew : "");
}

} // namespace

void CQLRView::OnAddTestToReport() {
    UpdateData(true);
    if (!m_calc.m_gtPending) {
        m_messages.Show(msg::kCalculateFirst, qt_layer::MbButtons::Ok);
        return;
    }
    if (const std::optional<std::string> problem = AntennaIdProblem(m_test.m_antennaId)) {
        // Refused before anything is written: the report could not read the entry back.
        m_messages.Show(msg::kShorterAntennaId + *problem + ".", qt_layer::MbButtons::Ok);
        return;
    }
    m_calc.m_gtPending = 0;
    // Named from the stamp as it stood before this command.
    const std::string target = m_report.BeginEntry(m_stamp);
    m_stamp.UpdateUtcStamp(m_clock);
    PostStatus(msg::kReportFileName + target + " ");
    // The record holds the evaluation of the figure, named as the entry names it.
    std::optional<Evaluation> recorded = m_evaluation;
    if (recorded) {
        TestSetup& setup = recorded->input.setup;
        setup.m_antennaId = m_test.m_antennaId;
        setup.m_polarization = m_test.m_polarization;
        setup.m_polarizationSet = m_test.m_polarizationSet;
        setup.m_transmitter = m_test.m_transmitter;
        setup.m_transmitterSet = m_test.m_transmitterSet;
    }
    const std::string utc = m_stamp.Text();
    const std::int64_t writtenUtc = m_clock.NowUtcSeconds();
    const RecordLine record = [&](int entry, std::int64_t reportSize) {
        return TestRecordLine(*recorded, utc, entry, reportSize, writtenUtc);
    };
    const TestReport::WriteResult written = m_report.AddEntry(
        TestEntry(m_test, m_calc, utc, m_flux.m_fluxFileTime), recorded ? &record : nullptr);
    if (!written.ok) {
        // Nothing was lost: the G/T waits to be added again.
        m_calc.m_gtPending = 1;
        UpdateData(false);
        m_messages.Show(FailureText(written), qt_layer::MbButtons::Ok);
        return;
    }
    PostStatus(msg::kTestDataAdded);
    UpdateData(false);
    emit reportWritten();
    m_gtEdit->SetBackgroundColor(colours::kLightGrey);
    m_viewReportButton->setEnabled(true);
    m_closeOutButton->setEnabled(true);
}

void CQLRView::OnCloseOutTestReport() {
    UpdateData(true);
    if (!m_report.m_reportOpen) {
        m_messages.Show(msg::kNoReport, qt_layer::MbButtons::Ok);
        return;
    }
    if (m_messages.Show(msg::kConfirmCloseOut, qt_layer::MbButtons::YesNo,
                        qt_layer::MbIcon::Stop) != qt_layer::MbAnswer::Yes) {
        return;
    }
    m_stamp.UpdateUtcStamp(m_clock);
    PostStatus(msg::kClosingReport);
    UpdateData(false);
    const TestReport::WriteResult written = m_report.CloseOut(m_stamp.Text());
    if (!m_report.m_reportOpen) {
        m_closeOutButton->setEnabled(false);
        m_addTestButton->setEnabled(false);
        m_viewReportButton->setEnabled(false);
    }
    if (!written.ok) {
        m_messages.Show(m_report.m_reportOpen ? FailureText(written) + msg::kReportStaysOpen
                                              : FailureText(written),
                        qt_layer::MbButtons::Ok);
    }
}

void CQLRView::OnViewReport() {
    if (!m_report.m_reportExists) {
        m_messages.Show(msg::kNoReport, qt_layer::MbButtons::Ok);
        return;
    }
    OpenInEditor(QString::fromStdString(m_report.ViewTarget()));
}

void CQLRView::OpenInEditor(const QString& file) {
    const qt_layer::EditorLauncher::Started started = m_editor.Open(file);
    if (!started.ok) {
        m_messages.Show(qt_layer::kEditorNotStarted + started.editor.toStdString() + " on " +
                            file.toStdString(),
                        qt_layer::MbButtons::Ok);
    }
}

// Any report, also one in another folder (passed with its full path); new reports are
// still written in the working folder.
void CQLRView::OnOpenPreviousTestReport() {
    const auto chosen = m_files.GetOpenFileName(QStringLiteral("Open previous test report"),
                                                QString(), QString::fromLatin1(kReportFilter));
    if (chosen) {
        // A name typed without its extension means the report of that name.
        OpenInEditor(QFileInfo(*chosen).suffix().isEmpty() ? *chosen + kReportExtension : *chosen);
    }
}

} // namespace qlr
