/*
 * Lets the user edit the station's place, its surface air and the ground station ID. The
 * constructor builds the fields and fills them from the saved settings; accept() reads them back,
 * stops at the first problem and shows it, or saves everything and closes. Callers get no values
 * from the code here: they pass through qt_layer::settings.
 */
#include "site_dlg.h"

#include "qt_layer/settings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlr {
namespace {

// Numbers with a decimal point whatever the desktop's language, as everywhere else.
std::optional<double> Number(const QLineEdit* edit) {
    // Blanks around the number are ignored. An empty field fails like any other unreadable text,
    // so accept() checks for emptiness first where it is allowed.
    bool ok = false;
    const double value = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

CSiteDlg::CSiteDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kSiteTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Adds one labelled row. The accessible name is the label without its ampersand and colon, so
    // "&Ground station ID:" becomes "Ground station ID"; accept() also uses it to name the field
    // in its messages.
    const auto field = [&](const char* label, const char* name, const char* description) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(
            QString::fromUtf8(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        edit->setAccessibleDescription(QString::fromUtf8(description));
        form->addRow(QString::fromUtf8(label), edit);
        return edit;
    };
    m_name = field("&Name:", "name", "The station's name, for the status log");
    m_groundStation = field("&Ground station ID:", "ground_station",
                            "The ground station the antennas belong to, kept with each test");
    m_latitude = field("&Latitude (degrees):", "latitude", "Geodetic latitude, north positive");
    // The key is o, as L already belongs to the latitude.
    m_longitude = field("L&ongitude (degrees, east positive):", "longitude",
                        "Longitude, east positive (west is negative)");
    m_height = field("&Height (m):", "height", "Height above the WGS84 ellipsoid, metres");
    m_pressure = field("&Pressure (hPa):", "pressure",
                       "Barometric pressure at the site; empty: the standard atmosphere");
    m_temperature = field("&Temperature (\u00b0C):", "temperature",
                          "Air temperature at the site; empty: the standard atmosphere");
    m_waterVapour = field("&Water vapour (g/m\u00b3):", "water_vapour",
                          "Water vapour density at the site; empty: the standard atmosphere");
    layout->addLayout(form);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    // Its text is its accessible name (a label's by default); the role in the description.
    m_problem->setAccessibleDescription(QStringLiteral("Problem"));
    m_problem->setWordWrap(true);
    layout->addWidget(m_problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setAccessibleName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
    layout->addWidget(buttons);
    // OK goes through this class's accept(), which may refuse and keep the dialog open; Cancel
    // closes it with nothing saved.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSiteDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Kept apart from the site in the settings, so it is filled in even when no site has been
    // saved yet.
    m_groundStation->setText(qt_layer::settings::GroundStation());
    if (const auto site = qt_layer::settings::Site()) {
        m_name->setText(site->name);
        // Up to ten significant digits without trailing zeros: 48.15 shows as "48.15". What is
        // shown is also what OK reads back, so digits beyond the tenth are rounded away on the
        // next save.
        m_latitude->setText(QLocale::c().toString(site->latitudeDeg, 'g', 10));
        m_longitude->setText(QLocale::c().toString(site->longitudeDeg, 'g', 10));
        m_height->setText(QLocale::c().toString(site->heightM, 'g', 10));
        // A value not set shows as an empty field, which accept() reads back as not set.
        const auto show = [](QLineEdit* edit, const std::optional<double>& value) {
            edit->setText(value ? QLocale::c().toString(*value, 'g', 10) : QString());
        };
        show(m_pressure, site->air.pressureHpa);
        show(m_temperature, site->air.temperatureC);
        show(m_waterVapour, site->air.waterVapourGm3);
    } else {
        // With no site saved, just the height gets a start value; latitude and longitude stay
        // empty and must be typed.
        m_height->setText(QStringLiteral("0"));
    }
}

// Checks run from single numbers to their ranges, then the air, then the air's values together.
// Nothing is stored until all have passed, so a refused entry leaves the saved site untouched.
void CSiteDlg::accept() {
    const std::optional<double> latitude = Number(m_latitude);
    const std::optional<double> longitude = Number(m_longitude);
    // An empty height counts as 0, but text that isn't a number is still a problem.
    const std::optional<double> height =
        m_height->text().trimmed().isEmpty() ? std::optional<double>(0.0) : Number(m_height);
    QLineEdit* wrong = !latitude    ? m_latitude
                       : !longitude ? m_longitude
                       : !height    ? m_height
                                    : nullptr;
    std::optional<QString> problem;
    if (wrong) {
        problem = wrong->accessibleName() + QStringLiteral(" is not a number (use a decimal "
                                                           "point, such as 48.15).");
    } else {
        using qt_layer::settings::SiteField;
        // The three values may be dereferenced here because wrong is null only when each of them
        // was read.
        if (const auto fault = qt_layer::settings::SiteProblem(*latitude, *longitude, *height)) {
            problem = fault->text;
            // The cursor goes to the field at fault.
            wrong = fault->field == SiteField::kLongitude ? m_longitude
                    : fault->field == SiteField::kHeight  ? m_height
                                                          : m_latitude;
        }
    }
    // The air: each empty (the standard atmosphere) or a number in its range.
    SurfaceAirInput air;
    // Does nothing once a problem is known, so the first one found stays the one shown. An empty
    // field leaves its value unset; a number out of range does reach air, but the problem set with
    // it prevents the save.
    const auto read = [&](QLineEdit* edit, const AirRange& range, std::optional<double>& to) {
        if (problem || edit->text().trimmed().isEmpty()) {
            return;
        }
        to = Number(edit);
        if (!to || !range.Holds(*to)) {
            problem = edit->accessibleName() +
                      QStringLiteral(" must be empty (the standard atmosphere) or a number "
                                     "from %1 to %2.")
                          .arg(range.low)
                          .arg(range.high);
            wrong = edit;
        }
    };
    read(m_pressure, kPressureRange, air.pressureHpa);
    read(m_temperature, kTemperatureRange, air.temperatureC);
    read(m_waterVapour, kWaterVapourRange, air.waterVapourGm3);
    // Saturation depends on the values together, so it is tested only after each has passed alone.
    // The message and the cursor go to the water vapour.
    if (!problem) {
        if (const auto wet = SaturationProblem(air)) {
            problem = m_waterVapour->accessibleName() + QStringLiteral(" is ") +
                      QString::fromStdString(*wet) + QStringLiteral(".");
            wrong = m_waterVapour;
        }
    }
    // Every branch that sets problem also leaves wrong pointing at a field, so setFocus() has a
    // target. Returning without the base accept() keeps the dialog open with the entries as typed.
    if (problem) {
        m_problem->setText(*problem);
        wrong->setFocus();
        return;
    }
    // The values are matched by position: latitude and longitude are both plain numbers, so
    // swapping them would still compile.
    qt_layer::settings::SetSite({m_name->text().trimmed(), *latitude, *longitude, *height, air});
    qt_layer::settings::SetGroundStation(m_groundStation->text());
    // The base version closes the dialog as accepted; an unqualified call would come back to this
    // method.
    QDialog::accept();
}

} // namespace qlr
