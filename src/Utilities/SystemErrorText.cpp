/*
 * Maps a system error number to a localized phrase in one switch, giving the same phrase to codes
 * that mean the same to the user. The number comes in as an argument and errno is not read here,
 * so a caller must save errno before another call can overwrite it. No state is kept between
 * calls.
 */
#include "Utilities/SystemErrorText.h"

#include "Utilities/Localization.h"

#include <cerrno>

namespace SystemErrorText {

QString of(int code)
{
    switch (code) {
    case EACCES: return Localization::text("没有权限");
    case EPERM: return Localization::text("操作不被允许");
    case ENOENT: return Localization::text("文件或文件夹不存在");
    case EEXIST: return Localization::text("已有同名的项目");
    case ENOTDIR: return Localization::text("路径中有一项不是文件夹");
    case EISDIR: return Localization::text("这是一个文件夹");
    case ENOTEMPTY: return Localization::text("文件夹不是空的");
    case ENOSPC: return Localization::text("磁盘空间不足");
    case EDQUOT: return Localization::text("超出了磁盘配额");
    case EFBIG:
    case EOVERFLOW: return Localization::text("文件太大");
    case EROFS: return Localization::text("磁盘是只读的");
    // Rename and hard link give this across mount points.
    case EXDEV: return Localization::text("不能在两个磁盘之间这样做");
    case ENAMETOOLONG: return Localization::text("名称太长");
    case EILSEQ: return Localization::text("名称中有无效的字符");
    case ELOOP: return Localization::text("符号链接层数太多");
    case EMLINK: return Localization::text("链接数已达上限");
    case EIO: return Localization::text("读写磁盘时出错");
    case EBUSY:
    case ETXTBSY: return Localization::text("正在被使用");
    // EMFILE is the process's own limit, ENFILE the system-wide one.
    case EMFILE:
    case ENFILE: return Localization::text("打开的文件太多");
    case ENOMEM: return Localization::text("内存不足");
    case EINVAL: return Localization::text("无效的参数");
    case EINTR: return Localization::text("操作被中断");
    case EAGAIN: return Localization::text("暂时无法完成，请稍后再试");
    case ECANCELED: return Localization::text("已取消", "reason");
    case ETIMEDOUT: return Localization::text("操作超时");
    case ENODEV:
    case ENXIO: return Localization::text("设备不存在或未连接");
    case ESTALE: return Localization::text("网络盘上的文件已失效");
    case ENOTCONN:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED: return Localization::text("网络连接不可用");
    // On Linux ENOTSUP has the same value, so it is covered here and a separate case for it would
    // not compile.
    case EOPNOTSUPP: return Localization::text("这个磁盘不支持此操作");
    case ENOSYS: return Localization::text("系统不支持此操作");
    case EBADF: return Localization::text("无法访问文件");
    // Zero and negative values also end up here, shown as plain numbers.
    default: return Localization::format("系统错误（错误码 %lld）", code);
    }
}

} // namespace SystemErrorText
