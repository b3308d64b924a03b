#pragma once

#include <QObject>

namespace qlr::qt_layer {

// Makes an edit refuse typed characters other than digits, as a number-only edit of the
// desktop platform does. Text set by the program (such as "no data") is not affected.
class DigitsOnlyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qlr::qt_layer
