#pragma once

#include <QString>

// The one wording of a failed export, naming the file and, where it can tell, why.
QString exportFailedMessage(const QString& file, const QString& why = {});
// The reason for a failed write into this folder in Chinese: a full disk, a read-only one, or the
// system's text with its Chinese meaning before it.
QString exportWriteReason(const QString& folder, const QString& systemText);
