// quillary: the desktop program.

#include "form/qlr_view.h"
#include "platform/message_box.h"
#include "report/clock.h"
#include "version.h"

#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", QLR_PRODUCT_NAME, QLR_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QLR"));
    QApplication::setApplicationVersion(QStringLiteral(QLR_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral(QLR_PRODUCT_NAME));
    qlr::platform::QtMessageBoxService messages(&window);
    qlr::SystemClock clock;

    // The form scrolls when the window is smaller than it.
    auto* scroller = new QScrollArea(&window);
    scroller->setFrameShape(QFrame::NoFrame);
    auto* view = new qlr::CQLRView(messages, clock);
    scroller->setWidget(view);
    window.setCentralWidget(scroller);
    QObject::connect(view, &qlr::CQLRView::fitFrameRequested, &window,
                     [&window](QSize form) { window.resize(form.width(), form.height()); });
    view->resize(view->minimumSize());
    window.show();
    view->OnInitialUpdate();
    return QApplication::exec();
}
