#pragma once

#include <QString>
#include <QTemporaryDir>

// A memory card made in a temporary folder, opened as a camera by libgphoto2's "Directory
// Browse" driver through the port "disk:<folder>":
//   DCIM/100ACME/IMG_0001.JPG   a photo with a GPS position (red-blue)
//   DCIM/101ACME/IMG_0001.JPG   another photo of the same name (green-yellow)
//   DCIM/101ACME/MVI_0002.MOV   a one-frame movie
//   DCIM/notes.txt              no picture: never listed
namespace camerafixtures {

struct Card {
    QString root;   // the card's folder
    QString port;   // "disk:" + root
    QString first;  // local paths of the two photos and the movie
    QString second;
    QString movie;
};

// Makes the card under `parent`; false (with `why`) when a tool is missing.
bool makeCard(const QString &parent, Card &card, QString *why);

} // namespace camerafixtures
