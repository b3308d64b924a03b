/*
 * Runs an on-off noise measurement from a window without blocking it. OnStart checks the fields on
 * the window's thread, copies what the run needs and queues one long function on the worker
 * thread, which connects to both instruments and calls RunOnOff. Progress comes back as small
 * functions posted to the application's thread and dropped once the window is gone; the last of
 * them is Finished, which stores the outcome and frees the controls. The run and the window share
 * only a stop flag, replaced for each run. OnUse then emits the stored rise and closes the window.
 */
#include "auto_test_dlg.h"

#include "gt/c_format.h"
#include "gt/measured_rise.h"
#include "peer_fields.h"
#include "power_plot.h"
#include "qt_layer/late_modules.h"
#include "qt_layer/message_box.h"
#include "qt_layer/settings.h"
#include "rotator/rotator.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

namespace qlr {
namespace {

// The range is set before the value because the spin box clamps a value to the range it has at
// that moment. Callers may change the decimals and the step afterwards, as the deadband does.
QDoubleSpinBox* Decimal(double low, double high, double value, const char* name, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(low, high);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setValue(value);
    box->setAccessibleName(QString::fromLatin1(name));
    return box;
}

} // namespace

// Fills the fields from the saved settings and the defaults of a Plan, lays them out, and starts
// an idle worker thread. Nothing is connected to an instrument until OnStart queues a run on that
// thread.
CAutoTestDlg::CAutoTestDlg(qt_layer::MessageBoxService& messages, AutoTestSubjectOfForm subject,
                           QWidget* parent)
    : QDialog(parent), m_messages(messages), m_subject(std::move(subject)) {
    setWindowTitle(QString::fromLatin1(kAutoTestTitle));
    setAccessibleName(QString::fromLatin1(kAutoTestTitle));
    const qt_layer::settings::RotatorSettings rotator = qt_layer::settings::Rotator();
    const qt_layer::settings::InstrumentSettings analyser = qt_layer::settings::Instrument();
    // A default Plan supplies the starting values, so the defaults of the run are kept in one
    // place.
    const hands_free::Plan plan;

    m_rotatorHost = HostField(rotator.host, "Rotator host", this);
    m_rotatorPort = PortField(rotator.port, "Rotator port", this);
    m_host = HostField(analyser.host, "Instrument host", this);
    m_port = PortField(analyser.port, "Instrument port", this);
    m_preset = PresetField(analyser.preset, this);
    m_cycles = new QSpinBox(this);
    m_cycles->setRange(1, 1000);
    m_cycles->setValue(plan.cycles);
    m_cycles->setAccessibleName(QStringLiteral("Cycles"));
    m_readings = new QSpinBox(this);
    m_readings->setRange(1, 10000);
    m_readings->setValue(plan.readings);
    m_readings->setAccessibleName(QStringLiteral("Readings per position"));
    m_offset = Decimal(0.1, 50, plan.offBeamwidths, "Off the source, beamwidths", this);
    // Starts at 0, its minimum, which is the value at which Qt shows the special text set below
    // instead of a number.
    m_deadband = Decimal(0, 5, 0, "Deadband, degrees", this);
    m_deadband->setDecimals(3);
    m_deadband->setSingleStep(0.01);
    // 0: a tenth of the beam, at most 0.2 degrees.
    m_deadband->setSpecialValueText(QStringLiteral("A tenth of the beam"));
    // Free text, parsed only when Start is pressed; a range that cannot be parsed refuses the run
    // there.
    m_azimuthRange = new QLineEdit(this);
    m_azimuthRange->setAccessibleName(QStringLiteral("Azimuth range"));
    m_azimuthRange->setPlaceholderText(QStringLiteral("the rotator's own"));
    m_azimuthRange->setToolTip(
        QStringLiteral("The azimuths the rotator accepts, e.g. -180,180; empty: as it says"));
    m_settle = Decimal(0, 600, plan.settleS, "Settle, seconds", this);

    m_start = Button("&Start", "Start", this);
    m_cancel = Button("Cancel", "Cancel the run", this);
    m_step = new QLabel(QStringLiteral("Not running"), this);
    m_position = new QLabel(QStringLiteral("Antenna: not known yet"), this);
    // Status texts: their text is their accessible name, the role in the description.
    m_step->setAccessibleDescription(QStringLiteral("Step"));
    m_position->setAccessibleDescription(QStringLiteral("Antenna position"));
    SetStatus(m_step, m_step->text());
    SetStatus(m_position, m_position->text());
    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(QStringLiteral("Cycles done"));
    m_progress->setValue(0);
    m_plot = new PowerPlot(this);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Cycles"));
    m_result = new QLabel(this);
    m_result->setAccessibleDescription(QStringLiteral("Noise rise"));
    m_use = Button("&Use", "Use the noise rise", this);
    QPushButton* close = Button("Close", "Close", this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Rotator &host:"), m_rotatorHost);
    form->addRow(QStringLiteral("Rotator p&ort:"), m_rotatorPort);
    form->addRow(QStringLiteral("&Instrument host:"), m_host);
    form->addRow(QStringLiteral("Instrument &port:"), m_port);
    form->addRow(QStringLiteral("Pr&eset:"), m_preset);
    form->addRow(QStringLiteral("C&ycles:"), m_cycles);
    form->addRow(QStringLiteral("&Readings per position:"), m_readings);
    form->addRow(QStringLiteral("O&ff the source (beamwidths):"), m_offset);
    form->addRow(QStringLiteral("&Deadband (degrees):"), m_deadband);
    form->addRow(QStringLiteral("Se&ttle (seconds):"), m_settle);
    form->addRow(QStringLiteral("A&zimuth range (degrees):"), m_azimuthRange);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_start);
    runRow->addWidget(m_progress, 1);
    runRow->addWidget(m_cancel);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_step, 1);
    statusRow->addWidget(m_position, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_result, 1);
    buttons->addWidget(m_use);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(runRow);
    layout->addLayout(statusRow);
    layout->addWidget(m_plot, 2);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_start, &QPushButton::clicked, this, &CAutoTestDlg::OnStart);
    // Reads m_stop when clicked instead of capturing the flag now: OnStart puts a new flag there
    // for each run, and a captured one would stop nothing.
    connect(m_cancel, &QPushButton::clicked, this, [this] { *m_stop = true; });
    connect(m_use, &QPushButton::clicked, this, &CAutoTestDlg::OnUse);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Closing the window stops the antenna too.
    connect(this, &QDialog::rejected, this, [this] { *m_stop = true; });

    // Neither object gets a parent: a parent would delete the thread with the window, perhaps in
    // the middle of a run, and Qt does not move an object with a parent to another thread. Both
    // are freed through the finished signal instead.
    m_thread = new QThread;
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
    // Drops the entries whose thread has already been deleted, which the QPointer shows as null,
    // so the list does not grow with each window opened.
    std::vector<RunThread>& threads = Threads();
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [](const RunThread& t) { return !t.thread; }),
                  threads.end());
    SetBusy(false);
}

