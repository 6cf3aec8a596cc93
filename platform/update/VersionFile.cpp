/*
 * Turns downloaded bytes into a VersionFile, compares versions and picks the address to download
 * from. parseVersionFile() works from the outside in: property list, dictionary, text entries,
 * then the version's form and the notes' size. The first broken rule ends it with a reason, so a
 * caller gets a complete value or none.
 */
#include "platform/update/VersionFile.h"

#include "platform/DefaultsStore.h"
#include "platform/plist/PropertyList.h"

#include <QRegularExpression>
#include <QVariantMap>
#include <QVersionNumber>

namespace update {
namespace {

std::optional<QString> textEntry(const QVariantMap &map, const char *key, QString *error) {
    const auto found = map.constFind(QLatin1String(key));
    if (found == map.constEnd()) {
        if (error)
            *error = QStringLiteral("the version file has no \"%1\"").arg(QLatin1String(key));
        return std::nullopt;
    }
    // Checks the stored type instead of converting, since toString() would quietly turn a number
    // such as 1.2 into text.
    if (found->typeId() != QMetaType::QString) {
        if (error)
            *error =
                QStringLiteral("\"%1\" in the version file is not a text").arg(QLatin1String(key));
        return std::nullopt;
    }
    return found->toString();
}

} // namespace

// Six digits at most keep each number well within an int for QVersionNumber. "1.2b" and
// "1.2.3.4.5" do not match.
bool isPlainVersion(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,6}){0,3}$"));
    return pattern.match(text).hasMatch();
}

bool isNewerVersion(const QString &candidate, const QString &current) {
    if (!isPlainVersion(candidate) || !isPlainVersion(current))
        return false;
    // QVersionNumber compares segment by segment and treats missing segments as 0.
    return QVersionNumber::compare(QVersionNumber::fromString(candidate),
                                   QVersionNumber::fromString(current)) > 0;
}

std::optional<VersionFile> parseVersionFile(const QByteArray &bytes, QString *error) {
    QString reason;
    const std::optional<QVariant> root = plist::read(bytes, &reason, kMaxVersionFileBytes);
    if (!root) {
        if (error)
            *error = QStringLiteral("the version file is not readable: %1").arg(reason);
        return std::nullopt;
    }
    if (root->typeId() != QMetaType::QVariantMap) {
        if (error)
            *error = QStringLiteral("the version file is not a dictionary");
        return std::nullopt;
    }
    const QVariantMap map = root->toMap();
    // The key must match letter for letter; with another spelling the lookup fails and the file is
    // rejected.
    const std::optional<QString> version = textEntry(map, "lastestVersion", error);
    if (!version)
        return std::nullopt;
    // A version file without release notes still announces its version, with empty notes.
    const std::optional<QString> notes = map.contains(QStringLiteral("WhatsNew"))
                                             ? textEntry(map, "WhatsNew", error)
                                             : std::optional<QString>(QString());
    if (!notes)
        return std::nullopt;
    if (!isPlainVersion(*version)) {
        // Quotes at most 40 characters, so a long bad value cannot flood the message.
        if (error)
            *error = QStringLiteral("the version file names no valid version (\"%1\")")
                         .arg(version->left(40));
        return std::nullopt;
    }
    // Measured in UTF-8 bytes, not characters: 6000 characters of three bytes each make 18000,
    // over the limit of 16384.
    if (notes->toUtf8().size() > kMaxReleaseNotesBytes) {
        if (error)
            *error = QStringLiteral("the release notes are longer than %1 KiB")
                         .arg(kMaxReleaseNotesBytes / 1024);
        return std::nullopt;
    }
    VersionFile file;
    file.latestVersion = *version;
    file.releaseNotes = *notes;
    file.releaseNotes.replace(QLatin1Char('*'), QLatin1Char('\n'));
    return file;
}

QString versionFileAddress(const DefaultsStore &store) {
    const QString fromEnvironment = qEnvironmentVariable(VersionFileAddressVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // An empty stored address counts as unset and gives way to the default.
    const QString stored = store.stringForKey(QLatin1String(VersionFileAddressKey));
    return stored.isEmpty() ? QLatin1String(DefaultVersionFileAddress) : stored;
}

} // namespace update
