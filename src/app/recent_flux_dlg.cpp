/*
 * Shows the solar radio data kept on disk or just downloaded as a table, and lets the user pick a
 * day and an observatory from it. Reload and OnDownload both end in ShowData, which replaces the
 * data, the text and the table together. Selecting a row sets the two lists below the table, and
 * OnUse reads only those lists. The day and station numbers stored in the cells and list entries
 * tie the two together, so the displayed text is never parsed back. A successful choice leaves
 * through the "used" signal, with the text it came from.
 */
#include "recent_flux_dlg.h"

#include "flux/flux_retrieval.h"
#include "flux/radio_retrieval.h"
#include "gt/civil_time.h"
#include "qt_layer/message_box.h"
#include "qt_layer/paths.h"
#include "system/clock.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qlr {
namespace {

constexpr int kFixedColumns = 3; // day, observatory, observed

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CRecentFluxDlg::CRecentFluxDlg(Downloader& downloader, qt_layer::MessageBoxService& messages,
                               const Clock& clock, std::function<std::int32_t()> frequencyMHz,
                               QWidget* parent)
    : QDialog(parent), m_downloader(downloader), m_messages(messages), m_clock(clock),
      m_frequencyMHz(std::move(frequencyMHz)) {
    setWindowTitle(QString::fromLatin1(kRecentFluxTitle));
    auto* layout = new QVBoxLayout(this);

    m_issue = new QLabel(this);
    m_issue->setObjectName(QStringLiteral("issue"));
    // Its text is its accessible name (a label's by default); the role in the description.
    m_issue->setAccessibleDescription(QStringLiteral("NOAA issue"));
    m_issue->setWordWrap(true);
    layout->addWidget(m_issue);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("days"));
    m_table->setAccessibleName(QStringLiteral("Flux of recent days"));
    m_table->setAccessibleDescription(
        QStringLiteral("One row per day and observatory: the flux in solar flux units at the "
                       "six NOAA frequencies"));
    QStringList headings = {QStringLiteral("Day"), QStringLiteral("Observatory"),
                            QStringLiteral("Observed (UTC)")};
    // The headings follow the order of kFluxFrequenciesMHz; the flux cells are later placed by the
    // same position.
    for (const std::int32_t mhz : kFluxFrequenciesMHz) {
        headings << QStringLiteral("%1 MHz").arg(mhz);
    }
    m_table->setColumnCount(static_cast<int>(headings.size()));
    m_table->setHorizontalHeaderLabels(headings);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_table);

    auto* choice = new QFormLayout;
    m_day = new QComboBox(this);
    m_day->setObjectName(QStringLiteral("day"));
    m_day->setAccessibleName(QStringLiteral("Day"));
    m_observatory = new QComboBox(this);
    m_observatory->setObjectName(QStringLiteral("observatory"));
    m_observatory->setAccessibleName(QStringLiteral("Observatory"));
    for (std::int32_t s = 0; s < kStationCount; ++s) {
        // The station number is stored with the name: OnRowSelected finds the entry by it and
        // OnUse passes it on. The nearest-station entry below carries kNearestStation in its
        // place.
        m_observatory->addItem(QString::fromLatin1(kStationNames[s]), s);
    }
    m_observatory->addItem(QString::fromLatin1(kNearestToNow), kNearestStation);
    choice->addRow(QStringLiteral("&Day:"), m_day);
    choice->addRow(QStringLiteral("&Observatory:"), m_observatory);
    layout->addLayout(choice);

    auto* buttons = new QDialogButtonBox(this);
    m_download = buttons->addButton(QStringLiteral("Do&wnload"), QDialogButtonBox::ActionRole);
    m_download->setObjectName(QStringLiteral("download"));
    m_download->setAccessibleName(QStringLiteral("Download"));
    // The role only places the button: the box's accepted signal is not connected, so the dialog
    // closes on this button only if OnUse accepts.
    m_use = buttons->addButton(QStringLiteral("&Use these values"), QDialogButtonBox::AcceptRole);
    m_use->setObjectName(QStringLiteral("use"));
    m_use->setAccessibleName(QStringLiteral("Use these values"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setAccessibleName(QStringLiteral("Close"));
    layout->addWidget(buttons);

    connect(m_download, &QPushButton::clicked, this, &CRecentFluxDlg::OnDownload);
    connect(m_use, &QPushButton::clicked, this, &CRecentFluxDlg::OnUse);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &CRecentFluxDlg::OnRowSelected);
    // Comes last, because it fills the widgets made above.
    Reload();
}

void CRecentFluxDlg::FitToTable() {
    // Wide enough for every column and tall enough for the rows, within the screen.
    m_table->resizeColumnsToContents();
    // The frame, the scroll bar, the row header when shown, and the grid's last line.
    int width = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width() +
                (m_table->verticalHeader()->isVisible() ? m_table->verticalHeader()->width() : 0) +
                2;
    for (int c = 0; c < m_table->columnCount(); ++c) {
        width += m_table->columnWidth(c);
    }
    int height = 2 * m_table->frameWidth() + m_table->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < m_table->rowCount(); ++r) {
        height += m_table->rowHeight(r);
    }
    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // The dialog's own margins and the window frame aside, the screen's whole width.
    constexpr int kAroundTable = 48;
    // On a screen area of 1280 by 800 the table's minimum width is at most 1232 and its minimum
    // height lies between 320 and 480. Beyond that the table scrolls.
    m_table->setMinimumSize(std::min(width, screen.width() - kAroundTable),
                            std::clamp(height, 320, screen.height() * 6 / 10));
    adjustSize();
}

