#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace image {

// The properties of one XMP packet (a sidecar file's text, or a block taken from a file), read
// by Exiv2's XMP toolkit: the RDF is parsed as RDF, so a property written as an attribute
// (<rdf:Description photoshop:DateCreated="..."/>) reads the same as one written as an element,
// entities (&amp;) are decoded, and the items of an rdf:Alt, rdf:Bag or rdf:Seq are values of
// their own rather than markup. Keys are Exiv2's ("Xmp.dc.title", "Xmp.exif.GPSLatitude").
class XmpPacket {
public:
    // None, with `error` set, when the text is no XMP the toolkit can parse. An empty packet is
    // refused as well: it holds nothing to read.
    static std::optional<XmpPacket> decode(const QByteArray &text, QString *error = nullptr);

    bool contains(const QString &key) const { return values_.contains(key); }
    // The text of a simple property; for a language alternative its "x-default" entry (else its
    // first); for an array its first item. Empty when the packet does not have it.
    QString text(const QString &key) const;
    // Every item of an array (bag, sequence or alternative) in packet order; a simple property
    // is one item. Empty items are left out.
    QStringList items(const QString &key) const;
    QStringList keys() const { return values_.keys(); }

private:
    // Per key: the texts in order, the preferred one first for language alternatives.
    QHash<QString, QStringList> values_;
};

} // namespace image
