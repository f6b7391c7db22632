/*
 * Lays out report pages and paints them. RowTable supplies the main rows, either through a reader
 * that calls the live list or from one packed UTF-16 buffer with end offsets; it copies the list
 * out just before the list changes. Pages divides rows, sections and totals into pages using fixed
 * heights in points derived from the font sizes. PagePainter paints one page number onto a device,
 * scaling points by the device DPI and measuring text through cached font metrics. A PagePainter
 * keeps a reference to its Pages, which must outlive it.
 */
#include "quillet/printing/reportpages.h"

#include "quillet/common/handler.h"
#include "quillet/core/money.h"
#include "quillet/core/store.h"

#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace report {

RowTable::~RowTable()
{
    // Disconnecting here stops the list's signals from calling into a destroyed table.
    stopWatching();
}

void RowTable::stopWatching()
{
    // Clearing the vector after disconnecting makes a second call do nothing.
    for (const QMetaObject::Connection& c : std::as_const(watching_))
        QObject::disconnect(c);
    watching_.clear();
}

void RowTable::follow(const RecordListModel* list, const QVector<RecordField>& fields)
{
    // The reader captures the list pointer and a copy of the fields, and column c reads fields[c].
    // The row and column counts are fixed now, so rows the list gains later are not printed.
    watch(
        list, [list, fields](int row, int column) { return list->text(row, fields[column]); }, list->rowCount(),
        int(fields.size()));
    // A reset, a reorder or a removal would change what a row number means, so the current texts
    // are frozen first. The "about to" signals arrive while the old rows can still be read.
    watching_ << onSignal(list, &QAbstractItemModel::modelAboutToBeReset, list, [this] { copyOut(); });
    watching_ << onSignal(list, &QAbstractItemModel::layoutAboutToBeChanged, list, [this] { copyOut(); });
    watching_ << onSignal(list, &QAbstractItemModel::rowsAboutToBeRemoved, list, [this] { copyOut(); });
}

void RowTable::watch(const QObject* source, Reader read, int rows, int columns)
{
    // Earlier connections are dropped first, so a table follows only one source.
    stopWatching();
    read_ = std::move(read);
    rows_ = rows;
    columns_ = columns;
    // Past the point of reading: the rows print empty rather than from freed memory.
    watching_ << onSignal(source, &QObject::destroyed, source, [this] {
        stopWatching();
        read_ = nullptr;
        // From here on, cell returns empty strings, since nothing was copied.
        lost_ = true;
    });
}

void RowTable::copyOut()
{
    // Nothing is copied when the table already holds its texts or its source is gone. This also
    // makes a later signal harmless, since read_ is cleared at the end.
    if (!read_ || lost_)
        return;
    // Disconnecting first keeps the other signals of the same change from copying again.
    stopWatching();
    ends_.reserve(size_t(rows_) * size_t(columns_));
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const QString v = read_(r, c);
            text_.append(reinterpret_cast<const char16_t*>(v.constData()), size_t(v.size()));
            // ends_[i] is the offset just past cell i in row-major order. Example: the cells "ab",
            // "", "c" give the text "abc" and ends 2, 2, 3.
            ends_.push_back(quint32(text_.size()));
        }
    }
    // From here on, cell reads the copy instead of the list.
    read_ = nullptr;
}

void RowTable::hold(const QVector<QStringList>& rows, int columns)
{
    stopWatching();
    read_ = nullptr;
    columns_ = columns;
    rows_ = int(rows.size());
    // value(c) gives an empty cell for a short row, so every row stores exactly `columns` cells
    // and the offsets stay aligned.
    for (const QStringList& row : rows) {
        for (int c = 0; c < columns; ++c) {
            const QString v = row.value(c);
            text_.append(reinterpret_cast<const char16_t*>(v.constData()), size_t(v.size()));
            ends_.push_back(quint32(text_.size()));
        }
    }
}

QString RowTable::cell(int row, int column) const
{
    if (read_)
        return read_(row, column);
    if (lost_)
        return QString();
    const size_t i = size_t(row) * size_t(columns_) + size_t(column);
    // With ends 2, 2, 3, cell 1 starts at 2 and has length 0, and cell 2 is "c" from offset 2 to
    // 3.
    const quint32 start = i == 0 ? 0 : ends_[i - 1];
    // fromRawData refers into text_ without copying, so the returned string is valid only while
    // this table is alive and unchanged.
    return QString::fromRawData(reinterpret_cast<const QChar*>(text_.data() + start), qsizetype(ends_[i] - start));
}

