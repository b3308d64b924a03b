/*
 * Builds the main window around a form: menus, extra shortcut keys, a status bar with three
 * lock-key panes, and a scroll area that holds the form. The constructor makes everything but the
 * form, which SetView adds and connects afterwards. Menu prompts travel as status tips and arrive
 * in event(), which writes them to the status bar. An event filter on the whole application
 * withholds the clipboard and undo keys from this window's widgets and refreshes the lock-key
 * panes on each key release.
 */
#include "main_frame.h"

#include "qt_layer/settings.h"

#include "form/qlr_view.h"
#include "qt_layer/text_width.h"
#include "shell_strings.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <cmath>

namespace qlr {
namespace {

// The prompt is the text before the line feed.
QString Prompt(const char* entry) {
    // An entry such as "Opens a report\nOpen" gives "Opens a report"; an entry without a line feed
    // comes back whole.
    return QString::fromLatin1(entry).section(QLatin1Char('\n'), 0, 0);
}

// Clipboard and undo keys the window takes for itself, so that they do nothing in the
// form's fields.
const QKeySequence kSwallowed[] = {
    QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace),
    QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
    QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert),
    QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert),
};

// The match is exact, modifiers included: Ctrl+Z is in the table and is held back, while
// Ctrl+Shift+Z makes a different sequence and passes through.
bool IsSwallowed(const QKeyEvent* key) {
    const QKeySequence pressed(key->modifiers() | key->key());
    for (const QKeySequence& s : kSwallowed) {
        if (s == pressed) {
            return true;
        }
    }
    return false;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromLatin1(shell::kWindowTitle));
    // The menus come before the accelerators, because Ctrl+O is connected to m_openPrevious and
    // needs that action to exist.
    CreateMenus();
    CreateAccelerators();
    CreateStatusBar();
    // An ordinary top-level window of the platform's default size, centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window takes nine tenths of the free screen area. With 1920 x 1040 free at the
        // origin it becomes 1728 x 936; the centres are (959, 519) and (863, 467), so it moves to
        // (96, 52). The resize has to come first, since rect() is read for the move.
        const QRect available = screen->availableGeometry();
        resize(available.size() * 9 / 10);
        move(available.center() - rect().center());
    }
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
    // The application object outlives this window, so the filter is taken off before the members
    // it uses are destroyed.
    qApp->removeEventFilter(this);
}

void CMainFrame::CreateMenus() {
    const auto item = [this](QMenu* menu, const char* text, const char* prompt) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setStatusTip(Prompt(prompt));
        return action;
    };
    QMenu* file = menuBar()->addMenu(QString::fromLatin1(shell::kMenuFile));
    m_openPrevious = item(file, shell::kMenuOpenPrevious, shell::kPromptOpenPrevious);
    m_exportPdf = item(file, shell::kMenuExportPdf, shell::kPromptExportPdf);
    file->addSeparator();
    m_exit = item(file, shell::kMenuExit, shell::kPromptExit);
    QMenu* edit = menuBar()->addMenu(QString::fromLatin1(shell::kMenuEdit));
    m_site = item(edit, shell::kMenuSite, shell::kPromptSite);
    m_fillFromSky = item(edit, shell::kMenuFillFromSky, shell::kPromptFillFromSky);
    m_fillFromSky->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_fluxPair = item(edit, shell::kMenuFluxPair, shell::kPromptFluxPair);
    m_fluxPair->setCheckable(true);
    // The saved state is set before toggled is connected, so loading the setting does not write it
    // straight back.
    m_fluxPair->setChecked(qt_layer::settings::FluxPairSetting() == FluxPairRule::kBracketing);
    connect(m_fluxPair, &QAction::toggled, this, [](bool around) {
        qt_layer::settings::SetFluxPairSetting(around ? FluxPairRule::kBracketing
                                                      : FluxPairRule::kTable);
    });
    QMenu* view = menuBar()->addMenu(QString::fromLatin1(shell::kMenuView));
    m_details = item(view, shell::kMenuDetails, shell::kPromptDetails);
    m_details->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_spectrum = item(view, shell::kMenuSpectrum, shell::kPromptSpectrum);
    m_reportChart = item(view, shell::kMenuReportChart, shell::kPromptReportChart);
    m_reportFileChart = item(view, shell::kMenuReportFileChart, shell::kPromptReportFileChart);
    m_recentFlux = item(view, shell::kMenuRecentFlux, shell::kPromptRecentFlux);
    m_recentFlux->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QMenu* tools = menuBar()->addMenu(QString::fromLatin1(shell::kMenuTools));
    m_measure = item(tools, shell::kMenuMeasure, shell::kPromptMeasure);
    m_measure->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_autoTest = item(tools, shell::kMenuAutoTest, shell::kPromptAutoTest);
    QMenu* help = menuBar()->addMenu(QString::fromLatin1(shell::kMenuHelp));
    m_about = item(help, shell::kMenuAbout, shell::kPromptAbout);
    m_viewNoaa = item(help, shell::kMenuViewNoaa, shell::kPromptViewNoaa);
    connect(m_exit, &QAction::triggered, this, &QWidget::close);
}

