#include "qlr_app.h"

#include "about_dlg.h"
#include "details_window.h"
#include "form/qlr_view.h"
#include "noaa_dlg.h"
#include "platform/file_dialogs.h"
#include "platform/message_box.h"
#include "shell_strings.h"

#include <QApplication>

namespace qlr {

void SetSettingsLocation() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(shell::kSettingsOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(shell::kAppTitle));
}

CQLRApp::CQLRApp(const ViewServices& services) : m_services(services) {}

// Here, where CDetailsWindow is a complete type.
CQLRApp::~CQLRApp() = default;

bool CQLRApp::InitInstance(const QStringList&) {
    SetSettingsLocation();
    m_frame = std::make_unique<CMainFrame>();
    m_view = new CQLRView(m_services);
    m_frame->SetView(m_view);
    connect(m_frame->m_about, &QAction::triggered, this, &CQLRApp::OnAppAbout);
    connect(m_frame->m_viewNoaa, &QAction::triggered, this, &CQLRApp::OnViewNoaaFile);
    connect(m_frame->m_save, &QAction::triggered, this, &CQLRApp::OnFileSave);
    connect(m_frame->m_details, &QAction::triggered, this, &CQLRApp::OnViewDetails);
    connect(m_view, &CQLRView::calculated, this, [this] {
        if (m_details) {
            m_details->SetDetails(QString::fromStdString(m_view->CalculationDetails()));
        }
    });
    m_frame->show();
    m_view->OnInitialUpdate();
    return true;
}

void CQLRApp::OnAppAbout() {
    CAboutDlg about(m_frame.get());
    about.exec();
}

void CQLRApp::OnFileSave() {
    const auto path = m_services.files.GetSaveFileName(QStringLiteral("Save As"),
                                                       QString::fromLatin1(shell::kNewFileName),
                                                       QStringLiteral("All Files (*)"));
    if (!path) {
        return;
    }
    QString error;
    if (!m_doc.OnSaveDocument(*path, &error)) {
        m_services.messages.Show(("Cannot save " + *path + ": " + error).toStdString());
    }
}

void CQLRApp::OnViewDetails() {
    if (!m_details) {
        m_details = std::make_unique<CDetailsWindow>(m_frame.get());
    }
    m_details->SetDetails(QString::fromStdString(m_view->CalculationDetails()));
    m_details->show();
    m_details->raise();
    m_details->activateWindow();
}

void CQLRApp::OnViewNoaaFile() {
    Cnoaa viewer(m_frame.get());
    viewer.exec();
}

} // namespace qlr
