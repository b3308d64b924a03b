#pragma once

// The parts of the program that need libraries the window does not need to open: the
// downloads and the instrument's port (Qt Network) and the chart windows (Qt Charts, with
// Qt Svg and OpenGL). The desktop program loads each from a module of its own when first
// used, so that none of those libraries is loaded before the window shows; programs that
// link the parts in (the tests) hand them over instead.

#include "flux/downloader.h"
#include "instrument/scpi_session.h"

#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace qlr {
struct FluxSpectrum;
}

namespace qlr::qt_layer {

class FileDialogService;
class MessageBoxService;

struct NetworkParts {
    // NOAA's file over HTTP(S), with a progress dialog over parent.
    std::unique_ptr<Downloader> (*newDownloader)(QWidget* parent, std::function<QString()> url,
                                                 std::function<QVariant()> timeoutSeconds);
    // A line-protocol port (an instrument's SCPI, a rotator's), connected; nothing with the
    // reason in error when it cannot be. cancelled is read between slices of every wait;
    // peer names the other end in reasons ("the rotator").
    std::unique_ptr<instrument::Transport> (*connectTcp)(const std::atomic<bool>& cancelled,
                                                         const char* peer, const QString& host,
                                                         quint16 port, int timeoutMs,
                                                         std::string& error);
};

// The chart windows, as the shell uses them.
class SpectrumChart {
public:
    virtual ~SpectrumChart() = default;
    virtual QWidget* Window() = 0;
    virtual void Show(const FluxSpectrum& spectrum) = 0;
};

class ReportChart {
public:
    virtual ~ReportChart() = default;
    virtual QWidget* Window() = 0;
    // false with the reason when the report cannot be read.
    virtual bool Load(const QString& path, QString* error) = 0;
    // The report shown (empty before one).
    virtual const QString& Path() const = 0;
};

struct ChartParts {
    std::unique_ptr<SpectrumChart> (*newSpectrum)(FileDialogService& files,
                                                  MessageBoxService& messages, QWidget* parent);
    std::unique_ptr<ReportChart> (*newReportChart)(FileDialogService& files,
                                                   MessageBoxService& messages, QWidget* parent);
};

// Parts linked into the program, used instead of the modules.
void LinkNetworkParts(const NetworkParts* parts);
void LinkChartParts(const ChartParts* parts);

// The parts, the module loaded on the first call; nothing with the reason in error when the
// module cannot be loaded. Safe from any thread.
const NetworkParts* Network(std::string* error = nullptr);
const ChartParts* Charts(std::string* error = nullptr);

// A module's parts from its file, as the calls above load them (for tests of the modules).
const void* LoadModuleParts(const QString& file, const char* symbol, std::string* error);

// The downloader of the desktop program: the network module's, made on the first download.
class LateDownloader final : public Downloader {
public:
    explicit LateDownloader(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void SetUrlSource(std::function<QString()> url) { url_ = std::move(url); }
    void SetTimeoutSource(std::function<QVariant()> seconds) { timeout_ = std::move(seconds); }

    bool Download(std::string& body, std::string& reason) override;
    std::vector<std::string> TakeNotices() override;

private:
    QWidget* parent_;
    std::function<QString()> url_;
    std::function<QVariant()> timeout_;
    std::unique_ptr<Downloader> made_;
    QWidget* madeFor_ = nullptr;
};

} // namespace qlr::qt_layer
