#pragma once

// What the chart windows share: the chart, its data as a table (for screen readers and
// for copying), a note below the chart, export as PNG and SVG, and colours that follow a
// dark or a light desktop theme. Non-modal and resizable; the data comes from the core.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace qlr::qt_layer {
class FileDialogService;
class MessageBoxService;
} // namespace qlr::qt_layer

namespace qlr::charts {

// A dialog to assistive tools (a window of its own with a title), never modal.
class ChartWindow : public QDialog {
public:
    ChartWindow(const QString& title, qt_layer::FileDialogService& files,
                qt_layer::MessageBoxService& messages, QWidget* parent = nullptr);

    QChart* Chart() const { return m_chart; }
    QChartView* View() const { return m_view; }
    QTableWidget* Table() const { return m_table; }
    QLabel* Note() const { return m_note; }
    QTabWidget* Tabs() const { return m_tabs; }

    // The chart as a picture; false with the reason when the file cannot be written.
    // size: the chart's size in the file; empty: as shown (the export size box).
    bool ExportPng(const QString& path, QString* error = nullptr, QSize size = {}) const;
    bool ExportSvg(const QString& path, QString* error = nullptr, QSize size = {}) const;
    // The size the export size box chooses (empty: as shown).
    QSize ExportSize() const;
    QComboBox* ExportSizeBox() const { return m_exportSize; }
    // The data table as tab-separated text, header first.
    QString DataText() const;

protected:
    // Refills the table: a header and rows of texts.
    void SetTable(const QStringList& header, const std::vector<QStringList>& rows);
    void SetNote(const QString& text);
    // Dark desktops get the dark chart theme; the series colours are set again after.
    void ApplyTheme();
    virtual void Restyle() {}
    bool IsDark() const;
    void changeEvent(QEvent* event) override;

private:
    // Asks for a file name, adds the suffix when the user typed none, and exports.
    void Export(const QString& suffix);

    qt_layer::FileDialogService& m_files;
    qt_layer::MessageBoxService& m_messages;
    QChart* m_chart;
    QChartView* m_view;
    QTableWidget* m_table;
    QTabWidget* m_tabs;
    QLabel* m_note;
    QComboBox* m_exportSize = nullptr;
};

} // namespace qlr::charts
