#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every information, question and error box of quillet goes through here, so tests can answer
// them without a screen.
namespace messages {

enum class Kind { Information, Question, Error };

struct Shown {
    Kind kind;
    QString title;
    QString text;
};

// An information box with one OK button.
void information(const QString& text);
// A question box with OK and Cancel; true for OK.
bool question(const QString& title, const QString& text);
// The general error report: one box with the error text.
void error(const QString& text);

// What every operation that needs a record says when the list holds none.
QString noRecordsText();

// Tests: answers every box instead of showing it; the return value answers a question.
using Responder = std::function<bool(const Shown&)>;
void setResponder(Responder responder);

} // namespace messages
