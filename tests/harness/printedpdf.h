#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A printed report read back from its PDF file with poppler's tools, as a person would check it.
struct PrintedPdf {
    QString error;     // empty when the file was read
    QStringList pages; // the text of each page (pdftotext -layout)
    int pageCount = 0; // as pdfinfo reports it
    QString fonts;     // pdffonts' table

    // All pages' text, and the same without blanks (pdftotext spaces Chinese text freely).
    QString text() const { return pages.join(QLatin1Char('\f')); }
    static QString squeezed(QString text) { return text.remove(QLatin1Char(' ')); }
    // True when the texts appear in this order in text.
    static bool inOrder(const QString& text, const QStringList& parts);

    static PrintedPdf read(const QString& file);
};

namespace report {
class PreviewDialog;
}

// Runs click while watching for the print preview: once it shows, act runs on it, then the
// preview is closed. Returns whether a preview came up.
bool withPreview(const std::function<void()>& click, const std::function<void(report::PreviewDialog*)>& act = {});

// Clicks what opens the print preview, presses 导出PDF there with the file chooser answered by
// file, closes the preview and reads the file back.
PrintedPdf printToPdf(const std::function<void()>& click, const QString& file);
