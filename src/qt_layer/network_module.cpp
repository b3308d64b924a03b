// The desktop program's network module: loaded when the first download or instrument
// connection asks for it.

#include "network_parts.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const void* qlr_network_parts() {
    return &qlr::qt_layer::LinkedNetworkParts();
}
