// The new names: templates and records in, names out.
#include "tools/RenameNames.h"
#include "platform/FileDates.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tools;

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Creates no file: the path is made up, and the name tests work from the fields of the record
// alone.
RenameSource record(const QString &fileName) {
    RenameSource s;
    s.fileName = fileName;
    s.filePath = QStringLiteral("/media/") + fileName;
    return s;
}

RenameOptions customText(const QString &text, bool number) {
    RenameOptions o;
    o.mode = RenameMode::CustomText;
    o.customText = text;
    o.appendNumber = number;
    return o;
}

// The defaults leave a date as it stands and do not replace invalid characters. The number is not
// a parameter, so rows that need it set appendNumber themselves.
RenameOptions nameTemplate(const QString &text, CameraDateForm form = CameraDateForm::AsItStands,
                           bool replaceInvalid = false) {
    RenameOptions o;
    o.mode = RenameMode::Template;
    o.nameTemplate = text;
    o.dateForm = form;
    o.replaceInvalidCharacters = replaceInvalid;
    return o;
}

// newBaseName returns a name without extension, so the source's own extension is split off and
// joined on again here. Templates therefore never see it, and its case is kept.
QString nameOf(const RenameSource &source, const RenameOptions &options, int number) {
    return withExtension(newBaseName(source, options, number),
                         splitExtension(source.fileName).extension);
}

} // namespace

