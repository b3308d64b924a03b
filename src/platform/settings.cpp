#include "settings.h"

#include <QSettings>

namespace qlr::platform::settings {

QString NoaaUrl() {
    return QSettings().value(kNoaaUrlKey, QString::fromLatin1(kNoaaUrlDefault)).toString();
}

QString ReportEditor() {
    return QSettings().value(kReportEditorKey).toString().trimmed();
}

int NoaaTimeoutSeconds() {
    bool ok = false;
    const int seconds = QSettings().value(kNoaaTimeoutKey, kNoaaTimeoutDefault).toInt(&ok);
    return ok && seconds > 0 ? seconds : kNoaaTimeoutDefault;
}

} // namespace qlr::platform::settings
