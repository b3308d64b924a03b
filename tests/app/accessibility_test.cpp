// The accessibility tree as assistive technology sees it: every control a user can read
// or operate is named, uniquely within its window, and reports its state.

#include "app/about_dlg.h"
#include "app/noaa_dlg.h"
#include "form/form_fixture.h"
#include "qt_layer/message_box.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGroupBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <set>

namespace qlr::test_support {
namespace {

// Roles outside this set, such as static text, are left out of the name checks.
const std::set<QAccessible::Role> kInteractive = {
    QAccessible::PushButton, QAccessible::RadioButton, QAccessible::EditableText,
    QAccessible::SpinBox,    QAccessible::List,        QAccessible::Grouping,
    QAccessible::CheckBox,   QAccessible::ComboBox};

// The interface belongs to Qt and is not deleted here; both pointers are good only while the
// window lives.
struct Node {
    QAccessibleInterface* iface;
    QWidget* widget;
    QString name;
};

// The interactive controls of a window: the interfaces of its direct child widgets.
std::vector<Node> Controls(QWidget* window) {
    std::vector<Node> nodes;
    // Walks the tree with a stack of its own instead of recursion, so the nodes come in no order a
    // test should rely on.
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.empty()) {
        QAccessibleInterface* iface = pending.back();
        pending.pop_back();
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            if (!child) {
                continue;
            }
            // An element that is not a widget gives null here, and the tests below then pass it
            // by.
            auto* widget = qobject_cast<QWidget*>(child->object());
            if (widget && widget->parentWidget() == window && kInteractive.count(child->role())) {
                nodes.push_back({child, widget, child->text(QAccessible::Name)});
            }
            if (widget && widget->parentWidget() == window) {
                continue; // inside a control: scroll bars, list lines
            }
            // Reached by whatever is not a direct child widget of the window: such an element is
            // not listed itself, but its children are still looked at.
            pending.push_back(child);
        }
    }
    return nodes;
}

// "control_1019" gives 1019, the prefix being 8 characters long. Other names give -1, by which the
// form's test tells its group boxes from numbered controls.
int IdOf(const QWidget* widget) {
    const QString name = widget->objectName();
    return name.startsWith("control_") ? name.mid(8).toInt() : -1;
}

// Uses EXPECT throughout, so one run reports every unnamed and every repeated control, not just
// the first.
void ExpectNamedAndUnique(const std::vector<Node>& nodes) {
    std::map<QString, int> seen;
    for (const Node& node : nodes) {
        EXPECT_FALSE(node.name.isEmpty())
            << "unnamed " << node.iface->role() << " " << node.widget->objectName().toStdString();
        // Empty names are counted as well, so two unnamed controls also show up as a duplicate.
        seen[node.name] += 1;
    }
    for (const auto& [name, count] : seen) {
        EXPECT_EQ(count, 1) << "duplicate name: " << name.toStdString();
    }
}

// Adds nothing to FormTest; it only gives these tests a suite name of their own.
class AccessibilityTest : public FormTest {};

