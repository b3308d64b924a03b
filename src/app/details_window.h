#pragma once

// "Calculation details": the steps, the published model, the warnings and the uncertainty
// budget of the last calculation. Non-modal, it follows the form while it stays open.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace qlr {

inline constexpr char kDetailsTitle[] = "Calculation details";
inline constexpr char kNoCalculationYet[] = "No calculation yet: press Calculate G/T.";

// A dialog to assistive tools (a window of its own with a title), never modal.
class CDetailsWindow : public QDialog {
public:
    explicit CDetailsWindow(QWidget* parent = nullptr);

    // The details as the core wrote them; empty shows kNoCalculationYet.
    void SetDetails(const QString& text);
    QString Text() const;
    // Puts the whole text on the clipboard.
    void CopyAll();

    QPlainTextEdit* TextView() const { return m_text; }
    QPushButton* CopyButton() const { return m_copy; }

private:
    QPlainTextEdit* m_text;
    QPushButton* m_copy;
    QPushButton* m_close;
};

} // namespace qlr
