#pragma once

#include <QString>

#include <stdexcept>

// Every failure a handler does not handle itself: the application shows message() in one box.
class QuilletError : public std::runtime_error {
public:
    explicit QuilletError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// A database statement failed.
class DbError : public QuilletError {
public:
    // message: what a person reads; engineText: the engine's own words, when message is ours.
    explicit DbError(const QString& message, int code = 0, const QString& engineText = QString())
        : QuilletError(message), code_(code), engineText_(engineText.isNull() ? message : engineText)
    {
    }
    int code() const { return code_; } // the engine's result code, 0 when not from the engine
    // The engine's message as it gave it, for a caller that words the failure itself.
    QString engineText() const { return engineText_; }

private:
    int code_;
    QString engineText_;
};

// The data files are missing, partial or foreign; the program cannot start.
class DataFileError : public QuilletError {
public:
    using QuilletError::QuilletError;
};
