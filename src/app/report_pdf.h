#pragma once

// The acceptance report as a PDF an engineer can sign: from a report file and, where it
// is there, its record (<report>.jsonl). Qt's own PDF writer; fonts embedded.

#include <QString>

namespace qlr {

// False with the reason when the report cannot be read or the PDF cannot be written.
bool ExportReportPdf(const QString& reportPath, const QString& pdfPath, QString* error);

// REPORT.qrp -> REPORT.pdf
QString DefaultPdfPath(const QString& reportPath);

} // namespace qlr
