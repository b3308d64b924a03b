#pragma once

// "Measure noise rise": reads the noise on cold sky and on the source from an instrument's
// SCPI port and offers the Y-factor to the form. The instrument is talked to on a worker
// thread: the window stays responsive while the instrument is slow or silent.

#include "instrument/scpi_session.h"

#include <QDialog>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace qlr {

namespace qt_layer {
class MessageBoxService;
} // namespace qt_layer

inline constexpr char kMeasureTitle[] = "Measure noise rise";
inline constexpr char kColdPrompt[] = "Point the antenna at cold sky, then Read";
inline constexpr char kHotPrompt[] = "Point at the source, then Read";

class CMeasureDlg : public QDialog {
    Q_OBJECT
public:
    CMeasureDlg(qt_layer::MessageBoxService& messages, QWidget* parent = nullptr);
    ~CMeasureDlg() override;

    QLineEdit* Host() const { return m_host; }
    QSpinBox* Port() const { return m_port; }
    QSpinBox* Readings() const { return m_readings; }
    QComboBox* Preset() const { return m_preset; }
    QPushButton* ConnectButton() const { return m_connect; }
    QPushButton* ColdButton() const { return m_readCold; }
    QPushButton* HotButton() const { return m_readHot; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* UseButton() const { return m_use; }
    QLabel* Identity() const { return m_identity; }
    QLabel* Result() const { return m_result; }
    QListWidget* List() const { return m_list; }
    QProgressBar* Progress() const { return m_progress; }
    // Whether the worker is talking to the instrument.
    bool Busy() const { return m_busy; }

signals:
    // The user chose to use the measured Y (dB) and the per-pair readings (dB).
    void used(float yDb, const std::vector<float>& readingsDb, const QString& instrument);

private:
    void OnConnect();
    void OnRead(bool hot);
    void OnCancel();
    void OnUse();
    void SetBusy(bool busy);
    void Fail(const std::string& why);
    void ShowResult();
    // Runs work on the worker thread; done (on this thread) with its error, empty when fine.
    void Run(std::function<std::string()> work, std::function<void(const std::string&)> done);

    qt_layer::MessageBoxService& m_messages;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QComboBox* m_preset = nullptr;
    QSpinBox* m_readings = nullptr;
    QPushButton* m_connect = nullptr;
    QLabel* m_identity = nullptr;
    QPushButton* m_readCold = nullptr;
    QPushButton* m_readHot = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_use = nullptr;
    bool m_busy = false;

    // Made, used and destroyed on the worker thread only.
    QThread m_thread;
    QObject* m_worker = nullptr;
    std::unique_ptr<instrument::Transport> m_transport;
    std::unique_ptr<instrument::Session> m_session;
    std::atomic<bool> m_cancelled{false};

    instrument::Commands m_commands;
    std::string m_instrument;
    std::vector<double> m_cold;
    std::vector<double> m_hot;
};

} // namespace qlr
