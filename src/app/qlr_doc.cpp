/*
 * Writes an empty file through QSaveFile, so an existing file is replaced only when commit
 * succeeds.
 */
#include "qlr_doc.h"

#include <QSaveFile>

namespace qlr {

bool CQLRDoc::OnSaveDocument(const QString& path, QString* error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

} // namespace qlr
