#pragma once

#include "quillet/core/records.h"

#include <QFrame>

class QComboBox;
class Store;

// 速 查: the panel above the ledger that lists the current book's records matching a category, a
// year and month, a summary and a counterparty, through the store's search.
class QuickSearchPanel : public QFrame {
    Q_OBJECT
public:
    explicit QuickSearchPanel(QWidget* parent = nullptr);
    // The store searched, whose pick lists the summary and counterparty boxes offer.
    void bindStore(Store* store);

    // Shows the panel with the book's years and the pick lists read again.
    void open();
    void close();
    // The first box takes the focus.
    void focusFirst();
    // Lists the records that match what was typed and chosen.
    void search();
    // Empties every box; the ledger then lists the whole book again (cleared).
    void clear();

Q_SIGNALS:
    void cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void bindLookup(QComboBox* combo, PickList list);
    // A lookup list holds each text of its pick list once; read while the panel is shown.
    void fillLookup(QComboBox* combo, PickList list);
    void fillYears(); // the book's years, read while the panel is shown
    QString currentBookId() const;

    Store* store_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* summary_ = nullptr;
    QComboBox* counterparty_ = nullptr;
    QComboBox* year_ = nullptr;
    QComboBox* month_ = nullptr;
};
