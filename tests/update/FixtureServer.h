#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>

class QTcpServer;

// A small web server on 127.0.0.1 for the update tests, running on a thread of its own so that
// both in-process checks and a clipharbor-cli child can be answered while the test waits. Each
// path has a canned answer: the whole HTTP response (status line, headers, body).
class FixtureServer {
public:
    FixtureServer();
    ~FixtureServer();

    // Answers `path` with `status` (e.g. "200 OK"), `body` and extra header lines.
    void serve(const QString &path, const QByteArray &status, const QByteArray &body,
               const QByteArray &extraHeaders = {}, bool sendLength = true);
    void redirect(const QString &path, const QByteArray &location);
    // Takes the request for `path` and never answers.
    void stayQuiet(const QString &path);
    // Answers `path` with `body` one byte every `intervalMs`, as a stalling server does.
    void trickle(const QString &path, const QByteArray &body, int intervalMs);
    QUrl url(const QString &path) const;
    int requestCount(const QString &path) const;

    // A version file as the product's site publishes it.
    static QByteArray versionFile(const QString &version, const QString &notes);

private:
    struct Answer {
        QByteArray head;
        QByteArray body;
    };
    void answer(class QTcpSocket *socket);

    QThread thread_;
    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    QHash<QString, Answer> answers_;
    QHash<QString, int> requests_;
    QSet<QString> quiet_;
    QHash<QString, int> trickled_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then closed).
quint16 closedPort();
