#pragma once

#include "quillet/core/records.h"

#include <QDialog>

#include <optional>

class DbGrid;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class BookListModel;
class Store;
class BookRemarkDialog;
class RenameBookDialog;

// "切换账本": lists every book; switches, renames, annotates and deletes them.
class BookSwitcher : public QDialog {
    Q_OBJECT
public:
    explicit BookSwitcher(Store* store, QWidget* parent = nullptr);
    // The rename and remark dialogs, created after this one.
    void setBookEditors(RenameBookDialog* rename, BookRemarkDialog* remark);

    // Shows the books under the current book's name; true when another book was made current.
    bool openFrom(const QString& currentBookName);
    // The current book's name, shown in the banner.
    void setBannerText(const QString& text);
    QString bannerText() const { return bannerText_; }

    static inline const QString kNoBooks = QStringLiteral("无账本，请先新建。");
    static inline const QString kDefaultBookKept = QStringLiteral("默认账本不能被删除");
    static inline const QString kDeleteTitle = QStringLiteral("删除确认");
    static inline const QString kDeleteQuestion = QStringLiteral("您确定要删除此账本吗?所有相关收支记录也会被清除！！");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onSwitch();
    void onRename();
    void onRemark();
    void onDelete();
    void fitColumns();
    QWidget* buildBanner();
    void buildList();
    void selectRow(int row); // clamped to the rows; nothing selected when there are none
    int selectedRow() const; // -1 when none
    // The selected book; none after the "no books" message.
    std::optional<Book> selectedBook() const;

    Store* store_;
    RenameBookDialog* rename_ = nullptr;
    BookRemarkDialog* remark_ = nullptr;
    QString bannerText_;
    BookListModel* model_ = nullptr;
    QLabel* bannerLabel_ = nullptr;
    QGroupBox* listGroup_ = nullptr;
    QToolButton* renameButton_ = nullptr;
    QToolButton* remarkButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    DbGrid* grid_ = nullptr;
    QPushButton* switchButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
