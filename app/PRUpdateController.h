#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class DefaultsStore;
class Workspace;
class QLabel;
class QPlainTextEdit;
class QWidget;
namespace update {
class UpdateCheck;
struct CheckResult;
} // namespace update

// The update check the user asks for from the Help menu: fetches the version file, then offers
// the newer version in the update window (release notes as plain text) or, for a check the user
// asked for, says in a second window that this version is the latest. Nothing is installed: the
// download button opens the product's web page. A failed check is reported once.
class PRUpdateController : public QObject {
    Q_OBJECT
public:
    PRUpdateController(DefaultsStore &defaults, std::shared_ptr<Workspace> workspace,
                       QWidget *windowParent, QObject *parent = nullptr);
    ~PRUpdateController() override;

    // Starts the download of the version file; the windows follow when it has been read.
    void checkServerVersion();
    // True when `first` is a later version than `second`.
    static bool CompareOneStringwithTwoString(const QString &first, const QString &second);

    void ClickGoDownloadAction();
    void ClickNotNowAction();
    void ClickOkAction();
    void hidUpdateWindow();
    bool isChecking() const;

    QString currentVersion;
    QString lastestVersion;
    QString whatsnewString;
    bool checkUpdate = false;

    QDialog *updateWindow = nullptr;
    QLabel *newversionlab = nullptr;
    QLabel *currentversionlab = nullptr;
    QPlainTextEdit *whatsnewContentView = nullptr;
    QLabel *bottomImageView = nullptr;
    QDialog *noUpdateWindow = nullptr;
    QLabel *noUpdateText = nullptr;

    // Shows "Could not check for updates: <reason>"; a message box unless replaced (tests).
    std::function<void(const QString &message)> reportFailure;

signals:
    // After each check's windows (or failure report) have been shown.
    void checkFinished();

private:
    void connectionDidFinishLoading(const update::CheckResult &result);
    void buildWindows(QWidget *parent);

    DefaultsStore &defaults_;
    std::shared_ptr<Workspace> workspace_;
    update::UpdateCheck *connect_ = nullptr;
    QPointer<QDialog> ownedUpdateWindow_;
    QPointer<QDialog> ownedNoUpdateWindow_;
};