TEST_F(AccessibilityTest, EveryFormControlHasItsName) {
    // Each control's number with the exact name it must report. A spin's name is that of its edit
    // field with " spin" added, since the two stand side by side and names must be unique.
    const std::map<int, QString> expected = {
        {1000, "Solar"},
        {1001, "Moon"},
        {1002, "Cass-A"},
        {1003, "Learmonth"},
        {1004, "San Vito"},
        {1005, "Sag Hill"},
        {1006, "Penticton"},
        {1007, "Palehua"},
        {1008, "Prime Focus"},
        {1009, "Cassegrain"},
        {1037, "RHCP"},
        {1038, "LHCP"},
        {1051, "ON"},
        {1052, "OFF"},
        {1053, "NO XMITTER"},
        {1019, "Calculate G/T"},
        {1020, "Add Test To Report"},
        {1021, "View Report"},
        {1030, "Get Current Solar Flux"},
        {1035, "Close Out Test Report"},
        {1055, "Use Previous Flux File"},
        {1010, "Antenna Size (meters)"},
        {1013, "Antenna Elevation Angle (degrees)"},
        {1015, "RF Frequency of Test (MHz)"},
        {1017, "Delta Noise Power Measurement (dB)"},
        {1022, "Fraction of MOON Illumination"},
        {1039, "Antenna Under Test ID"},
        {1041, "Prime Focus BF"},
        {1056, "Cassegrain BF"},
        {1024, "@ 1415 MHz"},
        {1025, "@ 2695 MHz"},
        {1026, "@ 2800 MHz"},
        {1027, "@ 4995 MHz"},
        {1028, "@ 8800 MHz"},
        {1029, "@ 15400 MHz"},
        {1054, "G/T dB/K"},
        {1023, "Status"},
        {1058, "Antenna ID List Selections"},
        {1060, "Fill from the sky"},
        {1012, "Antenna Size (meters) spin"},
        {1014, "Antenna Elevation Angle (degrees) spin"},
        {1016, "RF Frequency of Test (MHz) spin"},
        {1018, "Delta Noise Power Measurement (dB) spin"},
        {1036, "Fraction of MOON Illumination spin"},
        {1048, "Solar Flux Values"},
        {1049, "Solar Flux Station"},
    };
    const std::vector<Node> nodes = Controls(view.get());
    ExpectNamedAndUnique(nodes);
    std::set<int> found;
    std::set<QString> groups;
    for (const Node& node : nodes) {
        const int id = IdOf(node.widget);
        if (id >= 0) {
            // Must be an ASSERT: expected.at on the next line would throw for a number the map
            // does not have. A new numbered control on the form therefore needs its entry above.
            ASSERT_TRUE(expected.count(id)) << id;
            EXPECT_EQ(node.name, expected.at(id)) << id;
            found.insert(id);
        } else {
            // A control without a number is accepted only if it is a group box.
            EXPECT_EQ(node.iface->role(), QAccessible::Grouping) << node.name.toStdString();
            groups.insert(node.name);
        }
    }
    // The other direction: the loop above sees only what the tree holds, so a control that
    // vanished from it would go unnoticed there.
    for (const auto& [id, name] : expected) {
        EXPECT_TRUE(found.count(id)) << "not in the tree: " << id << " " << name.toStdString();
    }
    // Compared as whole sets, so a missing group fails as well as an extra one.
    EXPECT_EQ(groups,
              (std::set<QString>{"Source", "Antenna Type", "Transmitter", "Polarization", "G/T"}));
}

TEST_F(AccessibilityTest, SpinsAreSpinBoxesThatStep) {
    QAccessibleInterface* spin =
        QAccessible::queryAccessibleInterface(Control(idc::kFrequencySpin));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->role(), QAccessible::SpinBox);
    EXPECT_EQ(spin->childCount(), 0) << "one control, not two anonymous arrows";
    EXPECT_EQ(spin->text(QAccessible::Value), "2250");
    QAccessibleActionInterface* actions = spin->actionInterface();
    // A null here would crash the lines below, so the test stops instead.
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
    // Steps the way assistive technology does, without mouse or keys, and reads the result in the
    // edit field, not in the spin: 2250 goes up by 5 to 2255 and back. That shows the spin still
    // drives its field.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(Edit(idc::kFrequency)->text(), "2255");
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(Edit(idc::kFrequency)->text(), "2250");
}

