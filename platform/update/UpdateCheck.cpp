/*
 * Downloads a small file over HTTP and turns the outcome into one CheckResult. start() resets the
 * run's state and calls sendRequest(), which ties the reply's signals to the slots; a redirect
 * goes through followRedirect() back to sendRequest(). fail() wraps an error and calls finish(),
 * which also takes the parsed answer, sets done_, drops the reply and emits the signal. deadline_
 * spans all hops, while reply_ and receivedData_ belong to the current one. checkNow() adds a
 * local event loop for callers that block.
 */
#include "platform/update/UpdateCheck.h"

#include "platform/Log.h"
#include "platform/update/VersionFile.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace update {
namespace {

bool isLoopbackHost(const QString &host) {
    const QHostAddress ip(host);
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 ||
           (!ip.isNull() && ip.isLoopback());
}

} // namespace

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), deadline_(new QTimer(this)) {
    deadline_->setSingleShot(true);
    // A server that sends a byte now and then never trips the transfer timeout: the deadline
    // ends the check all the same.
    connect(deadline_, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("no complete answer from %1 within %2 s (%3 bytes received)")
                 .arg(lastAddress_.host())
                 .arg(deadlineMs_ / 1000.0)
                 .arg(receivedData_.size()));
    });
}

UpdateCheck::~UpdateCheck() {
    // abort() can emit finished() at once, so the reply is disconnected first; otherwise
    // didFinishLoading() would run on an object being destroyed.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

bool UpdateCheck::isAllowedAddress(const QUrl &address, QString *error) {
    auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!address.isValid() || address.host().isEmpty())
        return refuse(QStringLiteral("not a web address: %1").arg(address.toString()));
    const QString scheme = address.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme == u"http") {
        if (isLoopbackHost(address.host()))
            return true;
        return refuse(QStringLiteral("plain http is refused for %1").arg(address.host()));
    }
    return refuse(QStringLiteral("only https addresses are fetched, not %1").arg(address.scheme()));
}

void UpdateCheck::start(const QUrl &address, const QString &currentVersion) {
    if (reply_) {
        Log::line(QStringLiteral("update check already running"));
        return;
    }
    // done_ stays true after a finished run; left so, finish() would return early and the new run
    // would never report.
    done_ = false;
    lastAddress_ = address;
    redirects_ = 0;
    currentVersion_ = currentVersion;
    receivedData_.clear();
    // Started once per check and not again in sendRequest(), so redirects share one time budget.
    deadline_->start(deadlineMs_);
    QString reason;
    if (!isAllowedAddress(address, &reason)) {
        // Reported from the event loop, as a download's failure would be.
        QTimer::singleShot(0, this, [this, reason] { fail(reason); });
        return;
    }
    sendRequest(address);
}

void UpdateCheck::sendRequest(const QUrl &address) {
    // A loopback address is this machine: never sent through a proxy from the environment.
    network_->setProxy(isLoopbackHost(address.host()) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                      : QNetworkProxy(QNetworkProxy::DefaultProxy));
    QNetworkRequest request(address);
    // Redirects are followed here, not by Qt, so that each target is checked before anything is
    // sent to it (followRedirect).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    receivedData_.clear();
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &UpdateCheck::didReceiveResponse);
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateCheck::didReceiveData);
    connect(reply_, &QNetworkReply::finished, this, &UpdateCheck::didFinishLoading);
}

// Other 3xx statuses, such as 304, end as a plain failure in didFinishLoading(). Without an HTTP
// answer the status reads as 0, which is no redirect either.
bool UpdateCheck::isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The no-less-safe rule: a redirect never goes from https to plain http, and its target passes
// the same address rule as the first request; at most kMaxRedirects are followed.
void UpdateCheck::followRedirect() {
    const QUrl location = reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (location.isEmpty()) {
        fail(QStringLiteral("the server sent a redirect without a target"));
        return;
    }
    const QUrl target = reply_->url().resolved(location);
    // Counts before comparing: with a limit of 3, the third redirect gives 3 > 3 and goes on, the
    // fourth gives 4 > 3 and fails.
    if (++redirects_ > kMaxRedirects) {
        fail(QStringLiteral("too many redirects (more than %1)").arg(kMaxRedirects));
        return;
    }
    QString reason;
    if (!isAllowedAddress(target, &reason)) {
        fail(QStringLiteral("redirect refused: %1").arg(reason));
        return;
    }
    // isAllowedAddress() accepts plain http on a loopback host, so a step there from https has to
    // be caught separately. Going from http to https passes.
    if (lastAddress_.scheme().toLower() == u"https" && target.scheme().toLower() != u"https") {
        fail(QStringLiteral("redirect refused: %1 is less safe than %2")
                 .arg(target.toString(), lastAddress_.toString()));
        return;
    }
    lastAddress_ = target;
    // This runs inside the old reply's finished() signal, so that object may only be deleted
    // later. Its connections are cut first, so no late signal from it mixes with the next request.
    QNetworkReply *previous = reply_.data();
    reply_ = nullptr;
    previous->disconnect(this);
    previous->deleteLater();
    sendRequest(target);
}

