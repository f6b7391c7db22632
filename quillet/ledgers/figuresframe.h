#pragma once

#include "quillet/core/exporttable.h"
#include "quillet/core/receivables.h"

#include <QFrame>
#include <QKeySequence>

#include <functional>

class FigureTable;
class QCheckBox;
class FoldingBar;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Store;

// What the receivables ledger and the period report share: banner, toolbar, the 全部账本 switch,
// a line saying what is shown, and reloading when the store says records or the book changed
// (at once while shown, at the next show otherwise).
class FiguresFrame : public QFrame {
    Q_OBJECT
public:
    // What a frame needs of the rest of the program: the store, the current book (id and name)
    // and the way to open its page of the usage guide.
    struct Context {
        Store* store = nullptr;
        std::function<QString()> currentBookId;
        std::function<QString()> currentBookName;
        std::function<void()> showHelp;
    };

    // Reads the figures again; throws what the store throws.
    virtual void reload() = 0;
    receivables::Scope scope() const;

protected:
    FiguresFrame(Context context, const QString& objectName, const QString& heading, const QString& slogan,
                 QWidget* parent);
    // A toolbar button; a caption with "&" gets its Alt key, `key` another shortcut.
    QToolButton* addTool(const char* name, const QString& caption, const QString& icon, const QKeySequence& key,
                         const std::function<void()>& handler);
    // A switch of the toolbar, named for a screen reader; toggling it reloads.
    QCheckBox* addSwitch(const char* name, const QString& caption, const QString& spoken, const QString& description);
    // 打 印 (Ctrl+P), 导 出 and 帮 助 (Alt+H; F1 is the navigation bar's), the same in every frame.
    void addStandardTools(const std::function<void()>& print, const std::function<void()>& exportFigures);
    // 导 出 of a figure table as shown (sorted, the total row last) through the export every grid
    // uses; the file is offered as "<book> <title>".
    void exportFigures(const FigureTable& table, const QVector<ExportColumn>& columns, const QString& title);
    FoldingBar* toolBar() const { return toolBar_; }
    QVBoxLayout* body() const { return body_; }
    // "全部账本" or 当前账本“name”.
    QString scopeText() const;
    void showEvent(QShowEvent* event) override;

    Context context_;
    bool stale_ = true;
    QCheckBox* allBooks_ = nullptr; // 全部账本
    QLabel* scopeLine_ = nullptr;

private:
    FoldingBar* toolBar_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};
