/*
 * Turns the rows of a dialog template into Qt widgets placed in pixels, and keeps maps from
 * control numbers to widgets and radio groups. Build fills both maps in one pass over the rows, so
 * it must run before the lookups or SetAccessibleNames find anything. Some rows depend on those
 * before them: a radio button joins the open group, an up-down attaches to the row just above it,
 * and each Tab stop is chained to the last one. Sizes come from the host's font, measured when
 * Build starts.
 */
#include "dialog.h"

#include "digits_only.h"
#include "text_width.h"
#include "up_down.h"
#include "wzd_bitmap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace qlr::qt_layer {
namespace {

// Tab into a radio group lands on its chosen button, as on every desktop; the group's first
// button holds the Tab stop.
class GroupTabStop final : public QObject {
public:
    GroupTabStop(QButtonGroup* group, QObject* parent) : QObject(parent), group_(group) {}

protected:
    // Returning true keeps the FocusIn event from the first button, since the focus has already
    // been handed on. When the first button is itself the chosen one, or none is chosen, the event
    // takes its normal course. A mouse click has another focus reason and is not redirected.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            QAbstractButton* chosen = group_->checkedButton();
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && chosen &&
                chosen != watched) {
                chosen->setFocus(reason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QButtonGroup* group_;
};

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    TextWidths widths(font);
    *this = DialogUnits(widths, font);
}

DialogUnits::DialogUnits(TextWidths& widths, const QFont& font) {
    // The average width over the alphabet, as the desktop platform measures it.
    constexpr QStringView alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The sum over 52 letters divided by 52: a total of 364 pixels gives a base of 7.0. The
    // fraction is kept, because rounding here would add up across a wide dialog.
    baseX_ = widths.Line(alphabet) / static_cast<double>(alphabet.size());
    baseY_ = QFontMetricsF(font).height();
}

// Rounds the edges, not the width, so that controls that touch in dialog units also touch in
// pixels. With a base of 7, x 3 and width 3 give left 5 (5.25) and right 11 (10.5), thus 6 pixels;
// a neighbour at x 6 starts at 11 too.
QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    const int left = static_cast<int>(std::lround(x * baseX_ / 4));
    const int top = static_cast<int>(std::lround(y * baseY_ / 8));
    const int right = static_cast<int>(std::lround((x + width) * baseX_ / 4));
    const int bottom = static_cast<int>(std::lround((y + height) * baseY_ / 8));
    return QRect(left, top, right - left, bottom - top);
}

// Measured from the origin, so the result can differ by a pixel from the size of the same control
// placed elsewhere: with a base of 7, width 3 gives 5 pixels here but 6 at x 3.
QSize DialogUnits::ToPixels(int width, int height) const {
    return ToPixels(0, 0, width, height).size();
}

QString Dialog::ObjectName(int id) {
    return QStringLiteral("control_%1").arg(id);
}

