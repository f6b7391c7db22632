#pragma once

#include "quillet/core/store.h"

#include <QDialog>

#include <optional>

class DbGrid;
class DbNavigator;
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

    void bsSkinButton1Click(); // 选  择 a summary
    void bsSkinButton2Click(); // 取  消
    void bsSkinButton3Click(); // 选  择 a counterparty
    void bsSkinButton4Click(); // 取  消

    QWidget* caidan_zhaiyao = nullptr;
    QWidget* caidan_danwei = nullptr;
    DbNavigator* bsSkinDBNavigator2 = nullptr; // summaries
    DbNavigator* bsSkinDBNavigator1 = nullptr; // counterparties
    DbGrid* bsSkinDBGrid2 = nullptr;           // summaries
    DbGrid* bsSkinDBGrid1 = nullptr;           // counterparties
    QPushButton* bsSkinButton1 = nullptr;
    QPushButton* bsSkinButton2 = nullptr;
    QPushButton* bsSkinButton3 = nullptr;
    QPushButton* bsSkinButton4 = nullptr;
    QLineEdit* zhaiyaoFilter = nullptr; // narrows the summaries
    QLineEdit* danweiFilter = nullptr;  // narrows the counterparties

public Q_SLOTS:
    void reject() override;

private:
    struct List {
        PickList list = PickList::Summaries;
        PickListModel* model = nullptr;
        DbGrid* grid = nullptr;
        QLineEdit* filter = nullptr;
        QPushButton* choose = nullptr;
    };

    void FormCreate();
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
