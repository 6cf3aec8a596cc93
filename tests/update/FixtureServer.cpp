/*
 * Serves canned HTTP answers from a thread of its own. The test thread fills the tables through
 * serve, redirect, stayQuiet and trickle, while answer reads them on the server thread, so mutex_
 * guards them on both sides. Each connection collects its request until the headers are complete,
 * gets one answer and is closed, unless its path is a quiet one.
 */
#include "tests/update/FixtureServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

FixtureServer::FixtureServer() {
    thread_.start();
    auto *context = new QObject;
    // The server is created inside the call below, so it and its sockets belong to the server
    // thread, whose event loop delivers their signals.
    context->moveToThread(&thread_);
    QMetaObject::invokeMethod(
        context,
        [this, context] {
            server_ = new QTcpServer(context);
            // Port 0 lets the system pick a free port. The blocking call returns only after port_
            // is set, so url can read it without a lock.
            server_->listen(QHostAddress::LocalHost, 0);
            port_ = server_->serverPort();
            QObject::connect(server_, &QTcpServer::newConnection, server_, [this] {
                while (QTcpSocket *socket = server_->nextPendingConnection()) {
                    auto request = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                     [this, socket, request] {
                                         request->append(socket->readAll());
                                         // A request may arrive in several pieces; the blank line
                                         // marks the end of its headers. A request body is not
                                         // waited for.
                                         if (request->contains("\r\n\r\n")) {
                                             socket->setProperty("request", *request);
                                             answer(socket);
                                         }
                                     });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     &QObject::deleteLater);
                }
            });
            // Deletes the context when the thread ends, and with it the server, which is its
            // child.
            QObject::connect(&thread_, &QThread::finished, context, &QObject::deleteLater);
        },
        Qt::BlockingQueuedConnection);
}

FixtureServer::~FixtureServer() {
    thread_.quit();
    // Waits for the thread to end, so no slot can touch the members while they are destroyed.
    thread_.wait();
}

// Each line in extraHeaders must bring its own line ending, because the blank line that closes the
// headers follows directly. Serving a path again replaces its answer.
void FixtureServer::serve(const QString &path, const QByteArray &status, const QByteArray &body,
                          const QByteArray &extraHeaders, bool sendLength) {
    QByteArray head = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
    // Without a length the client learns the end of the body only from the closed connection.
    if (sendLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += extraHeaders;
    head += "\r\n";
    const QMutexLocker lock(&mutex_);
    answers_[path] = {head, body};
}

void FixtureServer::redirect(const QString &path, const QByteArray &location) {
    serve(path, "302 Found", {}, "Location: " + location + "\r\n");
}

void FixtureServer::stayQuiet(const QString &path) {
    const QMutexLocker lock(&mutex_);
    quiet_.insert(path);
}

void FixtureServer::trickle(const QString &path, const QByteArray &body, int intervalMs) {
    // serve takes the mutex itself, so it has to return before the lock below.
    serve(path, "200 OK", body);
    const QMutexLocker lock(&mutex_);
    trickled_[path] = intervalMs;
}

QUrl FixtureServer::url(const QString &path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

int FixtureServer::requestCount(const QString &path) const {
    const QMutexLocker lock(&mutex_);
    return requests_.value(path);
}

void FixtureServer::answer(QTcpSocket *socket) {
    const QByteArray request = socket->property("request").toByteArray();
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    // The path is the second word of the request line: "GET /slow HTTP/1.1" gives "/slow".
    const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    Answer reply;
    {
        const QMutexLocker lock(&mutex_);
        // Counted before the quiet check, so unanswered and unknown paths count too.
        requests_[path] += 1;
        if (quiet_.contains(path))
            return;
        reply = answers_.value(path, Answer{"HTTP/1.1 404 Not Found\r\nConnection: "
                                            "close\r\nContent-Length: 0\r\n\r\n",
                                            {}});
    }
    int interval = 0;
    {
        const QMutexLocker lock(&mutex_);
        interval = trickled_.value(path);
    }
    socket->write(reply.head);
    if (interval > 0) {
        // As a child of the socket, the timer goes away when the client hangs up.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, reply] {
            // Closes one tick after the last byte: a body of 3 bytes is sent on ticks 1 to 3 and
            // the connection closes on tick 4.
            if (*sent >= reply.body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(reply.body.mid((*sent)++, 1));
        });
        timer->start(interval);
        return;
    }
    socket->write(reply.body);
    // Qt sends the data still waiting to be written before it closes the connection.
    socket->disconnectFromHost();
}

QByteArray FixtureServer::versionFile(const QString &version, const QString &notes) {
    auto escaped = [](const QString &text) { return text.toHtmlEscaped().toUtf8(); };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>lastestVersion</key>\n\t<string>" +
           escaped(version) + "</string>\n\t<key>WhatsNew</key>\n\t<string>" + escaped(notes) +
           "</string>\n</dict>\n</plist>\n";
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before closing, since a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
