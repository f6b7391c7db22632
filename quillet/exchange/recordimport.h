#pragma once

class QWidget;
class Store;
struct Book;

namespace exchange {

// 导 入 into the book: asks for a CSV file or Excel workbook and opens the import of its records;
// without a book it says so.
void importRecords(QWidget* parent, Store* store, const Book& book);

} // namespace exchange
