/*
 * Makes the shared input widgets and turns the preset chosen in one of them into instrument
 * commands. Each widget is created with the caller's parent, which owns it under Qt's rules, so
 * the returned pointers must not be deleted while the parent lives. PresetField and
 * CommandsOfPreset fall back to the same preset for an unknown name.
 */
#include "peer_fields.h"

#include "qt_layer/settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace qlr {

QLineEdit* HostField(const QString& host, const char* accessibleName, QWidget* parent) {
    auto* field = new QLineEdit(host, parent);
    field->setAccessibleName(QString::fromLatin1(accessibleName));
    return field;
}

QSpinBox* PortField(int port, const char* accessibleName, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    // The range comes before the value: setValue clamps to the current range, and a new spin box's
    // 0 to 99 would turn 5025 into 99.
    field->setRange(1, 65535);
    field->setValue(port);
    field->setAccessibleName(QString::fromLatin1(accessibleName));
    return field;
}

QComboBox* PresetField(const QString& preset, QWidget* parent) {
    auto* field = new QComboBox(parent);
    for (const char* name : instrument::kPresetNames) {
        // Names must stand in the order of the Preset values, because the enum value is used as
        // the list index below.
        field->addItem(QString::fromLatin1(name));
    }
    // A name of an earlier version reads as the preset it stands for.
    field->setCurrentIndex(
        static_cast<int>(instrument::PresetFromName(preset.toStdString())
                             .value_or(instrument::Preset::kKeysightNoiseMarker)));
    field->setAccessibleName(QStringLiteral("Preset"));
    return field;
}

QPushButton* Button(const char* text, const char* accessibleName, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setAccessibleName(QString::fromLatin1(accessibleName));
    return button;
}

std::optional<instrument::Commands> CommandsOfPreset(const QComboBox* field, std::string& why) {
    const auto preset = instrument::PresetFromName(field->currentText().toStdString())
                            .value_or(instrument::Preset::kKeysightNoiseMarker);
    // Read at each call, so a query saved since the window opened counts.
    const qt_layer::settings::InstrumentSettings saved = qt_layer::settings::Instrument();
    if (preset == instrument::Preset::kCustom && saved.query.isEmpty()) {
        why = std::string("The custom preset needs its reading query: set ") +
              qt_layer::settings::kInstrumentQueryKey;
        return std::nullopt;
    }
    return instrument::CommandsFor(preset, saved.setup.toStdString(), saved.query.toStdString());
}

} // namespace qlr
