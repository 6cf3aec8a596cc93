// The property-list service: every value type both ways, binary lists written by an independent
// writer (Python's plistlib), our XML read by that same independent reader, and hostile input.
#include "platform/plist/PropertyList.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A fixed path, independent of PATH. Tests that need it fail rather than skip when it is missing,
// because run() then returns -1 and runPython() expects 0.
const QString kPython = QStringLiteral("/usr/bin/python3");

// The sample that both the round trip and the Python reader use. IndependentReaderSeesOurXml
// spells out several of these values as literal text, so a change here must be made there too.
QVariantMap everyType() {
    QVariantMap nested;
    // Empty containers have no elements to show their kind, so a reader could lose the difference
    // between list and map.
    nested.insert(QStringLiteral("empty list"), QVariantList{});
    nested.insert(QStringLiteral("empty map"), QVariantMap{});
    QVariantMap map;
    // Mixes characters that XML must escape with letters outside ASCII, so both escaping and UTF-8
    // are put to the test.
    map.insert(QStringLiteral("text"), QStringLiteral("Grüße <&> \"quoted\" \u65e5\u672c"));
    map.insert(QStringLiteral("empty text"), QString());
    map.insert(QStringLiteral("integer"), qint64(42));
    map.insert(QStringLiteral("negative"), qint64(-7));
    // 1099511627776, which does not fit in 32 bits.
    map.insert(QStringLiteral("large"), qint64(1) << 40);
    map.insert(QStringLiteral("real"), 2.5);
    map.insert(QStringLiteral("yes"), true);
    map.insert(QStringLiteral("no"), false);
    // The length is given because the data starts with a NUL, where a plain C string would end: 3
    // bytes and the 7 of " binary" make 10.
    map.insert(QStringLiteral("data"), QByteArray("\x00\x01\xff binary", 10));
    // A leap day in UTC with no fraction of a second, as property-list XML stores dates to the
    // second.
    map.insert(QStringLiteral("date"),
               QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), QTimeZone::utc()));
    map.insert(QStringLiteral("list"),
               QVariantList{QStringLiteral("a"), qint64(1), QVariantList{true}});
    map.insert(QStringLiteral("nested"), nested);
    return map;
}

// Returns the raw standard output, which may be binary. A failing script is recorded as a test
// failure but does not stop the caller, so callers check the bytes before they build on them. With
// -c, the first extra argument is sys.argv[1].
QByteArray runPython(const QString &script, const QStringList &arguments = {}) {
    const auto result =
        testsupport::run(kPython, QStringList{QStringLiteral("-c"), script} + arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    return result.out;
}

} // namespace

TEST(PropertyList, EveryTypeSurvivesXmlRoundTrip) {
    QString error;
    const auto xml = plist::toXml(everyType(), &error);
    // The result is dereferenced next, so a failure has to end the test here.
    ASSERT_TRUE(xml) << error.toStdString();
    const auto back = plist::read(*xml, &error);
    ASSERT_TRUE(back) << error.toStdString();
    const QVariantMap map = back->toMap();
    const QVariantMap expected = everyType();
    // Comparing the sorted key lists first catches lost and extra keys; the loop below alone would
    // not notice an extra one.
    ASSERT_EQ(map.keys(), expected.keys());
    for (const QString &key : expected.keys())
        EXPECT_EQ(map.value(key), expected.value(key)) << key.toStdString();
    // Integers come back as 64-bit integers, texts as texts: the types are kept, not guessed.
    EXPECT_EQ(map.value(QStringLiteral("integer")).typeId(), QMetaType::LongLong);
    // Checked apart from the values because QVariant compares different numeric types by value, so
    // 42 as a double would still equal 42 as an integer.
    EXPECT_EQ(map.value(QStringLiteral("text")).typeId(), QMetaType::QString);
}

