/*
 * Converts property lists between libplist's node trees and QVariant values, in memory or in
 * files. Input passes a size limit and a scan of the raw bytes before libplist parses it; toQt
 * then copies the tree into Qt containers, so nothing returned points into libplist's memory.
 * Output takes the opposite way: fromQt builds a tree, toXml serialises it, and writeXmlFile puts
 * the bytes on disk. Reading accepts binary lists as well as XML, but writing produces XML. A
 * failure at any depth abandons the whole conversion, with the reason passed up through the
 * optional error pointer.
 */
#include "platform/plist/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QTimeZone>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace plist {
namespace {

// Freeing a node frees everything below it, so a Node may hold a root or an item not yet attached,
// but never a child that its container still owns.
struct NodeDeleter {
    void operator()(void *node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// For iterators and key texts, which libplist allocates with malloc and leaves to the caller to
// free.
struct MallocDeleter {
    void operator()(void *p) const { std::free(p); }
};

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime &referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// Returns false so that bool functions can fail in one statement; those returning an optional or a
// Node call it and then return their own empty value. A null `error` just drops the reason.
bool fail(QString *error, const QString &reason) {
    if (error)
        *error = reason;
    return false;
}

// ---- reading ----

// libplist aborts the process (an assertion in plist_get_key_val) when a dictionary key holds a
// NUL character, so lists whose texts could carry one are refused before libplist sees them.
// Binary lists: every string object (ASCII or UTF-16) is looked at through the offset table; a
// table this walk cannot follow is refused as well, so that nothing it skipped reaches libplist.
enum class BinaryScan { Clean, HoldsNul, Broken };

// Goes through the offset table in order instead of following references from the top object, so
// strings that no container refers to are checked too and circular references cannot trap it.
BinaryScan scanBinaryStrings(const QByteArray &bytes) {
    const auto size = quint64(bytes.size());
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    // Eight header bytes plus the 32-byte trailer; below that the trailer pointer would lie before
    // the buffer.
    if (size < 8 + 32)
        return BinaryScan::Broken;
    // The trailer: 6 unused bytes, offset width, reference width, object count, top object,
    // offset table position.
    const uchar *trailer = data + size - 32;
    // Does no bounds check: each caller first makes sure that `width` bytes are there and that the
    // width is at most 8. The bytes 01 02 give 258.
    auto bigEndian = [](const uchar *p, int width) {
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | p[i];
        return value;
    };
    const int offsetWidth = trailer[6];
    const quint64 objects = bigEndian(trailer + 8, 8);
    const quint64 tableOffset = bigEndian(trailer + 24, 8);
    // The order matters: the width test guards the division against zero, and the position test
    // keeps the subtraction from wrapping. Dividing avoids an overflowing product. With 100 bytes,
    // a table at 60 and width 2, at most 20 objects are accepted.
    if (offsetWidth < 1 || offsetWidth > 8 || tableOffset >= size ||
        objects > (size - tableOffset) / quint64(offsetWidth))
        return BinaryScan::Broken;
    for (quint64 i = 0; i < objects; ++i) {
        const quint64 offset =
            bigEndian(data + tableOffset + i * quint64(offsetWidth), offsetWidth);
        if (offset >= size)
            return BinaryScan::Broken;
        const uchar marker = data[offset];
        const int type = marker >> 4;
        // The high four bits are the type and the low four the length: 0x53 is an ASCII string of
        // three characters. Members of arrays and dictionaries have table entries of their own, so
        // containers can be skipped here.
        if (type != 0x5 && type != 0x6)
            continue;
        quint64 count = marker & 0x0f;
        quint64 start = offset + 1;
        // For example 5F 10 14: 0x10 announces a one-byte integer, 0x14 makes the count 20, and
        // the text starts three bytes after the marker. Exponents above 3 would mean integers
        // wider than the 64 bits of `count`.
        if (count == 0x0f) {
            // The length follows as an integer object: 0x1n, then 2^n big-endian bytes.
            if (start >= size || (data[start] >> 4) != 0x1 || (data[start] & 0x0f) > 3)
                return BinaryScan::Broken;
            const int width = 1 << (data[start] & 0x0f);
            if (start + 1 + quint64(width) > size)
                return BinaryScan::Broken;
            count = bigEndian(data + start + 1, width);
            start += 1 + quint64(width);
        }
        // UTF-16 strings count two-byte units, not bytes. `start` is at most `size` on either path
        // to this point, so the subtraction below cannot wrap.
        const quint64 unit = type == 0x6 ? 2 : 1;
        if (count > (size - start) / unit)
            return BinaryScan::Broken;
        for (quint64 k = 0; k < count; ++k) {
            const uchar *p = data + start + k * unit;
            // In UTF-16 a single zero byte is normal: "A" is 00 41. Only a unit with both bytes
            // zero is a NUL.
            if (p[0] == 0 && (unit == 1 || p[1] == 0))
                return BinaryScan::HoldsNul;
        }
    }
    return BinaryScan::Clean;
}

// XML lists: a NUL byte, or a character reference to NUL (&#0; &#x0;).
bool xmlHoldsNul(const QByteArray &bytes) {
    // Latin-1 turns each byte into one character, so the search works whatever the encoding of the
    // other text. "&#00;" and "&#x0;" match, "&#10;" does not.
    static const QRegularExpression nulReference(QStringLiteral("&#([xX]0+|0+);"));
    return bytes.contains('\0') || nulReference.match(QString::fromLatin1(bytes)).hasMatch();
}

// Recursive copy of a node that stays owned by the root in `read`. `out` is set only on success,
// so a failing child discards the containers built around it, and the depth limit bounds the use
// of the stack.
bool toQt(plist_t node, int depth, QVariant *out, QString *error) {
    if (depth > kMaxDepth)
        return fail(error, QStringLiteral("property list nested deeper than %1").arg(kMaxDepth));
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter rawIter = nullptr;
        plist_dict_new_iter(node, &rawIter);
        const std::unique_ptr<void, MallocDeleter> iter(rawIter);
        if (!iter)
            return fail(error, QStringLiteral("cannot walk a dictionary"));
        for (;;) {
            char *rawKey = nullptr;
            plist_t value = nullptr;
            // The key is a copy for us to free, while the value still belongs to the dictionary. A
            // null value marks the end of the walk.
            plist_dict_next_item(node, iter.get(), &rawKey, &value);
            const std::unique_ptr<char, MallocDeleter> key(rawKey);
            if (!value)
                break;
            if (!key)
                return fail(error, QStringLiteral("dictionary entry without a key"));
            QVariant converted;
            if (!toQt(value, depth + 1, &converted, error))
                return false;
            // The map sorts by key, so the order of the source's entries is lost; of two equal
            // keys the later value stays.
            map.insert(QString::fromUtf8(key.get()), converted);
        }
        *out = map;
        return true;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        list.reserve(size);
        for (uint32_t i = 0; i < size; ++i) {
            plist_t item = plist_array_get_item(node, i);
            if (!item)
                return fail(error, QStringLiteral("array item %1 is missing").arg(i));
            QVariant converted;
            if (!toQt(item, depth + 1, &converted, error))
                return false;
            list.append(converted);
        }
        *out = list;
        return true;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // The pointer leads into the node itself; fromUtf8 makes the copy that outlives the tree.
        const char *text = plist_get_string_ptr(node, &length);
        if (!text || length > uint64_t(std::numeric_limits<qsizetype>::max()))
            return fail(error, QStringLiteral("unreadable string"));
        *out = QString::fromUtf8(text, qsizetype(length));
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        *out = value != 0;
        return true;
    }
    case PLIST_UINT: {
        // libplist keeps every integer in 64 bits; negative values are their two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        *out = static_cast<qint64>(value);
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        *out = value;
        return true;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *data = plist_get_data_ptr(node, &length);
        // Empty data are valid, so a null pointer is an error only together with a length above
        // zero.
        if (length > uint64_t(std::numeric_limits<qsizetype>::max()) || (!data && length))
            return fail(error, QStringLiteral("unreadable data"));
        *out = QByteArray(data, qsizetype(length));
        return true;
    }
    case PLIST_DATE: {
        // QDateTime resolves milliseconds, so anything finer is cut off: 250700 microseconds
        // become 250 ms.
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        *out = referenceDate().addSecs(seconds).addMSecs(microseconds / 1000);
        return true;
    }
    // Types without a counterpart here, such as the UID nodes of keyed archives, fail the whole
    // read instead of being left out.
    default:
        return fail(error, QStringLiteral("unsupported property-list value type"));
    }
}

// ---- writing ----

Node fromQt(const QVariant &value, int depth, QString *error) {
    // Counterpart of toQt with the same depth count. An empty Node means failure; containers begun
    // on the way are freed by their own Node, along with the items already attached.
    if (depth > kMaxDepth) {
        fail(error, QStringLiteral("value nested deeper than %1").arg(kMaxDepth));
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        Node dict(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // The key is handed over as a C string, which ends at the first NUL: "a", NUL, "b"
            // would be stored under "a" and could collide with a real key "a".
            if (it.key().contains(QChar(0))) {
                fail(error, QStringLiteral("a key holds a NUL character"));
                return {};
            }
            Node item = fromQt(it.value(), depth + 1, error);
            if (!item)
                return {};
            // From here the dictionary owns the item, hence the release; keeping it in the Node as
            // well would free it twice.
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), item.release());
        }
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Node array(plist_new_array());
        // toList also converts a QStringList, so both kinds are written as the same array and read
        // back as a QVariantList.
        for (const QVariant &element : value.toList()) {
            Node item = fromQt(element, depth + 1, error);
            if (!item)
                return {};
            plist_array_append_item(array.get(), item.release());
        }
        return array;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        // A C string cannot carry NUL: refuse rather than write a shortened text.
        if (text.contains(QChar(0))) {
            fail(error, QStringLiteral("a string holds a NUL character"));
            return {};
        }
        return Node(plist_new_string(text.toUtf8().constData()));
    }
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Node(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong number = value.toULongLong();
        // toQt reads integers back as signed, so 9223372036854775807 is the largest that survives;
        // one more would return as a negative number.
        if (number > qulonglong(std::numeric_limits<qint64>::max())) {
            fail(error, QStringLiteral("integer %1 is too large").arg(number));
            return {};
        }
        return Node(plist_new_uint(number));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Node(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            fail(error, QStringLiteral("invalid date"));
            return {};
        }
        const qint64 ms = referenceDate().msecsTo(date);
        qint64 seconds = ms / 1000;
        qint64 remainder = ms % 1000;
        // Division truncates towards zero, so dates before 2001 can leave a negative remainder.
        // 1500 ms before the reference gives -1 s and -500 ms, which becomes -2 s and +500 ms.
        if (remainder < 0) {
            seconds -= 1;
            remainder += 1000;
        }
        // Seconds are stored in 32 signed bits, about 68 years either side of 2001. The test
        // follows the adjustment above, which can lower the value by one.
        if (seconds < std::numeric_limits<int32_t>::min() ||
            seconds > std::numeric_limits<int32_t>::max()) {
            fail(error, QStringLiteral("date %1 is out of range").arg(date.toString(Qt::ISODate)));
            return {};
        }
        return Node(plist_new_date(int32_t(seconds), int32_t(remainder * 1000)));
    }
    // An empty QVariant ends up here too, as property lists have no null; it has no type name,
    // hence "(none)". One such value inside a map fails the whole write.
    default:
        fail(error, QStringLiteral("cannot write a value of type %1")
                        .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name()
                                                                         : "(none)")));
        return {};
    }
}

} // namespace

