#pragma once

#include <QTableView>

// A data grid whose owner can end in-place editing: commit the open editor's text to the model,
// or throw it away.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    bool isEditing() const { return state() == EditingState; }
    void commitOpenEditor();
    void discardOpenEditor();

private:
    QWidget* openEditor() const;
};
