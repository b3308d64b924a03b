/*
 * Turns the program's own button, icon and answer enums into a modal Qt box and back, and offers a
 * substitute that opens no window. An Ok-only request is answered Ok by both, except that the
 * scripted service hands out a planned answer as it stands, without comparing it with the buttons.
 * The scripted service keeps its record of calls apart from its queue of answers, so Clear empties
 * the record and leaves the plan.
 */
#include "message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace qlr::qt_layer {

MbAnswer QtMessageBoxService::Show(const std::string& text, MbButtons buttons, MbIcon icon,
                                   const std::string& informative) {
    QMessageBox::Icon qtIcon = QMessageBox::Warning;
    switch (icon) {
    case MbIcon::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case MbIcon::Stop:
        qtIcon = QMessageBox::Critical;
        break;
    case MbIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    case MbIcon::Question:
        qtIcon = QMessageBox::Question;
        break;
    }
    const QMessageBox::StandardButtons qtButtons =
        buttons == MbButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    // Over the window the user works in (a chart's failed export over the chart), else
    // over the main window.
    QWidget* active = QApplication::activeWindow();
    // parent_ may be null, which gives a box without a parent.
    QMessageBox box(qtIcon, QString::fromLatin1(kMessageBoxCaption), QString::fromStdString(text),
                    qtButtons, active && active->isVisible() ? active : parent_);
    if (!informative.empty()) {
        box.setInformativeText(QString::fromStdString(informative));
    }
    const int result = box.exec();
    if (buttons == MbButtons::YesNo) {
        // Anything but Yes counts as No, so a box dismissed without a choice never confirms.
        return result == QMessageBox::Yes ? MbAnswer::Yes : MbAnswer::No;
    }
    return MbAnswer::Ok;
}

std::vector<std::string> ScriptedMessageBoxService::Texts() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown_) {
        texts.push_back(s.text);
    }
    return texts;
}

MbAnswer ScriptedMessageBoxService::Show(const std::string& text, MbButtons buttons, MbIcon icon,
                                         const std::string& informative) {
    shown_.push_back({text, buttons, icon, informative});
    // Answers leave in the order they were planned: after PlanAnswer(No) and PlanAnswer(Yes) the
    // first call returns No, the second Yes, and a third falls through to the default below.
    if (!planned_.empty()) {
        const MbAnswer answer = planned_.front();
        planned_.pop_front();
        return answer;
    }
    return buttons == MbButtons::YesNo ? MbAnswer::Yes : MbAnswer::Ok;
}

} // namespace qlr::qt_layer