std::optional<QVariant> read(const QByteArray &bytes, QString *error, qint64 maxBytes) {
    // libplist takes the length as 32 bits, so a higher limit from the caller is lowered to keep
    // the cast below from cutting the size.
    maxBytes = std::min<qint64>(maxBytes, std::numeric_limits<uint32_t>::max());
    if (bytes.isEmpty()) {
        fail(error, QStringLiteral("empty property list"));
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        fail(error, QStringLiteral("property list larger than %1 bytes").arg(maxBytes));
        return std::nullopt;
    }
    const BinaryScan scan = bytes.startsWith("bplist00")
                                ? scanBinaryStrings(bytes)
                                : (xmlHoldsNul(bytes) ? BinaryScan::HoldsNul : BinaryScan::Clean);
    if (scan == BinaryScan::Broken) {
        fail(error, QStringLiteral("not a property list (damaged binary offset table)"));
        return std::nullopt;
    }
    if (scan == BinaryScan::HoldsNul) {
        fail(error, QStringLiteral("a text in the property list holds a NUL character"));
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &raw);
    // Success is judged by whether a tree came back. It is freed on return, after toQt has copied
    // out its contents.
    const Node root(raw);
    if (!root) {
        fail(error, QStringLiteral("not a property list"));
        return std::nullopt;
    }
    QVariant value;
    if (!toQt(root.get(), 0, &value, error))
        return std::nullopt;
    return value;
}

