#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class QLineEdit;

// Lets a date be typed into a line edit: 2026-12-12, 20261212, 12-12 (this year) and the like,
// taken on Return or when the input is left; + and - move the shown date a day forward or back.
// A date that does not exist, or a text that is no date, is refused with a Chinese message and
// the input goes back to its last good text. A text set by the program stays as it was set (a
// stored date of another form is kept until the user changes it).
class DateTyping : public QObject {
    Q_OBJECT
public:
    DateTyping(QLineEdit* edit, const QString& format);

    // The program's set: shown as given and remembered as the last good text.
    void setText(const QString& text);
    // The date of the last good text, if it is one.
    QDate date() const;
    QString format() const { return format_; }

    // Takes what was typed; false when it was refused (the input then shows the last good text).
    bool commit();

Q_SIGNALS:
    // A typed or stepped date was taken (also when the calendar is not involved).
    void dateTyped(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool step(int days);
    void take(const QDate& date);

    QLineEdit* edit_;
    QString format_;
    QString lastGood_;
};
