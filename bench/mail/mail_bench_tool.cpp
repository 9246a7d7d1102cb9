// Times one mail operation against a server and prints "key=value" figures:
//   mail_bench_tool scan HOST PORT USER PASSWORD CA [nopipe]
//   mail_bench_tool retr HOST PORT USER PASSWORD CA NUMBER SAVE_PATH
//   mail_bench_tool send HOST PORT USER PASSWORD CA FILE ADDRESS
#include "core/atomicfile.h"
#include "mail/mime/gmimeengine.h"
#include "mail/pop3client.h"
#include "mail/smtpsender.h"
#include "net/qt/qtnetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>

using namespace orvo::mail;

namespace {

// Passed to every connect as the time limit in milliseconds.
constexpr int TimeoutMs = 120000;

// Peak resident size of this process, in kilobytes on Linux, reported with each result.
long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Errors go to stderr as one key=value line and give exit status 1.
int fail(const QString &what)
{
    std::fprintf(stderr, "error=%s\n", qPrintable(what));
    return 1;
}

// Prints one line of key=value figures: ms is the time since the timer started, followed by the
// peak memory and any extra figures.
void report(const char *operation, const QElapsedTimer &timer, const QString &extra)
{
    std::printf("operation=%s ms=%lld peak_kb=%ld %s\n", operation, timer.elapsed(), peakMemoryKb(),
                qPrintable(extra));
}

// If a[6] is "nopipe", pipelining is turned off. A missing a[6] leaves it on, since value returns
// an empty string.
int scan(const QStringList &a, MailSecurity security)
{
    Pop3Client client;
    client.setSecurity(security);
    client.setPipelining(a.value(6) != QLatin1String("nopipe"));
    QElapsedTimer timer;
    // Timing starts before connect, so ms includes connecting and logging in.
    timer.start();
    if (!client.connect(a[1], a[2].toInt(), a[3], a[4], TimeoutMs, 1).ok())
        return fail(client.errorText());
    const orvo::Result<int> count = client.stat();
    // Asks for the sizes of all messages, then the headers and 3 lines of each message. A failed
    // TOP is counted and does not stop the scan.
    if (!count.ok() || !client.listSizes(*count).ok())
        return fail(client.errorText());
    int failed = 0;
    for (int i = 1; i <= *count; ++i) {
        if (!client.top(i, 3).ok())
            ++failed;
    }
    report("scan", timer, QStringLiteral("messages=%1 failed=%2").arg(*count).arg(failed));
    // The figures are printed even when some TOP failed; the exit status is then 1.
    return failed ? 1 : 0;
}

int retr(const QStringList &a, MailSecurity security)
{
    Pop3Client client;
    client.setSecurity(security);
    QElapsedTimer timer;
    timer.start();
    if (!client.connect(a[1], a[2].toInt(), a[3], a[4], TimeoutMs, 1).ok())
        return fail(client.errorText());
    const orvo::Result<MailInfo> mail = client.retr(a[6].toInt());
    if (!mail.ok())
        return fail(mail.error());
    // retr_ms covers the time until the mail is parsed. ms in the report also includes saving the
    // first attachment to a[7].
    const qint64 retrMs = timer.elapsed();
    if (mail->attachments.isEmpty())
        return fail(QStringLiteral("no attachment"));
    // Only the first attachment is saved, and its size on disk is reported.
    if (orvo::Status saved = mail->attachments[0].saveTo(a[7]); !saved.ok())
        return fail(saved.error());
    report("retr", timer,
           QStringLiteral("retr_ms=%1 attachment_bytes=%2").arg(retrMs).arg(QFileInfo(a[7]).size()));
    return 0;
}

int send(const QStringList &a, MailSecurity security)
{
    SmtpSender sender;
    sender.setSecurity(security);
    QElapsedTimer timer;
    timer.start();
    if (!sender.connect(a[1], a[2].toInt(), a[3], a[4], TimeoutMs).ok())
        return fail(sender.errorText());
    if (!sender.addAttachmentFile(a[6]).ok())
        return fail(sender.errorText());
    const QString name = QFileInfo(a[6]).fileName();
    // a[7] is passed three times; in one of them the file name is its display name.
    if (!sender
             .send(QStringLiteral("bench ") + name, QStringLiteral("benchmark"), a[7],
                   name + QStringLiteral(" <") + a[7] + QLatin1Char('>'), a[7])
             .ok())
        return fail(sender.errorText());
    report("send", timer, QStringLiteral("file_bytes=%1").arg(QFileInfo(a[6]).size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    orvo::mail::installMimeEngine(&orvo::mail::gmimeEngine());
    orvo::net::installNetworkBackend(&orvo::net::qtNetworkBackend());
    const QStringList a = app.arguments().mid(1);
    // scan needs six arguments, and retr and send need eight, counting the command word as a[0].
    if (a.size() < 6)
        return fail(QStringLiteral("usage: scan|retr|send HOST PORT USER PASSWORD CA ..."));
    MailSecurity security;
    // If the CA file cannot be read, the extra certificates are left empty and the tool goes on.
    security.extraCaCertificates = orvo::readWholeFile(a[5]).valueOr({});
    if (a[0] == QLatin1String("scan"))
        return scan(a, security);
    if (a[0] == QLatin1String("retr") && a.size() >= 8)
        return retr(a, security);
    if (a[0] == QLatin1String("send") && a.size() >= 8)
        return send(a, security);
    return fail(QStringLiteral("unknown or incomplete command"));
}
