#pragma once

#include "quillet/core/records.h"

#include <QDialog>

#include <optional>

class DbGrid;
class DetailListModel;
class QLabel;
class QPushButton;
class Store;

// "记录明细": the detail lines of one record, with add, edit and delete.
class DetailLinesDialog : public QDialog {
    Q_OBJECT
public:
    explicit DetailLinesDialog(Store* store, QWidget* parent = nullptr);

    // The ledger's 明细: the record's lines, shown modally.
    void openFor(const Record& record);
    // The record shown (its description line, number and title), for showing without a modal loop.
    void prepareFor(const Record& record);
    // The record whose lines are shown.
    const QString& recordId() const { return recordId_; }

    static inline const QString kNoDetailsMessage = QStringLiteral("此记录没有明细，请您先添加");
    static inline const QString kDeleteTitle = QStringLiteral("删除确认");
    static inline const QString kDeleteQuestion = QStringLiteral("您确定要删除此记录吗?此操作不可恢复");

signals:
    // 添加明细 and 修改明细: the owner opens the dialog for this record, or for this line.
    void addRequested(const QString& recordId);
    void editRequested(const Detail& line);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The selected line; none when the list is empty.
    std::optional<Detail> selectedLine() const;
    void bindGrid();
    void reload();
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();

    Store* store_;
    DetailListModel* model_ = nullptr;
    QString recordId_;
    QString description_;
    QLabel* descriptionLabel_ = nullptr;
    DbGrid* grid_ = nullptr;
    QLabel* totalLabel_ = nullptr; // the sum of the lines' amounts
};
