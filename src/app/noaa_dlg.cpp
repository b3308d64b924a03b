#include "noaa_dlg.h"

#include "flux/file_io.h"
#include "flux/flux_retrieval.h"
#include "flux/viewer_text.h"
#include "qt_layer/paths.h"

#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <array>

namespace qlr {
namespace {

constexpr int kIdText = 1010;
// The caption, which also names the text for assistive technology.
constexpr char kTitle[] = "NOAA Flux Data File";

constexpr std::array kControls = std::to_array<qt_layer::ControlSpec>({
    {kIdText, qt_layer::ControlKind::Edit, "", 7, 7, 351, 169,
     qt_layer::flags::kTabStop | qt_layer::flags::kMultiLine},
});

constexpr qt_layer::DialogTemplate kTemplate{148, 365, 183, kControls};

} // namespace

Cnoaa::Cnoaa(QWidget* parent, const QString& folder) : QDialog(parent) {
    m_fileText = kNoDataAvailable;
    const auto bytes =
        ReadWholeFile(qt_layer::PathOf(QDir(folder).filePath(QString::fromLatin1(kNoaaDataFile))));
    if (bytes) {
        m_fileText = NoaaViewerText(*bytes);
    }

    setWindowTitle(QString::fromLatin1(kTitle));
    // "Terminal" is a Windows font; the desktop's fixed-pitch font stands in for it.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    setFont(font);
    m_dialog.Build(this, kTemplate);
    setFixedSize(m_dialog.PixelSize());
    m_edit = m_dialog.Get<QPlainTextEdit>(kIdText);
    m_edit->setAccessibleName(QString::fromLatin1(kTitle));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->installEventFilter(this);
    ShowText();
}

void Cnoaa::ShowText() {
    // Line ends are shown as line breaks; the text itself keeps every CR.
    QString shown =
        QString::fromLatin1(m_fileText.data(), static_cast<qsizetype>(m_fileText.size()));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.remove(QLatin1Char('\r'));
    m_edit->setPlainText(shown);
}

bool Cnoaa::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            ShowText(); // edits made in the text do not last
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                accept(); // the edit does not take Enter for itself
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qlr
