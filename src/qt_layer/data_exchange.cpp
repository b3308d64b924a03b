/*
 * Moves values between a dialog's controls and the caller's variables, in the one direction chosen
 * at construction: save_ reads the controls, otherwise they are filled. The caller makes one call
 * per field on the same object. The first entry that does not convert sets failed_, and the calls
 * after it do nothing, so the user gets one message for one field. The order of the calls thus
 * decides which field is reported, and fields before it have already been stored.
 */
#include "data_exchange.h"

#include "dialog.h"
#include "gt/conversions.h"
#include "gt/messages.h"
#include "message_box.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qlr::qt_layer {

DataExchange::DataExchange(const Dialog& dialog, MessageBoxService& messages, bool saveAndValidate)
    : dialog_(dialog), messages_(messages), save_(saveAndValidate) {}

QWidget* DataExchange::Widget(int id) const {
    return dialog_.Control(id);
}

std::string DataExchange::ReadText(QWidget* widget) const {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        // Multi-line fields hold their lines with CR LF, as the status log writes them.
        return edit->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")).toStdString();
    }
    // A widget of another kind reads as empty text, and WriteText leaves it alone.
    return {};
}

void DataExchange::WriteText(QWidget* widget, const std::string& text) const {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(QString::fromStdString(text));
        // Shows the beginning of a text longer than the field; setText leaves the cursor at the
        // end.
        edit->setCursorPosition(0);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        edit->setPlainText(
            QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
}

// The focus is set after the message, and a line field's text is selected so that typing replaces
// the refused entry.
void DataExchange::Fail(QWidget* widget, const char* message) {
    failed_ = true;
    messages_.Show(message);
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->selectAll();
    }
}

// The common path of Decimal and Integer: show turns the value into text, and read gives a result
// that tests false when the text is no number. The variable is assigned only after a successful
// conversion, so a refused entry leaves its old value. A missing control is skipped without
// counting as a failure.
template <class T, class Read, class Show>
void DataExchange::Number(int id, T& value, Read read, Show show, const char* message) {
    QWidget* widget = Widget(id);
    if (failed_ || !widget) {
        return;
    }
    if (!save_) {
        WriteText(widget, show(value));
        return;
    }
    const auto converted = read(ReadText(widget));
    if (!converted) {
        Fail(widget, message);
        return;
    }
    value = *converted;
}

void DataExchange::Decimal(int id, float& value) {
    Number(
        id, value, [](const std::string& text) { return ReadDecimal(text); }, &ShowDecimal,
        msg::kEnterNumber);
}

void DataExchange::Integer(int id, std::int32_t& value) {
    Number(
        id, value, [](const std::string& text) { return ReadInteger(text); }, &ShowInteger,
        msg::kEnterInteger);
}

void DataExchange::Text(int id, std::string& value) {
    QWidget* widget = Widget(id);
    if (failed_ || !widget) {
        return;
    }
    if (save_) {
        value = ReadText(widget);
    } else {
        WriteText(widget, value);
    }
}

// The value is the button's id within the group that starts at firstId.
void DataExchange::Radio(int firstId, std::int32_t& value) {
    QButtonGroup* group = dialog_.RadioGroup(firstId);
    if (failed_ || !group) {
        return;
    }
    if (save_) {
        // This is -1 when no button is checked; showing -1 later finds no button and clears the
        // group again.
        value = group->checkedId();
        return;
    }
    QAbstractButton* target = group->button(value);
    if (target) {
        target->setChecked(true);
        return;
    }
    // No index to show: clear the whole group, which an exclusive group will not allow.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(false);
    }
    // Restored once all buttons are off, so that the user can again check only one.
    group->setExclusive(true);
}

} // namespace qlr::qt_layer