void CMainFrame::CreateAccelerators() {
    const auto key = [this](const QKeySequence& sequence) {
        auto* action = new QAction(this);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    m_new = key(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_save = key(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Ctrl+O does what the menu item does.
    connect(key(QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, m_openPrevious,
            &QAction::trigger);
    // F6 and Shift+F6 move between the panes of a split window; this one has none.
    for (const QKeySequence& disabled :
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)}) {
        // The key is still registered, but a disabled action does not fire.
        key(disabled)->setEnabled(false);
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusbar_59393"));
    const char* texts[] = {shell::kIndicatorCaps, shell::kIndicatorNum, shell::kIndicatorScroll};
    // Each pane is as wide as the widest label needs, rounded up, plus 8 pixels: a text width of
    // 27.3 gives 28 + 8 = 36. The minimum keeps a pane from shrinking when its lock key is off and
    // its text is empty.
    const int paneWidth =
        static_cast<int>(std::ceil(qt_layer::TextWidths(bar->font()).Line(u"SCRL"))) + 8;
    for (std::size_t i = 0; i < m_indicators.size(); ++i) {
        auto* pane = new QLabel(bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(paneWidth);
        // The label is kept as a property because the pane's own text is emptied while the key is
        // off; UpdateIndicators reads it back from here. The order of the texts must match the
        // order of the probe's three flags.
        pane->setProperty("indicator", QString::fromLatin1(texts[i]));
        bar->addPermanentWidget(pane);
        m_indicators[i] = pane;
    }
    bar->showMessage(QString::fromLatin1(shell::kReady));
    UpdateIndicators();
}

void CMainFrame::SetView(CQLRView* view) {
    m_view = view;
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the form. It is not set to resize its widget, so the form
    // keeps the size given on the next line and scroll bars appear when the frame is smaller.
    scroller->setWidget(view);
    view->resize(view->minimumSize());
    setCentralWidget(scroller);
    // These connections are added on every call, so SetView is meant to be called once for a given
    // form.
    connect(view, &CQLRView::fitFrameRequested, this, &CMainFrame::FitToForm);
    connect(m_new, &QAction::triggered, view, &CQLRView::OnInitialUpdate);
    connect(m_openPrevious, &QAction::triggered, view, &CQLRView::OnOpenPreviousTestReport);
}

void CMainFrame::SetLockKeyProbe(LockKeyProbe probe) {
    m_lockKeys = std::move(probe);
    UpdateIndicators();
}

void CMainFrame::UpdateIndicators() {
    // Without a probe all three flags are false and the panes stay blank, which is the state
    // during construction.
    const std::array<bool, 3> on = m_lockKeys ? m_lockKeys() : std::array<bool, 3>{};
    for (std::size_t i = 0; i < m_indicators.size(); ++i) {
        m_indicators[i]->setText(on[i] ? m_indicators[i]->property("indicator").toString()
                                       : QString());
    }
}

void CMainFrame::FitToForm(QSize formSize) {
    QWidget* central = centralWidget();
    // Before SetView there is no central widget to measure against, so the request is dropped.
    if (!central) {
        return;
    }
    // Chrome is what the menu and status bar add around the form. A 1000 x 800 frame with a 1000 x
    // 740 centre has 0 x 60 of it; a 600 x 500 form then needs 600 x 560. Each dimension takes the
    // smaller of the present and the needed size, so a larger form leaves the frame as it is.
    const QSize chrome = size() - central->size();
    const QSize needed = formSize + chrome;
    const QPoint topLeft = pos();
    resize(size().boundedTo(needed));
    move(topLeft);
}

QString CMainFrame::StatusMessage() const {
    return statusBar()->currentMessage();
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // No prompt (the pointer left the menu): the pane says "Ready".
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        statusBar()->showMessage(tip.isEmpty() ? QString::fromLatin1(shell::kReady) : tip);
        // The event ends here: the base class would show the tip itself, and an empty tip would
        // blank the message in place of "Ready".
        return true;
    }
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride ||
        type == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees the events of every object in the application, so the window test leaves
        // the same keys working in other dialogs.
        if (widget && widget->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (type == QEvent::KeyRelease) {
                UpdateIndicators();
            } else if (IsSwallowed(key)) {
                // Returning true keeps the event from the widget. Both ShortcutOverride and the
                // KeyPress that follows are stopped, since a text field can act on either.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qlr
