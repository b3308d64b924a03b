#pragma once

// Downloads NOAA's file over HTTP(S) with Qt Network, showing a modal progress dialog
// with Cancel while it runs; the window keeps painting.

#include "flux/downloader.h"

#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace qlr::qt_layer {

class QtDownloader final : public Downloader {
public:
    // Bodies larger than this are not the indices file (which is about 2 kB).
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // url and timeout are read when each download starts (settings by default).
    QtDownloader(QWidget* parent = nullptr);
    void SetParent(QWidget* parent) { parent_ = parent; }
    void SetUrlSource(std::function<QString()> url) { url_ = std::move(url); }
    // The time-out setting as stored; a value outside 1..3600 s falls back to the default
    // with a notice.
    void SetTimeoutSource(std::function<QVariant()> seconds) { timeout_ = std::move(seconds); }

    bool Download(std::string& body, std::string& reason) override;
    std::vector<std::string> TakeNotices() override;

private:
    QWidget* parent_;
    std::function<QString()> url_;
    std::function<QVariant()> timeout_;
    std::vector<std::string> notices_;
};

} // namespace qlr::qt_layer
