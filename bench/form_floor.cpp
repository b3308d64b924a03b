// What Qt alone charges for a window like quillary's: the bare window's menu bar and status
// text, plus the same kinds and numbers of widgets as quillary's form (group boxes, radio
// buttons, edits with text, captions, push buttons, a list, a log, arrow pairs in a layout,
// five menus, three status panes, a scroll area), placed by hand, with no program behind
// them. The start bench measures it beside the bare window and quillary: the distance from
// here to quillary is the program's own work.

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lays widgets out top to bottom in columns.
class Placer {
public:
    template <class W> W* Place(W* widget, int width, int height) {
        if (y_ + height > 600) {
            y_ = 5;
            x_ += 220;
        }
        widget->setGeometry(x_, y_, width, height);
        y_ += height + 4;
        return widget;
    }

private:
    int x_ = 5;
    int y_ = 5;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    const int actionsPerMenu[] = {3, 2, 5, 1, 2};
    const char* menus[] = {"&File", "&Edit", "&View", "&Tools", "&Help"};
    for (int m = 0; m < 5; ++m) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(menus[m]));
        for (int i = 0; i < actionsPerMenu[m]; ++i) {
            menu->addAction(QStringLiteral("Menu command %1...").arg(i))
                ->setStatusTip(QStringLiteral("Does what the command says"));
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(window.statusBar());
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        window.statusBar()->addPermanentWidget(pane);
    }
    window.statusBar()->showMessage(QStringLiteral("Ready"));

    auto* form = new QWidget;
    form->setMinimumSize(900, 620);
    Placer at;
    for (int i = 0; i < 7; ++i) {
        at.Place(new QGroupBox(QStringLiteral("Group of settings %1").arg(i), form), 200, 20);
    }
    auto* choices = new QButtonGroup(form);
    for (int i = 0; i < 15; ++i) {
        choices->addButton(at.Place(
            new QRadioButton(QStringLiteral("Choice %1 of source").arg(i), form), 200, 18));
    }
    for (int i = 0; i < 15; ++i) {
        at.Place(new QLineEdit(form), 120, 20)->setText(QStringLiteral("12.%1").arg(i));
    }
    at.Place(new QPlainTextEdit(form), 200, 60)->setPlainText(QStringLiteral("Log started"));
    for (int i = 0; i < 16; ++i) {
        at.Place(new QLabel(QStringLiteral("Quantity number %1 (dB)").arg(i), form), 200, 16);
    }
    at.Place(new QLabel(form), 150, 45);
    for (int i = 0; i < 7; ++i) {
        at.Place(new QPushButton(QStringLiteral("Command %1").arg(i), form), 120, 24);
    }
    auto* list = at.Place(new QListWidget(form), 200, 80);
    for (int i = 0; i < 10; ++i) {
        list->addItem(QStringLiteral("Antenna of %1 metres").arg(i + 1));
    }
    for (int i = 0; i < 5; ++i) {
        auto* arrows = at.Place(new QWidget(form), 16, 22);
        auto* column = new QVBoxLayout(arrows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const Qt::ArrowType arrow : {Qt::UpArrow, Qt::DownArrow}) {
            auto* button = new QToolButton(arrows);
            button->setArrowType(arrow);
            column->addWidget(button);
        }
    }
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(form);
    window.setCentralWidget(scroller);
    window.show();
    return QApplication::exec();
}
