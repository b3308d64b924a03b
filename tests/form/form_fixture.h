#pragma once

// A real measurement form on the offscreen platform, with scripted message boxes and a
// fixed clock, and helpers that drive it as a person would: clicks and typing.

#include "form/control_ids.h"
#include "form/qlr_view.h"
#include "form/shaded_edit.h"
#include "qt_layer/editor_launcher.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/message_box.h"
#include "qt_layer/qt_downloader.h"
#include "support/fixed_clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace qlr::test_support {

class FormTest : public ::testing::Test {
protected:
    FixedClock clock{kDec15th2007};
    qt_layer::ScriptedMessageBoxService messages;
    qt_layer::QtDownloader downloader;
    qt_layer::ScriptedFileDialogService files;
    qt_layer::RecordingEditorLauncher editor;
    std::unique_ptr<CQLRView> view;

    void SetUp() override {
        view = std::make_unique<CQLRView>(ViewServices{messages, clock, downloader, files, editor});
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        view->OnInitialUpdate();
    }

    QWidget* Control(int id) const { return view->Form().Control(id); }
    QLineEdit* Edit(int id) const { return view->Form().Get<QLineEdit>(id); }
    CShadedEdit* Shaded(int id) const { return view->Form().Get<CShadedEdit>(id); }
    QAbstractButton* Button(int id) const { return view->Form().Get<QAbstractButton>(id); }

    // Replaces the field's text by typing.
    void Type(int id, const QString& text) {
        QLineEdit* edit = Edit(id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    void Click(int id) {
        QAbstractButton* button = Button(id);
        ASSERT_NE(button, nullptr) << id;
        // Radio buttons answer clicks on their indicator and caption, near the left.
        const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(6, button->height() / 2)
                                                              : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Gives what Calculate insists on: a polarization, an antenna ID, a transmitter.
    void FillRequired() {
        Click(idc::kRhcp);
        Type(idc::kAntennaId, QStringLiteral("ANT-1"));
        Click(idc::kTransmitterOn);
    }

    std::optional<std::uint32_t> Background(int id) const { return Shaded(id)->BackgroundColor(); }
};

} // namespace qlr::test_support
