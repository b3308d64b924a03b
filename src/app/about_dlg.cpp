/*
 * Builds the About box from a constant table: every row gives one control's id, kind, text and
 * rectangle, and the constructor hands the table to the dialog builder, then wires its single
 * button.
 */
#include "about_dlg.h"

#include <QAbstractButton>
#include <array>

namespace qlr {
namespace {

using qt_layer::ControlKind;
using qt_layer::kNoId;
using namespace qt_layer::flags;

// The one id that is looked up again, by the constructor; the other rows carry kNoId.
constexpr int kIdOk = 1;

// Coordinates place a row, not its order here: the last row sits at y 93, under the row at y 85
// that ends in "When", and completes its sentence.
constexpr std::array kControls = std::to_array<qt_layer::ControlSpec>({
    {kNoId, ControlKind::Icon, "", 11, 17, 20, 20, 0},
    {kNoId, ControlKind::Label, "Copyright (C) 2026 the Quillary developers", 40, 25, 119, 8, 0},
    {kIdOk, ControlKind::PushButton, "OK", 264, 6, 50, 16, kDefault | kTabStop | kGroup},
    {kNoId, ControlKind::GroupBox, "Features", 7, 48, 305, 58, 0},
    {kNoId, ControlKind::GroupBox, "Contact Information", 7, 137, 305, 36, 0},
    {kNoId, ControlKind::Label, "Questions and problems: the project's issue tracker.", 18, 150,
     206, 8, 0},
    {kNoId, ControlKind::Label, "Documentation: README.md and quillary-cli --help.", 17, 158, 182,
     8, 0},
    {kNoId, ControlKind::Label,
     "This application will calculate the Figure of Merit (G/T) value of an antenna under "
     "test.",
     18, 60, 276, 8, 0},
    {kNoId, ControlKind::Label,
     "Tests can be conducted with noise sources, SUN, MOON, or radio star Cassiopia-A.", 17, 69,
     267, 8, 0},
    {kNoId, ControlKind::Label,
     "A text file report will be generated during the testing.  You may append as many runs", 17,
     77, 274, 8, 0},
    {kNoId, ControlKind::Label,
     "into the test report as desired.  You may view the report as often as needed. When", 18, 85,
     270, 8, 0},
    {kNoId, ControlKind::GroupBox, "NOTES", 7, 111, 308, 23, 0},
    {kNoId, ControlKind::Label,
     "For accurate tests, make sure your uplink transmitter is on radiating at full power.", 18,
     120, 262, 8, 0},
    {kNoId, ControlKind::Label,
     "you close out the report file, the mathematical formulas are written into the report.", 18,
     93, 267, 8, 0},
});

// The size must hold every row: the lowest control ends at 137 + 36 = 173 of 182.
constexpr qt_layer::DialogTemplate kTemplate{100, 322, 182, kControls};

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About the Quillary"));
    m_dialog.Build(this, kTemplate);
    // Comes after Build, which is given the template that the size is taken from.
    setFixedSize(m_dialog.PixelSize());
    // OK, Enter (the default button) and Escape all close the box.
    connect(m_dialog.Get<QAbstractButton>(kIdOk), &QAbstractButton::clicked, this,
            &QDialog::accept);
}

} // namespace qlr
