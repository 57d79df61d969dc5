/*
 * Turns an errno value into a short Chinese text for the user, through one switch in which numbers
 * with the same meaning for the user share a text.
 */
#include "SystemError.h"

#include <cerrno>

namespace tav {

QString systemErrorText(int errnum)
{
    switch (errnum) {
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EROFS: return QStringLiteral("磁盘只能读、不能写");
    case ETXTBSY:
    case EBUSY: return QStringLiteral("文件正在使用");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case ENOENT: return QStringLiteral("文件或目录不存在");
    case ENOTDIR: return QStringLiteral("路径中有一段不是目录");
    case EISDIR: return QStringLiteral("同名的目录已经存在");
    case EEXIST: return QStringLiteral("同名的文件已经存在");
    case EIO: return QStringLiteral("磁盘读写出错");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件太多");
    case ENOEXEC: return QStringLiteral("不是本机可以运行的程序");
    case ENOMEM: return QStringLiteral("内存不足");
    // Zero means that no error number was set, so the text says the reason is unknown.
    case 0: return QStringLiteral("原因不明");
    // EINVAL, 22 on Linux, becomes "系统错误22".
    default: return QStringLiteral("系统错误%1").arg(errnum);
    }
}

} // namespace tav
