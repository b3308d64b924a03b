#pragma once

// "Automatic test": the program points the antenna through a rotator controller (rotctld)
// at the source and off it and reads the analyser, cycle after cycle, with a live plot of
// power against time; Use hands the cycles' rise to the form, as the Measure dialog does.
// The rotator and the analyser are talked to on a worker thread: the window never waits.

#include "gt/on_off_cycle.h"
#include "hands_free/on_off_run.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace qlr {

class PowerPlot;

namespace qt_layer {
class MessageBoxService;
} // namespace qt_layer

inline constexpr char kAutoTestTitle[] = "Automatic test";

// The form's test as the run needs it, or nothing with the reason (no site set, ...; "" when
// the form said it already).
using AutoTestSubjectOfForm = std::function<std::optional<hands_free::Subject>(std::string& why)>;

class CAutoTestDlg : public QDialog {
    Q_OBJECT
public:
    CAutoTestDlg(qt_layer::MessageBoxService& messages, AutoTestSubjectOfForm subject,
                 QWidget* parent = nullptr);
    ~CAutoTestDlg() override;

    QLineEdit* RotatorHost() const { return m_rotatorHost; }
    QSpinBox* RotatorPort() const { return m_rotatorPort; }
    QLineEdit* Host() const { return m_host; }
    QSpinBox* Port() const { return m_port; }
    QSpinBox* Cycles() const { return m_cycles; }
    QSpinBox* Readings() const { return m_readings; }
    QDoubleSpinBox* Offset() const { return m_offset; }
    QDoubleSpinBox* Deadband() const { return m_deadband; }
    QDoubleSpinBox* Settle() const { return m_settle; }
    QLineEdit* AzimuthRange() const { return m_azimuthRange; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* UseButton() const { return m_use; }
    QLabel* Step() const { return m_step; }
    QLabel* Position() const { return m_position; }
    QLabel* Result() const { return m_result; }
    QListWidget* List() const { return m_list; }
    PowerPlot* Plot() const { return m_plot; }
    bool Busy() const { return m_busy; }

    // As the program ends: every run told to stop (each tells its antenna to stop, on its
    // own thread), waited for at most this long.
    static void StopRunsAndWait(std::chrono::milliseconds atMost);

signals:
    // The cycles' rise as the form takes a measured one, with the cycles themselves.
    void used(float yDb, const std::vector<float>& readingsDb, const QString& instrument,
              const std::vector<OnOffCycle>& cycles);

private:
    void OnStart();
    void OnUse();
    void SetBusy(bool busy);
    void Finished(const hands_free::Outcome& outcome, const std::string& identity);
    static void SetStatus(QLabel* label, const QString& text);
    struct RunThread {
        QPointer<QThread> thread;
        std::shared_ptr<std::atomic<bool>> stop;
    };
    static std::vector<RunThread>& Threads();

    qt_layer::MessageBoxService& m_messages;
    AutoTestSubjectOfForm m_subject;
    QLineEdit* m_rotatorHost = nullptr;
    QSpinBox* m_rotatorPort = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QComboBox* m_preset = nullptr;
    QSpinBox* m_cycles = nullptr;
    QSpinBox* m_readings = nullptr;
    QDoubleSpinBox* m_offset = nullptr;
    QDoubleSpinBox* m_deadband = nullptr;
    QDoubleSpinBox* m_settle = nullptr;
    QLineEdit* m_azimuthRange = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_use = nullptr;
    QLabel* m_step = nullptr;
    QLabel* m_position = nullptr;
    QProgressBar* m_progress = nullptr;
    PowerPlot* m_plot = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_result = nullptr;
    bool m_busy = false;

    // The run's thread outlives the window: closing it never waits for an instrument.
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;
    // Cancel or closing: the run ends at once, "S" sent. Shared with the run, which may
    // outlive the window.
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    hands_free::Outcome m_outcome;
    std::string m_instrument;
};

} // namespace qlr