TEST_F(AccessibilityTest, StatesFollowTheForm) {
    // Asks for the interface anew each time, because state() returns a copy that would not follow
    // a later click.
    const auto state = [this](int id) {
        return QAccessible::queryAccessibleInterface(Control(id))->state();
    };
    // The form as it opens, with Solar chosen: the Moon's fraction can be read but not changed,
    // and its spin is disabled.
    EXPECT_TRUE(state(idc::kAddTest).disabled);
    EXPECT_FALSE(state(idc::kCalculate).disabled);
    EXPECT_TRUE(state(idc::kMoonFraction).readOnly);
    EXPECT_FALSE(state(idc::kAntennaSize).readOnly);
    EXPECT_TRUE(state(idc::kSolar).checked);
    EXPECT_FALSE(state(idc::kMoon).checked);
    EXPECT_TRUE(state(idc::kMoonFractionSpin).disabled);
    // Choosing the Moon must turn the reported states over: its fraction becomes editable and
    // fetching the solar flux is disabled.
    Click(idc::kMoon);
    EXPECT_TRUE(state(idc::kMoon).checked);
    EXPECT_FALSE(state(idc::kMoonFraction).readOnly);
    EXPECT_TRUE(state(idc::kGetFlux).disabled);

    // Reads the field's contents by character range, as a screen reader may; the count and the
    // text must agree on the two characters of "13".
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(Control(idc::kAntennaSize))->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), "13");
}

TEST_F(AccessibilityTest, SpaceAndEnterPressTheFocusedButton) {
    for (const auto key : {Qt::Key_Space, Qt::Key_Return}) {
        // Cleared for each key, so that the message left by Space cannot pass for one caused by
        // Enter.
        messages.Clear();
        auto* calculate = view->Form().Get<QPushButton>(idc::kCalculate);
        calculate->setFocus();
        QTest::keyClick(calculate, key);
        // The message proves that the button's action ran, because calculating without a
        // polarization asks for one. Comparing the whole list also proves that one key press gives
        // one message.
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Please Select a Polarization"})
            << key;
    }
}

TEST(DialogAccessibility, AboutBoxAndViewerAreNamed) {
    CAboutDlg about;
    const std::vector<Node> aboutNodes = Controls(&about);
    ExpectNamedAndUnique(aboutNodes);
    std::set<QString> names;
    for (const Node& node : aboutNodes) {
        names.insert(node.name);
    }
    // The exact set, so a control added to the box needs its name here.
    EXPECT_EQ(names, (std::set<QString>{"OK", "Features", "Contact Information", "NOTES"}));

    // Declared before the viewer, so the folder is removed only after the viewer is destroyed.
    QTemporaryDir dir;
    Cnoaa viewer(nullptr, dir.path());
    const std::vector<Node> viewerNodes = Controls(&viewer);
    // An ASSERT, because the lines below read element 0.
    ASSERT_EQ(viewerNodes.size(), 1u);
    EXPECT_EQ(viewerNodes[0].name, "NOAA Flux Data File");
    EXPECT_EQ(viewerNodes[0].iface->role(), QAccessible::EditableText);
}

// The service shows a QMessageBox, which Qt announces to assistive technology as an alert
// (seen through AT-SPI under Xvfb; the offscreen platform has no accessibility bridge to
// watch here). What the tree holds: the text and the buttons.
TEST(MessageBoxAccessibility, ShownWithItsTextAndButtons) {
    QStringList childNames;
    bool isMessageBox = false;
    // Set before Show, which holds this function until the box is closed: the timer fires inside
    // the box's own event loop, looks at it and presses OK. Without it the test would hang.
    QTimer::singleShot(50, [&childNames, &isMessageBox] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // An ASSERT in a lambda leaves only the lambda. isMessageBox then stays false, and the
        // check after Show fails as well.
        ASSERT_NE(box, nullptr);
        isMessageBox = true;
        for (QWidget* w : box->findChildren<QWidget*>()) {
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w)) {
                childNames << iface->text(QAccessible::Name);
            }
        }
        // Comes last, since the names are read from the children of the box while it is open.
        box->button(QMessageBox::Ok)->click();
    });
    qt_layer::QtMessageBoxService service;
    service.Show("Please Select a Polarization", qt_layer::MbButtons::Ok,
                 qt_layer::MbIcon::Warning);
    EXPECT_TRUE(isMessageBox);
    // Asks whether the list contains the text rather than comparing all of it, because the box has
    // further child widgets whose names do not matter here.
    EXPECT_TRUE(childNames.contains("Please Select a Polarization"))
        << childNames.join('|').toStdString();
    EXPECT_TRUE(childNames.contains("OK")) << childNames.join('|').toStdString();
}

} // namespace
} // namespace qlr::test_support
