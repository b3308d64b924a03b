#pragma once

// The acceptance report as a PDF an engineer can sign: from a report file and, where it
// is there, its record (<report>.jsonl). Qt's own PDF writer; fonts embedded.

#include "report_pdf_pages.h"

#include <QString>
#include <optional>

namespace qlr {

// False with the reason when the report cannot be read or the PDF cannot be written.
bool ExportReportPdf(const QString& reportPath, const QString& pdfPath, QString* error);

// Its two halves: what the PDF says, from the report and its record (nothing, with the
// reason, when the report cannot be read or holds no test), and the writing of it.
std::optional<pdf::Document> BuildPdfDocument(const QString& reportPath, QString* error);
bool WritePdf(const pdf::Document& document, const QString& pdfPath, QString* error);

// REPORT.qrp -> REPORT.pdf
QString DefaultPdfPath(const QString& reportPath);

} // namespace qlr
