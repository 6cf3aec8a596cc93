/*
 * Shows a dialog in which a typed pattern is tried against the names of the given files, one
 * preview row per file, and passes the parsed pattern to the `save` callback. A change of the
 * pattern text and a new file list both lead to refresh(), which rebuilds the preview and leaves
 * the parse result in parsed_. Save uses that stored result instead of parsing again, so the
 * callback gets the pattern the preview last showed. No file is written here.
 */
#include "app/TagsFromNameWindow.h"

#include "platform/Localization.h"

#include <QBrush>
#include <QColor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TagsFromNameWindow::TagsFromNameWindow(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("tagsFromNameWindow"));
    setWindowTitle(tr("Tags from File Names"));
    resize(760, 440);
    auto *layout = new QVBoxLayout(this);
    // Only %1 is a place marker for arg(). %{title} has no digit after its percent sign, so it
    // reaches the reader as typed.
    auto *intro = new QLabel(
        tr("Fields are filled from each file's name (without its extension); a \"/\" takes in "
           "the folders. Tokens: %1, or %{title} and the other plain names.")
            .arg(tools::nameTokenNames().join(QStringLiteral(" "))),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    pattern_ = new QLineEdit(this);
    pattern_->setObjectName(QStringLiteral("tagsPatternField"));
    pattern_->setPlaceholderText(QStringLiteral("{Track} - {Artist} - {Title}"));
    pattern_->setClearButtonEnabled(true);
    layout->addWidget(pattern_);
    preview_ = new QTreeWidget(this);
    preview_->setObjectName(QStringLiteral("tagsPreview"));
    preview_->setRootIsDecorated(false);
    preview_->setAlternatingRowColors(true);
    preview_->setTextElideMode(Qt::ElideMiddle);
    layout->addWidget(preview_, 1);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("tagsSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    saveButton_ = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    saveButton_->setObjectName(QStringLiteral("tagsSaveButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // accept() comes first, so the dialog is already closed when the callback runs. The callback
    // gets a reference to parsed_, which the next refresh() replaces, so it must copy the pattern
    // if it needs it for longer.
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        if (!parsed_)
            return;
        accept();
        if (save)
            save(*parsed_);
    });
    connect(pattern_, &QLineEdit::textChanged, this, &TagsFromNameWindow::refresh);
    // Has to follow the creation of all the widgets, because refresh() uses the tree, the summary
    // and the Save button. It puts up the starting hint and disables Save.
    refresh();
}

void TagsFromNameWindow::setFiles(const QList<IKImageItemPtr> &files) {
    files_ = files;
    refresh();
}

void TagsFromNameWindow::refresh() {
    // Every file's values as the pattern reads them, before anything is written.
    preview_->clear();
    QString error;
    // An empty field is not treated as a bad pattern: parsing is skipped, `error` stays empty, and
    // the summary shows the hint instead.
    parsed_ = pattern_->text().isEmpty() ? std::nullopt
                                         : tools::parseNamePattern(pattern_->text(), &error);
    QStringList headers{tr("File")};
    // Column 0 holds the file name and each field of the pattern adds one column in pattern order,
    // so three fields make four columns.
    if (parsed_)
        for (metadata::MetadataField field : parsed_->fields)
            headers << tr(metadata::factsOf(field).label);
    preview_->setColumnCount(int(headers.size()));
    preview_->setHeaderLabels(headers);
    int matched = 0;
    for (const IKImageItemPtr &file : files_) {
        auto *row = new QTreeWidgetItem(preview_);
        row->setText(0, file->fileName());
        row->setToolTip(0, QDir::toNativeSeparators(file->filePath()));
        if (!parsed_)
            continue;
        // The whole path goes in, not just the name, because a "/" in the pattern takes in the
        // folders.
        const auto fields = tools::fieldsFromName(*parsed_, file->filePath());
        if (!fields) {
            row->setText(1, tr("does not match: nothing is written"));
            row->setForeground(1, QBrush(QColor(0xe0, 0x6c, 0x5c)));
            continue;
        }
        ++matched;
        // Field i goes to column i + 1, in step with the headers built above.
        for (qsizetype i = 0; i < parsed_->fields.size(); ++i)
            row->setText(int(i) + 1, fields->value(parsed_->fields[i]));
    }
    preview_->header()->setSectionResizeMode(QHeaderView::Interactive);
    preview_->setColumnWidth(0, 260);
    if (!error.isEmpty())
        summary_->setText(error);
    else if (!parsed_)
        summary_->setText(tr("Type a pattern to see every file's values."));
    else
        summary_->setText(tr("%1 of %2 names match; the others are left as they are.")
                              .arg(matched)
                              .arg(files_.size()));
    // Needs both a parsed pattern and at least one matching name. With 3 of 5 names matching, Save
    // is enabled.
    saveButton_->setEnabled(parsed_ && matched > 0);
}
