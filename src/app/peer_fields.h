#pragma once

// The fields the windows that talk to equipment share (Measure, Automatic test): a host, a
// port, the analyser's preset, the commands the preset chosen stands for, and their buttons
// with a name for assistive tools.

#include "instrument/scpi_session.h"

#include <QString>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace qlr {

QLineEdit* HostField(const QString& host, const char* accessibleName, QWidget* parent);
QSpinBox* PortField(int port, const char* accessibleName, QWidget* parent);
QComboBox* PresetField(const QString& preset, QWidget* parent);
QPushButton* Button(const char* text, const char* accessibleName, QWidget* parent);

// The chosen preset's commands (a custom one's from the settings), or nothing with the
// reason when the custom preset has no reading query.
std::optional<instrument::Commands> CommandsOfPreset(const QComboBox* preset, std::string& why);

} // namespace qlr
