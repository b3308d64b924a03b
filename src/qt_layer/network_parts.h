#pragma once

// The network parts (Qt Network) as the desktop program's network module hands them over;
// programs that link them in give them to LinkNetworkParts.

#include "late_modules.h"

namespace qlr::qt_layer {

const NetworkParts& LinkedNetworkParts();

} // namespace qlr::qt_layer
