#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace report {

struct Content;

// Writes the report to a PDF file, page by page under a progress dialog with 取消. The pages
// go to a temporary file in the same folder that takes the file's name only when complete, so
// a cancelled or failed export leaves no file and an existing file intact. Returns false when
// cancelled; a file that cannot be written throws QuilletError naming it.
bool writePdf(const std::shared_ptr<const Content>& content, const QString& file, QWidget* parent);

// Prints the report on the printer as it is set up (paper, pages, copies), under a progress
// dialog with 取消. A printer set to print into a PDF file writes it as writePdf does. Returns
// false when cancelled.
bool print(const std::shared_ptr<const Content>& content, QPrinter* printer, QWidget* parent);

// The blocking choices of printing, so tests can answer them without a screen.
// The file chooser of 导出PDF: an empty result means the user cancelled.
using SaveChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
void setSaveChooser(SaveChooser chooser); // an empty function restores the system chooser
QString chooseSaveFile(QWidget* parent, const QString& suggested);
// The same chooser for any file a window writes (导 出), with that dialog's title and filters; a
// name without a suffix gets the suffix of the filter chosen in the system dialog.
QString chooseSaveFile(QWidget* parent, const QString& suggested, const QString& title, const QString& filters);
// The file chooser of 导 入: an empty result means the user cancelled.
using OpenChooser = std::function<QString(QWidget* parent, const QString& folder)>;
void setOpenChooser(OpenChooser chooser); // an empty function restores the system chooser
QString chooseOpenFile(QWidget* parent, const QString& folder, const QString& title, const QString& filters);

// The print set-up of 打印 (printer, pages, copies): false means the user cancelled.
using PrintSetup = std::function<bool(QPrinter* printer, int pageCount, QWidget* parent)>;
void setPrintSetup(PrintSetup setup); // an empty function restores the system print dialog
bool setUpPrinter(QPrinter* printer, int pageCount, QWidget* parent);

} // namespace report
