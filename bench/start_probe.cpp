// Preloaded into a Qt program (LD_PRELOAD): when the first top-level window is exposed,
// prints the process's CPU time since exec (dynamic loading included) and ends the
// process. Lets a bench time a program's start as it is, with no hook in the program.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class ExposeWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed() && !window->parent()) {
                timespec cpu{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
                std::printf("%.3f\n", static_cast<double>(cpu.tv_sec) * 1e3 +
                                          static_cast<double>(cpu.tv_nsec) / 1e6);
                std::fflush(stdout);
                _exit(0);
            }
        }
        return false;
    }
};

void Watch() {
    QCoreApplication::instance()->installEventFilter(new ExposeWatch);
}

// Runs when the application object is built.
Q_COREAPP_STARTUP_FUNCTION(Watch)

} // namespace
