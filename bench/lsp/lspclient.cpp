// Times the language server as an editor meets it: `initdat lsp` runs as a
// process of its own behind two pipes, the largest generated project (128
// pages assigning all 65,536 V bytes) is written as an export, one page is
// opened and edited over and over, and each edit is timed from the moment
// its didChange is written to the moment the diagnostics of that page come
// back. Hover and completion requests on the edited page are timed the same
// way. The server's resident memory is read from /proc before any project
// is open (its fixed start: code paged in on a page of one line) and after
// the edits.
//
//   lsp_client_bench INITDAT [EDITS]
#include "projectgenerator.h"

#include "workflows/exchange/manifest.h"
#include "workflows/exchange/pagefilename.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Times a language server as an editor would use it. It runs `initdat lsp` as a child process
// behind two pipes and writes a generated project export into a temporary directory. It warms the
// server up on a one-line page, then times the opening of one project page, repeated didChange
// edits until that page's diagnostics arrive, and hover and completion after each edit, reporting
// percentiles and resident memory. Messages use Content-Length framing in both directions, and
// receive is the only code that reads `pending`. The order is fixed: initialize, then its
// response, then initialized before any document; shutdown and exit come before waitpid.
struct Server {
    pid_t pid = -1;
    int in = -1;  // the server's standard input
    int out = -1; // the server's standard output
    // Bytes read from `out` that do not yet make a whole message; kept across receive calls
    // because one read can stop mid-frame or hold several frames.
    QByteArray pending;
};

