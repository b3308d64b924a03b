#pragma once

#include "platform/dialog.h"

#include <QDialog>

namespace qlr {

// The About box (template 100).
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    const platform::Dialog& Form() const { return m_dialog; }

private:
    platform::Dialog m_dialog;
};

} // namespace qlr