Pages::Pages(std::shared_ptr<const Content> content, const QPageLayout& page)
    : content_(std::move(content)), page_(page)
{
    // Usable height in points: the paint rectangle minus the page-number footer.
    const qreal height = page_.paintRect(QPageLayout::Point).height() - footerHeight();
    const qreal row = rowHeight();
    const qreal opening = titleHeight() + (content_->picture ? content_->pictureHeight : 0);
    // The first page also holds the title and picture, and every page gives one row to the column
    // header; each page keeps at least one row. Example: A4 portrait with 12 mm margins is about
    // 773.9 pt high. At 9 pt text and a 15 pt title, 750.5 pt remain, giving 40 rows on the first
    // page and 42 on later ones.
    firstCapacity_ = std::max(1, int(std::floor((height - opening - row) / row)));
    capacity_ = std::max(1, int(std::floor((height - row) / row)));
    const int rows = content_->rows.rowCount();
    int lastRows = rows;
    qreal used = opening + row;
    rowPages_ = 1;
    // Example with capacities 40 and 42: 100 rows leave 60, which take ceil(60/42) = 2 more pages.
    // That makes 3 row pages, and the last holds 60 - 42 = 18 rows.
    if (rows > firstCapacity_) {
        const int rest = rows - firstCapacity_;
        rowPages_ = 1 + (rest + capacity_ - 1) / capacity_;
        lastRows = rest - (rowPages_ - 2) * capacity_;
        // On a later page the height in use starts with the header row alone.
        used = row;
    }
    // used now holds the height taken on the last row page, header included.
    used += lastRows * row;
    // Each section goes under what is printed when it fits there, else it opens the next page.
    int last = rowPages_ - 1;
    for (const SectionContent& section : content_->sections) {
        const qreal h = sectionHeight(section);
        // The used > 0 test keeps a section taller than a page from opening pages without end.
        // Such a section stays on the page where it starts.
        if (used + h > height && used > 0) {
            ++last;
            used = 0;
        }
        // sectionPage_ never decreases, which the binary searches in span rely on.
        sectionPage_.push_back(last);
        used += h;
    }
    // The totals take a gap plus one line per text, and nothing when there are no totals lines.
    const qreal totals = content_->totals.isEmpty() ? 0 : totalsGap() + content_->totals.size() * totalsLineHeight();
    // Totals that do not fit under the last rows get a page of their own.
    count_ = used + totals <= height ? last + 1 : last + 2;
}

Pages::Span Pages::span(int page) const
{
    Span s;
    const int rows = content_->rows.rowCount();
    // Pages after the row pages show no main rows and no header, only an empty range at the end.
    if (page >= rowPages_) {
        s.firstRow = s.endRow = rows;
    } else if (page == 0) {
        s.endRow = std::min(rows, firstCapacity_);
    } else {
        // With capacities 40 and 42, page 2 holds rows 82 to 123, cut off at the row count.
        s.firstRow = std::min(rows, firstCapacity_ + (page - 1) * capacity_);
        s.endRow = std::min(rows, s.firstRow + capacity_);
    }
    s.title = page == 0;
    s.header = page < rowPages_;
    // The totals appear only on the last page, which may be a page of its own.
    s.totals = page == count_ - 1;
    // This page's sections are the run of equal entries in sectionPage_; when there are none,
    // firstSection equals endSection.
    const auto first = std::lower_bound(sectionPage_.begin(), sectionPage_.end(), page);
    const auto end = std::upper_bound(sectionPage_.begin(), sectionPage_.end(), page);
    s.firstSection = int(first - sectionPage_.begin());
    s.endSection = int(end - sectionPage_.begin());
    return s;
}

qreal Pages::rowHeight() const
{
    // All heights are in points derived from the font sizes, so Pages and PagePainter agree on
    // them; at 9 pt a row is 17.1 pt.
    return content_->layout.textSize * 1.9;
}

qreal Pages::titleHeight() const
{
    return content_->layout.titleSize * 2.4;
}

qreal Pages::footerHeight() const
{
    return content_->layout.textSize * 2.6;
}

qreal Pages::totalsLineHeight() const
{
    return content_->layout.textSize * 1.9;
}

qreal Pages::totalsGap() const
{
    return content_->layout.textSize;
}

qreal Pages::sectionHeight(const SectionContent& section) const
{
    // A section takes a gap, its caption line, a header row and one row per given row. Three rows
    // at 9 pt take 9 + 17.1 + 4 × 17.1 = 94.5 pt.
    return totalsGap() + totalsLineHeight() + (1 + section.rows.size()) * rowHeight();
}

PagePainter::Face::Face(const QFont& f, QPaintDevice* device) : font(f), metrics(f, device)
{
    // ASCII advances are measured once here; other characters are measured on first use and kept
    // in advances.
    for (int c = 0; c < 128; ++c)
        ascii[c] = metrics.horizontalAdvance(QChar(c));
}

