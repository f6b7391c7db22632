#pragma once

#include "quillet/core/records.h"

#include <QDialog>

#include <optional>

class DbGrid;
class DetailListModel;
class QGroupBox;
class QLabel;
class QPushButton;
class Store;

// "记录明细": the detail lines of one record, with add, edit and delete.
class DetailLinesDialog : public QDialog {
    Q_OBJECT
public:
    explicit DetailLinesDialog(Store* data, QWidget* parent = nullptr);

    // Set by the ledger before showing: the record's description line and number.
    QString Description;
    QString RecordId;

    QGroupBox* bsSkinGroupBox2 = nullptr; // the banner's framed box 您选中的记录
    QLabel* bsSkinStdLabel1 = nullptr;    // the description line
    QGroupBox* bsSkinGroupBox1 = nullptr; // 记录明细列表
    QPushButton* bsSkinSpeedButton1 = nullptr;
    QPushButton* bsSkinSpeedButton2 = nullptr;
    QPushButton* bsSkinSpeedButton3 = nullptr;
    DbGrid* bsSkinDBGrid1 = nullptr;
    QLabel* detailTotal = nullptr; // the sum of the lines' amounts

    void FormCreate();
    void FormShow();
    void bsSkinSpeedButton1Click(); // 添加明细
    void bsSkinSpeedButton2Click(); // 修改明细
    void bsSkinSpeedButton3Click(); // 删除明细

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

    Store* data_;
    DetailListModel* model_ = nullptr;
};
