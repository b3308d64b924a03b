/*
 * Builds a chart window's frame and carries its content out as pictures or text. A derived window
 * draws into Chart(), then passes its rows to SetTable and its remarks to SetNote. DataText reads
 * back from the table widget, so the copied text matches the data tab. Both exports render the
 * view and paint the note in a band beneath it; Export picks between them and shows their error
 * text. A palette change runs ApplyTheme, which ends in the virtual Restyle, where a derived
 * window sets its own colours.
 */
#include "chart_window.h"

#include "qt_layer/tool_window.h"

#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qlr::charts {

// Members are initialised in the order the class declares them, so m_chart must stay declared
// ahead of m_view, which is built from it and takes ownership of it. The ApplyTheme call at the
// end reaches only the empty base Restyle, since a virtual call in a constructor does not go down
// to the derived class; a derived window must style its series itself once they are added.
ChartWindow::ChartWindow(const QString& title, qt_layer::FileDialogService& files,
                         qt_layer::MessageBoxService& messages, QWidget* parent)
    : QDialog(parent, Qt::Window), m_files(files), m_messages(messages), m_chart(new QChart),
      m_view(new QChartView(m_chart)), m_table(new QTableWidget), m_tabs(new QTabWidget),
      m_note(new QLabel) {
    setWindowTitle(title);
    setAccessibleName(title);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setAccessibleName(title + QStringLiteral(" chart"));
    m_view->setMinimumSize(480, 320);
    m_table->setAccessibleName(title + QStringLiteral(" data"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_note->setWordWrap(true);
    m_note->setAccessibleName(QStringLiteral("Notes"));
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* chartPage = new QWidget;
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->addWidget(m_view, 1);
    chartLayout->addWidget(m_note);
    m_tabs->addTab(chartPage, QStringLiteral("&Chart"));
    m_tabs->addTab(m_table, QStringLiteral("&Data"));

    auto* png = new QPushButton(QStringLiteral("Export &PNG..."));
    auto* svg = new QPushButton(QStringLiteral("Export &SVG..."));
    auto* copy = new QPushButton(QStringLiteral("Copy d&ata"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    png->setAccessibleName(QStringLiteral("Export as PNG"));
    svg->setAccessibleName(QStringLiteral("Export as SVG"));
    copy->setAccessibleName(QStringLiteral("Copy data"));
    close->setAccessibleName(QStringLiteral("Close chart"));
    // Exports as shown, or at a size for a report page or a slide.
    m_exportSize = new QComboBox;
    m_exportSize->setAccessibleName(QStringLiteral("Export size"));
    // A default QSize is invalid (-1 by -1), and that is the mark for "as shown": both exports
    // test isValid() before they use a size.
    m_exportSize->addItem(QStringLiteral("As shown"), QSize());
    for (const QSize size : {QSize(1200, 800), QSize(1600, 1000), QSize(2400, 1500)}) {
        m_exportSize->addItem(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()), size);
    }
    auto* sizeLabel = new QLabel(QStringLiteral("Export si&ze:"));
    sizeLabel->setBuddy(m_exportSize);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(png);
    buttons->addWidget(svg);
    buttons->addWidget(sizeLabel);
    buttons->addWidget(m_exportSize);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(760, 560);

    connect(png, &QPushButton::clicked, this, [this] { Export(QStringLiteral("png")); });
    connect(svg, &QPushButton::clicked, this, [this] { Export(QStringLiteral("svg")); });
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(DataText()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The same commands from the chart's context menu.
    for (QPushButton* button : {png, svg, copy}) {
        // The action clicks the button instead of calling the export itself, so menu and button
        // cannot drift apart. The mnemonic mark is taken out of the text: "Copy d&ata" becomes
        // "Copy data".
        auto* action = new QAction(button->text().remove(QLatin1Char('&')), m_view);
        connect(action, &QAction::triggered, button, &QPushButton::click);
        m_view->addAction(action);
    }
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    qt_layer::UseToolWindowKeys(this);
    ApplyTheme();
}

bool ChartWindow::IsDark() const {
    // Lightness runs from 0 to 255, so a window background in the lower half counts as dark.
    return palette().color(QPalette::Window).lightness() < 128;
}

void ChartWindow::ApplyTheme() {
    // Setting a theme replaces the colours of the series already in the chart, so Restyle has to
    // follow it, not precede it.
    m_chart->setTheme(IsDark() ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    Restyle();
}

void ChartWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        ApplyTheme();
    }
    QDialog::changeEvent(event);
}

void ChartWindow::SetTable(const QStringList& header, const std::vector<QStringList>& rows) {
    // Deletes the old items and the header labels too, so the labels are set again on every
    // refill. A row may be shorter than the header, which leaves cells without an item, but it
    // should not be longer.
    m_table->clear();
    m_table->setColumnCount(static_cast<int>(header.size()));
    m_table->setHorizontalHeaderLabels(header);
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < row.size(); ++c) {
            m_table->setItem(r, c, new QTableWidgetItem(row[c]));
        }
    }
}

void ChartWindow::SetNote(const QString& text) {
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
    // Assistive tools read the note itself, not only that there is one.
    m_note->setAccessibleName(text.isEmpty() ? QStringLiteral("Notes") : text);
}

// Header and rows are joined with tabs and line breaks, with a final line break: columns A and B
// with one row 1, 2 give "A\tB\n1\t2\n". Texts are not quoted, so a cell must hold no tab or line
// break of its own. Each column needs a header item, which SetTable provides.
QString ChartWindow::DataText() const {
    QStringList lines;
    QStringList header;
    for (int c = 0; c < m_table->columnCount(); ++c) {
        header << m_table->horizontalHeaderItem(c)->text();
    }
    lines << header.join(QLatin1Char('\t'));
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_table->columnCount(); ++c) {
            const QTableWidgetItem* item = m_table->item(r, c);
            // A cell that was never filled has no item; an empty text keeps the later columns in
            // their places.
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace {

// The note under a chart, as exports carry it: its height at a width, and drawn.
int NoteHeight(const QLabel* note, int width) {
    if (note->text().isEmpty()) {
        return 0;
    }
    // The text wraps at the width less 16, because DrawNote insets it by 8 on each side; the 16
    // added to the height is the same margin above and below. At width 1200 it wraps at 1184, and
    // a text 24 high needs a band of 40. Change the margins in both functions together, or the
    // last line may be cut off.
    return QFontMetrics(note->font())
               .boundingRect(QRect(0, 0, width - 16, 10000), Qt::TextWordWrap, note->text())
               .height() +
           16;
}

void DrawNote(QPainter& painter, const QLabel* note, const QRect& area) {
    if (note->text().isEmpty()) {
        return;
    }
    painter.fillRect(area, note->palette().window());
    painter.setPen(note->palette().windowText().color());
    painter.setFont(note->font());
    painter.drawText(area.adjusted(8, 8, -8, -8), Qt::TextWordWrap, note->text());
}

} // namespace

QSize ChartWindow::ExportSize() const {
    return m_exportSize->currentData().toSize();
}

bool ChartWindow::ExportPng(const QString& path, QString* error, QSize size) const {
    QPixmap chart = m_view->grab();
    if (size.isValid()) {
        // Drawn anew at that size (not a stretched picture of the screen).
        chart = QPixmap(size);
        // A new pixmap holds undefined pixels, and render keeps the view's proportions, so strips
        // beside the chart can stay unpainted; the window colour fills them.
        chart.fill(palette().window().color());
        QPainter painter(&chart);
        painter.setRenderHint(QPainter::Antialiasing);
        m_view->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // The note (what was left out, entries not read) goes with the picture.
    const int noteHeight = NoteHeight(m_note, chart.width());
    // The band is added below the chart and takes nothing from it: a 1200 x 800 chart with a note
    // band of 40 gives a picture of 1200 x 840.
    QImage picture(chart.width(), chart.height() + noteHeight, QImage::Format_ARGB32);
    picture.fill(palette().window().color());
    {
        // The painter lives in a block of its own so that it has let go of the picture before the
        // picture is saved.
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, chart);
        DrawNote(painter, m_note, QRect(0, chart.height(), chart.width(), noteHeight));
    }
    // The conditions below run in order and stop at the first failure. Opening for writing empties
    // an existing file, and the flush brings out write errors that buffering would hide until the
    // file closes.
    QFile file(path);
    // Opened here so that a failure can say why (the folder is read-only, ...).
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.flush()) {
        if (error) {
            *error = QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                     (file.error() != QFileDevice::NoError
                          ? file.errorString()
                          : QStringLiteral("the picture could not be encoded"));
        }
        return false;
    }
    return true;
}

bool ChartWindow::ExportSvg(const QString& path, QString* error, QSize chartSize) const {
    if (!chartSize.isValid()) {
        chartSize = m_view->size();
    }
    const int noteHeight = NoteHeight(m_note, chartSize.width());
    const QSize size(chartSize.width(), chartSize.height() + noteHeight);
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    // The view box has the same numbers as the size, so painter coordinates map one to one and the
    // note lands right below the chart.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg)) {
        if (error) {
            // The painter only says that it could not begin, so the file is opened once more to
            // learn the system's reason.
            QFile probe(path);
            *error = QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                     (probe.open(QIODevice::WriteOnly) ? QStringLiteral("the SVG writer failed")
                                                       : probe.errorString());
        }
        return false;
    }
    m_view->render(&painter, QRectF(QPointF(0, 0), QSizeF(chartSize)));
    DrawNote(painter, m_note, QRect(0, chartSize.height(), chartSize.width(), noteHeight));
    // The generator writes the document out when painting ends, so this comes before success is
    // returned.
    painter.end();
    return true;
}

void ChartWindow::Export(const QString& suffix) {
    const QString filter =
        suffix.toUpper() + QStringLiteral(" images (*.") + suffix + QStringLiteral(")");
    std::optional<QString> path =
        m_files.GetSaveFileName(QStringLiteral("Export ") + suffix.toUpper(),
                                windowTitle() + QLatin1Char('.') + suffix, filter);
    if (!path) {
        return;
    }
    // Only the last suffix counts, in either case: "flux.PNG" is kept, while "flux.v2" becomes
    // "flux.v2.png".
    if (QFileInfo(*path).suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
        *path += QLatin1Char('.') + suffix;
    }
    QString error;
    const bool ok = suffix == QLatin1String("png") ? ExportPng(*path, &error, ExportSize())
                                                   : ExportSvg(*path, &error, ExportSize());
    if (!ok) {
        m_messages.Show(error.toStdString());
    }
}

} // namespace qlr::charts