qreal PagePainter::Face::estimate(const QString& text)
{
    qreal w = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Summing the advances of single characters ignores kerning and shaping, so the result is
        // only an estimate.
        if (u < 128) {
            w += ascii[u];
            continue;
        }
        auto it = advances.find(u);
        if (it == advances.end())
            it = advances.insert(u, metrics.horizontalAdvance(c));
        w += *it;
    }
    return w;
}

qreal PagePainter::Face::baseline(qreal top, qreal height) const
{
    // Centres the line vertically: the baseline lies (height + ascent - descent) / 2 below top.
    return top + (height + metrics.ascent() - metrics.descent()) / 2;
}

namespace {

QFont fontOf(const Layout& layout, qreal size, bool bold)
{
    QFont f(layout.fontFamily);
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

} // namespace

PagePainter::PagePainter(const Pages& pages, QPaintDevice* device)
    : pages_(pages), kx_(device->logicalDpiX() / 72.0), ky_(device->logicalDpiY() / 72.0),
      text_(fontOf(pages.content().layout, pages.content().layout.textSize, false), device),
      header_(fontOf(pages.content().layout, pages.content().layout.textSize, true), device),
      title_(fontOf(pages.content().layout, pages.content().layout.titleSize, true), device)
{
    const Layout& layout = pages.content().layout;
    qreal total = 0;
    // The total is above zero, because a layout has at least one column and every weight is at
    // least 0.01.
    for (const Column& c : layout.columns)
        total += c.weight;
    const qreal width = pages.pageLayout().paintRect(QPageLayout::Point).width() * kx_;
    qreal x = 0;
    for (const Column& c : layout.columns) {
        columnX_.push_back(x);
        // columnX_ ends with the table width, so column c spans columnX_[c] to columnX_[c+1].
        // Weights 1, 2, 1 on a width of 400 give the edges 0, 100, 300, 400.
        x += width * c.weight / total;
    }
    columnX_.push_back(width);
}

void PagePainter::drawCell(QPainter& painter, Face& face, QString text, const Column& column, qreal x, qreal width,
                           qreal baseline)
{
    if (text.isEmpty())
        return;
    // A line break or tab inside a text would break the one-line row.
    for (const QChar c : text) {
        // The string is rewritten only when it holds a control character, so most cells are not
        // copied.
        if (c.unicode() < 0x20) {
            for (QChar& d : text) {
                if (d.unicode() < 0x20)
                    d = QLatin1Char(' ');
            }
            break;
        }
    }
    // The padding is 0.35 of the text size on each side of the cell.
    const qreal pad = pages_.content().layout.textSize * 0.35 * kx_;
    const qreal room = width - 2 * pad;
    qreal w = face.estimate(text);
    // The estimate ignores kerning and shaping; measure exactly where that could matter.
    if (w > room * 0.9 || (column.align != Qt::AlignLeft && !text.isSimpleText()))
        w = face.metrics.horizontalAdvance(text);
    if (w > room && column.narrowToFit) {
        painter.save();
        painter.translate(x + pad, baseline);
        // The text is squeezed across only: a text 120 units wide in 100 units of room is drawn at
        // 5/6 of its width and full height, from the left pad whatever the alignment.
        painter.scale(room / w, 1);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
        return;
    }
    if (w > room) {
        // The shortened text is measured again, so the alignment below uses its real width.
        text = face.metrics.elidedText(text, Qt::ElideRight, room);
        w = face.metrics.horizontalAdvance(text);
    }
    qreal left = x + pad;
    // Alignment is tested bit by bit, so combined flags still work.
    if (column.align & Qt::AlignRight)
        left = x + width - pad - w;
    else if (column.align & Qt::AlignHCenter)
        left = x + (width - w) / 2;
    painter.drawText(QPointF(left, baseline), text);
}

qreal PagePainter::drawTable(QPainter& painter, const QVector<Column>& columns, const std::vector<qreal>& xs, qreal y,
                             int rowCount, const std::function<QString(int row, int column)>& cell)
{
    const Layout& layout = pages_.content().layout;
    const qreal width = xs.back();
    const qreal row = pages_.rowHeight() * ky_;
    const qreal top = y;
    // A transparent header background, the default, draws no fill.
    if (layout.headerBackground.alpha() > 0)
        painter.fillRect(QRectF(0, y, width, row), layout.headerBackground);
    painter.setFont(header_.font);
    painter.setPen(Qt::black);
    // Captions always use a default Column, so they are centred, in black, and shortened with "…"
    // rather than narrowed.
    Column caption;
    caption.align = Qt::AlignHCenter;
    for (int c = 0; c < columns.size(); ++c)
        drawCell(painter, header_, columns[c].caption, caption, xs[c], xs[c + 1] - xs[c], header_.baseline(y, row));
    y += row;

    painter.setFont(text_.font);
    QColor pen;
    for (int r = 0; r < rowCount; ++r) {
        const qreal baseline = text_.baseline(y, row);
        for (int c = 0; c < columns.size(); ++c) {
            const Column& column = columns[c];
            // The pen is set only when the colour differs from the previous cell's.
            if (column.color != pen) {
                pen = column.color;
                painter.setPen(pen);
            }
            const QString text = cell(r, c);
            // Amount columns are formatted with grouping just before drawing, so the width is
            // measured on the formatted text.
            drawCell(painter, text_, column.amount ? shownAmount(text, Money::Shown::Grouped) : text, column, xs[c],
                     xs[c + 1] - xs[c], baseline);
        }
        y += row;
    }

    // The grid: a rule under every row and the column edges, drawn in one go.
    QVector<QLineF> lines;
    lines.reserve(rowCount + 2 + int(xs.size()));
    // Rules fall at the top, under the header and under each row. The quarter-row tolerance keeps
    // the last rule despite rounding in the repeated additions. A header and 2 rows draw 4 rules.
    for (qreal at = top; at <= y + row / 4; at += row)
        lines << QLineF(0, at, width, at);
    for (const qreal x : xs)
        lines << QLineF(x, top, x, y);
    painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 0.5 * kx_));
    painter.drawLines(lines);
    // Returns the y just below the last row, where the caller continues.
    return y;
}