CAutoTestDlg::~CAutoTestDlg() {
    // The run ends at once and tells the antenna to stop, on its own thread: the window
    // never waits for an instrument that hangs. The thread ends after the run.
    *m_stop = true;
    // Ends the thread's event loop once the function it is running has returned; the finished
    // signal then deletes the worker and the thread.
    m_thread->quit();
}

// One list for all windows, so a run can still be found after its window is gone. A thread is
// entered once per run, each time with that run's own flag. The list has no lock: use it from the
// window's thread only.
std::vector<CAutoTestDlg::RunThread>& CAutoTestDlg::Threads() {
    static std::vector<RunThread> threads;
    return threads;
}

// Sets every flag before waiting for any thread, so the runs wind down side by side. The time is
// shared, not given to each: with 3000 ms in all, a first thread that takes 2000 ms leaves 1000 ms
// for the next, and once nothing is left the others are not waited for.
void CAutoTestDlg::StopRunsAndWait(std::chrono::milliseconds atMost) {
    const auto deadline = std::chrono::steady_clock::now() + atMost;
    for (const RunThread& t : Threads()) {
        *t.stop = true;
        if (t.thread) {
            // Without this the thread would go on idling in its event loop after the run, and the
            // wait below would use up its time.
            t.thread->quit();
        }
    }
    for (const RunThread& t : Threads()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (t.thread && left.count() > 0) {
            t.thread->wait(QDeadlineTimer(left.count()));
        }
    }
}

