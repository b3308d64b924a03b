#pragma once

#include "qt_layer/dialog.h"

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace qlr {

// Shows the beginning of the downloaded NOAA file (template 148). Nothing typed into it
// is kept.
class Cnoaa : public QDialog {
public:
    // Reads "noaadata.txt" in the given folder once, now.
    explicit Cnoaa(QWidget* parent = nullptr, const QString& folder = QStringLiteral("."));

    std::string m_fileText;
    QPlainTextEdit* Edit() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowText();

    qt_layer::Dialog m_dialog;
    QPlainTextEdit* m_edit = nullptr;
};

} // namespace qlr
