#pragma once
// The system's error numbers in the user's words: what an installation or an update tells a shop
// when a file cannot be written, a folder made or a program started. Numbers without words of their
// own are named by their number.

#include <QString>

namespace tav {

// "没有写入权限" for EACCES, "磁盘空间不足" for ENOSPC …
QString systemErrorText(int errnum);

} // namespace tav
