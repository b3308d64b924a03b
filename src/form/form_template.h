#pragma once

#include "platform/dialog_template.h"

namespace qlr {

// Template 101, the measurement form.
const platform::DialogTemplate& FormTemplate();

} // namespace qlr