void CAutoTestDlg::SetStatus(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
}

// Start is off during a run, so a window has one run at a time. Use depends on m_outcome, so store
// or clear the outcome before calling this.
void CAutoTestDlg::SetBusy(bool busy) {
    m_busy = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_rotatorHost, m_rotatorPort, m_host, m_port, m_preset, m_cycles, m_readings, m_offset,
             m_deadband, m_settle, m_azimuthRange, m_start}) {
        w->setEnabled(!busy);
    }
    m_cancel->setEnabled(busy);
    m_use->setEnabled(!busy && m_outcome.Whole() && !m_outcome.cycles.empty());
}

// Everything that can be refused is checked here before the run's state is touched, so a refusal
// leaves the last result, its list and its plot as they were.
void CAutoTestDlg::OnStart() {
    const QString rotatorHost = m_rotatorHost->text().trimmed();
    const QString host = m_host->text().trimmed();
    if (rotatorHost.isEmpty() || host.isEmpty()) {
        m_messages.Show(rotatorHost.isEmpty() ? "Please Enter the Rotator's Host"
                                              : "Please Enter the Instrument's Host",
                        qt_layer::MbButtons::Ok);
        (rotatorHost.isEmpty() ? m_rotatorHost : m_host)->setFocus();
        return;
    }
    std::string why;
    const std::optional<hands_free::Subject> subject = m_subject(why);
    if (!subject) {
        if (!why.empty()) {
            m_messages.Show(why, qt_layer::MbButtons::Ok);
        }
        return;
    }
    const std::optional<instrument::Commands> chosen = CommandsOfPreset(m_preset, why);
    if (!chosen) {
        m_messages.Show(why, qt_layer::MbButtons::Ok);
        return;
    }
    const instrument::Commands commands = *chosen;
    // The saved settings are read first and only the fields shown here are replaced, so the
    // others, such as the timeout used below, are written back unchanged.
    qt_layer::settings::InstrumentSettings analyser = qt_layer::settings::Instrument();
    qt_layer::settings::SetRotator({rotatorHost, m_rotatorPort->value()});
    analyser.host = host;
    analyser.port = m_port->value();
    analyser.preset = m_preset->currentText();
    qt_layer::settings::SetInstrument(analyser);

    hands_free::Plan plan;
    plan.cycles = m_cycles->value();
    plan.readings = m_readings->value();
    plan.offBeamwidths = m_offset->value();
    plan.deadbandDeg = m_deadband->value();
    plan.settleS = m_settle->value();
    plan.beamwidthDeg = subject->beamwidthDeg;
    // An empty field leaves the plan's range unset, which the tooltip describes as taking the
    // rotator's own.
    if (const QString range = m_azimuthRange->text().trimmed(); !range.isEmpty()) {
        plan.azimuthRange = rotator::ParseAzimuthRange(range.toStdString());
        if (!plan.azimuthRange) {
            m_messages.Show("The azimuth range is two numbers, the lowest first: -180,180",
                            qt_layer::MbButtons::Ok);
            m_azimuthRange->setFocus();
            return;
        }
    }
    m_outcome = {};
    m_instrument.clear();
    // Cancel leaves the old flag true, so a new run needs its own. It is listed with the thread so
    // that StopRunsAndWait can reach the run without the window.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    Threads().push_back({m_thread, m_stop});
    m_plot->Clear();
    m_list->clear();
    m_result->clear();
    m_progress->setRange(0, plan.cycles);
    m_progress->setValue(0);
    // Time zero of the plot, taken before connecting: the first reading is drawn after the time
    // that connecting and setup took.
    const auto began = std::chrono::steady_clock::now();
    SetStatus(m_step, QStringLiteral("Connecting..."));
    SetBusy(true);

    // A preset in watts is labelled dBm; the other units keep their own name.
    const QString unit = QString::fromLatin1(instrument::UnitName(
        commands.unit == instrument::Unit::kWatt ? instrument::Unit::kDbm : commands.unit));
    // Copied out of the settings and widgets here because the worker thread must not touch a
    // widget.
    const int timeoutMs = analyser.timeoutMs;
    const auto rotatorPort = static_cast<quint16>(m_rotatorPort->value());
    const auto port = static_cast<quint16>(m_port->value());
    // What the run shows reaches the window only while it is open.
    const QPointer<CAutoTestDlg> window(this);
    // The window is tested on the application's thread, where it is also destroyed, so it cannot
    // vanish between the test and the call. That is why the functions passed in may use this,
    // while code that runs directly on the worker may not.
    const auto post = [window](std::function<void()> show) {
        QMetaObject::invokeMethod(
            qApp,
            [window, show = std::move(show)] {
                if (window) {
                    show();
                }
            },
            Qt::QueuedConnection);
    };
    // Runs on the worker's thread. The flag is captured as its own shared pointer because m_stop
    // belongs to a window that may be gone. Each failure below skips the remaining steps but still
    // reaches the last post, without which the window would stay busy.
    QMetaObject::invokeMethod(
        m_worker,
        [=, stop = m_stop, sourceAt = subject->sourceAt] {
            // Given to the connections in place of the run's flag, so Cancel does not act on them
            // directly; it reaches the run through the rotator and the surroundings below.
            static const std::atomic<bool> kNeverCut{false};
            hands_free::Outcome outcome;
            std::string identity;
            const qt_layer::NetworkParts* network = qt_layer::Network(&outcome.error);
            std::unique_ptr<instrument::Transport> toRotator;
            std::unique_ptr<instrument::Transport> toAnalyser;
            if (network) {
                toRotator = network->connectTcp(kNeverCut, rotator::kPeerName, rotatorHost,
                                                rotatorPort, timeoutMs, outcome.error);
                if (!toRotator) {
                    outcome.error = "rotator " + rotatorHost.toStdString() + ": " + outcome.error;
                } else if (!(toAnalyser =
                                 network->connectTcp(kNeverCut, instrument::kPeerName, host, port,
                                                     timeoutMs, outcome.error))) {
                    outcome.error = "instrument " + host.toStdString() + ": " + outcome.error;
                }
            }
            if (toRotator && toAnalyser) {
                const std::chrono::milliseconds timeout(timeoutMs);
                instrument::Session session(*toAnalyser, timeout);
                const std::optional<std::string> idn = session.Identify(outcome.error);
                // The analyser has to answer and accept its setup before the rotator object
                // exists, so a failure here ends the run before RunOnOff can move the antenna.
                if (idn && session.Setup(commands, outcome.error)) {
                    identity = *idn;
                    rotator::RotctldRotator rotator(*toRotator, timeout);
                    // The first function lets the rotator see a stop; the second lets it open
                    // another connection to the same controller.
                    rotator.SetStop([stop] { return stop->load(); },
                                    [=](std::string& error) {
                                        return network->connectTcp(kNeverCut, rotator::kPeerName,
                                                                   rotatorHost, rotatorPort,
                                                                   timeoutMs, error);
                                    });
                    hands_free::WallClock surroundings([stop] { return stop->load(); });
                    hands_free::Observer observer;
                    observer.step = [&](const std::string& step) {
                        post([this, step] { SetStatus(m_step, QString::fromStdString(step)); });
                    };
                    observer.position = [&](const Pointed& at) {
                        post([this, at] {
                            SetStatus(m_position,
                                      QString::fromStdString(
                                          FormatC("Antenna: azimuth %.3f, elevation %.3f degrees",
                                                  at.azimuthDeg, at.elevationDeg)));
                        });
                    };
                    observer.reading = [&](double value, bool onSource) {
                        // Measured before posting, so a window that is slow to draw does not shift
                        // the point along the time axis.
                        const double seconds =
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - began)
                                .count();
                        post([this, value, onSource, seconds, unit] {
                            m_plot->Add({seconds, value, onSource}, unit);
                        });
                    };
                    observer.cycle = [&](const OnOffCycle& c) {
                        post([this, c, unit] {
                            // The list was cleared at the start and warnings are added only at the
                            // end, so its count numbers the cycles: the first finds 0 items and is
                            // shown as cycle 1, then moves the progress bar to 1.
                            m_list->addItem(QString::fromStdString(FormatC(
                                "Cycle %d: on %.3f, off %.3f %s (%s), rise %.4f dB; pointing "
                                "within %.4f degrees",
                                m_list->count() + 1, c.onDbm, c.offDbm, unit.toStdString().c_str(),
                                c.offSide, c.riseDb, c.onErrorMaxDeg)));
                            m_progress->setValue(m_list->count());
                        });
                    };
                    outcome = hands_free::RunOnOff(plan, sourceAt, rotator, session, commands,
                                                   surroundings, observer);
                }
            }
            // Posted last from the same thread, so it arrives after all the steps, readings and
            // cycles before it.
            post([this, outcome, identity] { Finished(outcome, identity); });
        },
        Qt::QueuedConnection);
}

