#pragma once

#include "quillet/core/csvimport.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QVector>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class Store;

// "导入收支记录": a CSV file read into the current book. It shows the lines as they will be
// stored, lets the user say what each column is, lists every line that cannot be imported by its
// line number and marks lines the book already holds; 导  入 writes them all in one transaction.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the file, in a thread of its own under a progress dialog with 取消, then what the
    // book holds for the duplicates (its trades for a statement, else its records), and shows
    // the dialog over parent. Returns how many records were imported: none when the user
    // cancelled the read or the dialog. Throws QuilletError naming the file when it is no
    // regular file, too large, unreadable or changed while read.
    static int importFile(Store* store, const QString& bookId, const QString& bookName, const QString& file,
                          QWidget* parent);

private:
    ImportDialog(Store* store, const QString& bookId, const QString& bookName, const QString& file,
                 csvimport::File parsed, QWidget* parent);
    void encodingChosen();
    void buildMapping();
    void recheck();
    void onImportClicked();
    void onMakeRuleClicked();
    void onRulesClicked();
    void loadRules();
    csvimport::Mapping mapping() const;

    Store* store_;
    QString bookId_;
    QString bookName_;
    QString file_;
    csvimport::File parsed_;
    csvimport::Checked checked_;
    // Read from the book when a check first needs them.
    std::optional<csvimport::RecordKeys> existing_;
    std::optional<csvimport::RecordKeys> trades_; // the trades of statements the book holds
    csvimport::Statement statement_;
    std::optional<QVector<csvimport::SummaryRule>> rules_;
    QHash<QString, QString> categoryWords_;
    int imported_ = 0;
    int encodingShown_ = 0; // the encoding choice the shown lines were read with

    QComboBox* encoding_ = nullptr;
    QCheckBox* header_ = nullptr;
    QWidget* mappingGroup_ = nullptr;
    QWidget* statementGroup_ = nullptr;
    QLabel* statementText_ = nullptr;
    QPushButton* makeRule_ = nullptr;
    QWidget* mappingBox_ = nullptr;
    QGridLayout* mappingGrid_ = nullptr;
    QVector<QComboBox*> columns_;
    QComboBox* fixedCategory_ = nullptr;
    QWidget* wordsBox_ = nullptr;
    QGridLayout* wordsGrid_ = nullptr;
    class PreviewModel* model_ = nullptr;
    QTableView* preview_ = nullptr;
    QPlainTextEdit* errors_ = nullptr;
    QLabel* summary_ = nullptr;
    QCheckBox* skipDuplicates_ = nullptr;
    QPushButton* import_ = nullptr;
};
