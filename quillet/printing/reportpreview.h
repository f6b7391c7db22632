#pragma once

#include "quillet/printing/reportpages.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QDialog>
#include <QImage>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace report {

// The pages of a report one under the other. Only the pages in sight are painted, each when it
// first comes into sight, so a report of thousands of pages shows its first page at once.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    PageView(std::shared_ptr<const Content> content, QWidget* parent = nullptr);

    int pageCount() const { return pages_.count(); }
    int currentPage() const { return current_; } // 0-based
    void setCurrentPage(int page);               // scrolls the page to the top

    enum class Fit { None, Width, Page };
    qreal zoom() const { return zoom_; } // 1 is the paper's own size on the screen
    void setZoom(qreal zoom);            // also ends fitting
    void setFit(Fit fit);
    Fit fit() const { return fit_; }

Q_SIGNALS:
    void currentPageChanged(int page);
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int dpi() const;        // device pixels per inch of the page images
    QSize pageSize() const; // of one page on the screen, in logical pixels
    int pageStep() const;   // height of a page and the gap below it
    void relayout();
    void applyFit();
    void followScroll();
    const QImage& image(int page);
    void describe();

    Pages pages_;
    std::unique_ptr<PagePainter> painter_; // for the current resolution
    int painterDpi_ = 0;
    QCache<int, QImage> images_;
    qreal zoom_ = 1;
    Fit fit_ = Fit::Width;
    int current_ = 0;
    bool scrolling_ = false;
};

// The print preview: the pages, page and zoom controls, 打印 and 导出PDF.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(std::shared_ptr<const Content> content, QWidget* parent = nullptr);
    PageView* view() const { return view_; }

    void printReport(); // 打印
    void exportPdf();   // 导出PDF

private:
    void showZoom();
    void stepZoom(int direction);

    std::shared_ptr<const Content> content_;
    PageView* view_;
    QSpinBox* page_;
    QLabel* count_;
    QComboBox* zoom_;
    QLabel* status_;
};

} // namespace report