void PagePainter::paint(QPainter& painter, int page)
{
    const Content& content = pages_.content();
    const Layout& layout = content.layout;
    const Pages::Span span = pages_.span(page);
    const qreal width = columnX_.back();
    const QRectF area = pages_.pageLayout().paintRect(QPageLayout::Point);
    // The paint height in device units; the footer sits at its bottom.
    const qreal height = area.height() * ky_;
    qreal y = 0;

    if (span.title) {
        const qreal h = pages_.titleHeight() * ky_;
        painter.setFont(title_.font);
        painter.setPen(Qt::black);
        // A title wider than the table is shortened, then centred on the table width.
        const QString t = title_.metrics.elidedText(content.title, Qt::ElideRight, width);
        painter.drawText(QPointF((width - title_.metrics.horizontalAdvance(t)) / 2, title_.baseline(y, h)), t);
        y += h;
        if (content.picture) {
            const qreal ph = content.pictureHeight * ky_;
            // save and restore keep the picture's changes to the painter from reaching the rest of
            // the page.
            painter.save();
            content.picture(painter, QRectF(0, y, width, ph));
            painter.restore();
            y += ph;
        }
    }

    if (span.header) {
        y = drawTable(painter, layout.columns, columnX_, y, span.endRow - span.firstRow,
                      [&](int r, int c) { return content.rows.cell(span.firstRow + r, c); });
    }

    for (int i = span.firstSection; i < span.endSection; ++i) {
        const SectionContent& section = content.sections[i];
        y += pages_.totalsGap() * ky_;
        const qreal h = pages_.totalsLineHeight() * ky_;
        painter.setFont(header_.font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, header_.baseline(y, h)),
                         header_.metrics.elidedText(section.caption, Qt::ElideRight, width));
        y += h;
        qreal total = 0;
        for (const Column& c : section.columns)
            total += c.weight;
        std::vector<qreal> xs;
        qreal x = 0;
        for (const Column& c : section.columns) {
            xs.push_back(x);
            x += width * c.weight / total;
        }
        xs.push_back(width);
        // A section longer than a page prints what the page holds.
        const int fit = std::max(0, int((height - pages_.footerHeight() * ky_ - y) / (pages_.rowHeight() * ky_)) - 1);
        // The rows of an over-long section that do not fit are dropped, not carried to the next
        // page.
        y = drawTable(painter, section.columns, xs, y, std::min(int(section.rows.size()), fit),
                      [&](int r, int c) { return section.rows[r].value(c); });
    }

    if (span.totals) {
        y += pages_.totalsGap() * ky_;
        const qreal h = pages_.totalsLineHeight() * ky_;
        painter.setFont(text_.font);
        for (int i = 0; i < content.totals.size(); ++i) {
            painter.setPen(layout.totals.value(i).color);
            painter.drawText(QPointF(0, text_.baseline(y, h)),
                             text_.metrics.elidedText(content.totals[i], Qt::ElideRight, width));
            y += h;
        }
    }

    const qreal footer = pages_.footerHeight() * ky_;
    // Page numbers are shown counting from 1.
    const QString number = QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages_.count());
    painter.setFont(text_.font);
    painter.setPen(Qt::black);
    painter.drawText(
        QPointF((width - text_.metrics.horizontalAdvance(number)) / 2, text_.baseline(height - footer, footer)),
        number);
}

} // namespace report
