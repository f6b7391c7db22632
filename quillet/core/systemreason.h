#pragma once

#include <QString>

// Why the system refused a file operation, in Chinese, with the system's own text after it in
// brackets, in the words of systemerror: 磁盘是只读的（Read-only file system）.
QString systemReason(int error);
// The same for a text the system or a library gave (strerror's text as Qt passes it on, SQLite's
// message); an unknown text stays as it is, in brackets after a general word.
QString systemReason(const QString& systemText);
// SQLite's result code of a failed write in Chinese, its own message after it in brackets.
QString databaseReason(int code, const QString& engineText);
