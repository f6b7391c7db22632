#pragma once

#include "quillet/core/store.h"

#include <QDialog>

#include <optional>

class DbGrid;
class PickListModel;
class QLabel;
class QLineEdit;
class QPushButton;

// "菜单项管理": picks a summary or counterparty for the entry dialogs and maintains both lists.
class PickListDialog : public QDialog {
    Q_OBJECT
public:
    enum Panel { Summary, Counterparty };

    explicit PickListDialog(Store* store, QWidget* parent = nullptr);

    // Makes that panel the visible one and shows the dialog modally; the item chosen with
    // 选  择, or nothing when the dialog was cancelled.
    std::optional<QString> pick(Panel panel);
    // What the last showing chose.
    std::optional<QString> chosen() const { return chosen_; }
    // Only makes that panel the visible one.
    void showPanel(Panel panel);

public Q_SLOTS:
    void reject() override;

private:
    struct List {
        PickList list = PickList::Summaries;
        QWidget* panel = nullptr;
        PickListModel* model = nullptr;
        DbGrid* grid = nullptr;
        QLineEdit* filter = nullptr; // narrows the list
        QPushButton* choose = nullptr;
    };

    QWidget* buildPanel(List& list, const char* panelName, const QString& header, const char* navigatorName,
                        const char* gridName, const char* chooseName, const char* cancelName);
    void insertItem(List& list);
    void deleteItem(List& list);
    void postItem(List& list);
    void choose(List& list);
    void endEditing(List& list);
    void showCurrent(List& list);
    void gridRowChanged(List& list, int row, int previous);
    void leaveNewRow(List& list, int target);
    void filterChanged(List& list);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    Store* store_;
    std::optional<QString> chosen_;
    List summaries_;
    List counterparties_;
};
