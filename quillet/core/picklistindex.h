#pragma once

#include "quillet/core/pinyinmatch.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <vector>

class StandingQuery;

// The distinct items of a pick list (a text field of a standing query), most recently used first
// (the row with the highest key is the latest use), with their pinyin keys, for completing typed
// text and filtering the list. It follows the query without reading every row again: after a
// reopen only the rows it has not seen (a save appends rows), edits and deletions through the query
// as they happen, and a few rows gone beside new ones (a save moving an item used again to the top)
// as deletions. A row's text changes only through the query; rows that came in below the newest
// one, or many rows gone, mean the file changed some other way, and then it reads every row.
// Pinyin keys are made once per text. Nothing is read until the list is first wanted (a window
// that completes from it opens, or a question comes): most runs never need the keys of every
// summary. From then on it catches up when the program is idle after a change (a whole list a
// slice at a time), so a keystroke rarely finds it behind; when it does, it catches up first and
// never answers from an old list.
class PickListIndex : public QObject {
    Q_OBJECT
public:
    explicit PickListIndex(StandingQuery* query, const QString& field = QStringLiteral("z1"));
    ~PickListIndex() override;
    PickListIndex(const PickListIndex&) = delete;
    PickListIndex& operator=(const PickListIndex&) = delete;

    // The one index of a query, made on first use and owned by the query.
    static PickListIndex* of(StandingQuery* query);

    // Starts reading the list while the program is idle, so the first question finds it read.
    void readWhenIdle();

    // Distinct items matching what was typed, at most limit of them: first those whose whole text,
    // initials or pinyin equal what was typed, then those that begin with it, then those that
    // match inside; most recently used first within each. Nothing for an empty text.
    QStringList complete(const QString& typed, int limit);
    // The rows of the query whose item matches (all rows for an empty text), in the query's order;
    // with oncePerText only the first row of each text.
    QVector<int> matchingRows(const QString& typed, bool oncePerText = false);
    // Each text of the list once, empty ones left out, in the query's order.
    QStringList distinctTexts();
    // The rows of the query holding the same text as this row, descending.
    QVector<int> rowsWithTextOf(int row);
    // Number of distinct items.
    int itemCount();

private:
    struct Text {
        QString text;
        pinyin::Keys keys;
        qint64 latest = 0; // key of its newest row; 0 without rows
        int rows = 0;
        bool matched = false; // scratch for matchingRows and complete
        // The first character of the text and the first pinyin initial: only items whose head
        // fits what was typed can equal it or begin with it.
        char16_t firstCharacter = 0;
        char firstLetter = 0;
    };
    // A row read, and an item: a text at the key of its newest row.
    struct Row {
        qint64 key;
        Text* text;
    };

    void refresh(bool whole = true);
    void forget();
    void readAll();
    void build(bool whole);
    bool readChanges();
    void append(const std::vector<qint64>& fresh);
    Text* textOf(const QString& text);
    std::vector<Row>::iterator findRow(qint64 key, std::vector<Row>::iterator hint);
    void setRowText(std::vector<Row>::iterator row, Text* text);
    void removeRow(qint64 key);
    void retreat(Text* text, qsizetype below);
    void dropItem(qint64 key);
    void placeItem(Text* text);
    void rowUpdated(int row);
    void rowAboutToBeRemoved(int row);
    void refreshWhenIdle();
    void catchUp();

    QPointer<StandingQuery> query_;
    QString field_;
    bool stale_ = true;
    bool wanted_ = false; // asked or told to read: until then nothing is read when idle
    bool scheduled_ = false;
    bool building_ = false;       // reading a whole list, oldest rows first
    std::vector<qint64> pending_; // its keys still to read, newest first
    QHash<QString, Text*> texts_; // owned; kept while rows_ or items_ point at them
    std::vector<Row> rows_;       // every row read, by key ascending
    qint64 newest_ = 0;           // highest key ever read
    std::vector<Row> items_;      // newest first
    QVector<Text*> shown_;        // text of each row in the query's order
};
