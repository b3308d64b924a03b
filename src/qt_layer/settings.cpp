/*
 * Reads and writes the settings through short-lived QSettings objects; nothing is cached here, so
 * each call asks the store afresh. Stored numbers may have been edited by hand, so the typed
 * readers parse and range-check them, and a bad one gives way to a default, to an absent value or,
 * for the station's place, to no site at all. SetSite stores its numbers unchecked: a place that
 * SiteProblem refuses would be written, then read back by Site as nothing.
 */
#include "settings.h"

#include <QSettings>

namespace qlr::qt_layer::settings {

namespace {

// A text setting written by hand without quotes, "Lab, Unit 4", reads as a list: whole again.
QString WholeText(const QVariant& value) {
    // toString() gives an empty text for a list of several parts, so the parts are joined again:
    // "Lab" and "Unit 4" become "Lab, Unit 4".
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QStringLiteral(", "));
    }
    return value.toString();
}

} // namespace

std::optional<SiteFault> SiteProblem(double latitudeDeg, double longitudeDeg, double heightM) {
    // Written as "not inside the range" so that NaN, for which both comparisons are false, is
    // refused too. The limits themselves are allowed, and the first field at fault ends the check.
    if (!(latitudeDeg >= -90.0 && latitudeDeg <= 90.0)) {
        return SiteFault{SiteField::kLatitude,
                         QStringLiteral("The latitude must lie between -90 and 90 degrees.")};
    }
    // Both ways of counting pass: 5.5 degrees west may be given as -5.5 or as 354.5, and the value
    // is kept as given.
    if (!(longitudeDeg >= -180.0 && longitudeDeg <= 360.0)) {
        return SiteFault{SiteField::kLongitude,
                         QStringLiteral("The longitude must lie between -180 and 360 degrees "
                                        "(east positive).")};
    }
    if (!(heightM >= -500.0 && heightM <= 10000.0)) {
        return SiteFault{SiteField::kHeight,
                         QStringLiteral("The height must lie between -500 and 10000 m.")};
    }
    return std::nullopt;
}

std::optional<SiteSettings> Site() {
    const QSettings settings;
    SiteSettings site;
    bool latOk = false;
    bool lonOk = false;
    bool heightOk = true;
    site.name = WholeText(settings.value(kSiteNameKey));
    site.latitudeDeg = settings.value(kSiteLatitudeKey).toDouble(&latOk);
    site.longitudeDeg = settings.value(kSiteLongitudeKey).toDouble(&lonOk);
    if (settings.contains(kSiteHeightKey)) {
        site.heightM = settings.value(kSiteHeightKey).toDouble(&heightOk);
    }
    // The place stands or falls as a whole, since a default latitude or longitude would be a real
    // but wrong position. The name takes no part in the test.
    if (!latOk || !lonOk || !heightOk ||
        SiteProblem(site.latitudeDeg, site.longitudeDeg, site.heightM)) {
        return std::nullopt;
    }
    // A stored air value that is not a number in its range is as if nobody measured it.
    const auto air = [&settings](const char* key, const AirRange& range) {
        bool ok = false;
        const double value = settings.value(key).toDouble(&ok);
        return ok && range.Holds(value) ? std::optional<double>(value) : std::nullopt;
    };
    // Each air value stands alone: a bad pressure leaves the temperature, the water vapour and the
    // site itself in place.
    site.air.pressureHpa = air(kSitePressureKey, kPressureRange);
    site.air.temperatureC = air(kSiteTemperatureKey, kTemperatureRange);
    site.air.waterVapourGm3 = air(kSiteWaterVapourKey, kWaterVapourRange);
    return site;
}

void SetSite(const SiteSettings& site) {
    QSettings settings;
    settings.setValue(kSiteNameKey, site.name);
    settings.setValue(kSiteLatitudeKey, site.latitudeDeg);
    settings.setValue(kSiteLongitudeKey, site.longitudeDeg);
    settings.setValue(kSiteHeightKey, site.heightM);
    const auto air = [&settings](const char* key, const std::optional<double>& value) {
        if (value) {
            settings.setValue(key, *value);
        } else {
            // Without the removal an earlier measurement would stay in the store and come back at
            // the next Site().
            settings.remove(key);
        }
    };
    air(kSitePressureKey, site.air.pressureHpa);
    air(kSiteTemperatureKey, site.air.temperatureC);
    air(kSiteWaterVapourKey, site.air.waterVapourGm3);
}

QString NoaaUrl() {
    // The default stands in for a missing key only; a key stored with an empty value gives an
    // empty address, which QtDownloader refuses.
    return QSettings().value(kNoaaUrlKey, QString::fromLatin1(kNoaaUrlDefault)).toString();
}

QString NoaaRadioUrl() {
    return QSettings()
        .value(kNoaaRadioUrlKey, QString::fromLatin1(kNoaaRadioUrlDefault))
        .toString();
}

FluxPairRule FluxPairSetting() {
    const QString rule = QSettings().value(QString::fromLatin1(kFluxPairKey)).toString();
    // Only an exact match selects bracketing; a missing, misspelt or differently cased value gives
    // the table rule.
    return rule == QLatin1String(kFluxPairRuleNames[1]) ? FluxPairRule::kBracketing
                                                        : FluxPairRule::kTable;
}

void SetFluxPairSetting(FluxPairRule rule) {
    // The enum's value is the index into kFluxPairRuleNames, so the two must keep the same order,
    // with kBracketing at 1, or FluxPairSetting reads back another rule than the one stored.
    QSettings().setValue(QString::fromLatin1(kFluxPairKey),
                         QString::fromLatin1(kFluxPairRuleNames[static_cast<std::size_t>(rule)]));
}

