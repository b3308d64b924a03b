/*
 * Finds the network and chart parts when they are first needed. Network and Charts return parts
 * linked into the program if there are any; otherwise they load the module's library once, resolve
 * its entry function and keep the pointer it returns. LateDownloader sits on top and asks for the
 * network parts at its first download.
 */
#include "late_modules.h"

#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <atomic>
#include <mutex>

namespace qlr::qt_layer {
namespace {

// Atomic because Network and Charts may read these on other threads while they are set.
std::atomic<const NetworkParts*> g_linkedNetwork{nullptr};
std::atomic<const ChartParts*> g_linkedCharts{nullptr};

// Where a module stands: beside the program (a build tree), else in the program's library
// folder (an installed program).
QString ModuleFile(const char* name) {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString file = QStringLiteral("lib%1.so").arg(QLatin1String(name));
    const QString beside = QDir(folder).filePath(file);
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return QDir::cleanPath(QDir(folder).filePath(QStringLiteral(QLR_MODULE_FOLDER "/") + file));
}

// One load per module for the life of the program, whichever thread asks first.
struct Loaded {
    std::once_flag once;
    const void* parts = nullptr;
    std::string error;
};

// A failed load is remembered as well: it is not tried again, and each later caller gets the same
// reason.
const void* LoadOnce(Loaded& loaded, const char* name, const char* symbol, std::string* error) {
    std::call_once(loaded.once, [&] {
        loaded.parts = LoadModuleParts(ModuleFile(name), symbol, &loaded.error);
    });
    if (!loaded.parts && error) {
        *error = loaded.error;
    }
    return loaded.parts;
}

} // namespace

void LinkNetworkParts(const NetworkParts* parts) {
    g_linkedNetwork = parts;
}

void LinkChartParts(const ChartParts* parts) {
    g_linkedCharts = parts;
}

const void* LoadModuleParts(const QString& file, const char* symbol, std::string* error) {
    // Never unloaded: the windows and downloads it makes live as long as the program.
    QLibrary library(file);
    using Entry = const void* (*)();
    // resolve() loads the library if needed, so a missing file and a missing symbol both end in
    // the branch below.
    const auto entry = reinterpret_cast<Entry>(library.resolve(symbol));
    if (!entry) {
        if (error) {
            *error = "cannot load " + QDir::toNativeSeparators(file).toStdString() + ": " +
                     library.errorString().toStdString();
        }
        return nullptr;
    }
    return entry();
}

// The linked parts are looked at on every call, so they win even after the module was loaded.
const NetworkParts* Network(std::string* error) {
    if (const NetworkParts* linked = g_linkedNetwork) {
        return linked;
    }
    static Loaded loaded;
    return static_cast<const NetworkParts*>(
        LoadOnce(loaded, "quillary-network", "qlr_network_parts", error));
}

const ChartParts* Charts(std::string* error) {
    if (const ChartParts* linked = g_linkedCharts) {
        return linked;
    }
    static Loaded loaded;
    return static_cast<const ChartParts*>(
        LoadOnce(loaded, "quillary-charts", "qlr_chart_parts", error));
}

// Makes a new downloader at first use and whenever the parent has changed. The address and timeout
// sources are handed over only then, so set them before the first download.
bool LateDownloader::Download(std::string& body, std::string& reason) {
    if (!made_ || madeFor_ != parent_) {
        const NetworkParts* network = Network(&reason);
        if (!network) {
            return false;
        }
        made_ = network->newDownloader(parent_, url_ ? url_ : &settings::NoaaUrl,
                                       timeout_ ? timeout_ : &settings::NoaaTimeoutSetting);
        madeFor_ = parent_;
    }
    return made_->Download(body, reason);
}

std::vector<std::string> LateDownloader::TakeNotices() {
    // Before a downloader is made there can be no notices, and asking for them does not load the
    // module.
    return made_ ? made_->TakeNotices() : std::vector<std::string>{};
}

} // namespace qlr::qt_layer
