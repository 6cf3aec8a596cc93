/*
 * Builds the folder tree that the camera tests open as a device. makeCard asks first whether test
 * pictures can be made, fills in the paths of the Card, then creates folders, photos, movie and
 * notes in that order, and returns at the first step that fails. A failure can leave a filled-in
 * Card and part of the tree behind, so callers go by the return value.
 */
#include "tests/camera/CameraFixture.h"

#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace camerafixtures {

bool makeCard(const QString &parent, Card &card, QString *why) {
    if (!photofixtures::canMake(QStringLiteral("jpg"), why))
        return false;
    card.root = QDir(parent).filePath(QStringLiteral("card"));
    card.port = QStringLiteral("disk:") + card.root;
    const QDir root(card.root);
    if (!root.mkpath(QStringLiteral("DCIM/100ACME")) || !root.mkpath(QStringLiteral("DCIM/101ACME"))) {
        *why = QStringLiteral("cannot make the card's folders");
        return false;
    }
    card.first = root.filePath(QStringLiteral("DCIM/100ACME/IMG_0001.JPG"));
    card.second = root.filePath(QStringLiteral("DCIM/101ACME/IMG_0001.JPG"));
    card.movie = root.filePath(QStringLiteral("DCIM/101ACME/MVI_0002.MOV"));
    // The second picture is drawn in other colours, so its bytes differ and a hash tells which of
    // the two same-named photos was downloaded.
    if (!photofixtures::makePicture(card.first) ||
        !photofixtures::makePicture(card.second, QStringLiteral("green-yellow")) ||
        !photofixtures::exiftoolWrite(
            card.first, {QStringLiteral("-GPSLatitude=33.86"), QStringLiteral("-GPSLatitudeRef=S"),
                         QStringLiteral("-GPSLongitude=151.21"),
                         QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-Make=Acme"),
                         QStringLiteral("-DateTimeOriginal=2019:05:06 07:08:09")})) {
        *why = QStringLiteral("cannot draw the card's photos");
        return false;
    }
    // The colour source runs at 25 frames a second by default, so 0.04 seconds is one frame.
    if (!testsupport::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("color=c=blue:s=32x24:d=0.04"),
                              QStringLiteral("-frames:v"), QStringLiteral("1"),
                              QStringLiteral("-f"), QStringLiteral("mov"), card.movie})) {
        *why = QStringLiteral("ffmpeg cannot make the card's movie");
        return false;
    }
    // QFile::write returns -1 on failure, hence the test for a negative count.
    QFile notes(root.filePath(QStringLiteral("DCIM/notes.txt")));
    if (!notes.open(QIODevice::WriteOnly) || notes.write("not a picture\n") < 0) {
        *why = QStringLiteral("cannot write the card's notes");
        return false;
    }
    return true;
}

} // namespace camerafixtures
