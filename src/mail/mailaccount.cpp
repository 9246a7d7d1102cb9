/*
 * Keeps the process's one mail account behind a mutex and hands out copies of it, and turns the
 * account's typed settings into connection security and port numbers.
 */
#include "mail/mailaccount.h"

#include "core/text.h"

#include <QMutex>
#include <QMutexLocker>

namespace orvo::mail {

namespace {

QMutex &accountLock()
{
    static QMutex lock;
    return lock;
}

MailAccount &storedAccount()
{
    static MailAccount account;
    return account;
}

} // namespace

MailSecurity MailAccount::security() const
{
    MailSecurity result;
    result.allowPlainPassword = allowPlainText;
    return result;
}

MailAccount currentMailAccount()
{
    QMutexLocker locker(&accountLock());
    return storedAccount();
}

void setCurrentMailAccount(const MailAccount &account)
{
    QMutexLocker locker(&accountLock());
    storedAccount() = account;
}

int portFromText(const QString &text)
{
    // A leading number above 65535, such as 70000, or below 0 gives 0, the same as no number at
    // all.
    const qint64 number = leadingNumber(text);
    return number < 0 || number > 65535 ? 0 : int(number);
}

} // namespace orvo::mail