SourceFluxUncertainty SourceFluxUncertaintySetting() {
    SourceFluxUncertainty uncertainty;
    const QSettings settings;
    const auto read = [&settings](const char* key, double& percent) {
        bool ok = false;
        const double value = settings.value(QString::fromLatin1(key)).toDouble(&ok);
        // A refused value leaves percent at the default the struct gave it. 0 is accepted, while
        // -1, 1000 and NaN are not.
        if (ok && value >= 0 && value < 1000) {
            percent = value;
        }
    };
    read(kSunFluxUncertaintyKey, uncertainty.sunPercent);
    read(kMoonFluxUncertaintyKey, uncertainty.moonPercent);
    read(kCassAFluxUncertaintyKey, uncertainty.cassAPercent);
    return uncertainty;
}

QString GroundStation() {
    return WholeText(QSettings().value(QString::fromLatin1(kGroundStationKey))).trimmed();
}

void SetGroundStation(const QString& id) {
    // An id of blanks counts as unset, and its key is removed instead of stored empty.
    if (id.trimmed().isEmpty()) {
        QSettings().remove(QString::fromLatin1(kGroundStationKey));
    } else {
        QSettings().setValue(QString::fromLatin1(kGroundStationKey), id.trimmed());
    }
}

QString ReportSetting(const char* key) {
    // Names and addresses often hold commas, so they go through WholeText. A missing key gives an
    // empty text.
    return WholeText(QSettings().value(QString::fromLatin1(key))).trimmed();
}

QString ReportEditor() {
    return QSettings().value(kReportEditorKey).toString().trimmed();
}

QVariant NoaaTimeoutSetting() {
    return QSettings().value(kNoaaTimeoutKey, kNoaaTimeoutDefault);
}

int TimeoutSeconds(const QVariant& setting, std::string* problem) {
    bool ok = false;
    // Parsed as text, so a stored 2.5 is refused, where converting the number directly would round
    // it. The range is checked at 64 bits, before the cast narrows the value.
    const qlonglong seconds = setting.toString().trimmed().toLongLong(&ok);
    if (ok && seconds >= kNoaaTimeoutMin && seconds <= kNoaaTimeoutMax) {
        return static_cast<int>(seconds);
    }
    // problem may be null, and it is left untouched on success, so a caller that tests it must
    // pass it in empty, as Download does. A stored 0 gives: noaa/timeout_s = "0" is not a number
    // of seconds from 1 to 3600: using 30.
    if (problem) {
        *problem = std::string(kNoaaTimeoutKey) + " = \"" + setting.toString().toStdString() +
                   "\" is not a number of seconds from " + std::to_string(kNoaaTimeoutMin) +
                   " to " + std::to_string(kNoaaTimeoutMax) + ": using " +
                   std::to_string(kNoaaTimeoutDefault);
    }
    return kNoaaTimeoutDefault;
}

InstrumentSettings Instrument() {
    const QSettings settings;
    InstrumentSettings i;
    const auto number = [&settings](const char* key, int fallback, int low, int high) {
        bool ok = false;
        const int value = settings.value(QString::fromLatin1(key)).toInt(&ok);
        // Each fallback passed in below is the field's own default, still in i at the time of the
        // call; a port stored as 70000 thus becomes kDefaultPort.
        return ok && value >= low && value <= high ? value : fallback;
    };
    i.host = settings.value(QString::fromLatin1(kInstrumentHostKey)).toString();
    i.port = number(kInstrumentPortKey, i.port, 1, 65535);
    i.timeoutMs = number(kInstrumentTimeoutKey, i.timeoutMs, 1, 3600000);
    i.readings = number(kInstrumentReadingsKey, i.readings, 1, 10000);
    // Here the default covers only a missing key; the preset's name is not checked against any
    // list.
    i.preset = settings.value(QString::fromLatin1(kInstrumentPresetKey), i.preset).toString();
    i.setup = settings.value(QString::fromLatin1(kInstrumentSetupKey)).toString();
    i.query = settings.value(QString::fromLatin1(kInstrumentQueryKey)).toString();
    return i;
}

void SetInstrument(const InstrumentSettings& i) {
    // Four of the fields are written; the time-out, setup and query keys keep whatever the store
    // holds.
    QSettings settings;
    settings.setValue(QString::fromLatin1(kInstrumentHostKey), i.host);
    settings.setValue(QString::fromLatin1(kInstrumentPortKey), i.port);
    settings.setValue(QString::fromLatin1(kInstrumentReadingsKey), i.readings);
    settings.setValue(QString::fromLatin1(kInstrumentPresetKey), i.preset);
}

RotatorSettings Rotator() {
    const QSettings settings;
    RotatorSettings r;
    r.host = settings.value(QString::fromLatin1(kRotatorHostKey)).toString();
    bool ok = false;
    const int port = settings.value(QString::fromLatin1(kRotatorPortKey)).toInt(&ok);
    // On the right r.port still holds its default, which stays when the stored port is missing,
    // not a number or outside 1 to 65535.
    r.port = ok && port >= 1 && port <= 65535 ? port : r.port;
    return r;
}

void SetRotator(const RotatorSettings& r) {
    QSettings settings;
    settings.setValue(QString::fromLatin1(kRotatorHostKey), r.host);
    // Stored without a check: a port of 0 would be written as it is, and Rotator would then return
    // the default.
    settings.setValue(QString::fromLatin1(kRotatorPortKey), r.port);
}

} // namespace qlr::qt_layer::settings
