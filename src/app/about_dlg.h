#pragma once

#include "qt_layer/dialog.h"

#include <QDialog>

namespace qlr {

// The About box (template 100).
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    const qt_layer::Dialog& Form() const { return m_dialog; }

private:
    qt_layer::Dialog m_dialog;
};

} // namespace qlr