TEST(PropertyList, IndependentReaderSeesOurXml) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.plist"));
    QString error;
    ASSERT_TRUE(plist::writeXmlFile(path, everyType(), &error)) << error.toStdString();
    // Python prints each value in its own notation, which makes the types visible: True is a
    // boolean and 1 an integer.
    const QByteArray out = runPython(
        QStringLiteral("import plistlib,sys\n"
                       "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                       "print(d['text']); print(d['negative'], d['large'], d['real'], d['yes']);"
                       "print(d['data'].hex()); print(d['date'].isoformat());"
                       "print(d['list'])"),
        {path});
    // In the hex line, 0001ff is the start of the data and 2062696e617279 is " binary". The date
    // has no zone suffix because plistlib returns it without one.
    EXPECT_EQ(QString::fromUtf8(out),
              QStringLiteral("Grüße <&> \"quoted\" \u65e5\u672c\n-7 1099511627776 2.5 True\n"
                             "0001ff2062696e617279\n2024-02-29T13:14:15\n['a', 1, [True]]\n"));
    // No temporary file is left beside the list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.plist")});
}

TEST(PropertyList, ReadsBinaryListsFromIndependentWriter) {
    // The doubled backslashes leave the escapes for Python to resolve. The bytes go through
    // sys.stdout.buffer, since print would write them as text.
    const QByteArray binary = runPython(QStringLiteral(
        "import plistlib,sys,datetime\n"
        "d={'text':'h\\u00e9llo','n':-3,'big':2**40,'r':0.25,'b':True,'data':b'\\x00\\x02',"
        "'date':datetime.datetime(2030,1,2,3,4,5),'list':['x',{'k':'v'}]}\n"
        "sys.stdout.buffer.write(plistlib.dumps(d,fmt=plistlib.FMT_BINARY))"));
    // Makes sure the input really is binary; otherwise the checks below could pass through the XML
    // reader.
    ASSERT_TRUE(binary.startsWith("bplist00"));
    QString error;
    const auto value = plist::read(binary, &error);
    ASSERT_TRUE(value) << error.toStdString();
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map.value(QStringLiteral("text")).toString(), QStringLiteral("h\u00e9llo"));
    EXPECT_EQ(map.value(QStringLiteral("n")).toLongLong(), -3);
    EXPECT_EQ(map.value(QStringLiteral("big")).toLongLong(), qint64(1) << 40);
    EXPECT_EQ(map.value(QStringLiteral("r")).toDouble(), 0.25);
    EXPECT_EQ(map.value(QStringLiteral("b")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("data")).toByteArray(), QByteArray("\x00\x02", 2));
    // Python wrote a date without a zone, and it must be read as UTC, not as local time.
    EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime(),
              QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    const QVariantList list = map.value(QStringLiteral("list")).toList();
    // Guards the list[1] below, which must not be reached with a shorter list.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toMap().value(QStringLiteral("k")).toString(), QStringLiteral("v"));
}

