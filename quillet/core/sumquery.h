#pragma once

#include <QObject>
#include <QString>

// One book total: a single row with the single column tt1, the exact sum of one amount
// column over the records of a book. Empty text when closed or when nothing counts.
class SumQuery : public QObject {
    Q_OBJECT
public:
    SumQuery(const QString& name, const QString& connection, const QString& column, QObject* parent = nullptr);

    QString column() const { return column_; }
    QString statement() const { return statement_; }
    bool isOpen() const { return open_; }
    QString tt1() const { return open_ ? value_ : QString(QLatin1String("")); }

    // Close, replace the statement for this book, open. On failure it stays closed and throws.
    void refresh(const QString& bookId);
    void close();
    // Takes a value computed elsewhere for this book, as if refresh had read it.
    void setResult(const QString& bookId, const QString& value);
    static QString statementFor(const QString& column);

Q_SIGNALS:
    void changed();

private:
    QString connection_;
    QString column_;
    QString statement_;
    QString value_;
    bool open_ = false;
};
