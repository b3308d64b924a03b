#pragma once

// One pass of exchanging a form's stored values with its controls, in one direction.
// Reading stops at the first text that does not convert: its message is shown, the focus
// goes to that control, and every later call of the pass does nothing.

#include <cstdint>
#include <string>

class QWidget;

namespace qlr::qt_layer {

class Dialog;
class MessageBoxService;

class DataExchange {
public:
    DataExchange(const Dialog& dialog, MessageBoxService& messages, bool saveAndValidate);

    bool Saving() const { return save_; }
    bool Failed() const { return failed_; }

    void Decimal(int id, float& value);        // "%lf" / "%.*g" with precision 6
    void Integer(int id, std::int32_t& value); // "%ld" / "%ld"
    void Text(int id, std::string& value);
    void Radio(int firstId, std::int32_t& value); // index in the group, -1 for none

private:
    QWidget* Widget(int id) const;
    std::string ReadText(QWidget* widget) const;
    void WriteText(QWidget* widget, const std::string& text) const;
    void Fail(QWidget* widget, const char* message);
    template <class T, class Read, class Show>
    void Number(int id, T& value, Read read, Show show, const char* message);

    const Dialog& dialog_;
    MessageBoxService& messages_;
    bool save_;
    bool failed_ = false;
};

} // namespace qlr::qt_layer
