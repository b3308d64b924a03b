/*
 * Reads the preferences from QSettings afresh on each call, so that a changed setting counts from
 * the next call on, with defaults for what is missing.
 */
#include "settings.h"

#include <QSettings>

namespace qlr::platform::settings {

QString NoaaUrl() {
    return QSettings().value(kNoaaUrlKey, QString::fromLatin1(kNoaaUrlDefault)).toString();
}

SourceFluxUncertainty SourceFluxUncertaintySetting() {
    SourceFluxUncertainty uncertainty;
    const QSettings settings;
    // Writes percent only for a number from 0 up to but not including 1000; a missing key, "abc"
    // or 1000 leaves the struct's own default in place.
    const auto read = [&settings](const char* key, double& percent) {
        bool ok = false;
        const double value = settings.value(QString::fromLatin1(key)).toDouble(&ok);
        if (ok && value >= 0 && value < 1000) {
            percent = value;
        }
    };
    read(kSunFluxUncertaintyKey, uncertainty.sunPercent);
    read(kMoonFluxUncertaintyKey, uncertainty.moonPercent);
    read(kCassAFluxUncertaintyKey, uncertainty.cassAPercent);
    return uncertainty;
}

QString ReportEditor() {
    // A value of blanks only counts as no editor set.
    return QSettings().value(kReportEditorKey).toString().trimmed();
}

QVariant NoaaTimeoutSetting() {
    return QSettings().value(kNoaaTimeoutKey, kNoaaTimeoutDefault);
}

// The value is parsed as text, so a stored 30 and "30" read alike and "30.5" is refused. The range
// is checked in 64 bits, before the cast to int could cut a large number short. problem may be
// null and is left untouched when the setting is good.
int TimeoutSeconds(const QVariant& setting, std::string* problem) {
    bool ok = false;
    const qlonglong seconds = setting.toString().trimmed().toLongLong(&ok);
    if (ok && seconds >= kNoaaTimeoutMin && seconds <= kNoaaTimeoutMax) {
        return static_cast<int>(seconds);
    }
    if (problem) {
        *problem = std::string(kNoaaTimeoutKey) + " = \"" + setting.toString().toStdString() +
                   "\" is not a number of seconds from " + std::to_string(kNoaaTimeoutMin) +
                   " to " + std::to_string(kNoaaTimeoutMax) + ": using " +
                   std::to_string(kNoaaTimeoutDefault);
    }
    return kNoaaTimeoutDefault;
}

} // namespace qlr::platform::settings