// Stores the outcome before SetBusy, which decides from it whether Use is enabled. A stop is
// handled before an error, so a cancelled run shows a status line and no message box.
void CAutoTestDlg::Finished(const hands_free::Outcome& outcome, const std::string& identity) {
    m_outcome = outcome;
    m_instrument = identity;
    SetBusy(false);
    if (outcome.stopped) {
        SetStatus(m_step,
                  QString::fromStdString(outcome.antennaStopped
                                             ? std::string("Stopped: the antenna was told to stop")
                                             : "Stopped: the antenna could not be told to stop (" +
                                                   outcome.stopError + ")"));
        return;
    }
    if (!outcome.error.empty()) {
        SetStatus(m_step, QStringLiteral("Failed"));
        m_messages.Show("The automatic test stopped: " + outcome.ErrorLine(),
                        qt_layer::MbButtons::Ok);
        return;
    }
    for (const std::string& warning : outcome.warnings) {
        m_list->addItem(QString::fromStdString("Warning: " + warning));
    }
    // OnUse computes the rise again from the same stored outcome, so the form receives the figure
    // shown here.
    const MeasuredRise rise = RiseAsShown(outcome.MeanRiseDb(), outcome.Rises());
    SetStatus(m_step, QStringLiteral("Done"));
    const QString text = QString::fromStdString("Y = " + rise.deltaText + " dB from " +
                                                std::to_string(outcome.cycles.size()) + " cycles");
    m_result->setText(text);
    m_result->setAccessibleName(text);
    // Enter now takes the result.
    m_use->setDefault(true);
    m_use->setFocus();
}

// Repeats the condition under which SetBusy enables the button, so an incomplete or empty run
// cannot reach the form by another path.
void CAutoTestDlg::OnUse() {
    if (!m_outcome.Whole() || m_outcome.cycles.empty()) {
        return;
    }
    const MeasuredRise rise = RiseAsShown(m_outcome.MeanRiseDb(), m_outcome.Rises());
    emit used(rise.deltaDb, rise.readingsDb, QString::fromStdString(m_instrument),
              m_outcome.cycles);
    // Closes by accept, not reject, so the handler that sets the stop flag on rejection does not
    // run.
    accept();
}

} // namespace qlr
