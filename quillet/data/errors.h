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
    using QuilletError::QuilletError;
};

// The data files are missing, partial or foreign; the program cannot start.
class DataFileError : public QuilletError {
public:
    using QuilletError::QuilletError;
};