// The widgets become children of host, which owns them; the maps hold plain pointers that are good
// only while host keeps those children.
void Dialog::Build(QWidget* host, const DialogTemplate& dialogTemplate, const Factory& custom) {
    TextWidths widths(host->font());
    const DialogUnits units(widths, host->font());
    pixelSize_ = units.ToPixels(dialogTemplate.width, dialogTemplate.height);
    host->setMinimumSize(pixelSize_);

    QButtonGroup* group = nullptr; // the radio group being filled
    QWidget* previous = nullptr;
    QWidget* lastTabStop = nullptr;
    std::vector<QWidget*> behind; // frames that must not cover later controls

    for (const ControlSpec& spec : dialogTemplate.controls) {
        const QString text = QString::fromUtf8(spec.text);
        // A factory's widget for a RadioButton or UpDown row must really be a QRadioButton or
        // UpDownControl, because the code below casts by the row's kind without a check. Such a
        // widget is also not put among the frames lowered at the end.
        QWidget* widget = (spec.flags & flags::kCustom) && custom ? custom(spec, host) : nullptr;
        if (!widget) {
            switch (spec.kind) {
            case ControlKind::GroupBox:
                widget = new QGroupBox(text, host);
                behind.push_back(widget);
                break;
            case ControlKind::RadioButton:
                widget = new QRadioButton(text, host);
                break;
            case ControlKind::Edit:
                if (spec.flags & flags::kMultiLine) {
                    auto* edit = new QPlainTextEdit(host);
                    // Tab leaves the edit instead of typing a tab character, which would trap
                    // keyboard users in it.
                    edit->setTabChangesFocus(true);
                    edit->setVerticalScrollBarPolicy((spec.flags & flags::kVScroll)
                                                         ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAlwaysOff);
                    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                    widget = edit;
                } else {
                    widget = new QLineEdit(host);
                }
                break;
            case ControlKind::UpDown:
                widget = new UpDownControl(host);
                break;
            case ControlKind::Label:
                widget = new QLabel(text, host);
                break;
            case ControlKind::PushButton: {
                auto* button = new QPushButton(text, host);
                button->setDefault(spec.flags & flags::kDefault);
                // Enter presses the focused button, as Space does.
                button->setAutoDefault(true);
                widget = button;
                break;
            }
            case ControlKind::Picture: {
                auto* picture = new QLabel(host);
                picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                picture->setAlignment(Qt::AlignCenter);
                CWzdBitmap bitmap;
                // The row's text is the bitmap's number here. When loading fails, the sunken frame
                // stays, empty.
                if (bitmap.LoadBitmap(text.toInt(), false)) {
                    picture->setPixmap(QPixmap::fromImage(bitmap.Image()));
                }
                behind.push_back(widget = picture);
                break;
            }
            case ControlKind::ListBox: {
                auto* list = new QListWidget(host);
                // Rows of one line of text each, as in a standard list box: measuring one
                // row measures them all.
                list->setUniformItemSizes(true);
                list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                widget = list;
                break;
            }
            case ControlKind::Icon: {
                auto* icon = new QLabel(host);
                const QSize size = units.ToPixels(spec.width, spec.height);
                icon->setPixmap(QApplication::windowIcon().pixmap(size));
                widget = icon;
                break;
            }
            }
        }
        widget->setGeometry(units.ToPixels(spec.x, spec.y, spec.width, spec.height));
        if (spec.kind == ControlKind::PushButton || spec.kind == ControlKind::RadioButton ||
            spec.kind == ControlKind::GroupBox) {
            // The caption names the control, also once a picture replaces it.
            widget->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        }
        // Rows without a number cannot be found later. If two rows share a number, the later one
        // takes its place in the map.
        if (spec.id != kNoId) {
            widget->setObjectName(ObjectName(spec.id));
            controls_[spec.id] = widget;
        }

        // Decoration lets clicks through to whatever lies under it.
        if (spec.kind == ControlKind::GroupBox || spec.kind == ControlKind::Label ||
            spec.kind == ControlKind::Picture || spec.kind == ControlKind::Icon) {
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        }

        bool groupStop = false; // a radio group's one Tab stop
        if (spec.kind == ControlKind::RadioButton) {
            // A radio button starts a group when flagged so, or when no group is open. The group
            // is filed under this first button's number, the key RadioGroup expects.
            if ((spec.flags & flags::kGroup) || !group) {
                group = new QButtonGroup(host);
                group->setExclusive(true);
                radioGroups_[spec.id] = group;
                groupStop = true;
                widget->installEventFilter(new GroupTabStop(group, widget));
            }
            // The count before adding serves as the button's index, so a group's buttons get 0, 1,
            // 2 in template order.
            group->addButton(static_cast<QRadioButton*>(widget),
                             static_cast<int>(group->buttons().size()));
        } else if (spec.flags & flags::kGroup) {
            // Only a flagged control closes the open group. An unflagged edit between two radio
            // buttons leaves both in one group, while a flagged one makes the next radio button
            // begin its own.
            group = nullptr;
        }

        if (spec.kind == ControlKind::UpDown) {
            auto* upDown = static_cast<UpDownControl*>(widget);
            // Null when the row above is anything but a single-line edit; the arrows then keep the
            // place the template gives them.
            auto* buddy = qobject_cast<QLineEdit*>(previous);
            upDown->SetBuddy(buddy, spec.flags & flags::kSetBuddyInt);
            if (buddy) {
                // Aligned inside the buddy's right edge; the buddy gives up that width.
                QRect edit = buddy->geometry();
                const int arrows = widget->width();
                edit.setWidth(edit.width() - arrows);
                buddy->setGeometry(edit);
                // QRect::right() is the last pixel inside, hence the + 1. A buddy at 10 that is 60
                // wide, with arrows of 12, shrinks to 48 and ends at 57; the arrows cover 58 to
                // 69, up to the buddy's old right edge.
                widget->setGeometry(edit.right() + 1, edit.top(), arrows, edit.height());
            }
        }
        if (spec.kind == ControlKind::Label) {
            // The desktop's font may be wider than the one the template was drawn for.
            const QMargins margins = widget->contentsMargins();
            // Rounded up so that the last fraction of a pixel is not cut off: a text of 80.2 needs
            // 81. A label is only ever widened, to the right, and never made narrower than the
            // template says.
            const int needed =
                static_cast<int>(std::ceil(widths.Widest(text))) + margins.left() + margins.right();
            if (needed > widget->width()) {
                widget->resize(needed, widget->height());
            }
        }
        if (spec.flags & flags::kDigits) {
            widget->installEventFilter(new DigitsOnlyFilter(widget));
        }

        // Each radio group is one Tab stop, also when none is chosen yet; the arrow keys
        // move within it (Qt's own for buttons of one group).
        if ((spec.flags & flags::kTabStop) || groupStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            // Qt chains Tab stops in pairs, so each stop is linked to the one before it; the first
            // has none to link to.
            if (lastTabStop) {
                QWidget::setTabOrder(lastTabStop, widget);
            }
            lastTabStop = widget;
        } else if (spec.kind == ControlKind::RadioButton) {
            // The other buttons of a group can be clicked but are passed over by Tab, which keeps
            // the group a single stop.
            widget->setFocusPolicy(Qt::ClickFocus);
        } else if (spec.kind != ControlKind::Edit) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        // Set for every row, so an up-down finds its edit only when nothing stands between them in
        // the template.
        previous = widget;
    }
    // Done after the loop, when every sibling exists. Each call puts its frame at the very bottom,
    // so among the frames the last in the template ends lowest.
    for (QWidget* frame : behind) {
        frame->lower();
    }
}

