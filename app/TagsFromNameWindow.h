#pragma once

#include "core/IKImageItem.h"
#include "tools/TagsFromName.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The window that fills fields from file names: a pattern of field tokens, a preview of every
// selected file's values (and of the names the pattern does not match) before anything is
// written, and Save, which hands the pattern on.
class TagsFromNameWindow : public QDialog {
    Q_OBJECT
public:
    explicit TagsFromNameWindow(QWidget *parent = nullptr);

    // The files the preview shows, in list order.
    void setFiles(const QList<IKImageItemPtr> &files);
    // Called by Save with the pattern as it stands.
    std::function<void(const tools::NamePattern &)> save;

    QLineEdit *patternField() const { return pattern_; }
    QTreeWidget *preview() const { return preview_; }
    QPushButton *saveButton() const { return saveButton_; }
    QLabel *summary() const { return summary_; }

private:
    void refresh();

    QLineEdit *pattern_ = nullptr;
    QTreeWidget *preview_ = nullptr;
    QLabel *summary_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QList<IKImageItemPtr> files_;
    std::optional<tools::NamePattern> parsed_;
};
