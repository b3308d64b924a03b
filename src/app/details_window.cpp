/*
 * Shows one block of plain text in a read-only dialog with its own Copy and Close buttons.
 * SetDetails replaces the whole text, and Text reads it back from the text widget, which holds the
 * only copy. CopyAll goes through Text, so what lands on the clipboard is what the window shows.
 */
#include "details_window.h"

#include "qt_layer/tool_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qlr {

CDetailsWindow::CDetailsWindow(QWidget* parent)
    : QDialog(parent, Qt::Window), m_text(new QPlainTextEdit(this)),
      m_copy(new QPushButton(QStringLiteral("&Copy"), this)),
      m_close(new QPushButton(QStringLiteral("Close"), this)) {
    setWindowTitle(QString::fromLatin1(kDetailsTitle));
    setAccessibleName(QString::fromLatin1(kDetailsTitle));
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("calculationDetails"));
    m_text->setAccessibleName(QString::fromLatin1(kDetailsTitle));
    // Steps line up in a fixed-pitch font; the palette stays the desktop's (dark or light).
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Long lines wrap on screen only: toPlainText returns them without the extra breaks, so a copy
    // keeps the lines as they were set.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_copy->setAccessibleName(QStringLiteral("Copy details"));
    m_close->setAccessibleName(QStringLiteral("Close details"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_copy);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // The whole of a Moon's details at once: no last line cut off.
    resize(640, 680);

    connect(m_copy, &QPushButton::clicked, this, &CDetailsWindow::CopyAll);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    qt_layer::UseToolWindowKeys(this);
    // Comes last because it writes into m_text; a window opened before any calculation then shows
    // a sentence, not a blank pane.
    SetDetails({});
}

// Empty text is swapped for the placeholder here, so Text returns that sentence too, never an
// empty string.
void CDetailsWindow::SetDetails(const QString& text) {
    m_text->setPlainText(text.isEmpty() ? QString::fromLatin1(kNoCalculationYet) : text);
}

QString CDetailsWindow::Text() const {
    return m_text->toPlainText();
}

void CDetailsWindow::CopyAll() {
    QApplication::clipboard()->setText(Text());
}

} // namespace qlr
