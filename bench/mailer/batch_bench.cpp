// One batch of the mail sender against an SMTP server: COUNT mails with one
// attachment to one recipient address, over one connection.
//   mailer_batch_bench HOST PORT USER PASSWORD CA_FILE COUNT ATTACHMENT RECIPIENT
// Prints "ms=<wall time> sent=<successes>".
#include "core/atomicfile.h"
#include "mailer/batchsend.h"
#include "net/qt/qtnetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace orvo::mailer;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    orvo::net::installNetworkBackend(&orvo::net::qtNetworkBackend());
    const QStringList args = app.arguments();
    if (args.size() != 9) {
        std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD CA_FILE COUNT ATTACHMENT RECIPIENT\n",
                     argv[0]);
        return 2;
    }
    SenderAccount account;
    account.smtpServer = args[1];
    account.smtpPort = args[2].toInt();
    account.login = args[3];
    account.password = args[4];
    account.address = args[3] + QStringLiteral("@orvo.test");
    account.security.extraCaCertificates = orvo::readWholeFile(args[5]).valueOr({});
    QStringList recipients;
    for (int i = 0; i < args[6].toInt(); ++i)
        recipients << args[8];
    BatchSend batch(account, {QStringLiteral("批量测试"), QStringLiteral("正文"), {args[7]}}, recipients);
    QElapsedTimer clock;
    clock.start();
    const BatchSummary summary = batch.run();
    std::printf("ms=%lld sent=%d\n", static_cast<long long>(clock.elapsed()), summary.successes);
    if (!summary.logIn.ok())
        std::fprintf(stderr, "%s\n", qPrintable(summary.logIn.error()));
    return summary.successes == summary.total ? 0 : 1;
}
