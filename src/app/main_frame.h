#pragma once

// The main window: title, menu, accelerator keys and status bar around the form.

#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QLabel;

namespace qlr {

class CQLRView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Which of Caps Lock, Num Lock and Scroll Lock are on, as far as the platform tells.
    using LockKeyProbe = std::function<std::array<bool, 3>()>;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    void SetView(CQLRView* view);
    void SetLockKeyProbe(LockKeyProbe probe);
    // Shrinks the frame to fit a form of this size; never grows it; keeps the top-left.
    void FitToForm(QSize formSize);
    // The message pane's text.
    QString StatusMessage() const;
    const std::array<QLabel*, 3>& Indicators() const { return m_indicators; }
    void UpdateIndicators();

    QAction* m_openPrevious = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_about = nullptr;
    QAction* m_viewNoaa = nullptr;
    QAction* m_details = nullptr;
    QAction* m_measure = nullptr;
    QAction* m_autoTest = nullptr;
    QAction* m_spectrum = nullptr;
    QAction* m_reportChart = nullptr;
    QAction* m_reportFileChart = nullptr;
    QAction* m_recentFlux = nullptr;
    QAction* m_site = nullptr;
    QAction* m_exportPdf = nullptr;
    QAction* m_fillFromSky = nullptr;
    QAction* m_fluxPair = nullptr; // checked: the flux pair around the frequency
    QAction* m_new = nullptr;
    QAction* m_save = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void CreateAccelerators();
    void CreateStatusBar();

    CQLRView* m_view = nullptr;
    std::array<QLabel*, 3> m_indicators{};
    LockKeyProbe m_lockKeys;
};

} // namespace qlr
