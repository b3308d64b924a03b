/*
 * Measures a noise rise with a network instrument: connect, read a series on cold sky, read one on
 * the source, then hand over the Y-factor. Slow work goes through Run, which executes it on a
 * worker thread and brings the outcome back to the dialog's thread. The session and transport are
 * used on the worker only, while the widgets, the two series and the instrument's name are touched
 * only on the dialog's thread. SetBusy derives from that state which buttons are enabled, and so
 * enforces the order of the steps.
 */
#include "measure_dlg.h"

#include "gt/c_format.h"
#include "gt/measured_rise.h"
#include "peer_fields.h"
#include "qt_layer/late_modules.h"
#include "qt_layer/message_box.h"
#include "qt_layer/settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qlr {

CMeasureDlg::CMeasureDlg(qt_layer::MessageBoxService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages) {
    setWindowTitle(QString::fromLatin1(kMeasureTitle));
    setAccessibleName(QString::fromLatin1(kMeasureTitle));
    const qt_layer::settings::InstrumentSettings saved = qt_layer::settings::Instrument();

    m_host = HostField(saved.host, "Instrument host", this);
    m_port = PortField(saved.port, "Instrument port", this);
    m_preset = PresetField(saved.preset, this);
    m_readings = new QSpinBox(this);
    // The range is set before the value because a spin box clamps: with the default range of 0 to
    // 99, a saved 500 would become 99. The minimum of 1 means that a series read to its end is
    // never empty.
    m_readings->setRange(1, 10000);
    m_readings->setValue(saved.readings);
    m_readings->setAccessibleName(QStringLiteral("Readings per step"));

    m_connect = Button("&Connect", "Connect", this);
    m_identity = new QLabel(QStringLiteral("Not connected"), this);
    // Status texts: their text is their accessible name, the role in the description.
    m_identity->setAccessibleDescription(QStringLiteral("Instrument"));
    m_readCold = Button("Read co&ld sky", "Read cold sky", this);
    m_readHot = Button("Read &source", "Read source", this);
    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    m_progress->setValue(0);
    m_cancel = Button("Cancel", "Cancel reading", this);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("Readings"));
    m_result = new QLabel(this);
    m_result->setAccessibleDescription(QStringLiteral("Noise rise"));
    m_use = Button("&Use", "Use the noise rise", this);
    QPushButton* close = Button("Close", "Close", this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Host:"), m_host);
    form->addRow(QStringLiteral("&Port:"), m_port);
    form->addRow(QStringLiteral("Pr&eset:"), m_preset);
    form->addRow(QStringLiteral("&Readings per step:"), m_readings);
    auto* connectRow = new QHBoxLayout;
    connectRow->addWidget(m_connect);
    connectRow->addWidget(m_identity, 1);
    auto* coldRow = new QHBoxLayout;
    coldRow->addWidget(new QLabel(QString::fromLatin1(kColdPrompt), this), 1);
    coldRow->addWidget(m_readCold);
    auto* hotRow = new QHBoxLayout;
    hotRow->addWidget(new QLabel(QString::fromLatin1(kHotPrompt), this), 1);
    hotRow->addWidget(m_readHot);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_result, 1);
    buttons->addWidget(m_use);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(connectRow);
    layout->addLayout(coldRow);
    layout->addLayout(hotRow);
    layout->addLayout(progressRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(m_connect, &QPushButton::clicked, this, &CMeasureDlg::OnConnect);
    connect(m_readCold, &QPushButton::clicked, this, [this] { OnRead(false); });
    connect(m_readHot, &QPushButton::clicked, this, [this] { OnRead(true); });
    connect(m_cancel, &QPushButton::clicked, this, &CMeasureDlg::OnCancel);
    connect(m_use, &QPushButton::clicked, this, &CMeasureDlg::OnUse);
    // Closing this way rejects the dialog, so the used signal is not emitted.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The worker has no parent because Qt does not move an object with a parent to another thread.
    // The finished signal deletes it instead.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    // Nothing is connected or read yet, so this leaves Connect and the input fields enabled and
    // turns off both Read buttons, Cancel and Use.
    SetBusy(false);
}

