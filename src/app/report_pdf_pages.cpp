/*
 * Lays out a document's parts on pages and paints them with a footer that numbers the pages. The
 * work runs in two passes over the same parts: the first measures each part and notes where its
 * pages begin, the second draws page by page from those notes. Rich text is paginated by Qt's text
 * document, while tables and lists are split here, row by row or item by item. Measuring and
 * drawing must use the same fonts, widths and padding, or text would run out of its cell or page.
 */
#include "report_pdf_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <memory>

namespace qlr::pdf {
namespace {

// Used for the drawn text and in the style of the rich text, so that all parts share one typeface.
inline constexpr char kFamily[] = "DejaVu Sans";
constexpr double kBodyPoints = 9;
constexpr double kTablePoints = 6.5;
constexpr double kTitlePoints = 11;
constexpr double kFooterPoints = 8;

// Letter spacing, however small, turns ligatures off when Qt shapes text: "fl" stays two
// letters in the text layer, so that the PDF can be searched for "flux" and copied from.
constexpr double kNoLigatureSpacing = 0.05; // pixels

// The one source of fonts for measuring and drawing. A font made elsewhere would lack the letter
// spacing, and its widths would differ from the measured ones.
QFont Font(double points, bool bold = false) {
    QFont font(QString::fromLatin1(kFamily));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kNoLigatureSpacing);
    return font;
}

// Where a page's content goes, in the writer's pixels; the foot below it.
struct Sheet {
    QRectF area;
    QRectF foot;
    // Sizes such as the padding are given in points and multiplied by this: at 300 dots per inch a
    // point is 300 / 72, about 4.17 pixels.
    double point = 1; // pixels in a point
};

// The laid-out document: for each part, its pages (where each begins), measured once.
struct Laid {
    // Set only for rich text, and Draw tells the parts apart by it.
    std::unique_ptr<QTextDocument> text; // a rich-text part
    std::vector<double> heights;         // each row's or item's height
    std::vector<std::size_t> starts;     // the first row or item of each page
    bool afterOnItsOwnPage = false;      // a table's closing paragraph, past its last row
    // May be one more than the size of starts, when a table's closing paragraph has a page to
    // itself.
    int pages = 0;
};

// Holds the measures for one run of painting. The metrics are made for the writer, so they count
// in its pixels and not in those of a screen. The writer and the chart are held by reference and
// must outlive this object.
class Painting {
public:
    Painting(QPdfWriter& writer, const Sheet& sheet, const QImage& chart)
        : writer_(writer), sheet_(sheet), chart_(chart), title_(Font(kTitlePoints, true), &writer),
          table_(Font(kTablePoints), &writer), heading_(Font(kTablePoints, true), &writer),
          body_(Font(kBodyPoints), &writer) {}

    Laid Lay(const Part& part) {
        if (const auto* html = std::get_if<HtmlPart>(&part)) {
            return LayHtml(*html);
        }
        if (const auto* table = std::get_if<TablePart>(&part)) {
            return LayTable(*table);
        }
        return LayList(std::get<ListPart>(part));
    }

    // Draws the part's page p (the painter at the page's top).
    void Draw(QPainter& painter, const Part& part, const Laid& laid, int p) {
        if (laid.text) {
            const double scale = sheet_.point;
            const QSizeF size = laid.text->pageSize();
            painter.save();
            painter.translate(sheet_.area.topLeft());
            painter.scale(scale, scale);
            // The text document is one long strip of pages. Page p is moved up by p page heights
            // to the top of the sheet, and the rectangle below keeps the other pages from being
            // drawn.
            painter.translate(0, -p * size.height());
            laid.text->drawContents(&painter,
                                    QRectF(0, p * size.height(), size.width(), size.height()));
            painter.restore();
        } else if (const auto* table = std::get_if<TablePart>(&part)) {
            DrawTable(painter, *table, laid, p);
        } else {
            DrawList(painter, std::get<ListPart>(part), laid, p);
        }
    }

private:
    double Pad() const { return 2 * sheet_.point; }

    Laid LayHtml(const HtmlPart& part) {
        Laid laid;
        laid.text = std::make_unique<QTextDocument>();
        // The text is laid out on a page measured in points, which Draw scales back up to the
        // writer's pixels.
        laid.text->setPageSize(sheet_.area.size() / sheet_.point);
        laid.text->setDefaultFont(Font(kBodyPoints));
        // Ties the picture to the name used in the HTML, so the text document finds it without
        // looking for a file.
        if (part.html.contains(QStringLiteral("chart:gt"))) {
            laid.text->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:gt")),
                                   chart_);
        }
        laid.text->setHtml(QStringLiteral("<html><body style='font-family: %1; font-size: "
                                          "%2pt'>")
                               .arg(QString::fromLatin1(kFamily))
                               .arg(kBodyPoints) +
                           part.html + QStringLiteral("</body></html>"));
        laid.pages = laid.text->pageCount();
        return laid;
    }