// Replaces names that Build took from captions; numbers without a widget are skipped. Naming an
// edit also names its spin, so an entry for the spin itself holds only if it comes after the
// edit's.
void Dialog::SetAccessibleNames(std::span<const std::pair<int, const char*>> names) {
    std::map<const QWidget*, UpDownControl*> spinOf; // by buddy
    for (const auto& [id, control] : controls_) {
        // The names are listed by the edit's number, so spins are looked up by buddy. Spins
        // without a number are not in the map and get no name here.
        if (auto* spin = qobject_cast<UpDownControl*>(control); spin && spin->Buddy()) {
            spinOf[spin->Buddy()] = spin;
        }
    }
    for (const auto& [id, name] : names) {
        QWidget* widget = Control(id);
        if (!widget) {
            continue;
        }
        const QString text = QString::fromUtf8(name);
        widget->setAccessibleName(text);
        if (const auto spin = spinOf.find(widget); spin != spinOf.end()) {
            spin->second->setAccessibleName(text + QStringLiteral(" spin"));
        }
    }
}

QWidget* Dialog::Control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// Only the number of a group's first button finds it; a later button's number gives nullptr.
QButtonGroup* Dialog::RadioGroup(int firstId) const {
    const auto it = radioGroups_.find(firstId);
    return it == radioGroups_.end() ? nullptr : it->second;
}

} // namespace qlr::qt_layer
