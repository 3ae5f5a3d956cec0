// The PDF module: draws reports and card sheets with cairo and Pango, in Noto Sans CJK SC
// found through fontconfig. Pango hands cairo every run of glyphs together with the text it
// was shaped from, so the PDF's text maps name each character as it was written (a digit
// as that digit, 一 as 一 even where the font draws the radical ⼀ with the same glyph), and
// a search, a copy or pdftotext reads the document back as it was meant. cairo embeds the
// used glyphs of each face as a subset.
//
// Sizes are in points (the PDF's own unit); an A4 page is 595 × 842.
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "print/pdf_module.h"

namespace {

constexpr double kPageWidth = 595.276, kPageHeight = 841.890;
constexpr double Mm(double mm) { return mm * 72.0 / 25.4; }

const char* const kFamily = "Noto Sans CJK SC";
const char* const kMonoFamily = "DejaVu Sans Mono,Noto Sans Mono CJK SC";
// Noto Sans CJK's lines are 1.45 of its size; tables and cards are set a little tighter,
// which still leaves room above and below every Chinese character.
constexpr double kTightLines = 0.85;

struct Style {
    double size = 10;
    bool bold = false;
    double lineHeight = 0;   // a factor of the font's own; 0 keeps it
    const char* family = kFamily;
};

struct LayoutUnref {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutUnref>;

PangoFontDescription* Font(const Style& s)
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, s.family);
    pango_font_description_set_absolute_size(font, s.size * PANGO_SCALE);
    pango_font_description_set_weight(font, s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return font;
}

// `width` > 0 wraps the text at that width (between words, or within one that is too long)
// and aligns it within it.
Layout MakeLayout(cairo_t* cr, const QString& text, const Style& style, double width = 0,
                  PangoAlignment align = PANGO_ALIGN_LEFT)
{
    Layout layout(pango_cairo_create_layout(cr));
    PangoFontDescription* font = Font(style);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    if (style.lineHeight > 0) {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_line_height_new(style.lineHeight));
        pango_layout_set_attributes(layout.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    if (width > 0) {
        pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout.get(), align);
    }
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(layout.get(), utf8.constData(), int(utf8.size()));
    return layout;
}

struct Extent {
    double width = 0, height = 0;
};
Extent Measure(PangoLayout* layout)
{
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

void Show(cairo_t* cr, PangoLayout* layout, double x, double y)
{
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

// One PDF being drawn into memory.
class Document {
public:
    explicit Document(const QString& title)
    {
        surface_ = cairo_pdf_surface_create_for_stream(&Append, &drawn_.bytes, kPageWidth, kPageHeight);
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Keyvora");
        cr_ = cairo_create(surface_);
    }
    ~Document()
    {
        if (cr_)
            cairo_destroy(cr_);
        if (surface_)
            cairo_surface_destroy(surface_);
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    cairo_t* cr() const { return cr_; }
    void endPage()
    {
        cairo_show_page(cr_);
        ++drawn_.pages;
    }
    DrawnPdf finish()
    {
        cairo_status_t status = cairo_status(cr_);
        cairo_destroy(cr_);
        cr_ = nullptr;
        cairo_surface_finish(surface_);
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_status(surface_);
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        if (status != CAIRO_STATUS_SUCCESS) {
            drawn_.bytes.clear();
            drawn_.problem = QString::fromUtf8(cairo_status_to_string(status));
        }
        return std::move(drawn_);
    }

private:
    DrawnPdf drawn_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// The page's frame: margins and the footer line with the page number.
constexpr double kLeft = Mm(15), kRight = kPageWidth - Mm(15), kTop = Mm(12);
constexpr double kFooterBaseline = kPageHeight - Mm(10);
constexpr double kContentBottom = kPageHeight - Mm(17);
const Style kFooterStyle{8};

void DrawFooter(cairo_t* cr, const QString& footer, const QString& pageNumbers, int page, int pages)
{
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    const double width = kRight - kLeft;
    if (!footer.isEmpty()) {
        const Layout l = MakeLayout(cr, footer, kFooterStyle);
        Show(cr, l.get(), kLeft, kFooterBaseline - Measure(l.get()).height);
    }
    if (!pageNumbers.isEmpty()) {
        const Layout l = MakeLayout(cr, pageNumbers.arg(page).arg(pages), kFooterStyle, width, PANGO_ALIGN_RIGHT);
        Show(cr, l.get(), kLeft, kFooterBaseline - Measure(l.get()).height);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
}

// ---- reports ----

const Style kTitleStyle{16, true};
const Style kLineStyle{10};
const Style kContinuedStyle{9};
const Style kCellStyle{9, false, kTightLines};
const Style kHeaderStyle{9, true, kTightLines};
const Style kClosingStyle{10.5, true};
constexpr double kCellPadX = 3, kCellPadY = 1.5;
constexpr double kGapAfterTitle = 6, kGapAfterLines = 8, kLineGap = 2, kGapBeforeClosing = 8;

// Each cell's extent on one line, measured once: the widths of the columns come from them,
// and so does the height of every row whose cells need not wrap.
using RowExtents = QVector<Extent>;
RowExtents NaturalExtents(cairo_t* cr, const QStringList& cells, int columns, const Style& style)
{
    RowExtents extents(columns);
    for (int c = 0; c < std::min<int>(columns, int(cells.size())); ++c)
        extents[c] = Measure(MakeLayout(cr, cells[c], style).get());
    return extents;
}

// Widths that fit the page: each column as wide as its widest cell when all fit, the room
// left over shared in proportion; when they do not, the narrow columns keep their width and
// the wide ones share the rest equally, wrapping their text.
QVector<double> ColumnWidths(const QVector<RowExtents>& rows, int columns, double room)
{
    QVector<double> natural(columns, 2 * kCellPadX + 1);
    for (const RowExtents& row : rows)
        for (int c = 0; c < columns; ++c)
            natural[c] = std::max(natural[c], row[c].width + 2 * kCellPadX);
    const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    QVector<double> widths(columns);
    if (total <= room) {
        for (int c = 0; c < columns; ++c)
            widths[c] = natural[c] + (room - total) * natural[c] / total;
        return widths;
    }
    QVector<int> order(columns);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return natural[a] < natural[b]; });
    double left = room;
    for (int i = 0; i < columns; ++i) {
        const double share = left / double(columns - i);
        widths[order[i]] = std::min(natural[order[i]], share);
        left -= widths[order[i]];
    }
    return widths;
}

PangoAlignment Alignment(const PrintTable& table, int column)
{
    switch (table.align.value(column, CellAlign::Centre)) {
    case CellAlign::Left: return PANGO_ALIGN_LEFT;
    case CellAlign::Right: return PANGO_ALIGN_RIGHT;
    case CellAlign::Centre: break;
    }
    return PANGO_ALIGN_CENTER;
}

// A section measured for the page: its columns and the heights of everything on it.
struct SectionLayout {
    int columns = 0;
    QVector<double> widths;
    double headerHeight = 0;
    QVector<double> rowHeights;
    double firstHead = 0, continuedHead = 0, closing = 0;
};

double RowHeight(cairo_t* cr, const QStringList& cells, const RowExtents& natural, const QVector<double>& widths,
                 const Style& style)
{
    double height = 0;
    for (int c = 0; c < widths.size(); ++c) {
        const double room = widths[c] - 2 * kCellPadX;
        if (natural[c].width <= room)
            height = std::max(height, natural[c].height);
        else
            height = std::max(height, Measure(MakeLayout(cr, cells.value(c), style, room).get()).height);
    }
    return height + 2 * kCellPadY;
}

double LinesHeight(cairo_t* cr, const QStringList& lines, const Style& style, double gap)
{
    double height = 0;
    for (const QString& line : lines)
        height += Measure(MakeLayout(cr, line, style, kRight - kLeft).get()).height + gap;
    return height;
}

SectionLayout MeasureSection(cairo_t* cr, const PrintSection& s)
{
    SectionLayout m;
    m.columns = int(s.table.header.size());
    for (const QStringList& row : s.table.rows)
        m.columns = std::max(m.columns, int(row.size()));
    if (m.columns > 0) {
        QVector<RowExtents> natural{NaturalExtents(cr, s.table.header, m.columns, kHeaderStyle)};
        for (const QStringList& row : s.table.rows)
            natural << NaturalExtents(cr, row, m.columns, kCellStyle);
        m.widths = ColumnWidths(natural, m.columns, kRight - kLeft);
        m.headerHeight = s.table.header.isEmpty() ? 0 : RowHeight(cr, s.table.header, natural[0], m.widths, kHeaderStyle);
        for (qsizetype r = 0; r < s.table.rows.size(); ++r)
            m.rowHeights << RowHeight(cr, s.table.rows[r], natural[r + 1], m.widths, kCellStyle);
    }
    if (!s.title.isEmpty())
        m.firstHead += Measure(MakeLayout(cr, s.title, kTitleStyle).get()).height + kGapAfterTitle;
    m.firstHead += LinesHeight(cr, s.lines, kLineStyle, kLineGap) + (s.lines.isEmpty() ? 0 : kGapAfterLines);
    if (!s.continued.isEmpty())
        m.continuedHead = LinesHeight(cr, {s.continued}, kContinuedStyle, 0) + kGapAfterLines;
    if (!s.closing.isEmpty())
        m.closing = kGapBeforeClosing + LinesHeight(cr, s.closing, kClosingStyle, kLineGap);
    return m;
}

// What one page of a report holds.
struct PagePlan {
    int section = 0;
    bool first = false;    // the section's first page: title and lines
    int from = 0, to = 0;  // the table's rows
    bool table = false;    // the table (its header at least) is on this page
    bool closing = false;
};

QVector<PagePlan> PlanPages(const QVector<PrintSection>& sections, const QVector<SectionLayout>& layouts)
{
    QVector<PagePlan> pages;
    for (int s = 0; s < sections.size(); ++s) {
        const SectionLayout& m = layouts[s];
        const int rows = int(m.rowHeights.size());
        int next = 0;
        bool first = true, closed = false;
        while (first || next < rows || !closed) {
            PagePlan page{s, first, next, next};
            double y = kTop + (first ? m.firstHead : m.continuedHead);
            if (m.columns > 0 && (next < rows || first)) {
                page.table = true;
                y += m.headerHeight;
                // At least one row a page, however tall, so that the table always ends.
                while (next < rows && (next == page.from || y + m.rowHeights[next] <= kContentBottom))
                    y += m.rowHeights[next++];
            }
            page.to = next;
            if (next == rows && (y + m.closing <= kContentBottom || (page.from == page.to && !first))) {
                page.closing = true;
                closed = true;
            }
            pages << page;
            first = false;
        }
    }
    return pages;
}

void DrawRow(cairo_t* cr, const PrintTable& table, const QStringList& cells, const QVector<double>& widths,
             double y, double height, const Style& style, bool header)
{
    double x = kLeft;
    for (int c = 0; c < widths.size(); ++c) {
        if (header) {
            cairo_set_source_rgb(cr, 0.894, 0.925, 0.965);
            cairo_rectangle(cr, x, y, widths[c], height);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_rectangle(cr, x, y, widths[c], height);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        const Layout l = MakeLayout(cr, cells.value(c), style, widths[c] - 2 * kCellPadX, Alignment(table, c));
        Show(cr, l.get(), x + kCellPadX, y + (height - Measure(l.get()).height) / 2);
        x += widths[c];
    }
}

void DrawLines(cairo_t* cr, const QStringList& lines, const Style& style, double gap, double& y,
               PangoAlignment align = PANGO_ALIGN_LEFT)
{
    for (const QString& line : lines) {
        const Layout l = MakeLayout(cr, line, style, kRight - kLeft, align);
        Show(cr, l.get(), kLeft, y);
        y += Measure(l.get()).height + gap;
    }
}

void DrawReportPage(cairo_t* cr, const PrintSection& s, const SectionLayout& m, const PagePlan& page)
{
    double y = kTop;
    if (page.first) {
        if (!s.title.isEmpty()) {
            DrawLines(cr, {s.title}, kTitleStyle, 0, y, PANGO_ALIGN_CENTER);
            y += kGapAfterTitle;
        }
        DrawLines(cr, s.lines, kLineStyle, kLineGap, y);
        if (!s.lines.isEmpty())
            y += kGapAfterLines;
    } else if (!s.continued.isEmpty()) {
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
        DrawLines(cr, {s.continued}, kContinuedStyle, 0, y);
        cairo_set_source_rgb(cr, 0, 0, 0);
        y += kGapAfterLines;
    }
    if (page.table) {
        cairo_set_line_width(cr, 0.5);
        if (!s.table.header.isEmpty()) {
            DrawRow(cr, s.table, s.table.header, m.widths, y, m.headerHeight, kHeaderStyle, true);
            y += m.headerHeight;
        }
        for (int r = page.from; r < page.to; ++r) {
            DrawRow(cr, s.table, s.table.rows[r], m.widths, y, m.rowHeights[r], kCellStyle, false);
            y += m.rowHeights[r];
        }
    }
    if (page.closing && !s.closing.isEmpty()) {
        y += kGapBeforeClosing;
        DrawLines(cr, s.closing, kClosingStyle, kLineGap, y);
    }
}

DrawnPdf DrawReport(const PrintReport& report)
{
    Document doc(report.documentTitle);
    cairo_t* cr = doc.cr();
    QVector<PrintSection> sections = report.sections;
    if (sections.isEmpty())
        sections << PrintSection{};
    QVector<SectionLayout> layouts;
    for (const PrintSection& s : sections)
        layouts << MeasureSection(cr, s);
    const QVector<PagePlan> pages = PlanPages(sections, layouts);
    for (int p = 0; p < pages.size(); ++p) {
        const PagePlan& page = pages[p];
        DrawReportPage(cr, sections[page.section], layouts[page.section], page);
        DrawFooter(cr, report.footer, report.pageNumbers, p + 1, int(pages.size()));
        doc.endPage();
    }
    return doc.finish();
}

// ---- cards ----

const Style kCardHeadingStyle{12, true, kTightLines};
const Style kFieldStyle{11, false, kTightLines};
const Style kEmphasisedStyle{15, true, kTightLines, kMonoFamily};
const Style kNoteStyle{8, false, kTightLines};
constexpr int kCardColumns = 2;
constexpr double kCardPad = Mm(4), kCardGap = 4;
constexpr double kCardsTop = Mm(10), kCardsLeft = Mm(10), kCardsRight = kPageWidth - Mm(10);

// "班级：会计一班" as one line of text, so that it reads back as one; an emphasised value in
// its own font and size.
Layout FieldLayout(cairo_t* cr, const QPair<QString, QString>& field, bool emphasised, double width)
{
    Layout l = MakeLayout(cr, field.first + field.second, kFieldStyle, width);
    if (emphasised) {
        const int start = int(field.first.toUtf8().size());
        PangoAttrList* shared = pango_layout_get_attributes(l.get());
        PangoAttrList* attributes = shared ? pango_attr_list_copy(shared) : pango_attr_list_new();
        PangoFontDescription* description = Font(kEmphasisedStyle);
        PangoAttribute* font = pango_attr_font_desc_new(description);
        pango_font_description_free(description);
        font->start_index = guint(start);
        pango_attr_list_insert(attributes, font);
        pango_layout_set_attributes(l.get(), attributes);
        pango_attr_list_unref(attributes);
    }
    return l;
}

// The card's content from its top-left corner, drawn when `draw`; returns its height.
double CardContent(cairo_t* cr, const PrintCardSheet& sheet, const PrintCard& card, double x, double y,
                   double width, bool draw)
{
    const double top = y;
    const auto put = [&](const Layout& l, double gap) {
        if (draw)
            Show(cr, l.get(), x, y);
        y += Measure(l.get()).height + gap;
    };
    if (!sheet.heading.isEmpty())
        put(MakeLayout(cr, sheet.heading, kCardHeadingStyle, width), kCardGap);
    for (int f = 0; f < card.fields.size(); ++f)
        put(FieldLayout(cr, card.fields[f], f == card.emphasised, width), 1);
    if (!sheet.note.isEmpty()) {
        y += kCardGap - 1;
        if (draw)
            cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        put(MakeLayout(cr, sheet.note, kNoteStyle, width), 0);
        if (draw)
            cairo_set_source_rgb(cr, 0, 0, 0);
    }
    return y - top;
}

// Dashed lines around every card on the page, to cut along.
void DrawCutLines(cairo_t* cr, int cards, double cardWidth, double cardHeight)
{
    const double dash[] = {4, 3};
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 0.5);
    cairo_set_dash(cr, dash, 2, 0);
    for (int i = 0; i < cards; ++i)
        cairo_rectangle(cr, kCardsLeft + (i % kCardColumns) * cardWidth, kCardsTop + (i / kCardColumns) * cardHeight,
                        cardWidth, cardHeight);
    cairo_stroke(cr);
    cairo_restore(cr);
}

DrawnPdf DrawCards(const PrintCardSheet& sheet)
{
    Document doc(sheet.documentTitle);
    cairo_t* cr = doc.cr();
    const double cardWidth = (kCardsRight - kCardsLeft) / kCardColumns;
    const double textWidth = cardWidth - 2 * kCardPad;
    // Every card as tall as the tallest, and as many rows to the page as fit.
    double tallest = 0;
    for (const PrintCard& card : sheet.cards)
        tallest = std::max(tallest, CardContent(cr, sheet, card, 0, 0, textWidth, false));
    const double room = kContentBottom - kCardsTop;
    const int rows = std::max(1, int(room / (tallest + 2 * kCardPad)));
    const double cardHeight = std::max(tallest + 2 * kCardPad, room / rows);
    const int perPage = rows * kCardColumns;
    const int pages = std::max(1, int((sheet.cards.size() + perPage - 1) / perPage));
    for (int p = 0; p < pages; ++p) {
        const int first = p * perPage;
        const int count = std::min<int>(perPage, int(sheet.cards.size()) - first);
        if (count > 0)
            DrawCutLines(cr, count, cardWidth, cardHeight);
        for (int i = 0; i < count; ++i) {
            const PrintCard& card = sheet.cards[first + i];
            const double x = kCardsLeft + (i % kCardColumns) * cardWidth + kCardPad;
            const double top = kCardsTop + (i / kCardColumns) * cardHeight;
            const double height = CardContent(cr, sheet, card, 0, 0, textWidth, false);
            CardContent(cr, sheet, card, x, top + (cardHeight - height) / 2, textWidth, true);
        }
        if (count <= 0 && !sheet.heading.isEmpty()) {   // no cards: a page that says what it was for
            const Layout l = MakeLayout(cr, sheet.heading, kCardHeadingStyle, kCardsRight - kCardsLeft);
            Show(cr, l.get(), kCardsLeft, kCardsTop);
        }
        DrawFooter(cr, QString(), sheet.pageNumbers, p + 1, pages);
        doc.endPage();
    }
    return doc.finish();
}

class CairoPdfDrawing final : public PdfDrawing {
public:
    DrawnPdf report(const PrintReport& report) override { return DrawReport(report); }
    DrawnPdf cards(const PrintCardSheet& sheet) override { return DrawCards(sheet); }
};

}   // namespace

extern "C" Q_DECL_EXPORT PdfDrawing* keyvora_pdf_drawing()
{
    static CairoPdfDrawing drawing;
    return &drawing;
}
