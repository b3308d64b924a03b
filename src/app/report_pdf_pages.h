#pragma once

// The acceptance PDF as parts, each starting a page: a few of rich text (the title block,
// the method, the chart, the formulas, the sign-off), laid out by Qt's text engine, and
// those that grow with the tests (the results table, the budgets, the deviations, the flux
// used), painted row by row and item by item with their headings repeated on each page: a
// campaign of thousands of tests is laid out at the speed of its text, in flat memory.
// Built as plain data, so that what the PDF says can be checked without a painter.

#include <QImage>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

class QPdfWriter;

namespace qlr::pdf {

struct HtmlPart {
    QString html; // a body's content; an <img src='chart:gt'> shows the document's chart
};

struct Column {
    QString heading;
    double share = 0;       // of the page's width
    bool keepWhole = false; // one line, never wrapped (times, numbers)
};

struct TablePart {
    QString title; // repeated on each page with " (continued)"
    std::vector<Column> columns;
    std::vector<QStringList> rows; // plain text, a cell per column
    QString after;                 // a paragraph after the last row, if any
};

struct ListPart {
    QString title;
    QStringList items; // plain text
};

using Part = std::variant<HtmlPart, TablePart, ListPart>;

struct Document {
    QString name; // the report file's, the PDF's title
    QString id;   // on every page's foot: "Report id: id - page n of m"
    QImage chart;
    std::vector<Part> parts;
};

// Paints the document on the writer (its page size and margins set); false when the painter
// did not start or did not end well (a write failed).
bool PaintDocument(const Document& document, QPdfWriter& writer);

} // namespace qlr::pdf
