#pragma once

#include "platform/update/CheckResult.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

namespace update {

// One download of the version file: a single GET on the calling thread's event loop, never
// retried. Only https addresses are fetched (plain http only on loopback hosts, for tests); a
// redirect is followed at most 3 times and only to an address that passes the same rule and is
// no less safe than the one before; the transfer gives up after 15 s without progress, and the
// whole check (redirects included) after 30 s however the bytes trickle in; only a status 200
// answer of at most 64 KiB is read, and nothing is written to disk.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kTransferTimeoutMs = 15000;
    static constexpr int kDeadlineMs = 30000;
    static constexpr int kMaxRedirects = 3;

    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Starts the check; `finished` follows exactly once, also for an address refused at once.
    // A check started while another runs is refused (the running one goes on).
    void start(const QUrl &address, const QString &currentVersion);
    bool isRunning() const { return reply_ != nullptr; }
    // How long a transfer may go without progress (kTransferTimeoutMs unless a test shortens it).
    void setTransferTimeout(int milliseconds) { transferTimeoutMs_ = milliseconds; }
    // How long the whole check may take (kDeadlineMs unless a test shortens it).
    void setDeadline(int milliseconds) { deadlineMs_ = milliseconds; }

    // True for https addresses and for http ones whose host is a loopback address.
    static bool isAllowedAddress(const QUrl &address, QString *error = nullptr);

signals:
    void finished(const update::CheckResult &result);

private:
    void didReceiveResponse();
    void didReceiveData();
    void didFinishLoading();
    void sendRequest(const QUrl &address);
    void followRedirect();
    static bool isRedirect(int status);
    void fail(const QString &reason);
    void finish(CheckResult result);

    QNetworkAccessManager *network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QUrl lastAddress_;
    QString currentVersion_;
    QByteArray receivedData_;
    int redirects_ = 0;
    int transferTimeoutMs_ = kTransferTimeoutMs;
    int deadlineMs_ = kDeadlineMs;
    QTimer *deadline_ = nullptr;
    bool done_ = false;
};

// Runs one check to its end in a local event loop (the command line).
CheckResult checkNow(const QUrl &address, const QString &currentVersion);

} // namespace update