std::optional<QVariant> readFile(const QString &path, QString *error, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // One byte more than allowed tells a file that is too large from one that fits exactly.
    const QByteArray bytes = file.read(maxBytes + 1);
    // The read above has no failure result of its own; without this check an I/O error would pass
    // for an empty or shortened list.
    if (file.error() != QFileDevice::NoError) {
        fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return read(bytes, error, maxBytes);
}

std::optional<QByteArray> toXml(const QVariant &root, QString *error) {
    const Node node = fromQt(root, 0, error);
    if (!node)
        return std::nullopt;
    char *raw = nullptr;
    uint32_t length = 0;
    plist_to_xml(node.get(), &raw, &length);
    if (!raw) {
        fail(error, QStringLiteral("the property list could not be written"));
        return std::nullopt;
    }
    // The text is copied first because the buffer belongs to libplist and has to go back through
    // its own free function.
    QByteArray xml(raw, qsizetype(length));
    plist_to_xml_free(raw);
    return xml;
}

bool writeXmlFile(const QString &path, const QVariant &root, QString *error) {
    // Conversion comes before the file is opened, so a value that cannot be written leaves an
    // existing file alone.
    const std::optional<QByteArray> xml = toXml(root, error);
    if (!xml)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // QSaveFile writes to a temporary file that replaces the target only on commit. A short write
    // skips the commit, and the old content stays.
    if (file.write(*xml) != xml->size() || !file.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace plist
