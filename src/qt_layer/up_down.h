#pragma once

// A spin control of its own (Qt has none apart from QSpinBox): two arrow buttons beside
// a buddy edit, with a range, a position and an acceleration table. Before each step it
// asks its owner through deltaPos, which may refuse the step.

#include <QElapsedTimer>
#include <QWidget>
#include <vector>

class QLineEdit;
class QToolButton;

namespace qlr::qt_layer {

class UpDownControl : public QWidget {
    Q_OBJECT
public:
    struct Accel {
        int seconds;   // held this long...
        int increment; // ...each step moves by this much
    };

    explicit UpDownControl(QWidget* parent = nullptr);

    // The buddy's Up and Down keys step the control too. With writeBuddy the position is
    // taken from the buddy's text before a step and written back after it.
    void SetBuddy(QLineEdit* buddy, bool writeBuddy);
    QLineEdit* Buddy() const { return buddy_; }

    void SetRange(int lower, int upper);
    void SetAccel(std::vector<Accel> table);
    void SetPos(int pos);
    int Pos() const { return pos_; }
    int Lower() const { return lower_; }
    int Upper() const { return upper_; }

    // One step up (+1) or down (-1), as an arrow click or key press makes it.
    void Step(int direction);

signals:
    // Sent before the position changes; set *refuse to keep the step from happening.
    void deltaPos(int pos, int delta, bool* refuse);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Press();
    int CurrentIncrement() const;

    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* buddy_ = nullptr;
    bool writeBuddy_ = false;
    int lower_ = 0;
    int upper_ = 100;
    int pos_ = 0;
    std::vector<Accel> accel_;
    QElapsedTimer held_;
};

} // namespace qlr::qt_layer
