// Times the network disk's own work against a server and prints "key=value"
// figures, with the longest pause of an event loop kept running beside it
// (the window thread's view of the job):
//   netdisk_bench_tool scan HOST PORT USER PASSWORD CA
//   netdisk_bench_tool download HOST PORT USER PASSWORD CA FILE_NAME SAVE_PATH
//   netdisk_bench_tool upload HOST SMTP_PORT USER PASSWORD CA FILE ADDRESS
// Options after these, for the disk's per-account choices:
//   --imap=FOLDER        the disk in FOLDER over IMAP (PORT is the IMAP port;
//                        an upload stores with APPEND, no SMTP)
//   --passphrase=TEXT    files sealed with TEXT
//   --part-mb=N          files larger than N MB go in parts
#include "core/atomicfile.h"
#include "mail/mime/gmimeengine.h"
#include "mail/pop3client.h"
#include "mail/smtpsender.h"
#include "net/qt/qtnetwork.h"
#include "netdisk/disksession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

using namespace orvo;
using namespace orvo::netdisk;

namespace {

long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the job on a worker thread while this thread's event loop ticks every
// 10 ms; returns the longest gap between two ticks.
qint64 runBesideEventLoop(const std::function<void()> &job)
{
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, sinceTick.restart()); });
    QThread *worker = QThread::create(job);
    QObject::connect(worker, &QThread::finished, QCoreApplication::instance(), &QCoreApplication::quit);
    tick.start();
    worker->start();
    QCoreApplication::exec();
    worker->wait();
    delete worker;
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    mail::installMimeEngine(&mail::gmimeEngine());
    net::installNetworkBackend(&net::qtNetworkBackend());
    const QStringList args = app.arguments();
    if (args.size() < 7) {
        std::fprintf(stderr, "usage: netdisk_bench_tool scan|download HOST PORT USER PASSWORD CA ...\n");
        return 2;
    }
    QStringList positional;
    mail::MailAccount account;
    for (const QString &arg : args) {
        if (arg.startsWith(QStringLiteral("--imap="))) {
            account.useImap = true;
            account.imapFolder = arg.mid(7);
        } else if (arg.startsWith(QStringLiteral("--passphrase="))) {
            account.encryptDisk = true;
            account.diskPassphrase = arg.mid(13);
        } else if (arg.startsWith(QStringLiteral("--part-mb="))) {
            account.diskPartSize = qint64(arg.mid(10).toInt()) << 20;
        } else {
            positional << arg;
        }
    }
    const QStringList &argsOf = positional;
    account.pop3Server = argsOf[2];
    account.pop3Port = argsOf[3].toInt();
    account.login = argsOf[4];
    account.password = argsOf[5];
    mail::Pop3Client pop3;
    mail::SmtpSender smtp;
    DiskSession session(pop3, smtp);
    session.setTrustedCertificates(readWholeFile(argsOf[6]).valueOr({}));

    if (argsOf[1] == QStringLiteral("upload") && argsOf.size() >= 9) {
        // The SMTP port stands where the POP3 port does for the other modes.
        account.smtpServer = account.pop3Server;
        account.smtpPort = account.pop3Port;
        account.address = argsOf[8];
        QElapsedTimer sending;
        sending.start();
        const SendResult sent = session.send(account, QString::fromUtf8("我的图片"), argsOf[7]);
        if (!sent) {
            std::fprintf(stderr, "error=%s\n", qPrintable(sent.error()));
            return 1;
        }
        std::printf("operation=upload ms=%lld peak_kb=%ld\n", sending.elapsed(), peakMemoryKb());
        return 0;
    }
    // The raw script loads its TLS library before its clock starts; so does this.
    net::qtNetworkBackend().supportsTls();
    std::atomic<bool> stop{false};
    QElapsedTimer timer;
    timer.start();
    FetchResult fetched = failure(QString());
    qint64 stall = runBesideEventLoop([&] { fetched = session.fetch(account, stop, {}); });
    if (!fetched) {
        std::fprintf(stderr, "error=%s\n", qPrintable(fetched.error()));
        return 1;
    }
    if (argsOf[1] == QStringLiteral("scan")) {
        std::printf("operation=scan ms=%lld peak_kb=%ld messages=%d entries=%lld max_loop_pause_ms=%lld\n",
                    timer.elapsed(), peakMemoryKb(), fetched->messageCount,
                    qlonglong(fetched->index.entries().size()), stall);
        return 0;
    }
    if (argsOf.size() < 9)
        return 2;
    const DiskEntry *wanted = nullptr;
    for (const DiskEntry &entry : fetched->index.entries())
        if (entry.fileName == argsOf[7])
            wanted = &entry;
    if (!wanted)
        return 1;
    timer.restart();
    DownloadResult result = success();
    stall = runBesideEventLoop(
        [&] { result = session.download(account, *wanted, wanted->size, argsOf[8], stop, {}); });
    if (!result) {
        std::fprintf(stderr, "error=%d %s\n", int(result.code<DownloadOutcome>()),
                     qPrintable(result.error()));
        return 1;
    }
    std::printf("operation=download ms=%lld peak_kb=%ld max_loop_pause_ms=%lld\n", timer.elapsed(),
                peakMemoryKb(), stall);
    return 0;
}
