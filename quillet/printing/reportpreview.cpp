/*
 * PageView stacks a report's pages vertically in a scroll area and finds which page is current
 * from the scroll position, using only the arithmetic of pageStep. Each page is rendered when
 * first painted into a QImage whose resolution follows the zoom and the screen's pixel ratio, and
 * the image is kept in a cache that is cleared whenever the zoom changes. A fit mode recomputes
 * the zoom on every resize. PreviewDialog wires its buttons, page spin box and zoom combo to the
 * view, mirrors the view's signals back into those controls without feedback, and hands printing
 * and PDF export to the report output functions.
 */
#include "quillet/printing/reportpreview.h"

#include "quillet/common/handler.h"
#include "quillet/printing/reportoutput.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace report {
namespace {

// Margin in logical pixels above the first page, between pages and beside them; relayout, pageStep
// and paintEvent must agree on it.
constexpr int kGap = 12;
constexpr qreal kMinZoom = 0.25;
constexpr qreal kMaxZoom = 3; // page images beyond this grow too large to keep a few
// Must stay ascending for steppedZoom; the combo also stores these values as item data so showZoom
// can find the current zoom among them.
const qreal kZoomSteps[] = {0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3};

// The next zoom step up (direction > 0) or down from a zoom.
qreal steppedZoom(qreal now, int direction)
{
    // With no step beyond the current zoom, it is returned unchanged: from 3 upward the result is
    // 3; from 1.1 it is 1.25 upward and 1 downward.
    qreal to = now;
    if (direction > 0) {
        for (const qreal z : kZoomSteps) {
            // The tolerance stops a zoom that equals a step, up to rounding, from counting as a
            // step beyond itself.
            if (z > now + 0.001) {
                to = z;
                break;
            }
        }
    } else {
        // Every smaller step overwrites the last, so the largest step below the current zoom wins.
        for (const qreal z : kZoomSteps) {
            if (z < now - 0.001)
                to = z;
        }
    }
    return to;
}

QString pageCountText(int pages)
{
    return QStringLiteral("/ 共 %1 页").arg(pages);
}

} // namespace

