/*
 * Runs the panels that pick media files, an import folder or the storage folder, and returns the
 * chosen paths. The two import panels open in the folder startFolder finds and store the parent of
 * what was picked for next time; the storage panel opens at the current location and stores
 * nothing. Cancelling returns an empty result and leaves the stored folder as it was. All three
 * use Qt's own dialog instead of the desktop's, since the style sheet and the access to its views
 * need real Qt widgets.
 */
#include "app/FileDialogs.h"

#include "core/MediaKinds.h"
#include "platform/DefaultsStore.h"
#include "platform/Localization.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStandardPaths>

namespace FileDialogs {
namespace {

// The panel's own look: light text on the window's dark surfaces, so that names stay readable
// whatever the desktop's palette is.
const char *const kPanelStyle =
    "QFileDialog { background: #1d1e22; }"
    "QFileDialog QAbstractItemView { background: #121315; alternate-background-color: #17181b;"
    " color: #e4e6eb; selection-background-color: #2d5fae; selection-color: #ffffff; }"
    "QFileDialog QHeaderView::section { background: #24262b; color: #c9ccd3; border: none;"
    " padding: 4px 6px; }"
    "QFileDialog QLineEdit, QFileDialog QComboBox { background: #121315; color: #e4e6eb; }"
    "QFileDialog QToolButton { background: #2a2c32; border: 1px solid #3a3d44;"
    " border-radius: 4px; padding: 3px; }";

// An open panel that also accepts folders: with files and folders selected, Open takes them
// all instead of entering the folder.
class MediaOpenPanel : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Meaningful once exec has returned Accepted.
    QStringList chosen() const { return chosen_; }

    // Reads the selection from the views first, because the base class would open a selected
    // folder instead of returning it.
    void accept() override {
        QStringList paths;
        for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
            // The dialog also has a sidebar and switches between a list and a detail view. The
            // cast drops views over other models, and the visibility test drops the file view not
            // in use.
            auto *model = qobject_cast<QFileSystemModel *>(view->model());
            if (!model || !view->isVisible() || !view->selectionModel())
                continue;
            for (const QModelIndex &index : view->selectionModel()->selectedRows())
                if (!paths.contains(model->filePath(index)))
                    paths << model->filePath(index);
        }
        const bool hasFolder = std::any_of(paths.cbegin(), paths.cend(),
                                           [](const QString &p) { return QFileInfo(p).isDir(); });
        // With a.mp4 and the folder Clips selected, both are returned. QDialog::accept closes the
        // panel directly, skipping the base class's step into the folder.
        if (hasFolder) {
            chosen_ = paths;
            QDialog::accept();
            return;
        }
        // For files alone the base class also handles typed names, and may keep the panel open.
        // The value stored next is then replaced by a later accept, or ignored on cancel.
        QFileDialog::accept();
        chosen_ = selectedFiles();
    }

private:
    QStringList chosen_;
};

// Stores the parent of the first path: /media/Clips/a.mp4 gives /media/Clips, and the folder
// /media/Clips gives /media.
void remember(DefaultsStore &defaults, const QStringList &paths) {
    if (paths.isEmpty())
        return;
    const QFileInfo first(paths.first());
    defaults.setValue(QLatin1String(LastImportFolderKey), first.absolutePath());
    defaults.sync();
}

} // namespace

// The stored folder may have been deleted or unmounted since, so it counts only if it still
// exists. Then come the movies and music folders, and at last the home folder.
QString startFolder(const DefaultsStore &defaults) {
    const QString remembered = defaults.stringForKey(QLatin1String(LastImportFolderKey));
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    for (const auto location : {QStandardPaths::MoviesLocation, QStandardPaths::MusicLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

QStringList chooseMediaPaths(QWidget *parent, DefaultsStore &defaults) {
    MediaOpenPanel panel(parent, tr("Select videos or audio files to import"),
                         startFolder(defaults));
    panel.setObjectName(QStringLiteral("mediaOpenPanel"));
    // Has to come before the views are looked up below: a native panel would have none to switch
    // to multiple selection.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setStyleSheet(QLatin1String(kPanelStyle));
    const QStringList video = MediaKinds::videoPatterns();
    const QStringList audio = MediaKinds::audioPatterns();
    // The panel opens with the first filter, so both kinds show at once. Qt reads the patterns
    // from the parentheses, so a translation has to keep them around %1.
    panel.setNameFilters({
        tr("Videos and audio files (%1)").arg((video + audio).join(u' ')),
        tr("Videos (%1)").arg(video.join(u' ')),
        tr("Audio files (%1)").arg(audio.join(u' ')),
        tr("All files (*)"),
    });
    panel.setLabelText(QFileDialog::Accept, tr("Import"));
    // Several files and folders at once.
    for (QAbstractItemView *view : panel.findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (panel.exec() != QDialog::Accepted)
        return {};
    const QStringList paths = panel.chosen();
    remember(defaults, paths);
    return paths;
}

QString chooseImportFolder(QWidget *parent, DefaultsStore &defaults) {
    QFileDialog panel(parent, tr("Select a folder to import"), startFolder(defaults));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::Directory);
    // Takes effect in Directory mode only, hence set together with it.
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setStyleSheet(QLatin1String(kPanelStyle));
    panel.setLabelText(QFileDialog::Accept, tr("Import"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    const QString folder = panel.selectedFiles().first();
    // The next panel opens beside the imported folder.
    defaults.setValue(QLatin1String(LastImportFolderKey), QFileInfo(folder).absolutePath());
    defaults.sync();
    return folder;
}

QString chooseStorageFolder(QWidget *parent, const QString &current) {
    // A location that no longer exists falls back to the home folder.
    QFileDialog panel(parent, tr("Choose the storage location"),
                      QFileInfo(current).isDir() ? current : QDir::homePath());
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setStyleSheet(QLatin1String(kPanelStyle));
    panel.setLabelText(QFileDialog::Accept, tr("Choose"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return {};
    return panel.selectedFiles().first();
}

} // namespace FileDialogs
