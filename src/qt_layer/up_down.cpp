/*
 * Steps an integer position from arrow clicks, the buddy edit's Up and Down keys and accessibility
 * actions, which all go through Step. Step first takes the position from the buddy when
 * writeBuddy_ is set, then emits deltaPos and, unless refused, passes the new position to SetPos,
 * which clamps it and writes it back. The time since held_ was last started picks the increment
 * from the acceleration table.
 */
#include "up_down.h"

#include "gt/conversions.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qlr::qt_layer {
namespace {

// The desktop platform's default acceleration: faster the longer an arrow is held.
const std::vector<UpDownControl::Accel> kDefaultAccel = {{0, 1}, {2, 5}, {5, 20}};

// Assistive technology sees one spin box that can be increased and decreased, not two
// anonymous arrow buttons; its value is what the buddy edit shows.
class AccessibleUpDown final : public QAccessibleWidget {
public:
    explicit AccessibleUpDown(UpDownControl* control)
        : QAccessibleWidget(control, QAccessible::SpinBox) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value && Control()->Buddy()) {
            return Control()->Buddy()->text();
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& action) override {
        // Step does not look at the enabled state itself, so the actions have to.
        if (!Control()->isEnabled()) {
            return;
        }
        if (action == increaseAction()) {
            Control()->Step(+1);
        } else if (action == decreaseAction()) {
            Control()->Step(-1);
        }
    }

private:
    UpDownControl* Control() const { return static_cast<UpDownControl*>(widget()); }
};

QAccessibleInterface* UpDownAccessibleFactory(const QString&, QObject* object) {
    if (auto* control = qobject_cast<UpDownControl*>(object)) {
        return new AccessibleUpDown(control);
    }
    return nullptr;
}

} // namespace

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)),
      accel_(kDefaultAccel) {
    // The static initializer runs once per process, so further controls do not install the factory
    // again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&UpDownAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up_, down_}) {
        button->setArrowType(button == up_ ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        connect(button, &QToolButton::pressed, this, &UpDownControl::Press);
    }
    up_->setObjectName("up");
    down_->setObjectName("down");
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    setFocusPolicy(Qt::NoFocus);
}

void UpDownControl::SetBuddy(QLineEdit* buddy, bool writeBuddy) {
    if (buddy_) {
        buddy_->removeEventFilter(this);
    }
    buddy_ = buddy;
    writeBuddy_ = writeBuddy;
    if (buddy_) {
        buddy_->installEventFilter(this);
    }
}

// The bounds may come reversed, so the clamp sorts them first. The buddy's text is not rewritten
// here.
void UpDownControl::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    pos_ = std::clamp(pos_, std::min(lower_, upper_), std::max(lower_, upper_));
}

void UpDownControl::SetAccel(std::vector<Accel> table) {
    // The table must not become empty, since CurrentIncrement reads its first entry.
    accel_ = table.empty() ? kDefaultAccel : std::move(table);
}

void UpDownControl::SetPos(int pos) {
    pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
    if (writeBuddy_ && buddy_) {
        buddy_->setText(QString::fromStdString(ShowInteger(pos_)));
    }
}

void UpDownControl::Press() {
    held_.start();
}

// The last entry whose time has been reached wins, so the table must be in rising order of
// seconds. With the default table a key held for 3 seconds passes 0 and 2 but not 5, which gives
// 5. A timer never started counts as 0 seconds.
int UpDownControl::CurrentIncrement() const {
    const qint64 seconds = held_.isValid() ? held_.elapsed() / 1000 : 0;
    int increment = accel_.front().increment;
    for (const Accel& a : accel_) {
        if (seconds >= a.seconds) {
            increment = a.increment;
        }
    }
    return increment;
}

void UpDownControl::Step(int direction) {
    if (writeBuddy_ && buddy_) {
        // The buddy's number becomes the position when it is one within range.
        std::size_t used = 0;
        const std::string text = buddy_->text().toStdString();
        const auto value = ReadInteger(text, &used);
        if (value && used == text.size() && *value >= std::min(lower_, upper_) &&
            *value <= std::max(lower_, upper_)) {
            pos_ = *value;
        }
    }
    const int delta = direction * CurrentIncrement();
    bool refuse = false;
    // The flag lives on this stack and is read right after the signal, so a slot that wants to
    // refuse must be connected directly, not queued.
    emit deltaPos(pos_, delta, &refuse);
    if (refuse) {
        return;
    }
    // A reversed range turns the direction: with lower 100 and upper 0, an up step of 1 from 40
    // lands on 39, towards upper.
    SetPos(pos_ + (lower_ <= upper_ ? delta : -delta));
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // Auto-repeats leave the timer running, so the hold time counts from the first press
            // and the steps grow.
            if (!key->isAutoRepeat()) {
                held_.start();
            }
            Step(key->key() == Qt::Key_Up ? +1 : -1);
            // The edit does not see the key, even when the owner refused the step.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qlr::qt_layer
