#pragma once

#include <QWidget>

class QToolButton;

// The insert / delete / post strip above a data grid. Its buttons are nbInsert, nbDelete and
// nbPost; what they do is the owner's, through the three signals.
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DbNavigator(QWidget* parent = nullptr);

    QToolButton* insertButton() const { return insert_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* postButton() const { return post_; }

Q_SIGNALS:
    void insertClicked();
    void deleteClicked();
    void postClicked();

private:
    QToolButton* insert_;
    QToolButton* delete_;
    QToolButton* post_;
};
