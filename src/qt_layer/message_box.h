#pragma once

// Modal message boxes behind an interface, so that commands can be tested with planned
// answers instead of a person.

#include <deque>
#include <string>
#include <vector>

class QWidget;

namespace qlr::qt_layer {

// Every message box carries the application's short title.
inline constexpr char kMessageBoxCaption[] = "QLR";

enum class MbIcon { Warning, Stop, Information, Question };
enum class MbButtons { Ok, YesNo };
enum class MbAnswer { Ok, Yes, No };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // informative: a second paragraph beneath the text (the reason for a failure),
    // visible without a click.
    virtual MbAnswer Show(const std::string& text, MbButtons buttons = MbButtons::Ok,
                          MbIcon icon = MbIcon::Warning, const std::string& informative = {}) = 0;
};

class QtMessageBoxService final : public MessageBoxService {
public:
    explicit QtMessageBoxService(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    MbAnswer Show(const std::string& text, MbButtons buttons = MbButtons::Ok,
                  MbIcon icon = MbIcon::Warning, const std::string& informative = {}) override;

private:
    QWidget* parent_;
};

// Test double: records what was shown and answers from a plan (Ok or Yes when the plan
// is empty).
class ScriptedMessageBoxService final : public MessageBoxService {
public:
    struct Shown {
        std::string text;
        MbButtons buttons;
        MbIcon icon;
        std::string informative;
    };

    void PlanAnswer(MbAnswer answer) { planned_.push_back(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> Texts() const;
    void Clear() { shown_.clear(); }

    MbAnswer Show(const std::string& text, MbButtons buttons = MbButtons::Ok,
                  MbIcon icon = MbIcon::Warning, const std::string& informative = {}) override;

private:
    std::vector<Shown> shown_;
    std::deque<MbAnswer> planned_;
};

} // namespace qlr::qt_layer
