// The transform worker: reads one request on its standard input, applies the style sheet and
// writes the result on its standard output. Everything that would stop a transform part way ends
// this process instead: the editor kills it on Cancel, its memory is bounded by the system, and a
// block it cannot have ends it with a code that says why. libxml2 and libxslt never see a
// refused allocation.

#include "platform/xml/DomError.h"
#include "platform/xml/LibxmlMemory.h"
#include "platform/xml/SystemCatalog.h"
#include "platform/xml/TreeWire.h"
#include "platform/xml/XmlGlobal.h"
#include "platform/xml/XsltApply.h"
#include "platform/xml/XsltRequest.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <libxml/tree.h>

using namespace qrx::xml;
using namespace qrx::xml::detail;
using Exit = XsltRequest::Exit;

namespace {

// Deep trees and deep template recursion need more stack than a process starts with; reserved
// before the memory bound so that growing into it never meets the bound.
constexpr size_t kStackBytes = size_t(256) * 1024 * 1024;

[[noreturn]] void endWith(Exit code)
{
    ::_exit(int(code));
}

void endOnExhaustion(LibxmlMemory::Exhaustion why)
{
    endWith(why == LibxmlMemory::Exhaustion::BlockTooLarge ? Exit::BlockTooLarge : Exit::OutOfMemory);
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

QByteArray readAll(int fd)
{
    constexpr qsizetype kStep = qsizetype(1) << 20;
    QByteArray bytes;
    for (;;) {
        const qsizetype had = bytes.size();
        bytes.resize(had + kStep);
        const ssize_t n = ::read(fd, bytes.data() + had, size_t(kStep));
        bytes.resize(had + std::max<ssize_t>(n, 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
    }
}

// Wider pipes carry the trees in fewer turns between the two processes; where the system's
// bound is lower the default pipes only take longer.
void widenPipes()
{
    constexpr int kPipeBytes = 1 << 20;
    ::fcntl(0, F_SETPIPE_SZ, kPipeBytes);
    ::fcntl(1, F_SETPIPE_SZ, kPipeBytes);
}

// The address space the process has mapped now.
qint64 mappedBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    long pages = -1;
    const int read = std::fscanf(f, "%ld", &pages);
    std::fclose(f);
    return read == 1 ? qint64(pages) * sysconf(_SC_PAGESIZE) : -1;
}

// From here on the process may map `limit` bytes more; past them an allocation fails, and the
// allocator ends the process (the editor already set a looser bound before the start).
void boundMemory(qint64 limit)
{
    if (limit <= 0)
        return;
    if (!XsltRequest::kBoundAddressSpace) {
        LibxmlMemory::endProcessPast(LibxmlMemory::liveBytes() + limit);
        return;
    }
    // The heap grows in steps that fit the limit, so that a small bound is met close to where
    // it lies and a large one does not cost a system call per block; what the set-up left free at
    // its top goes back first, or the transform would have it beyond the bound.
    mallopt(M_TOP_PAD, int(std::clamp<qint64>(limit / 8, 16 * 1024, 16 * 1024 * 1024)));
    malloc_trim(0);
    const qint64 now = mappedBytes();
    if (now < 0)
        return;
    const rlim_t bound = rlim_t(now + limit);
    struct rlimit current = {};
    if (getrlimit(RLIMIT_AS, &current) == 0 && current.rlim_max != RLIM_INFINITY && current.rlim_max < bound)
        return;
    const struct rlimit wanted = {bound, bound};
    setrlimit(RLIMIT_AS, &wanted);
}

struct Job
{
    XsltRequest request;
    Exit exit = Exit::Failed;
};

void fail(HResult code, const QString& message)
{
    const QByteArray text = message.toUtf8();
    const QByteArray head = "failed " + QByteArray::number(code) + ' ' + QByteArray::number(text.size()) + '\n';
    writeAll(2, head.constData(), head.size());
    writeAll(2, text.constData(), text.size());
}

void run(Job& job)
{
    const XsltRequest& r = job.request;
    xmlNodePtr start = nullptr;
    xmlDocPtr input = TreeWire::decode(r.source, &start);
    xmlDocPtr sheet = TreeWire::decode(r.sheet);
    if (!input || !sheet) {
        if (input)
            xmlFreeDoc(input);
        if (sheet)
            xmlFreeDoc(sheet);
        job.exit = Exit::BadRequest;
        return;
    }
    if (!r.sourceUrl.isEmpty())
        input->URL = xmlStrdup(reinterpret_cast<const xmlChar*>(QFile::encodeName(r.sourceUrl).constData()));
    if (!r.sheetUrl.isEmpty())
        sheet->URL = xmlStrdup(reinterpret_cast<const xmlChar*>(QFile::encodeName(r.sheetUrl).constData()));
    quint64 ran = 0;
    const qint64 pauseAt = r.pauseAt;
    const auto onInstruction = [&ran, pauseAt](quint64 count) {
        ran = count + 1;
        if (pauseAt > 0 && count == quint64(pauseAt)) {
            writeAll(2, "paused\n", 7);
            for (;;)
                ::pause();
        }
    };
    try {
        const QByteArray out =
            XsltApply::run(sheet, input, start,
                           r.output == XsltRequest::Output::Tree ? XsltApply::Output::Tree : XsltApply::Output::Text,
                           [&r] { boundMemory(r.memoryLimit); }, onInstruction);
        const QByteArray done = "done " + QByteArray::number(ran) + '\n';
        writeAll(2, done.constData(), done.size());
        job.exit = writeAll(1, out.constData(), out.size()) ? Exit::Done : Exit::Failed;
    } catch (const DomError& e) {
        fail(e.hresult(), e.description());
        job.exit = Exit::Failed;
    } catch (const std::bad_alloc&) {
        job.exit = Exit::OutOfMemory;
    }
    // The trees go with the process.
}

void* runThread(void* job)
{
    run(*static_cast<Job*>(job));
    return nullptr;
}

} // namespace

int main()
{
    LibxmlMemory::endProcessWhenExhausted(0, endOnExhaustion);
    std::set_new_handler([] { endWith(Exit::OutOfMemory); });
    widenPipes();
    Job job;
    // The request's trees are views of these bytes, which live as long as the process.
    const QByteArray all = readAll(0);
    if (!XsltRequest::decode(all, job.request))
        return int(Exit::BadRequest);
    LibxmlMemory::endProcessWhenExhausted(job.request.blockLimit, endOnExhaustion);
    SystemCatalog::setOwnCopies(job.request.ownCopies);
    global::ensureInitialized();
    // One heap for both threads: a second arena would reserve its own address space.
    mallopt(M_ARENA_MAX, 1);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStackBytes);
    pthread_t thread;
    if (pthread_create(&thread, &attr, runThread, &job) != 0)
        return int(Exit::OutOfMemory);
    pthread_join(thread, nullptr);
    // Nothing to tidy: the process ends here, without running the libraries' clean-up.
    endWith(job.exit);
}
