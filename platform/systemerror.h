#pragma once

#include <QString>

// What a failed system call means, in Chinese, with the system's own words after it in brackets:
// "磁盘是只读的（Read-only file system）".
namespace systemerror {

QString text(int error);
// The Chinese part alone.
QString what(int error);

} // namespace systemerror
