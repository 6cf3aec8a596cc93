#include "core/FolderMirror.h"

#include <gtest/gtest.h>

TEST(FolderMirror, TakesOffOnlyTheImportedFoldersParentAsAPath) {
    struct Case {
        const char *source;
        const char *importParent;
        const char *expected;
    };
    const Case cases[] = {
        {"/A/Trips/Day/x.mov", "/A", "/S/Trips/Day/x.mov"},
        {"/A/Trips/Day/x.mov", "/A/", "/S/Trips/Day/x.mov"},
        {"/A//Trips/./Day/x.mov", "/A", "/S/Trips/Day/x.mov"},
        // A folder named like the parent deeper down stays in the mirror.
        {"/A/Trips/A/x.mov", "/A", "/S/Trips/A/x.mov"},
        // A folder imported from the root: the whole tree goes below the storage location.
        {"/Trips/x.mov", "/", "/S/Trips/x.mov"},
        {"/Trips/Day/x.mov", "//", "/S/Trips/Day/x.mov"},
        // A string prefix that is no path prefix, a source outside the import, the parent itself.
        {"/AB/y.mov", "/A", ""},
        {"/B/x.mov", "/A", ""},
        {"/A", "/A", ""},
        {"/A/../B/x.mov", "/A", ""},
        // No import recorded.
        {"/A/x.mov", "", ""},
        // Each component stays one component under the storage location.
        {"/A/a\\b/line\nbreak.mov", "/A", "/S/a_b/line_break.mov"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FolderMirror::mirroredPath(QString::fromUtf8(c.source), QStringLiteral("/S"),
                                             QString::fromUtf8(c.importParent)),
                  QString::fromUtf8(c.expected))
            << c.source << " under " << c.importParent;
    // The root as the storage location gives no doubled separator.
    EXPECT_EQ(FolderMirror::mirroredPath(QStringLiteral("/A/T/x.mov"), QStringLiteral("/"),
                                         QStringLiteral("/A")),
              QStringLiteral("/T/x.mov"));
}