bool start(const char *initdat, Server *server)
{
    int toServer[2];
    int fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0)
        return false;
    server->pid = fork();
    if (server->pid == 0) {
        // In the child (pid 0) the pipe ends become standard input and output, so the server
        // speaks over them.
        dup2(toServer[0], 0);
        dup2(fromServer[1], 1);
        close(toServer[1]);
        close(fromServer[0]);
        // execl returns only on failure; _exit then ends the child without running the parent's
        // exit handlers.
        execl(initdat, initdat, "lsp", static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent closes its copies of the child's ends; otherwise read on `out` would never see
    // end of file after the server exits, and receive would block forever.
    close(toServer[0]);
    close(fromServer[1]);
    server->in = toServer[1];
    server->out = fromServer[0];
    // fork returns -1 on failure, which this reports as false.
    return server->pid > 0;
}

void send(Server *server, const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // Base-protocol frame, e.g. a 42-byte body gives "Content-Length: 42\r\n\r\n" followed by the
    // body.
    const QByteArray frame =
        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    qint64 done = 0;
    // write may accept only part of the frame, so it loops until all is sent; a failed write drops
    // the rest, and the next wait then sees the server end.
    while (done < frame.size()) {
        const ssize_t n = write(server->in, frame.constData() + done, size_t(frame.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

// The next message from the server; an empty object when it ended.
QJsonObject receive(Server *server)
{
    for (;;) {
        const int end = server->pending.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray header = server->pending.left(end);
            const int colon = header.indexOf(':');
            // Takes the number after the first colon, so it assumes the header holds one field:
            // "Content-Length: 120" gives 120.
            const int length = header.mid(colon + 1).trimmed().toInt();
            // The body must be fully buffered; otherwise more is read and the header is parsed
            // again.
            if (server->pending.size() >= end + 4 + length) {
                const QByteArray body = server->pending.mid(end + 4, length);
                // Drops the consumed frame so the next call starts at the following one.
                server->pending.remove(0, end + 4 + length);
                return QJsonDocument::fromJson(body).object();
            }
        }
        char chunk[65536];
        // Blocks until the server writes; 0 means the server closed its output.
        const ssize_t n = read(server->out, chunk, sizeof chunk);
        if (n <= 0)
            return QJsonObject();
        server->pending.append(chunk, int(n));
    }
}

QJsonObject awaitResponse(Server *server, int id)
{
    for (;;) {
        const QJsonObject message = receive(server);
        // Skips notifications and other responses; a message without an id reads as -1, so -1 must
        // never be used as a request id.
        if (message.isEmpty() || message.value("id").toInt(-1) == id)
            return message;
    }
}

// Waits for the diagnostics of `uri`; their count, or -1 when the server ended.
int awaitDiagnostics(Server *server, const QString &uri)
{
    for (;;) {
        const QJsonObject message = receive(server);
        if (message.isEmpty())
            return -1;
        const QJsonObject params = message.value("params").toObject();
        // Diagnostics for other pages and all other notifications are discarded.
        if (message.value("method").toString() == "textDocument/publishDiagnostics" &&
            params.value("uri").toString() == uri)
            return params.value("diagnostics").toArray().size();
    }
}

long residentKiB(pid_t pid, const char *field)
{
    // Reads a line such as "VmRSS:    12345 kB" and returns 12345; -1 when the file cannot be read
    // or the field is absent.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

qint64 writeExport(const QString &root)
{
    // Writes one file per generated page, symbols.csv with an empty comment column, and the
    // manifest. Returns the bytes of page text and CSV written, not the manifest's, which main
    // uses as the divisor of memory growth; -1 when a file cannot be opened.
    initdat::ExportedProject project;
    project.plcType = QStringLiteral("GENERIC");
    project.plcVersion = QStringLiteral("65536");
    qint64 textBytes = 0;
    QDir().mkpath(root + QStringLiteral("/pages"));
    for (int i = 0; i < projectgenerator::fullPageCount; ++i) {
        initdat::ExportedPage page;
        page.name = QStringLiteral("DATA%1").arg(i + 1);
        page.file = initdat::pageFileName(page.name);
        page.text = projectgenerator::pageText(i);
        QFile file(root + QLatin1Char('/') + page.file);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        textBytes += file.write(page.text.toUtf8());
        project.pages.append(page);
    }
    QString csv = QStringLiteral("name,text,comment\n");
    for (const auto &symbol : projectgenerator::symbols())
        csv += symbol.first + QLatin1Char(',') + symbol.second + QStringLiteral(",\n");
    QFile symbols(root + QStringLiteral("/symbols.csv"));
    QFile manifest(root + QStringLiteral("/initdat-manifest.txt"));
    if (!symbols.open(QIODevice::WriteOnly) || !manifest.open(QIODevice::WriteOnly))
        return -1;
    textBytes += symbols.write(csv.toUtf8());
    manifest.write(initdat::writeManifest(project));
    return textBytes;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Rounded nearest rank on a sorted copy: with 400 values, p 0.99 gives 0.99*399+0.5 = 395.51,
    // so index 395; p 1.0 gives index 399, the maximum.
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values.at(index);
}

QJsonObject request(int id, const QString &method, const QJsonObject &params)
{
    return QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

QJsonObject notification(const QString &method, const QJsonObject &params)
{
    return QJsonObject{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

QJsonObject at(int line, int character)
{
    return QJsonObject{{"line", line}, {"character", character}};
}

void report(const char *what, const std::vector<double> &ms)
{
    std::printf("%-34s n=%-5zu p50 %7.2f ms   p99 %7.2f ms   max %7.2f ms\n", what, ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lsp_client_bench INITDAT [EDITS]\n");
        return 2;
    }
    // Any count given is raised to at least 10; 400 when none is given.
    const int edits = argc > 2 ? std::max(10, std::atoi(argv[2])) : 400;
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/export");
    const qint64 textBytes = writeExport(root);
    Server server;
    if (textBytes < 0 || !start(argv[1], &server))
        return 1;
    send(&server, request(1, "initialize", {{"capabilities", QJsonObject()}}));
    // The initialize response must arrive before initialized is sent.
    awaitResponse(&server, 1);
    send(&server, notification("initialized", {}));
    // The fixed start: a server that has checked, hovered and completed on
    // a page of one line, so that the code of every path is paged in.
    const QString warmPath = dir.path() + QStringLiteral("/warm.txt");
    const QString warmUri = QString::fromUtf8(QUrl::fromLocalFile(warmPath).toEncoded());
    send(&server, notification("textDocument/didOpen",
                               {{"textDocument", QJsonObject{{"uri", warmUri},
                                                             {"languageId", "initdat-page"},
                                                             {"version", 1},
                                                             {"text", "VW0 1, X\n"}}}}));
    // The run expects exactly one diagnostic for the warm-up page; any other count ends it with
    // status 1.
    if (awaitDiagnostics(&server, warmUri) != 1)
        return 1;
    const QJsonObject warmAt{{"textDocument", QJsonObject{{"uri", warmUri}}},
                             {"position", at(0, 1)}};
    send(&server, request(2, "textDocument/hover", warmAt));
    awaitResponse(&server, 2);
    send(&server, request(3, "textDocument/completion", warmAt));
    awaitResponse(&server, 3);
    send(&server,
         notification("textDocument/didClose", {{"textDocument", QJsonObject{{"uri", warmUri}}}}));
    // This wait needs the server to publish diagnostics for the closed URI; it makes sure the
    // close is finished before memory is read.
    awaitDiagnostics(&server, warmUri);
    const long startKiB = residentKiB(server.pid, "VmRSS:");

    // The page named DATA64, opened from its exported file name.
    const int pageIndex = 63;
    const QString path = root + QLatin1Char('/') +
                         initdat::pageFileName(QStringLiteral("DATA%1").arg(pageIndex + 1));
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
    const QString text = projectgenerator::pageText(pageIndex);
    QElapsedTimer timer;
    timer.start();
    send(&server, notification("textDocument/didOpen",
                               {{"textDocument", QJsonObject{{"uri", uri},
                                                             {"languageId", "initdat-page"},
                                                             {"version", 1},
                                                             {"text", text}}}}));
    // A generated page must check clean; any diagnostic ends the run.
    if (awaitDiagnostics(&server, uri) != 0)
        return 1;
    std::printf("open of one page, whole project checked: %.2f ms\n", timer.nsecsElapsed() / 1e6);

    // Each edit puts an unknown name at the start of a value on some line,
    // or takes it away again: every change gives new diagnostics.
    const int lines = int(text.count(QLatin1Char('\n')));
    std::vector<double> changeMs;
    std::vector<double> hoverMs;
    std::vector<double> completionMs;
    int id = 10;
    for (int i = 0; i < edits; ++i) {
        const int line = (i / 2 * 7) % lines;
        const bool breakIt = i % 2 == 0;
        const QJsonObject range{{"start", at(line, 0)}, {"end", at(line, breakIt ? 0 : 1)}};
        const QJsonObject change{{"range", range}, {"text", breakIt ? "X" : ""}};
        timer.restart();
        // Versions continue from the open's 1: 2, 3, 4 and so on.
        send(&server, notification("textDocument/didChange",
                                   {{"textDocument", QJsonObject{{"uri", uri}, {"version", i + 2}}},
                                    {"contentChanges", QJsonArray{change}}}));
        if (awaitDiagnostics(&server, uri) < 0)
            return 1;
        changeMs.push_back(timer.nsecsElapsed() / 1e6);

        // Column 1 lies just after the inserted X on a breaking edit, or on the restored line's
        // second character.
        const QJsonObject where{{"textDocument", QJsonObject{{"uri", uri}}},
                                {"position", at(line, 1)}};
        timer.restart();
        // Request ids start at 11, above the warm-up's 1 to 3.
        send(&server, request(++id, "textDocument/hover", where));
        awaitResponse(&server, id);
        hoverMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        send(&server, request(++id, "textDocument/completion", where));
        awaitResponse(&server, id);
        completionMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const long endKiB = residentKiB(server.pid, "VmRSS:");
    // VmHWM is the peak over the process's life, so it also covers the warm-up and the open.
    const long peakKiB = residentKiB(server.pid, "VmHWM:");
    send(&server, request(++id, "shutdown", {}));
    awaitResponse(&server, id);
    send(&server, notification("exit", {}));
    int status = 0;
    waitpid(server.pid, &status, 0);

    std::printf("project text: %lld bytes in %d pages\n", static_cast<long long>(textBytes),
                projectgenerator::fullPageCount);
    report("didChange -> publishDiagnostics", changeMs);
    report("hover", hoverMs);
    report("completion", completionMs);
    // E.g. start 20,000 KiB, end 60,000 KiB and 10,240,000 text bytes: 40,000*1024/10,240,000 =
    // 4.00x.
    const double growth = double(endKiB - startKiB) * 1024.0 / double(textBytes);
    const double peakGrowth = double(peakKiB - startKiB) * 1024.0 / double(textBytes);
    std::printf("resident: start %ld KiB, after edits %ld KiB, peak %ld KiB\n", startKiB, endKiB,
                peakKiB);
    std::printf("growth over the start: %.2fx the project text (peak %.2fx)\n", growth, peakGrowth);
    std::printf("server exit status: %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
