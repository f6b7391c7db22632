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
    explicit DbError(const QString& message, int code = 0) : QuilletError(message), code_(code) {}
    int code() const { return code_; } // the engine's result code, 0 when not from the engine

private:
    int code_;
};

// The data files are missing, partial or foreign; the program cannot start.
class DataFileError : public QuilletError {
public:
    using QuilletError::QuilletError;
};
