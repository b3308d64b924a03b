#pragma once

#include "qt_layer/dialog_template.h"

#include <span>
#include <utility>

namespace qlr {

// Template 101, the measurement form.
const qt_layer::DialogTemplate& FormTemplate();

// Names of the form's fields for assistive technology: the label beside each.
std::span<const std::pair<int, const char*>> FormAccessibleNames();

} // namespace qlr
