/*
 * Runs the device simulator as a child process on a randomly drawn range of loopback ports and
 * publishes the first port once the child prints that it is ready. Start sets port_, and
 * AddToDatabase writes that value into the server entry, so Start has to succeed before the
 * database is filled. The destructor goes through Stop, so a test need not end the process itself.
 */
#include "main/DevsimProcess.h"

#include <QRandomGenerator>

#include "main/viewer_steps.h"

namespace kxtest {

DevsimProcess::~DevsimProcess() {
    Stop();
}

bool DevsimProcess::Start(const QStringList& args, int offset) {
    for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
        // bounded(580) gives 0 to 579, so without the offset base runs from 21000 to 32580 in
        // steps of 20; a draw of 3 with offset 5 gives 21065.
        const int base =
            21000 + static_cast<int>(QRandomGenerator::global()->bounded(580)) * 20 + offset;
        process_.setProgram(Bin("devsim"));
        process_.setArguments(QStringList{QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                                          QStringLiteral("--base-port"), QString::number(base),
                                          QStringLiteral("--account"),
                                          QStringLiteral("%1:%2:1").arg(kAccount, kPassword)} +
                              args);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(30000)) {
            return false;
        }
        // Collected over all reads of this attempt, since the ready text may arrive in pieces.
        QByteArray out;
        for (int waited = 0; waited < 30000 && process_.state() == QProcess::Running;
             waited += 50) {
            process_.waitForReadyRead(50);
            out += process_.readAllStandardOutput();
            if (out.contains("devsim: ready")) {
                port_ = base;
                break;
            }
        }
        if (port_ == 0) {
            // A QProcess cannot be started again while its child runs, so the failed one is ended
            // before the next draw.
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    return port_ != 0;
}

bool DevsimProcess::AddToDatabase(const QString& dbPath, QString* error) {
    QProcess mkdb;
    mkdb.start(Bin("kx_mkdb"), {QStringLiteral("--demo-server"),
                                QStringLiteral("DEVSIM,127.0.0.1,%1,%2,%3")
                                    .arg(port_)
                                    .arg(QLatin1String(kAccount), QLatin1String(kPassword)),
                                dbPath});
    if (!mkdb.waitForFinished(60000)) {
        *error = QStringLiteral("kx_mkdb did not finish");
        return false;
    }
    *error = QString::fromLocal8Bit(mkdb.readAllStandardError());
    return mkdb.exitStatus() == QProcess::NormalExit && mkdb.exitCode() == 0;
}

void DevsimProcess::Stop() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        process_.waitForFinished(5000);
    }
}

}  // namespace kxtest