TEST(PropertyList, RefusesHostileInput) {
    // 5000 levels at 7 and 8 bytes a pair come to 75,000 bytes. The depth is what gets refused
    // only as long as the default size limit lies above that.
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    for (int i = 0; i < 5000; ++i)
        deep += "</array>";
    const QByteArray good = *plist::toXml(QVariantMap{{QStringLiteral("k"), 1}});
    QByteArray badTable = runPython(QStringLiteral(
        "import plistlib,sys\n"
        "sys.stdout.buffer.write(plistlib.dumps({'k':'v'},fmt=plistlib.FMT_BINARY))"));
    // Shows that the list is readable before it is damaged, so the refusal below is due to the
    // damage alone.
    ASSERT_TRUE(plist::read(badTable));
    // The last 8 bytes of a binary list hold the position of its offset table. All ones point far
    // past the end of the data.
    badTable.replace(badTable.size() - 8, 8, QByteArray(8, '\xff'));
    struct Case {
        const char *what;
        QByteArray bytes;
        qint64 maxBytes;
    };
    // Each row breaks one thing. The size row sets the limit one byte below the length of a valid
    // list, the closest value that must fail.
    const Case kCases[] = {
        {"empty", QByteArray(), plist::kDefaultMaxBytes},
        {"text that is no list", "hello, world", plist::kDefaultMaxBytes},
        {"binary header only", "bplist00", plist::kDefaultMaxBytes},
        {"binary offset table past the end", badTable, plist::kDefaultMaxBytes},
        {"truncated xml", good.left(good.size() / 2), plist::kDefaultMaxBytes},
        {"larger than allowed", good, good.size() - 1},
        {"nested too deep", "<plist version=\"1.0\">" + deep + "</plist>", plist::kDefaultMaxBytes},
    };
    for (const Case &c : kCases) {
        QString error;
        EXPECT_FALSE(plist::read(c.bytes, &error, c.maxBytes)) << c.what;
        // A refusal without a message fails too, as callers have nothing else to tell the user.
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // The other side of the limit: a list of exactly the allowed size is read. It also shows that
    // the error pointer may be null.
    EXPECT_TRUE(plist::read(good, nullptr, good.size()));
}

// libplist aborts the whole program on a dictionary key that holds NUL; such lists are refused
// before it sees them (found by fuzz/plist).
TEST(PropertyList, RefusesKeysWithNulInsteadOfAborting) {
    // Binary lists store a key in ASCII when they can and in UTF-16 otherwise. The "é" in the
    // second list forces the UTF-16 form, so both encodings of a NUL are covered.
    const QByteArray ascii = runPython(QStringLiteral(
        "import plistlib,sys\n"
        "sys.stdout.buffer.write(plistlib.dumps({'a\\x00b':1},fmt=plistlib.FMT_BINARY))"));
    const QByteArray utf16 = runPython(QStringLiteral(
        "import plistlib,sys\n"
        "sys.stdout.buffer.write(plistlib.dumps({'\\u00e9\\x00':1},fmt=plistlib.FMT_BINARY))"));
    // In XML the NUL hides in a character reference, here decimal and in the next list
    // hexadecimal, so a search for a zero byte would miss it.
    const QByteArray xml = "<plist version=\"1.0\"><dict><key>a&#0;b</key><integer>1</integer>"
                           "</dict></plist>";
    const QByteArray xmlHex = "<plist version=\"1.0\"><dict><key>a&#x00;</key><true/>"
                              "</dict></plist>";
    for (const QByteArray &bytes : {ascii, utf16, xml, xmlHex}) {
        QString error;
        EXPECT_FALSE(plist::read(bytes, &error)) << bytes.toHex().constData();
        // The word NUL proves that the key check refused the list, and not some other parse error.
        EXPECT_TRUE(error.contains(QStringLiteral("NUL"))) << error.toStdString();
    }
    // A key with an ordinary escape still reads.
    const auto fine = plist::read("<plist version=\"1.0\"><dict><key>a&#65;</key><true/>"
                                  "</dict></plist>");
    ASSERT_TRUE(fine);
    EXPECT_TRUE(fine->toMap().contains(QStringLiteral("aA")));
}

TEST(PropertyList, RefusesValuesItCannotWrite) {
    struct Case {
        const char *what;
        QVariant value;
    };
    // The integer is 9223372036854775808, one more than a signed 64-bit value can hold. In the
    // last row the 1 is fine and only the point is not: one bad element refuses the whole list.
    const Case kCases[] = {
        {"no value", QVariant()},
        {"a point", QPoint(1, 2)},
        {"NUL in text", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))},
        {"integer past 64 bits signed", QVariant(quint64(1) << 63)},
        {"invalid date", QDateTime()},
        {"date out of range", QDateTime(QDate(2200, 1, 1), QTime(0, 0), QTimeZone::utc())},
        {"bad value inside a list", QVariantList{1, QPoint()}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.plist"));
    // Every value goes through both ways out, and the file variant is also called without an error
    // pointer.
    for (const Case &c : kCases) {
        QString error;
        EXPECT_FALSE(plist::toXml(c.value, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_FALSE(plist::writeXmlFile(path, c.value)) << c.what;
    }
    // A refused write leaves nothing behind, not even a temporary file.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(PropertyList, ReadFileKeepsToItsLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.plist"));
    ASSERT_TRUE(plist::writeXmlFile(path, QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
    // The limit is inclusive: the exact file size is accepted, and one byte less is refused with a
    // message that names the size as the reason.
    const qint64 size = QFileInfo(path).size();
    EXPECT_TRUE(plist::readFile(path, nullptr, size));
    QString error;
    EXPECT_FALSE(plist::readFile(path, &error, size - 1));
    EXPECT_TRUE(error.contains(QStringLiteral("larger"))) << error.toStdString();
    // A missing file is an ordinary failure with an empty result.
    EXPECT_FALSE(plist::readFile(dir.filePath(QStringLiteral("missing.plist")), &error));
}