    double Width(const Column& c) const { return sheet_.area.width() * c.share; }

    // The height of the text without padding. A keepWhole column counts as one line whatever its
    // text, and DrawRow draws it as a single line to match. The others wrap within the column less
    // the padding on both sides, with a height too large to limit them.
    double CellHeight(const QFontMetricsF& metrics, const Column& c, const QString& text) const {
        if (c.keepWhole) {
            return metrics.height();
        }
        return metrics.boundingRect(QRectF(0, 0, Width(c) - 2 * Pad(), 1e9), Qt::TextWordWrap, text)
            .height();
    }

    double TitleHeight() const { return title_.height() + 3 * Pad(); }

    double HeadingHeight(const TablePart& t) const {
        double h = 0;
        for (const Column& c : t.columns) {
            // Headings may wrap even in a keepWhole column, so the flag is turned off here, as
            // DrawRow does for its heading row.
            h = std::max(h, CellHeight(heading_, {c.heading, c.share, false}, c.heading));
        }
        return h + 2 * Pad();
    }

    // The padding is for the gap that DrawTable leaves above the paragraph, with some to spare.
    double AfterHeight(const QString& text) const {
        return body_.boundingRect(QRectF(0, 0, sheet_.area.width(), 1e9), Qt::TextWordWrap, text)
                   .height() +
               3 * Pad();
    }

    // Pages from the heights: as many rows or items as fit below the page's title (and
    // the table's heading).
    void Paginate(Laid& laid, double top) const {
        // With room for 100 and three rows of 40, the first opens a page, the second brings it to
        // 80, and the third would make 120 and opens the next: starts is 0, 2. A row taller than
        // the room gets a page of its own and is not split.
        const double room = sheet_.area.height() - top;
        double used = room; // past the end: the first row opens a page
        for (std::size_t i = 0; i < laid.heights.size(); ++i) {
            if (used + laid.heights[i] > room && !(used == 0)) {
                laid.starts.push_back(i);
                used = 0;
            }
            used += laid.heights[i];
        }
        // A part without rows or items still gets one page, so Draw can rely on a first start.
        if (laid.starts.empty()) {
            laid.starts.push_back(0);
        }
        laid.pages = static_cast<int>(laid.starts.size());
        // How full the last page is; LayTable reads it straight after this call, before another
        // part overwrites it.
        lastUsed_ = used;
    }

