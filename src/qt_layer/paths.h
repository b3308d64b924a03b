#pragma once

// A path the toolkit gives (a chosen file, a folder) as a path the core opens: through
// UTF-16, never a narrow string in the system's code page.

#include <QString>
#include <filesystem>

namespace qlr::qt_layer {

inline std::filesystem::path PathOf(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

} // namespace qlr::qt_layer
