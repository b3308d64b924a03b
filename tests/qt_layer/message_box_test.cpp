/*
 * Checks two message box services behind one interface: one that shows a real modal box and one
 * that answers from a plan and keeps what it was asked. For the real one, a timer has to be armed
 * before Show, which does not return until the box is answered. The timer then copies the box's
 * contents and clicks a button, and the test compares both the copy and the returned answer.
 */
#include "qt_layer/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace qlr::qt_layer {
namespace {

struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers the next modal message box with the given button, as a person would.
void AnswerNextBox(Seen& seen, QMessageBox::StandardButton answer) {
    // Ticks inside the box's own event loop and keeps polling until a modal message box is up. The
    // caller's Seen is held by reference, so it must outlive the answer.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [&seen, answer, timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        // Everything is copied before the click, because the click ends the box.
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text().remove('&');
        }
        box->button(answer)->click();
        timer->deleteLater();
    });
    timer->start();
}

TEST(QtMessageBoxService, ShowsCaptionIconTextAndReturnsTheAnswer) {
    QtMessageBoxService service;
    Seen warning;
    AnswerNextBox(warning, QMessageBox::Ok);
    EXPECT_EQ(service.Show("Please Select a Polarization", MbButtons::Ok, MbIcon::Warning),
              MbAnswer::Ok);
    EXPECT_EQ(warning.title, "QLR");
    EXPECT_EQ(warning.text, "Please Select a Polarization");
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.buttons, QStringList{"OK"});

    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        Seen question;
        AnswerNextBox(question, answer);
        const MbAnswer got = service.Show("Close out?", MbButtons::YesNo, MbIcon::Stop);
        EXPECT_EQ(got, answer == QMessageBox::Yes ? MbAnswer::Yes : MbAnswer::No);
        EXPECT_EQ(question.icon, QMessageBox::Critical);
        EXPECT_EQ(question.buttons.size(), 2);
    }
}

TEST(ScriptedMessageBoxService, RecordsAndAnswersFromThePlan) {
    ScriptedMessageBoxService service;
    service.PlanAnswer(MbAnswer::No);
    EXPECT_EQ(service.Show("first", MbButtons::YesNo, MbIcon::Stop), MbAnswer::No);
    // The plan held a single answer, so this second question gets the default, Yes.
    EXPECT_EQ(service.Show("second", MbButtons::YesNo, MbIcon::Stop), MbAnswer::Yes);
    MessageBoxService& any = service; // callers see the interface and its defaults
    EXPECT_EQ(any.Show("third"), MbAnswer::Ok);
    EXPECT_EQ(service.Texts(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(service.shown()[2].icon, MbIcon::Warning);
}

} // namespace
} // namespace qlr::qt_layer
