#pragma once

#include <QString>

namespace qlr {

// The document of the single-document window. It holds nothing and is never modified,
// so nothing ever asks to save it; Save writes it (an empty file) where the user says.
class CQLRDoc {
public:
    bool IsModified() const { return false; }
    // Writes the empty document; false with the system's reason when it cannot.
    bool OnSaveDocument(const QString& path, QString* error) const;
};

} // namespace qlr