    Laid LayTable(const TablePart& t) {
        Laid laid;
        laid.heights.reserve(t.rows.size());
        for (const QStringList& row : t.rows) {
            double h = 0;
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                // A row shorter than the columns gives empty text for the missing cells instead of
                // reading past its end.
                h = std::max(h, CellHeight(table_, t.columns[c], row.value(static_cast<int>(c))));
            }
            laid.heights.push_back(h + 2 * Pad());
        }
        const double top = TitleHeight() + HeadingHeight(t);
        Paginate(laid, top);
        // The closing paragraph is kept whole: if it does not fit under the last row it moves to a
        // further page, which has no entry in starts.
        if (!t.after.isEmpty() && lastUsed_ + AfterHeight(t.after) > sheet_.area.height() - top) {
            laid.afterOnItsOwnPage = true;
            ++laid.pages;
        }
        return laid;
    }

    Laid LayList(const ListPart& l) {
        Laid laid;
        laid.heights.reserve(static_cast<std::size_t>(l.items.size()));
        // Items wrap in the width right of the bullet, the same width that DrawList uses.
        const double width = sheet_.area.width() - Indent();
        for (const QString& item : l.items) {
            laid.heights.push_back(
                body_.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, item).height() +
                Pad());
        }
        Paginate(laid, TitleHeight());
        return laid;
    }

    double Indent() const { return 12 * sheet_.point; }

    // Returns where the content begins below the title, the same distance that the pagination took
    // off the page.
    double DrawTitle(QPainter& painter, const QString& title, int p) const {
        painter.setFont(Font(kTitlePoints, true));
        painter.drawText(
            QRectF(sheet_.area.left(), sheet_.area.top(), sheet_.area.width(), title_.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            p == 0 ? title : title + QStringLiteral(" (continued)"));
        return sheet_.area.top() + TitleHeight();
    }

    // One row of cells with their borders, from y; its height.
    void DrawRow(QPainter& painter, const TablePart& t, const QStringList& cells, double y,
                 double height, bool heading) const {
        painter.setFont(heading ? Font(kTablePoints, true) : Font(kTablePoints));
        double x = sheet_.area.left();
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            const double w = Width(t.columns[c]);
            const QRectF cell(x, y, w, height);
            painter.drawRect(cell);
            // These flags mirror CellHeight: one line for a keepWhole cell, wrapping for headings
            // and the other cells.
            const int flags =
                Qt::AlignLeft | Qt::AlignTop |
                (t.columns[c].keepWhole && !heading ? Qt::TextSingleLine : Qt::TextWordWrap);
            painter.drawText(cell.adjusted(Pad(), Pad(), -Pad(), -Pad()), flags,
                             cells.value(static_cast<int>(c)));
            x += w;
        }
    }

    void DrawTable(QPainter& painter, const TablePart& t, const Laid& laid, int p) const {
        double y = DrawTitle(painter, t.title, p);
        // False only on the extra page of the closing paragraph, which then shows the title and
        // the paragraph without a heading row.
        const bool rowsHere = p < static_cast<int>(laid.starts.size());
        if (rowsHere) {
            QStringList headings;
            for (const Column& c : t.columns) {
                headings << c.heading;
            }
            const double h = HeadingHeight(t);
            painter.setPen(QPen(Qt::black, 0.5 * sheet_.point));
            DrawRow(painter, t, headings, y, h, true);
            y += h;
            // A page ends where the next one starts, and the last runs to the end of the rows:
            // with starts 0, 2 and three rows, page 0 draws rows 0 and 1, page 1 row 2.
            const std::size_t end = p + 1 < static_cast<int>(laid.starts.size())
                                        ? laid.starts[static_cast<std::size_t>(p) + 1]
                                        : t.rows.size();
            for (std::size_t i = laid.starts[static_cast<std::size_t>(p)]; i < end; ++i) {
                DrawRow(painter, t, t.rows[i], y, laid.heights[i], false);
                y += laid.heights[i];
            }
        }
        const bool last = p + 1 == laid.pages;
        if (last && !t.after.isEmpty()) {
            painter.setFont(Font(kBodyPoints));
            painter.drawText(QRectF(sheet_.area.left(), y + 2 * Pad(), sheet_.area.width(),
                                    sheet_.area.bottom() - y),
                             Qt::TextWordWrap, t.after);
        }
    }

    void DrawList(QPainter& painter, const ListPart& l, const Laid& laid, int p) const {
        double y = DrawTitle(painter, l.title, p);
        painter.setFont(Font(kBodyPoints));
        const std::size_t end = p + 1 < static_cast<int>(laid.starts.size())
                                    ? laid.starts[static_cast<std::size_t>(p) + 1]
                                    : static_cast<std::size_t>(l.items.size());
        const double left = sheet_.area.left() + Indent();
        for (std::size_t i = laid.starts[static_cast<std::size_t>(p)]; i < end; ++i) {
            // The bullet ends halfway across the indent, which leaves a gap before the text, and
            // it stands only beside the item's first line.
            painter.drawText(QRectF(left - Indent(), y, Indent() / 2, body_.height()),
                             Qt::AlignRight, QStringLiteral("\u2022"));
            painter.drawText(QRectF(left, y, sheet_.area.width() - Indent(), laid.heights[i]),
                             Qt::TextWordWrap, l.items[static_cast<int>(i)]);
            y += laid.heights[i];
        }
    }

    QPdfWriter& writer_;
    Sheet sheet_;
    const QImage& chart_;
    QFontMetricsF title_;
    QFontMetricsF table_;
    QFontMetricsF heading_;
    QFontMetricsF body_;
    // Mutable because Paginate, which is const, leaves its second result here.
    mutable double lastUsed_ = 0;
};

} // namespace

// Returns false when the painter cannot start or does not end well. It ends the painter itself, so
// the PDF is complete when it returns.
bool PaintDocument(const Document& document, QPdfWriter& writer) {
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    // The painter must have begun on the writer before its viewport gives the page in the writer's
    // pixels, inside the margins.
    const QRectF page = painter.viewport();
    Sheet sheet;
    sheet.point = writer.resolution() / 72.0;
    // The footer's 20 points, about 7 mm, are taken off the content's height, so no part is laid
    // out over the footer.
    const double foot = 20 * sheet.point;
    sheet.area = QRectF(0, 0, page.width(), page.height() - foot);
    sheet.foot = QRectF(0, page.height() - foot, page.width(), foot);
    Painting painting(writer, sheet, document.chart);
    // Laid out once: the pages are counted before the first is drawn ("page n of m").
    std::vector<Laid> laid;
    laid.reserve(document.parts.size());
    int pages = 0;
    for (const Part& part : document.parts) {
        laid.push_back(painting.Lay(part));
        pages += laid.back().pages;
    }
    // Counts pages across the parts, while p starts again with each of them. For parts of 1, 3 and
    // 2 pages, the second page of the second part is "page 3 of 6".
    int n = 0;
    for (std::size_t i = 0; i < document.parts.size(); ++i) {
        for (int p = 0; p < laid[i].pages; ++p, ++n) {
            // The writer has its first page from the start; asking for one here as well would
            // leave a blank page in front.
            if (n > 0) {
                writer.newPage();
            }
            painting.Draw(painter, document.parts[i], laid[i], p);
            painter.setFont(Font(kFooterPoints));
            painter.drawText(sheet.foot, Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Report id: %1 - page %2 of %3")
                                 .arg(document.id)
                                 .arg(n + 1)
                                 .arg(pages));
        }
    }
    return painter.end();
}

} // namespace qlr::pdf
