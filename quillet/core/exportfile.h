#pragma once

#include <QString>

// The one wording of a failed export, naming the file and, where it can tell, why.
QString exportFailedMessage(const QString& file, const QString& why = {});
// The reason for a failed write into this folder: a full disk or the system's own text.
QString exportWriteReason(const QString& folder, const QString& systemText);