PageView::PageView(std::shared_ptr<const Content> content, QWidget* parent)
    : QAbstractScrollArea(parent), pages_(content, content->layout.page)
{
    setObjectName(QStringLiteral("pageView"));
    setAccessibleName(QStringLiteral("预览页面"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, QColor(0x9a, 0xa4, 0xb0));
    viewport()->setPalette(p);
    // Costs are inserted in KiB, so this caps the page images at 96 MiB; the least recently used
    // ones are dropped past it.
    images_.setMaxCost(96 * 1024); // KiB
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    describe();
}

int PageView::dpi() const
{
    // 96 logical pixels per inch at zoom 1, times the device pixel ratio, so images are sharp on
    // high-density screens: zoom 1.5 with ratio 2 gives 288. The floor of 8 keeps images from
    // collapsing to nothing.
    return std::max(8, int(std::lround(96 * zoom_ * viewport()->devicePixelRatioF())));
}

QSize PageView::pageSize() const
{
    const QSizeF pt = pages_.pageLayout().fullRect(QPageLayout::Point).size();
    // Logical pixels per point. An A4 page (595.28 × 841.89 pt) at zoom 1 and ratio 1 comes to 794
    // × 1123.
    const qreal scale = dpi() / 72.0 / viewport()->devicePixelRatioF();
    return QSize(int(std::ceil(pt.width() * scale)), int(std::ceil(pt.height() * scale)));
}

int PageView::pageStep() const
{
    return pageSize().height() + kGap;
}

void PageView::relayout()
{
    const QSize page = pageSize();
    const QSize area = viewport()->size();
    // Stops followScroll from re-deriving the current page while setRange and setValue move the
    // bar.
    scrolling_ = true;
    // Room for the top gap plus one step per page, less what the viewport already shows; 0 when
    // everything fits.
    verticalScrollBar()->setRange(0, std::max(0, kGap + pageCount() * pageStep() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    // Keeps the current page at the top after the page size changes with the zoom.
    verticalScrollBar()->setValue(current_ * pageStep());
    scrolling_ = false;
    viewport()->update();
}

void PageView::applyFit()
{
    if (fit_ == Fit::None)
        return;
    // The page size at zoom 1, so the ratio to the area is the zoom itself: a 1000 px wide
    // viewport leaves 976 px, and 976 / 793.7 gives a width-fit zoom of about 1.23.
    const QSizeF pt = pages_.pageLayout().fullRect(QPageLayout::Point).size() * (96.0 / 72.0);
    const QSize area = viewport()->size() - QSize(2 * kGap, 2 * kGap);
    qreal z = area.width() / pt.width();
    if (fit_ == Fit::Page)
        z = std::min(z, area.height() / pt.height());
    zoom_ = std::clamp(z, kMinZoom, kMaxZoom);
    // Images painted at the old resolution no longer match pageSize.
    images_.clear();
    relayout();
    Q_EMIT zoomChanged();
}

void PageView::setZoom(qreal zoom)
{
    // An explicit zoom ends fitting, so later resizes keep it.
    fit_ = Fit::None;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    images_.clear();
    relayout();
    Q_EMIT zoomChanged();
}

void PageView::setFit(Fit fit)
{
    fit_ = fit;
    applyFit();
}

void PageView::setCurrentPage(int page)
{
    page = std::clamp(page, 0, pageCount() - 1);
    scrolling_ = true;
    verticalScrollBar()->setValue(page * pageStep());
    scrolling_ = false;
    // The signal goes out only on a real change; the repaint happens regardless, since the scroll
    // may have moved.
    if (page != current_) {
        current_ = page;
        describe();
        Q_EMIT currentPageChanged(current_);
    }
    viewport()->update();
}

void PageView::followScroll()
{
    if (scrolling_)
        return;
    const QScrollBar* bar = verticalScrollBar();
    // The page whose area covers the point a third of the way down the viewport is current. With a
    // step of 1135 and a viewport 900 high, a scroll value of 900 probes 1200, which is page 1.
    int page = (bar->value() + viewport()->height() / 3) / pageStep();
    // At the very bottom the last page is current even if it can never reach the probe point; the
    // maximum > 0 test keeps a report that fits entirely from jumping to its last page.
    if (bar->value() == bar->maximum() && bar->maximum() > 0)
        page = pageCount() - 1;
    page = std::clamp(page, 0, pageCount() - 1);
    if (page != current_) {
        current_ = page;
        describe();
        Q_EMIT currentPageChanged(current_);
    }
}

void PageView::describe()
{
    setAccessibleDescription(QStringLiteral("第 %1 页 / 共 %2 页").arg(current_ + 1).arg(pageCount()));
}

// The reference stays valid only until a later insert evicts this page, so callers use it at once.
const QImage& PageView::image(int page)
{
    if (const QImage* cached = images_.object(page))
        return *cached;
    const int resolution = dpi();
    // Dots per meter, since an inch is 0.0254 m.
    const qreal dpm = resolution / 0.0254;
    // The PagePainter sets up its fonts and measures once from the device it is given, so it is
    // rebuilt only when the resolution changes, against a 1×1 probe that carries that resolution.
    if (!painter_ || painterDpi_ != resolution) {
        QImage probe(1, 1, QImage::Format_RGB32);
        probe.setDotsPerMeterX(int(std::lround(dpm)));
        probe.setDotsPerMeterY(int(std::lround(dpm)));
        painter_ = std::make_unique<PagePainter>(pages_, &probe);
        painterDpi_ = resolution;
    }
    const QSizeF pt = pages_.pageLayout().fullRect(QPageLayout::Point).size();
    // The whole sheet, margins included, in device pixels: 794 × 1123 for A4 at 96 dpi.
    auto* img = new QImage(int(std::ceil(pt.width() * resolution / 72.0)),
                           int(std::ceil(pt.height() * resolution / 72.0)), QImage::Format_RGB32);
    img->setDotsPerMeterX(int(std::lround(dpm)));
    img->setDotsPerMeterY(int(std::lround(dpm)));
    img->fill(Qt::white);
    {
        QPainter p(img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // PagePainter expects the origin at the printable area's top-left, as a printer sets it,
        // so the page margin is added here.
        const QPointF origin = pages_.pageLayout().paintRect(QPageLayout::Point).topLeft() * (resolution / 72.0);
        p.translate(origin);
        painter_->paint(p, page);
    }
    // Set after painting, so drawImage shows the image at the logical size pageSize gives.
    img->setDevicePixelRatio(viewport()->devicePixelRatioF());
    // A4 at 96 dpi is about 3483 KiB, so roughly 28 such pages fit under the cap.
    images_.insert(page, img, int(img->sizeInBytes() / 1024));
    return *images_.object(page);
}

void PageView::paintEvent(QPaintEvent*)
{
    guarded([&] {
        QPainter p(viewport());
        const QSize page = pageSize();
        const int step = pageStep();
        const int top = verticalScrollBar()->value();
        // Centred when narrower than the viewport; otherwise held at the gap and shifted by the
        // horizontal scroll.
        const int x = std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
        // The first page that can reach the viewport; the loop stops at the first page whose top
        // lies below it, so only the pages in sight are rendered.
        const int first = std::max(0, (top - kGap) / step);
        for (int i = first; i < pageCount(); ++i) {
            const int y = kGap + i * step - top;
            if (y >= viewport()->height())
                break;
            const QRect frame(QPoint(x, y), page);
            // A translucent shadow offset by 3 px, drawn before the page covers most of it.
            p.fillRect(frame.translated(3, 3), QColor(0, 0, 0, 60));
            p.drawImage(frame.topLeft(), image(i));
            p.setPen(QColor(0x50, 0x50, 0x50));
            p.drawRect(frame.adjusted(0, 0, -1, -1));
        }
    });
}

void PageView::resizeEvent(QResizeEvent* event)
{
    guarded([&] {
        QAbstractScrollArea::resizeEvent(event);
        if (fit_ != Fit::None)
            applyFit();
        else
            relayout();
    });
}

// paintEvent places pages from the scroll values themselves, so the whole viewport is repainted
// instead of scrolled.
void PageView::scrollContentsBy(int, int)
{
    followScroll();
    viewport()->update();
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    guarded([&] {
        switch (event->key()) {
        case Qt::Key_PageDown:
            // setCurrentPage clamps, so these keys do nothing past the first or last page.
            setCurrentPage(current_ + 1);
            return;
        case Qt::Key_PageUp:
            setCurrentPage(current_ - 1);
            return;
        case Qt::Key_Home:
            setCurrentPage(0);
            return;
        case Qt::Key_End:
            setCurrentPage(pageCount() - 1);
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
        }
    });
}

void PageView::wheelEvent(QWheelEvent* event)
{
    guarded([&] {
        if (event->modifiers() & Qt::ControlModifier) {
            // Ctrl with the wheel steps the zoom, in when the wheel turns away from the user; the
            // event is accepted so the view does not scroll too.
            setZoom(steppedZoom(zoom_, event->angleDelta().y() > 0 ? 1 : -1));
            event->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
    });
}

PreviewDialog::PreviewDialog(std::shared_ptr<const Content> content, QWidget* parent)
    : QDialog(parent), content_(std::move(content))
{
    setObjectName(QStringLiteral("previewDialog"));
    setWindowTitle(QStringLiteral("打印预览"));
    view_ = new PageView(content_, this);

    // Each shortcut clicks its button, so keyboard and mouse take the same path; the tooltip shows
    // the keys in the platform's notation.
    auto button = [this](const char* name, const QString& caption, const QKeySequence& keys) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(caption);
        b->setAutoDefault(true); // Return on a focused button presses it
        if (!keys.isEmpty()) {
            b->setToolTip(QStringLiteral("%1 (%2)").arg(caption, keys.toString(QKeySequence::NativeText)));
            auto* shortcut = new QShortcut(keys, this);
            connect(shortcut, &QShortcut::activated, b, &QPushButton::click);
        }
        return b;
    };
    QPushButton* printButton = button("btnPrint", QStringLiteral("打印"), QKeySequence::Print);
    QPushButton* pdfButton = button("btnPdf", QStringLiteral("导出PDF"), QKeySequence::Save);
    QPushButton* previous = button("btnPrevious", QStringLiteral("上一页"), {});
    QPushButton* next = button("btnNext", QStringLiteral("下一页"), {});
    QPushButton* zoomOut = button("btnZoomOut", QStringLiteral("缩小"), QKeySequence::ZoomOut);
    QPushButton* zoomIn = button("btnZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn);
    QPushButton* close = button("btnClose", QStringLiteral("关闭"), {});

    page_ = new QSpinBox(this);
    page_->setObjectName(QStringLiteral("pageNumber"));
    page_->setAccessibleName(QStringLiteral("页码"));
    // The spin box counts from 1; the view counts from 0.
    page_->setRange(1, view_->pageCount());
    page_->setPrefix(QStringLiteral("第 "));
    page_->setSuffix(QStringLiteral(" 页"));
    // Typing a page number moves the view only once editing ends, not at each digit.
    page_->setKeyboardTracking(false);
    count_ = new QLabel(pageCountText(view_->pageCount()), this);
    count_->setObjectName(QStringLiteral("pageCount"));

    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("zoom"));
    zoom_->setAccessibleName(QStringLiteral("显示比例"));
    zoom_->addItem(QStringLiteral("适合宽度"));
    zoom_->addItem(QStringLiteral("整页"));
    // The first two items carry no data and stand for the fit modes, picked by index in the
    // activated handler.
    for (const qreal z : kZoomSteps)
        zoom_->addItem(QStringLiteral("%1%").arg(int(std::lround(z * 100))), z);

    auto* bar = new QHBoxLayout;
    bar->addWidget(printButton);
    bar->addWidget(pdfButton);
    bar->addSpacing(16);
    bar->addWidget(previous);
    bar->addWidget(page_);
    bar->addWidget(count_);
    bar->addWidget(next);
    bar->addSpacing(16);
    bar->addWidget(zoomOut);
    bar->addWidget(zoom_);
    bar->addWidget(zoomIn);
    bar->addStretch();
    bar->addWidget(close);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    layout->addWidget(status_);

    onSignal(printButton, &QPushButton::clicked, this, &PreviewDialog::printReport);
    onSignal(pdfButton, &QPushButton::clicked, this, &PreviewDialog::exportPdf);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    onSignal(previous, &QPushButton::clicked, this, [this] { view_->setCurrentPage(view_->currentPage() - 1); });
    onSignal(next, &QPushButton::clicked, this, [this] { view_->setCurrentPage(view_->currentPage() + 1); });
    onSignal(zoomOut, &QPushButton::clicked, this, [this] { stepZoom(-1); });
    onSignal(zoomIn, &QPushButton::clicked, this, [this] { stepZoom(1); });
    onSignal(page_, &QSpinBox::valueChanged, this, [this](int v) { view_->setCurrentPage(v - 1); });
    onSignal(view_, &PageView::currentPageChanged, this, [this](int page) {
        // Without the blocker, setting the value would emit valueChanged and call setCurrentPage
        // back.
        const QSignalBlocker block(page_);
        page_->setValue(page + 1);
    });
    // activated fires only on a user's choice, so showZoom setting the index does not loop back
    // into the view.
    onSignal(zoom_, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            view_->setFit(PageView::Fit::Width);
        else if (index == 1)
            view_->setFit(PageView::Fit::Page);
        else
            view_->setZoom(zoom_->itemData(index).toReal());
    });
    onSignal(view_, &PageView::zoomChanged, this, &PreviewDialog::showZoom);

    // 85% of the primary screen's free area.
    if (const QScreen* screen = QApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.85);
    view_->setFocus();
    // The view starts in width-fit mode, so the combo starts on its first item.
    showZoom();
}

void PreviewDialog::showZoom()
{
    const QSignalBlocker block(zoom_);
    if (view_->fit() == PageView::Fit::Width) {
        zoom_->setCurrentIndex(0);
    } else if (view_->fit() == PageView::Fit::Page) {
        zoom_->setCurrentIndex(1);
    } else {
        // Outside fit mode the zoom is always set from a step, so its value is found among the
        // items.
        zoom_->setCurrentIndex(zoom_->findData(view_->zoom()));
    }
}

void PreviewDialog::stepZoom(int direction)
{
    view_->setZoom(steppedZoom(view_->zoom(), direction));
}

void PreviewDialog::exportPdf()
{
    // Offered in the folder of the last export, else the documents folder, under the title.
    static QString folder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = content_->title.trimmed();
    // Replacing '/' keeps the title from naming a subfolder in the offered file name.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("报表");
    QString file = chooseSaveFile(this, QDir(folder).filePath(name + QStringLiteral(".pdf")));
    if (file.isEmpty())
        return;
    // The file chooser may return a name without a suffix.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    // Cleared first, so an old message is not shown while the export runs.
    status_->clear();
    if (writePdf(content_, file, this)) {
        folder = QFileInfo(file).absolutePath();
        status_->setText(QStringLiteral("已导出 %1").arg(QDir::toNativeSeparators(file)));
    } else {
        // A false result from writePdf means no file was written.
        status_->setText(QStringLiteral("已取消导出，未保存文件"));
    }
}

void PreviewDialog::printReport()
{
    // The printer takes the report's own page layout, so the printed pages fall as in the preview;
    // when setUpPrinter returns false, nothing is printed and the status is left as it was.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(content_->layout.page);
    printer.setDocName(content_->title);
    if (!setUpPrinter(&printer, view_->pageCount(), this))
        return;
    status_->clear();
    if (print(content_, &printer, this))
        status_->setText(QStringLiteral("已打印"));
    else
        status_->setText(QStringLiteral("已取消打印"));
}

} // namespace report