TEST(RenameNames, TemplatesAndRecordsGiveTheseNames) {
    RenameSource rock = record(QStringLiteral("a.mp4"));
    rock.title = QStringLiteral("Rock (Live), Part/2");
    RenameSource untitled = record(QStringLiteral("b.mov"));
    RenameSource wide = record(QStringLiteral("c.mov"));
    wide.pixelWidth = 1920;
    wide.pixelHeight = 1080;
    RenameSource talk = record(QStringLiteral("talk.m4v"));
    talk.title = QStringLiteral("Artist Talk");
    talk.artist = QStringLiteral("Mara Keel");
    // The two dates differ on purpose: a result from 2019 shows that the shooting date wins over
    // the creation date.
    RenameSource shot = record(QStringLiteral("IMG_1.MOV"));
    shot.shootDateText = QStringLiteral("2019:05:06 10:11:12");
    shot.createDateText = QStringLiteral("2001:01:01 00:00:00");
    RenameSource created = record(QStringLiteral("d.mp4"));
    created.createDateText = QStringLiteral("2019-05-06 10:11:12 +0000");
    RenameSource tagged = record(QStringLiteral("e.mov"));
    tagged.keywords = QStringLiteral("sea");
    tagged.cameraMake = QStringLiteral("Canon");
    tagged.cameraModel = QStringLiteral("R6");
    tagged.description = QStringLiteral("dawn");
    tagged.copyright = QStringLiteral("CC0");
    RenameSource song = record(QStringLiteral("s.flac"));
    song.genre = QStringLiteral("Jäzz");
    // The disc field holds number and total; only the part before the slash, "2", reaches the
    // name.
    song.disc = QStringLiteral("2/3");
    RenameSource dotted = record(QStringLiteral("clip.final.mov"));
    RenameSource bare = record(QStringLiteral("notes"));
    RenameSource climber = record(QStringLiteral("f.mov"));
    climber.title = QStringLiteral("../../escape");
    RenameSource parent = record(QStringLiteral("g.mov"));
    parent.title = QStringLiteral("..");
    // One of each troublesome character, with ? and the quote side by side. Replacement works
    // character by character, so that pair gives two underscores. Without replacement only the
    // backslash and the tab turn into "_".
    RenameSource odd = record(QStringLiteral("h.mov"));
    odd.title = QStringLiteral("a:b*c?\"d<e>f|g\\h\ti");

    struct Case {
        const char *what;
        RenameSource source;
        RenameOptions options;
        int number;
        const char *name;
    };
    // Worked example: "{Title} {Existing File Name}" on the first record gives "Rock (Live),
    // Part/2 a", and dropping parentheses, comma and slash leaves "Rock Live Part2 a". When a
    // token is empty, the blank it leaves at either end goes too, so "{Title} x" becomes "x". If
    // nothing at all remains, the name is "_".
    const Case cases[] = {
        {"custom text with the number", record(QStringLiteral("a.mov")),
         customText(QStringLiteral("Trip"), true), 1, "Trip000001.mov"},
        {"the extension keeps its case", record(QStringLiteral("c.MOV")),
         customText(QStringLiteral("Trip"), true), 3, "Trip000003.MOV"},
        {"number of seven digits", record(QStringLiteral("a.mov")),
         customText(QStringLiteral("Trip"), true), 1234567, "Trip1234567.mov"},
        {"custom text is not stripped", record(QStringLiteral("a.mov")),
         customText(QStringLiteral("Trip (1), {x}"), false), 1, "Trip (1), {x}.mov"},
        {"no extension, no dot", bare, customText(QStringLiteral("Memo"), false), 1, "Memo"},
        {"the default template keeps the name", dotted, nameTemplate("{Existing File Name}"), 1,
         "clip.final.mov"},
        {"title and file name, stripped", rock, nameTemplate("{Title} {Existing File Name}"), 1,
         "Rock Live Part2 a.mp4"},
        {"a missing title leaves no blank", untitled, nameTemplate("{Title} x"), 1, "x.mov"},
        {"nor at the end", untitled, nameTemplate("x {Title}"), 1, "x.mov"},
        {"the file name after an empty title", untitled,
         [] {
             // With no title the result starts with a blank, which is trimmed before "b"; the
             // number then follows directly, giving "b000013".
             RenameOptions o = nameTemplate("{Title} {Existing File Name}");
             o.appendNumber = true;
             return o;
         }(),
         13, "b000013.mov"},
        {"dimensions", wide, nameTemplate("{Dimensions}"), 1, "1920 x 1080.mov"},
        {"genre and the disc's own number", song,
         nameTemplate("{Disc}-{Genre} {Existing File Name}"), 1, "2-Jäzz s.flac"},
        {"no width, no dimensions", untitled, nameTemplate("{Dimensions}x"), 1, "x.mov"},
        {"a value is never searched again", talk, nameTemplate("{Title}"), 1, "Artist Talk.m4v"},
        {"bare token names stay words", talk, nameTemplate("Artist {Artist} Title"), 1,
         "Artist Mara Keel Title.m4v"},
        {"token names are exact", talk, nameTemplate("{artist}"), 1, "artist.m4v"},
        {"an unknown token loses its braces", talk, nameTemplate("{Album}"), 1, "Album.m4v"},
        {"the other tokens", tagged,
         nameTemplate("{Keywords}-{Camera Make}-{Camera Model}-{Description}-{Copyright}"), 1,
         "sea-Canon-R6-dawn-CC0.mov"},
        {"shooting date first", shot,
         nameTemplate("{Camera Date}", CameraDateForm::YearMonthDayUnderscoresDay), 1,
         "2019_05_06.MOV"},
        {"day first with dotted time", shot,
         nameTemplate("{Camera Date}", CameraDateForm::DayMonthYearUnderscores), 1,
         "06_05_2019 10.11.12.MOV"},
        {"compact month first", shot,
         nameTemplate("{Camera Date}", CameraDateForm::MonthDayYearCompact), 1,
         "05062019 101112.MOV"},
        {"colons stay without the replacement", shot,
         nameTemplate("{Camera Date}", CameraDateForm::MonthDayYearColons), 1,
         "05:06:2019 10:11:12.MOV"},
        {"colons become _ with the replacement", shot,
         nameTemplate("{Camera Date}", CameraDateForm::MonthDayYearColons, true), 1,
         "05_06_2019 10_11_12.MOV"},
        {"created date as it stands", created, nameTemplate("{Camera Date}"), 1,
         "2019-05-06 10:11:12 +0000.mp4"},
        {"created date compact drops the offset", created,
         nameTemplate("{Camera Date}", CameraDateForm::YearMonthDayCompact), 1,
         "20190506 101112.mp4"},
        {"a path-like title stays one name", climber, nameTemplate("{Title}"), 1, "....escape.mov"},
        {"a title of .. is no folder", parent, nameTemplate("{Title}"), 1, "_.mov"},
        {"empty result", untitled, nameTemplate("{Title}"), 1, "_.mov"},
        {"invalid characters replaced", odd,
         nameTemplate("{Title}", CameraDateForm::AsItStands, true), 1, "a_b_c__d_e_f_g_h_i.mov"},
        {"control characters never pass", odd, nameTemplate("{Title}"), 1,
         "a:b*c?\"d<e>f|g_h_i.mov"},
        {"template number", untitled,
         [] {
             // The blank at the end of the template stays because the number comes after it;
             // compare "x {Title}", where nothing follows and the blank is dropped.
             RenameOptions o = nameTemplate("Take ");
             o.appendNumber = true;
             return o;
         }(),
         42, "Take 000042.mov"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's description identifies
    // it. The expected names are read as UTF-8 because one holds an umlaut.
    for (const Case &c : cases)
        EXPECT_EQ(nameOf(c.source, c.options, c.number), QString::fromUtf8(c.name)) << c.what;
}

// The pieces are reordered as text and never parsed as a date. "2019:05:06 10:11:12" splits into
// 2019, 05, 06 and a time; day first with colons gives "06:05:2019 10:11:12". The underscore forms
// join the time with dots, the compact forms drop its separators.
TEST(RenameNames, DateFormsMoveThePiecesAsTheyStand) {
    struct Case {
        const char *source;
        CameraDateForm form;
        const char *text;
    };
    const Case cases[] = {
        {"2019:05:06 10:11:12", CameraDateForm::DayMonthYearColons, "06:05:2019 10:11:12"},
        {"2019:05:06 10:11:12", CameraDateForm::YearMonthDayColons, "2019:05:06 10:11:12"},
        {"2019:05:06 10:11:12", CameraDateForm::YearMonthDayUnderscores, "2019_05_06 10.11.12"},
        {"2019:05:06 10:11:12", CameraDateForm::MonthDayYearUnderscores, "05_06_2019 10.11.12"},
        {"2019:05:06 10:11:12", CameraDateForm::YearMonthDayCompact, "20190506 101112"},
        {"2019:05:06 10:11:12", CameraDateForm::DayMonthYearCompact, "06052019 101112"},
        // Too few parts: kept whole.
        {"2019:05:06", CameraDateForm::YearMonthDayCompact, "2019:05:06"},
        // A time of two pieces is kept as it stands.
        {"2019-05-06 10:11", CameraDateForm::YearMonthDayUnderscores, "2019_05_06 10:11"},
        // A date that does not split into three stands in as date and time.
        {"2019/05/06 10:11:12", CameraDateForm::YearMonthDayColons, "2019/05/06 10:11:12"},
        {"2019/05/06 10:11:12", CameraDateForm::YearMonthDayUnderscoresDay, "2019/05/06 10:11:12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cameraDateText(QString::fromLatin1(c.source), c.form), QLatin1String(c.text))
            << c.source << " " << cameraDateFormTitle(c.form).toStdString();
}

// Titles and forms must convert both ways without loss, so two forms sharing a title, or a title
// that no form answers to, would fail here. The prompt in first place is part of the round trip
// and has a form as well.
TEST(RenameNames, PopUpTitlesNameTheForms) {
    const QStringList titles = cameraDateFormTitles();
    ASSERT_EQ(titles.size(), 11);
    EXPECT_EQ(titles.first(), QStringLiteral("Please Choose Date format"));
    for (const QString &title : titles) {
        const auto form = cameraDateFormNamed(title);
        // ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(form) << title.toStdString();
        EXPECT_EQ(cameraDateFormTitle(*form), title);
    }
    // This title stands for the form that gives the date without the time, as in "2019_05_06" for
    // the shooting date above.
    EXPECT_EQ(cameraDateFormNamed(QStringLiteral("yyyy_mm_dd")),
              CameraDateForm::YearMonthDayUnderscoresDay);
    // An unknown title gives an empty optional instead of falling back to some default form.
    EXPECT_FALSE(cameraDateFormNamed(QStringLiteral("ISO")));
}

TEST(RenameNames, WithoutADateTextTheFilesCreationDateIsUsed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mov"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime created(QDate(2019, 5, 6), QTime(10, 11, 12), QTimeZone::utc());
    // The creation date needs extended attributes on the temporary folder's file system; without
    // them there is nothing to fall back on.
    if (!FileDates::setCreationDate(path, created))
        GTEST_SKIP() << "no user extended attributes here";
    RenameSource source;
    source.filePath = path;
    source.fileName = QStringLiteral("clip.mov");
    // A text that is present but holds no date must not block the fallback: "x" is passed over and
    // the date stored with the file is used.
    source.createDateText = QStringLiteral("x");
    EXPECT_EQ(newBaseName(source, nameTemplate("{Camera Date}"), 1),
              QStringLiteral("2019-05-06 10:11:12 +0000"));
    // The file's date goes through the same rearranging as a text from the metadata. Its pieces
    // are date, time and offset, and the compact form uses the first two, so "+0000" disappears.
    EXPECT_EQ(
        newBaseName(source, nameTemplate("{Camera Date}", CameraDateForm::YearMonthDayCompact), 1),
        QStringLiteral("20190506 101112"));
}

// The check needs only the options, no record, so a bad text can be refused before any file is
// looked at. A set result means refused. A leading blank is accepted, and so is a template whose
// tokens may turn out empty.
TEST(RenameNames, EmptyTextAndSlashesAreRefused) {
    EXPECT_TRUE(refusalOf(customText(QString(), false)));
    EXPECT_TRUE(refusalOf(customText(QStringLiteral("../x"), false)));
    EXPECT_TRUE(refusalOf(nameTemplate("")));
    EXPECT_TRUE(refusalOf(nameTemplate("{Title}/{Artist}")));
    EXPECT_FALSE(refusalOf(customText(QStringLiteral(" x"), false)));
    EXPECT_FALSE(refusalOf(nameTemplate("{Title}")));
}

TEST(RenameNames, ExtensionsSplitAtTheLastDot) {
    struct Case {
        const char *name, *stem, *extension;
    };
    // A dot in first place does not start an extension, so ".profile" is all stem. A dot at the
    // end gives an empty extension and is not kept in the stem, so "a." and "a" split alike.
    const Case cases[] = {{"a.mov", "a", "mov"},
                          {"a.b.MP4", "a.b", "MP4"},
                          {"notes", "notes", ""},
                          {".profile", ".profile", ""},
                          {"a.", "a", ""}};
    for (const Case &c : cases) {
        const NameParts parts = splitExtension(QString::fromLatin1(c.name));
        EXPECT_EQ(parts.stem, QLatin1String(c.stem)) << c.name;
        EXPECT_EQ(parts.extension, QLatin1String(c.extension)) << c.name;
    }
    // Padding fills up to six digits and never cuts: 99999 gains one zero, 100000 is already full,
    // and a longer number such as 1234567 above keeps all its digits.
    EXPECT_EQ(runningNumber(1), QStringLiteral("000001"));
    EXPECT_EQ(runningNumber(99999), QStringLiteral("099999"));
    EXPECT_EQ(runningNumber(100000), QStringLiteral("100000"));
}
