/*
 * Maps each Tool value to its window caption, one fixed string per case.
 */
#include "host/tool.h"

namespace orvo {

QString toolCaption(Tool tool)
{
    switch (tool) {
    case Tool::LauncherManager:
        return QStringLiteral("快速启动项目设置");
    case Tool::Calendar:
        return QStringLiteral("日历薄");
    case Tool::Login:
        return QStringLiteral("邮箱登录");
    case Tool::MailSender:
        return QStringLiteral("邮件群发");
    case Tool::NetDisk:
        return QStringLiteral("网络硬盘");
    case Tool::WebSearch:
        return QStringLiteral("全能搜索");
    case Tool::Weather:
        return QStringLiteral("天气预报");
    case Tool::Diary:
        return QStringLiteral("亲密日记薄");
    case Tool::ProcessManager:
        return QStringLiteral("进程管理器");
    case Tool::CdDrive:
        return QStringLiteral("光驱小管家");
    case Tool::DatabaseBrowser:
        return QStringLiteral("数据库浏览器");
    case Tool::RegistryBackup:
        return QStringLiteral("注册表备份专家");
    }
    // Reached only for a value outside the listed cases, which gets an empty caption.
    return {};
}

} // namespace orvo
