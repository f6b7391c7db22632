#pragma once

#include <QMainWindow>

class TDataModule2;
class TFr_wel;
class TFr_zhangben;
class TFr_shouru;
class TFr_zhichu;

class Tmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmain(QWidget* parent = nullptr);

    // The value of a6 that marks the current book.
    const QString CurrentFlag = QStringLiteral("1");

    TFr_wel* Fr_wel1 = nullptr;
    TFr_zhangben* Fr_zhangben1 = nullptr;
    TFr_shouru* Fr_shouru1 = nullptr;
    TFr_zhichu* Fr_zhichu1 = nullptr;

    // Completes the frames' binding to the data module once it exists.
    void bindData(TDataModule2* data);
    // Makes this frame the only visible one of the four.
    void showFrame(QWidget* frame);

    // Closes without asking, also over open dialogs: the close request of another program.
    void closeWithoutAsking();

protected:
    void FormCreate();
    void FormShow();
    void showEvent(QShowEvent* event) override;

private:
    bool shown_ = false;
};