void UpdateCheck::didReceiveResponse() {
    if (!reply_)
        return;
    if (isRedirect(reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()))
        return; // the body of a redirect is not the version file
    // A new response (after a redirect) starts the bytes afresh.
    receivedData_.clear();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Gives up early when the announced length is too big. A missing header is no failure, as
    // didReceiveData() counts the real bytes.
    if (length.isValid() && length.toLongLong() > kMaxVersionFileBytes)
        fail(QStringLiteral("the version file is larger than %1 KiB")
                 .arg(kMaxVersionFileBytes / 1024));
}

void UpdateCheck::didReceiveData() {
    if (!reply_)
        return;
    if (isRedirect(reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())) {
        reply_->readAll();
        return;
    }
    // Asks for one byte more than still fits, so an oversized body is noticed without being
    // collected whole: with 65536 bytes held it requests 1, and getting it makes 65537, over the
    // limit. Exactly 65536 passes.
    const QByteArray chunk = reply_->read(kMaxVersionFileBytes + 1 - receivedData_.size());
    receivedData_.append(chunk);
    if (receivedData_.size() > kMaxVersionFileBytes || reply_->bytesAvailable() > 0)
        fail(QStringLiteral("the version file is larger than %1 KiB")
                 .arg(kMaxVersionFileBytes / 1024));
}

void UpdateCheck::didFinishLoading() {
    if (!reply_ || done_)
        return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer came. With an answer, the status checks below go first,
    // because Qt also reports a 404 as an error.
    if (reply_->error() != QNetworkReply::NoError && status == 0) {
        Log::line(QStringLiteral("Connection failed! Error - %1 %2")
                      .arg(reply_->errorString(), reply_->url().toString()));
        // Qt reports its transfer timeout as a cancelled operation; only the timeout cancels here.
        const bool timedOut = reply_->error() == QNetworkReply::OperationCanceledError ||
                              reply_->error() == QNetworkReply::TimeoutError;
        fail(timedOut ? QStringLiteral("no answer from %1 within %2 s")
                            .arg(reply_->url().host())
                            .arg(transferTimeoutMs_ / 1000.0)
                      : reply_->errorString());
        return;
    }
    if (isRedirect(status)) {
        followRedirect();
        return;
    }
    if (status != 200) {
        fail(QStringLiteral("the server answered %1 %2")
                 .arg(status)
                 .arg(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                 .trimmed());
        return;
    }
    // A 200 answer can still break off midway; its partial bytes must not reach the parser.
    if (reply_->error() != QNetworkReply::NoError) {
        fail(reply_->errorString());
        return;
    }
    // Picks up bytes still unread when finished() came. They can exceed the limit and end the
    // check, hence the look at done_.
    didReceiveData();
    if (done_)
        return;
    QString reason;
    const std::optional<VersionFile> file = parseVersionFile(receivedData_, &reason);
    if (!file) {
        fail(reason);
        return;
    }
    CheckResult result;
    result.checked = true;
    result.currentVersion = currentVersion_;
    result.latestVersion = file->latestVersion;
    result.releaseNotes = file->releaseNotes;
    result.newer = isNewerVersion(file->latestVersion, currentVersion_);
    finish(result);
}

void UpdateCheck::fail(const QString &reason) {
    CheckResult result;
    result.error = reason;
    result.currentVersion = currentVersion_;
    finish(result);
}

void UpdateCheck::finish(CheckResult result) {
    if (done_)
        return;
    done_ = true;
    deadline_->stop();
    receivedData_.clear();
    if (QNetworkReply *reply = reply_.data()) {
        // Cleared and disconnected before abort(), which may emit finished() synchronously and
        // re-enter didFinishLoading().
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Emitted last, once the state is settled: isRunning() is already false for a receiver.
    emit finished(result);
}

CheckResult checkNow(const QUrl &address, const QString &currentVersion) {
    UpdateCheck check;
    QEventLoop loop;
    CheckResult outcome;
    // start() reports even a refused address through the event loop, so quit() cannot come before
    // exec(), where it would be lost and leave the loop waiting.
    QObject::connect(&check, &UpdateCheck::finished, &loop, [&](const CheckResult &result) {
        outcome = result;
        loop.quit();
    });
    check.start(address, currentVersion);
    loop.exec();
    return outcome;
}

} // namespace update
