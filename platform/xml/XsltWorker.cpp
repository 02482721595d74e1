#include "platform/xml/XsltWorker.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qrx::xml::detail {

namespace {

// How often the waiting thread asks whether the transform may go on.
constexpr int kAskEveryMs = 5;
// What the worker maps before its own bound: the program and its libraries, the reserved stack
// of the transform's thread and the trees it decodes. The worker tightens the bound itself once
// it is set up; this one only holds should it not get that far.
constexpr qint64 kStartAllowance = qint64(1024) * 1024 * 1024;
constexpr qint64 kTreeBytesPerWireByte = 8;
const QString kHugePages = QStringLiteral("glibc.malloc.hugetlb=1");

QMutex g_programMutex;
QString g_program;
thread_local bool t_paused = false;

const QByteArray kPaused = "paused\n";

// "failed <code> <length>\n<message>" at the end of the standard error.
bool parseFailure(const QByteArray& err, qint32* code, QString* message)
{
    const qsizetype at = err.lastIndexOf("failed ");
    if (at < 0)
        return false;
    const qsizetype eol = err.indexOf('\n', at);
    if (eol < 0)
        return false;
    const QList<QByteArray> head = err.mid(at, eol - at).split(' ');
    if (head.size() != 3)
        return false;
    bool okCode = false, okLength = false;
    *code = head.at(1).toInt(&okCode);
    const qsizetype length = head.at(2).toLongLong(&okLength);
    if (!okCode || !okLength || err.size() - (eol + 1) < length)
        return false;
    *message = QString::fromUtf8(err.mid(eol + 1, length));
    return true;
}

qint64 doneCount(const QByteArray& err)
{
    const qsizetype at = err.lastIndexOf("done ");
    if (at < 0)
        return 0;
    const qsizetype eol = err.indexOf('\n', at);
    return err.mid(at + 5, eol < 0 ? -1 : eol - at - 5).toLongLong();
}

} // namespace

void XsltWorker::setProgram(const QString& path)
{
    const QMutexLocker lock(&g_programMutex);
    g_program = path;
}

QString XsltWorker::program()
{
    {
        const QMutexLocker lock(&g_programMutex);
        if (!g_program.isEmpty())
            return g_program;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QuorixXslt");
}

bool XsltWorker::paused()
{
    return t_paused;
}

XsltWorker::Outcome XsltWorker::run(const XsltRequest& request, const std::function<bool()>& mayGoOn)
{
    Outcome outcome;
    const bool pausedBefore = t_paused;
    t_paused = false;
    struct RestorePaused
    {
        bool before;
        ~RestorePaused() { t_paused = before; }
    } restorePaused{pausedBefore};

    QProcess proc;
    proc.setProgram(program());
    proc.setArguments({});
    // The worker's heap is new each time, and filling it page by page was a third of its time:
    // huge pages spare it all but one fault in 512.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString tunables = env.value(QStringLiteral("GLIBC_TUNABLES"));
    env.insert(QStringLiteral("GLIBC_TUNABLES"),
               tunables.isEmpty() ? kHugePages : tunables + QLatin1Char(':') + kHugePages);
    proc.setProcessEnvironment(env);
    const pid_t parent = ::getpid();
    const qint64 bound =
        request.memoryLimit + kStartAllowance + kTreeBytesPerWireByte * (request.source.size() + request.sheet.size());
    proc.setChildProcessModifier([parent, bound] {
        // Only what is safe between fork and exec. The worker dies with the editor; should the
        // editor have gone before the signal was set, it goes at once.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        if (XsltRequest::kBoundAddressSpace) {
            const struct rlimit limit = {rlim_t(bound), rlim_t(bound)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    proc.start(QIODevice::ReadWrite);
    if (!proc.waitForStarted(-1)) {
        outcome.end = End::NotStarted;
        outcome.message = QStringLiteral("The transform could not be started: %1 did not run (%2).")
                              .arg(proc.program(), proc.errorString());
        return outcome;
    }

    QByteArray err;
    bool cancelled = false;
    const auto ask = [&] {
        err += proc.readAllStandardError();
        if (!t_paused && err.contains(kPaused))
            t_paused = true;
        if (cancelled || !mayGoOn)
            return;
        if (!mayGoOn()) {
            cancelled = true;
            proc.kill();
        }
    };
    ask();
    if (!cancelled) {
        // Shared, not copied: the process's buffer holds the trees' own bytes.
        proc.write(request.head());
        proc.write(request.source);
        proc.write(request.sheet);
        while (!cancelled && proc.bytesToWrite() > 0 && proc.state() == QProcess::Running) {
            proc.waitForBytesWritten(kAskEveryMs);
            ask();
        }
        proc.closeWriteChannel();
    }
    while (proc.state() != QProcess::NotRunning) {
        if (proc.waitForFinished(kAskEveryMs))
            break;
        ask();
    }
    err += proc.readAllStandardError();
    if (cancelled) {
        outcome.end = End::Cancelled;
        return outcome;
    }
    if (proc.exitStatus() == QProcess::CrashExit) {
        outcome.end = End::Unexpected;
        outcome.message = QStringLiteral("The transform ended unexpectedly (its process was stopped by signal %1).")
                              .arg(proc.exitCode());
        return outcome;
    }
    switch (XsltRequest::Exit(proc.exitCode())) {
    case XsltRequest::Exit::Done:
        outcome.end = End::Done;
        outcome.output = proc.readAllStandardOutput();
        outcome.instructions = doneCount(err);
        return outcome;
    case XsltRequest::Exit::Failed:
        outcome.end = End::Failed;
        if (!parseFailure(err, &outcome.code, &outcome.message)) {
            outcome.code = 0;
            outcome.message = QStringLiteral("The transform failed.");
        }
        return outcome;
    case XsltRequest::Exit::OutOfMemory:
        outcome.end = End::OutOfMemory;
        return outcome;
    case XsltRequest::Exit::BlockTooLarge:
        outcome.end = End::BlockTooLarge;
        return outcome;
    case XsltRequest::Exit::BadRequest:
        break;
    }
    outcome.end = End::Unexpected;
    outcome.message = QStringLiteral("The transform ended unexpectedly (its process ended with code %1).")
                          .arg(proc.exitCode());
    return outcome;
}

} // namespace qrx::xml::detail
