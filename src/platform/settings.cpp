#include "settings.h"

#include <QSettings>

namespace qlr::platform::settings {

QString NoaaUrl() {
    return QSettings().value(kNoaaUrlKey, QString::fromLatin1(kNoaaUrlDefault)).toString();
}

int NoaaTimeoutSeconds() {
    bool ok = false;
    const int seconds = QSettings().value(kNoaaTimeoutKey, kNoaaTimeoutDefault).toInt(&ok);
    return ok && seconds > 0 ? seconds : kNoaaTimeoutDefault;
}

} // namespace qlr::platform::settings