CMeasureDlg::~CMeasureDlg() {
    // The flag is raised first so that a running series can end early. The blocking call below
    // queues behind that work and waits for it, so the worker's lambdas never outlive the members
    // they use.
    m_cancelled = true;
    // The socket lives on the worker thread and is destroyed there.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            // The session goes before the transport, because it was built on a reference to it.
            m_session.reset();
            m_transport.reset();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// Runs work on the worker thread, then done on the dialog's thread. An empty string means success,
// anything else is the reason for failure. Work must not touch widgets. Just one job runs at a
// time, since SetBusy disables the buttons that start one. The flag is cleared here so that an
// earlier cancel does not stop the new job.
void CMeasureDlg::Run(std::function<std::string()> work,
                      std::function<void(const std::string&)> done) {
    m_cancelled = false;
    SetBusy(true);
    QMetaObject::invokeMethod(
        m_worker,
        [this, work = std::move(work), done = std::move(done)] {
            const std::string error = work();
            // Calls queued to the same object arrive in order, so done runs after the readings
            // that work has posted, and the series is complete by then.
            QMetaObject::invokeMethod(
                this,
                [this, error, done] {
                    SetBusy(false);
                    done(error);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CMeasureDlg::SetBusy(bool busy) {
    m_busy = busy;
    const bool connected = !m_instrument.empty();
    for (QWidget* w : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port),
                       static_cast<QWidget*>(m_preset), static_cast<QWidget*>(m_readings),
                       static_cast<QWidget*>(m_connect)}) {
        w->setEnabled(!busy);
    }
    m_readCold->setEnabled(!busy && connected);
    // The source is read only after a cold series exists, because the result compares the two.
    m_readHot->setEnabled(!busy && connected && !m_cold.empty());
    m_cancel->setEnabled(busy);
    // Use needs two series of equal length. With 10 cold readings and 20 from the source, after
    // the count was changed in between, it stays disabled.
    m_use->setEnabled(!busy && !m_cold.empty() && m_cold.size() == m_hot.size());
}

// Ends the connection as far as the dialog is concerned: with m_instrument empty, SetBusy turns
// off both Read buttons until OnConnect succeeds. The series are left to the caller, which clears
// the one that failed.
void CMeasureDlg::Fail(const std::string& why) {
    m_progress->setValue(0);
    // A series that stopped half-way leaves the session out of step with the instrument
    // (an answer may still come): connect again before the next reading.
    m_instrument.clear();
    m_identity->setText(QStringLiteral("Not connected"));
    SetBusy(false);
    if (why == "cancelled") {
        return; // the user's own choice: nothing to explain
    }
    m_messages.Show("The instrument could not be read: " + why, qt_layer::MbButtons::Ok);
}

void CMeasureDlg::OnConnect() {
    const QString host = m_host->text().trimmed();
    if (host.isEmpty()) {
        m_messages.Show("Please Enter the Instrument's Host", qt_layer::MbButtons::Ok);
        return;
    }
    std::string why;
    const std::optional<instrument::Commands> commands = CommandsOfPreset(m_preset, why);
    if (!commands) {
        m_messages.Show(why, qt_layer::MbButtons::Ok);
        return;
    }
    // The worker reads m_commands without a lock. That holds because it is written only here, and
    // Connect is disabled while a job runs. Choosing another preset has no effect until the next
    // connect.
    m_commands = *commands;
    const qt_layer::settings::InstrumentSettings saved = qt_layer::settings::Instrument();
    // Old readings are dropped along with the old connection, so a cold series from one connection
    // is never paired with a source series from another.
    m_instrument.clear();
    m_cold.clear();
    m_hot.clear();
    m_list->clear();
    m_result->clear();
    m_identity->setText(QStringLiteral("Connecting..."));
    // Starting from the saved settings keeps the values that have no field here, such as the
    // timeout. They are stored before the attempt, so the entries are remembered even if it fails.
    qt_layer::settings::InstrumentSettings chosen = saved;
    chosen.host = host;
    chosen.port = m_port->value();
    chosen.readings = m_readings->value();
    chosen.preset = m_preset->currentText();
    qt_layer::settings::SetInstrument(chosen);
    const int timeoutMs = saved.timeoutMs;
    const auto port = static_cast<quint16>(m_port->value());
    // The worker fills this string and the dialog reads it only in done, after the work has ended,
    // so m_instrument itself is not written from the worker.
    auto identity = std::make_shared<std::string>();
    Run(
        [this, host, port, timeoutMs, identity]() -> std::string {
            // The old session refers to the old transport, which the assignment to m_transport
            // below destroys, so the session must go first.
            m_session.reset();
            std::string error;
            const qt_layer::NetworkParts* network = qt_layer::Network(&error);
            if (!network) {
                return error;
            }
            m_transport = network->connectTcp(m_cancelled, instrument::kPeerName, host, port,
                                              timeoutMs, error);
            if (!m_transport) {
                return error;
            }
            m_session = std::make_unique<instrument::Session>(*m_transport,
                                                              std::chrono::milliseconds(timeoutMs));
            const std::optional<std::string> idn = m_session->Identify(error);
            if (!idn || !m_session->Setup(m_commands, error)) {
                return error;
            }
            *identity = *idn;
            return {};
        },
        [this, identity](const std::string& error) {
            if (!error.empty()) {
                m_identity->setText(QStringLiteral("Not connected"));
                Fail(error);
                return;
            }
            m_instrument = *identity;
            m_identity->setText(QString::fromStdString(m_instrument));
            // Run called SetBusy while m_instrument was still empty; it is called again to enable
            // the cold sky button.
            SetBusy(false);
        });
}

void CMeasureDlg::OnRead(bool hot) {
    const int count = m_readings->value();
    std::vector<double>& series = hot ? m_hot : m_cold;
    series.clear();
    // A new cold series also voids the source series measured against the old one. A new source
    // series keeps the cold one, so the source can be read again on its own.
    if (!hot) {
        m_hot.clear();
    }
    m_result->clear();
    m_progress->setRange(0, count);
    m_progress->setValue(0);
    const char* unit = instrument::UnitName(m_commands.unit);
    const char* name = hot ? "source" : "cold sky";
    Run(
        [this, count, hot, unit, name]() -> std::string {
            // The loop does not test m_cancelled; it ends early only when Read gives no value, and
            // the error text then goes to done.
            for (int i = 0; i < count; ++i) {
                std::string error;
                const std::optional<double> value = m_session->Read(m_commands, error);
                if (!value) {
                    return error;
                }
                // Each reading is posted to the dialog's thread, which alone changes the series
                // and the list. TakeWarnings is evaluated while the lambda is built, so it still
                // runs on the worker, where the session is in use.
                QMetaObject::invokeMethod(
                    this,
                    [this, hot, value = *value, i, unit, name,
                     dropped = m_session->TakeWarnings()] {
                        for (const std::string& warning : dropped) {
                            m_list->addItem(QString::fromStdString("Warning: " + warning));
                        }
                        (hot ? m_hot : m_cold).push_back(value);
                        // Readings are numbered from 1 and shown to six significant digits: for i
                        // = 0, a value of -61.234567 is listed as "cold sky 1: -61.2346" and the
                        // unit.
                        m_list->addItem(QString::fromStdString(
                            FormatC("%s %d: %.6g %s", name, i + 1, value, unit)));
                        m_progress->setValue(i + 1);
                    },
                    Qt::QueuedConnection);
            }
            return {};
        },
        [this, hot](const std::string& error) {
            // A series that broke off is dropped whole, so 7 readings out of 10 never count
            // towards a result.
            if (!error.empty()) {
                (hot ? m_hot : m_cold).clear();
                SetBusy(false);
                Fail(error);
                return;
            }
            if (hot) {
                ShowResult();
            }
            SetBusy(false);
        });
}

void CMeasureDlg::ShowResult() {
    const auto y = instrument::ComputeY(m_cold, m_hot, m_commands.unit);
    if (!y) {
        // Emptying the source series keeps Use disabled, because its length no longer matches the
        // cold one.
        m_hot.clear();
        Fail("the readings give no Y-factor (a power of 0 or less)");
        return;
    }
    std::string text = FormatC("Y = %.4f dB", y->yDb);
    for (const auto& [name, series] :
         {std::pair{"cold sky", &m_cold}, std::pair{"source", &m_hot}}) {
        // Warnings are added below the result, one line for each series concerned. They do not
        // disable Use, which depends on the lengths of the series alone.
        if (const std::optional<std::string> stale = instrument::StaleSeriesWarning(*series)) {
            text += std::string("\nWarning: ") + name + ": " + *stale;
        }
    }
    m_result->setText(QString::fromStdString(text));
}

void CMeasureDlg::OnCancel() {
    // Only raises the flag. The buttons change back when the job has ended and Run's queued call
    // arrives.
    m_cancelled = true;
}

void CMeasureDlg::OnUse() {
    // The result is computed again from the stored series, not read from the label. Without one
    // the dialog stays open and emits nothing.
    const auto y = instrument::ComputeY(m_cold, m_hot, m_commands.unit);
    if (!y) {
        return;
    }
    const MeasuredRise rise = RiseAsShown(y->yDb, y->pairsDb);
    emit used(rise.deltaDb, rise.readingsDb, QString::fromStdString(m_instrument));
    accept();
}

} // namespace qlr
