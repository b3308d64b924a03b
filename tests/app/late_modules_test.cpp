// The desktop program's modules as it loads them: the network module downloads from a real
// server on 127.0.0.1, the chart module opens a real chart window, and a module that is
// not there is a reason, not a crash.

#include "flux/flux_spectrum.h"
#include "qt_layer/file_dialogs.h"
#include "qt_layer/late_modules.h"
#include "qt_layer/message_box.h"
#include "support/http_test_server.h"

#include <QChartView>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace qlr::test_support {
namespace {

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(QLR_FIXTURES "/noaa/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LateModules, TheNetworkModuleDownloads) {
    std::string error;
    const auto* network = static_cast<const qt_layer::NetworkParts*>(
        qt_layer::LoadModuleParts(QStringLiteral(QLR_NETWORK_MODULE), "qlr_network_parts", &error));
    ASSERT_NE(network, nullptr) << error;

    HttpTestServer server;
    const QByteArray body = Fixture("curind-2025-12-19.txt");
    ASSERT_FALSE(body.isEmpty());
    server.Route("/indices.txt", {200, body});
    const QString url = server.Url("/indices.txt");
    const std::unique_ptr<Downloader> downloader = network->newDownloader(
        nullptr, [url] { return url; }, [] { return QVariant(5); });
    std::string got;
    std::string reason;
    ASSERT_TRUE(downloader->Download(got, reason)) << reason;
    EXPECT_EQ(got, body.toStdString());

    // Nothing listens on this port: the reason comes back.
    std::atomic<bool> cancelled{false};
    std::string refused;
    EXPECT_EQ(network->connectTcp(cancelled, "the instrument", QStringLiteral("127.0.0.1"), 1, 2000,
                                  refused),
              nullptr);
    EXPECT_FALSE(refused.empty());
}

TEST(LateModules, TheChartModuleOpensAChartWindow) {
    std::string error;
    const auto* charts = static_cast<const qt_layer::ChartParts*>(
        qt_layer::LoadModuleParts(QStringLiteral(QLR_CHARTS_MODULE), "qlr_chart_parts", &error));
    ASSERT_NE(charts, nullptr) << error;
    qt_layer::ScriptedFileDialogService files;
    qt_layer::ScriptedMessageBoxService messages;
    const std::unique_ptr<qt_layer::SpectrumChart> spectrum =
        charts->newSpectrum(files, messages, nullptr);
    spectrum->Show(
        BuildFluxSpectrum(Fixture("curind-2025-12-19.txt").toStdString(), 0, std::nullopt));
    QWidget* window = spectrum->Window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Solar flux spectrum"));
    // Qt's own chart view (from the shared Qt Charts), drawing the file's observatories.
    const auto* view = window->findChild<QChartView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->chart()->series().isEmpty());

    const std::unique_ptr<qt_layer::ReportChart> report =
        charts->newReportChart(files, messages, nullptr);
    QString reason;
    EXPECT_FALSE(report->Load(QStringLiteral("/nonexistent/GT.qrp"), &reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST(LateModules, AMissingModuleIsAReason) {
    std::string error;
    EXPECT_EQ(qt_layer::LoadModuleParts(QStringLiteral("/nonexistent/libquillary-charts.so"),
                                        "qlr_chart_parts", &error),
              nullptr);
    EXPECT_NE(error.find("cannot load /nonexistent/libquillary-charts.so: "), std::string::npos)
        << error;
}

} // namespace
} // namespace qlr::test_support