void CRecentFluxDlg::Reload() {
    RadioLoad load = LoadRadioData(qt_layer::PathOf(QStringLiteral(".")));
    // The last argument tests load.data, and the order in which arguments are evaluated is not
    // fixed. The test holds even after the move, since a moved-from optional still reports that it
    // has a value.
    ShowData(std::move(load.data), std::move(load.text),
             load.data ? std::string()
                       : "No days yet: Download fetches them (" + load.reason + ")");
}

void CRecentFluxDlg::ShowData(std::optional<RadioData> data, std::string text,
                              const std::string& reason) {
    m_data = std::move(data);
    m_text = std::move(text);
    // Old rows and days go first, so that a second load does not add to them. An emptied day list
    // has index -1, which OnUse checks.
    m_table->setRowCount(0);
    m_day->clear();
    // Data without a single day leaves nothing to use, so the button needs both.
    m_use->setEnabled(m_data.has_value() && !m_data->days.empty());
    if (!m_data) {
        m_issue->setText(Text(reason));
        FitToTable();
        return;
    }
    m_issue->setText(Text("NOAA solar radio data issued " + m_data->issued + ", " +
                          std::to_string(m_data->days.size()) + " days"));
    // Newest day first: the one a test of today or yesterday wants.
    for (auto day = m_data->days.rbegin(); day != m_data->days.rend(); ++day) {
        m_day->addItem(Text(DayText(day->dayNumber)), QVariant::fromValue(day->dayNumber));
        // Every column is an observation: Penticton's three each on a row.
        for (int column = 0; column < static_cast<int>(m_data->columns.size()); ++column) {
            const std::int32_t s = m_data->columns[static_cast<std::size_t>(column)].station;
            // A negative station has no name to show and would index kStationNames out of range.
            if (s < 0) {
                continue;
            }
            const int row = m_table->rowCount();
            m_table->insertRow(row);
            const std::int64_t observed = ObservedUtc(*m_data, *day, column);
            const auto cell = [&](int c, const std::string& value) {
                auto* item = new QTableWidgetItem(Text(value));
                // Each cell carries the day and the station, so any cell of a row is enough to
                // identify it.
                item->setData(Qt::UserRole, QVariant::fromValue(day->dayNumber));
                item->setData(Qt::UserRole + 1, s);
                if (c >= kFixedColumns) {
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                m_table->setItem(row, c, item);
            };
            cell(0, DayText(day->dayNumber));
            cell(1, kStationNames[s]);
            // Takes five characters from position 11, the part shown as the time of observation.
            // substr throws if the text is shorter than 11 characters.
            cell(2, UtcMinuteText(observed).substr(11, 5));
            const auto entries = RadioEntries(*m_data, *day, column);
            for (std::size_t i = 0; i < kFluxCount; ++i) {
                // The first flux goes to column 3, after the fixed ones, and flux i to column 3 +
                // i.
                cell(kFixedColumns + static_cast<int>(i), entries[i].text);
            }
        }
    }
    // This entry has no data attached, which is how OnUse tells it from a real day. It stands
    // last, so the newest day is the one preselected.
    m_day->addItem(QString::fromLatin1(kAnyDay));
    // New days (a download) may need wider columns: the window grows to show them all.
    FitToTable();
}

void CRecentFluxDlg::OnRowSelected() {
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    // Clearing the selection, as ShowData may do by removing the rows, leaves the lists as they
    // are.
    if (selected.isEmpty()) {
        return;
    }
    const QTableWidgetItem* item = selected.front();
    // This works one way only: changing a list afterwards does not move the selection in the
    // table, and the lists are what counts.
    m_day->setCurrentIndex(m_day->findData(item->data(Qt::UserRole)));
    m_observatory->setCurrentIndex(m_observatory->findData(item->data(Qt::UserRole + 1)));
}

void CRecentFluxDlg::OnDownload() {
    RadioLoad load = DownloadRadioData(m_downloader, qt_layer::PathOf(QStringLiteral(".")));
    // There are three outcomes. Data without a reason is simply shown; data with a reason is shown
    // after a warning; no data gives the warning, then whatever Reload finds on disk.
    if (!load.data || !load.reason.empty()) {
        // The copy already there stays; say why, then show what is kept.
        m_messages.Show(msg::kCantReachNoaa, qt_layer::MbButtons::Ok, qt_layer::MbIcon::Warning,
                        load.reason);
        emit statusLine(QString::fromStdString(msg::kCantReachNoaa + (": " + load.reason)));
        if (!load.data) {
            Reload();
            activateWindow();
            m_download->setFocus();
            return;
        }
    }
    ShowData(std::move(load.data), std::move(load.text), {});
    // Back to this window whatever the message boxes did with the focus.
    activateWindow();
    m_download->setFocus();
}

void CRecentFluxDlg::OnUse() {
    // The day list is empty, with index -1, when no data could be loaded.
    if (!m_data || m_day->currentIndex() < 0) {
        return;
    }
    // An entry without data becomes nullopt, meaning no particular day; a real one yields its day
    // number.
    const std::optional<std::int64_t> day = m_day->currentData().isValid()
                                                ? std::optional(m_day->currentData().toLongLong())
                                                : std::nullopt;
    const std::int32_t station = m_observatory->currentData().toInt();
    // The time and the frequency are asked for now, at the click, not when the dialog was opened.
    const FluxChoice choice =
        ChooseRadioFlux(*m_data, day, station, m_clock.NowUtcSeconds(), m_frequencyMHz());
    // The dialog stays open after a refusal, so another day or observatory can be tried.
    if (!choice.error.empty()) {
        m_messages.Show(choice.error, qt_layer::MbButtons::Ok, qt_layer::MbIcon::Warning);
        return;
    }
    // Sent before accept, while the dialog still holds the text that belongs to the choice.
    emit used(choice, m_text);
    accept();
}

} // namespace qlr
