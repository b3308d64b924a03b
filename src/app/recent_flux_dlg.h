#pragma once

// "Solar flux of recent days": NOAA's solar radio data (kept as noaaradio.txt) as a table
// of days by observatory; Download fetches a new issue, and "Use these values" puts the
// chosen day's values of an observatory (or of the observation nearest to now) into the
// form's flux fields.

#include "flux/flux_choice.h"
#include "flux/radio_data.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qlr {

class Clock;
class Downloader;
namespace qt_layer {
class MessageBoxService;
}

inline constexpr char kRecentFluxTitle[] = "Solar flux of recent days";
inline constexpr char kNearestToNow[] = "Nearest to now";
// The day choice that lets "Nearest to now" search every day (the evening before too).
inline constexpr char kAnyDay[] = "Any day";

class CRecentFluxDlg : public QDialog {
    Q_OBJECT
public:
    // frequencyMHz gives the form's test frequency: "nearest" needs both values of its pair.
    CRecentFluxDlg(Downloader& downloader, qt_layer::MessageBoxService& messages,
                   const Clock& clock, std::function<std::int32_t()> frequencyMHz,
                   QWidget* parent = nullptr);

    QTableWidget* Table() const { return m_table; }
    QComboBox* Day() const { return m_day; }
    QComboBox* Observatory() const { return m_observatory; }
    QPushButton* DownloadButton() const { return m_download; }
    QPushButton* UseButton() const { return m_use; }
    QLabel* Issue() const { return m_issue; }

    // Reads noaaradio.txt again and shows it.
    void Reload();
    void FitToTable();

signals:
    void used(const FluxChoice& choice, const std::string& fileText);
    // A line for the form's status log (a failed download).
    void statusLine(const QString& line);

private:
    void ShowData(std::optional<RadioData> data, std::string text, const std::string& reason);
    void OnDownload();
    void OnUse();
    void OnRowSelected();

    Downloader& m_downloader;
    qt_layer::MessageBoxService& m_messages;
    const Clock& m_clock;
    std::function<std::int32_t()> m_frequencyMHz;
    QLabel* m_issue = nullptr;
    QTableWidget* m_table = nullptr;
    QComboBox* m_day = nullptr;
    QComboBox* m_observatory = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_use = nullptr;
    std::optional<RadioData> m_data;
    std::string m_text;
};

} // namespace qlr
