/*
 * Reads a PDF written by the program back into text, page count and font table, and drives the
 * print preview that writes it. printToPdf answers the save chooser with a fixed file, lets
 * withPreview press the PDF button once the preview shows, then hands the file to
 * PrintedPdf::read. read runs the poppler tools as child processes and stores any failure in error
 * rather than stopping the test.
 */
#include "printedpdf.h"

#include "quilletsession.h"

#include "quillet/printing/reportoutput.h"
#include "quillet/printing/reportpreview.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

QString run(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.start(program, args);
    // A tool that cannot start, runs longer than two minutes, crashes or exits non-zero yields an
    // empty result with its message and standard error in error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2 %3")
                     .arg(program, p.errorString(), QString::fromUtf8(p.readAllStandardError()));
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

bool PrintedPdf::inOrder(const QString& text, const QStringList& parts)
{
    // Each part is searched after the previous match: for "abc" with parts "a","c" the matches are
    // at 0 and 2 (true), while "c","a" fails because "a" is not found after 2.
    qsizetype at = -1;
    for (const QString& t : parts) {
        const qsizetype next = text.indexOf(t, at + 1);
        if (next < 0)
            return false;
        at = next;
    }
    return true;
}

PrintedPdf PrintedPdf::read(const QString& file)
{
    PrintedPdf pdf;
    // Each of the three runs writes error only when it fails, so error keeps the last failure and
    // is not cleared by a later success.
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}, &pdf.error);
    pdf.pages = text.split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, the last one too.
    if (!pdf.pages.isEmpty() && pdf.pages.last().trimmed().isEmpty())
        pdf.pages.removeLast();
    const QString info = run(QStringLiteral("pdfinfo"), {file}, &pdf.error);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    // -1 marks a pdfinfo output without a Pages line, unlike the default 0.
    pdf.pageCount = m.hasMatch() ? m.captured(1).toInt() : -1;
    pdf.fonts = run(QStringLiteral("pdffonts"), {file}, &pdf.error);
    return pdf;
}

bool withPreview(const std::function<void()>& click, const std::function<void(report::PreviewDialog*)>& act)
{
    bool shown = false;
    QTimer watch;
    // The zero-interval timer only fires while the event loop runs, so the preview is found while
    // click is still running and letting the loop turn.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<report::PreviewDialog*>(w);
            if (preview && preview->isVisible()) {
                // Stopped first so the preview is handled once, even if act or close lets the loop
                // run again.
                watch.stop();
                shown = true;
                if (act)
                    act(preview);
                preview->close();
                return;
            }
        }
    });
    watch.start(0);
    click();
    watch.stop();
    return shown;
}

PrintedPdf printToPdf(const std::function<void()>& click, const QString& file)
{
    // The chooser is reset afterwards, so later tests do not silently save to this file.
    report::setSaveChooser([file](QWidget*, const QString&) { return file; });
    const bool shown = withPreview(click, [](report::PreviewDialog* preview) {
        QTest::mouseClick(child<QPushButton>(preview, QStringLiteral("btnPdf")), Qt::LeftButton);
    });
    report::setSaveChooser({});
    if (!shown) {
        PrintedPdf none;
        none.error = QStringLiteral("no print preview came up");
        return none;
    }
    return PrintedPdf::read(file);
}
