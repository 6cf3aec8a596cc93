// The rename window: the custom-text mode and the metadata mode, each under its radio button,
// the token, position and date pop-ups, an example of the first selected file's new name, and
// Cancel and Rename.
#include "app/MainWindowBuilder.h"
#include "app/MainWindowUi.h"
#include "platform/Localization.h"
#include "ui/PRCustomeWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

namespace {

// Sets the object name and returns the same pointer with its concrete type, so a control can be
// created, named and stored in its outlet in one expression. Style-sheet selectors and findChild
// match on these names, so a renamed control silently loses its rule or its lookup.
template <typename Widget> Widget *named(Widget *widget, const char *outlet) {
    widget->setObjectName(QString::fromLatin1(outlet));
    return widget;
}

// A caption is enabled and disabled with the control it names, so that the mode not in use
// reads as resting.
class FollowEnabled : public QObject {
public:
    // The filter is a child of the follower, so the two are deleted together and follower_ stays
    // valid while events arrive. The state is copied once here because EnabledChange reports later
    // changes only.
    FollowEnabled(QWidget *follower, QWidget *control) : QObject(follower), follower_(follower) {
        control->installEventFilter(this);
        follower->setEnabled(control->isEnabled());
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Qt sends EnabledChange after the switch, so isEnabled() already gives the new state. The
        // cast holds because the filter is installed on a QWidget only.
        if (event->type() == QEvent::EnabledChange)
            follower_->setEnabled(static_cast<QWidget *>(watched)->isEnabled());
        // Returning false lets the event go on to the control, which still has to redraw itself.
        return false;
    }

private:
    QWidget *follower_;
};

// The control must exist before its caption, and the caller places the returned label. Captions
// share one object name so that a single pair of style rules covers them.
QLabel *caption(QWidget *parent, const QString &text, QWidget *control) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("renameCaption"));
    new FollowEnabled(label, control);
    return label;
}

} // namespace

void buildRenameWindow(MainWindowUi &ui) {
    // The dialog belongs to this unique_ptr and is also a child of the main window, so it has to
    // be released before the main window is destroyed. The raw pointers stored in ui below own
    // nothing: their widgets go with the dialog.
    ui.renameWindow = std::make_unique<QDialog>(ui.mainWindow.get(), Qt::Dialog);
    QDialog &window = *ui.renameWindow;
    window.setObjectName(QStringLiteral("renameWindow"));
    window.setWindowTitle(tr("Rename Files"));
    window.setMinimumWidth(620);
    // Check boxes and radio buttons draw their boxes from the palette: dark boxes with light
    // marks, as the window's other controls are, and dimmer when disabled.
    QPalette palette = window.palette();
    // Active and Inactive get the same colours, so the window looks the same when the focus moves
    // to the table beside it.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, QColor(0x12, 0x13, 0x15));
        palette.setColor(group, QPalette::Text, QColor(0xff, 0xff, 0xff));
        palette.setColor(group, QPalette::WindowText, QColor(0xe4, 0xe6, 0xeb));
        palette.setColor(group, QPalette::Window, QColor(0x1d, 0x1e, 0x22));
        palette.setColor(group, QPalette::Highlight, QColor(0x3d, 0x8b, 0xfd));
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x1d, 0x1e, 0x22));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6b, 0x70, 0x7b));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6b, 0x70, 0x7b));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6b, 0x70, 0x7b));
    window.setPalette(palette);
    // A radio indicator keeps its outer size when checked: 13 + 2 × 1 = 15 pixels unchecked, 7 + 2
    // × 4 = 15 checked. Change width and border together, or the button's text shifts. The
    // caption's own disabled rule wins over the general QLabel:disabled one because it names the
    // object.
    window.setStyleSheet(QStringLiteral(
        "QLabel#renameCaption { color: #9da1aa; }"
        "QLabel#renameCaption:disabled { color: #5a5e67; }"
        "QRadioButton::indicator { width: 13px; height: 13px; border-radius: 7px;"
        " border: 1px solid #4a4d55; background: #121315; }"
        "QRadioButton::indicator:checked { width: 7px; height: 7px; border: 4px solid #3d8bfd;"
        " background: #ffffff; }"
        "QCheckBox:disabled, QRadioButton:disabled, QLabel:disabled { color: #6b707b; }"
        "QComboBox:disabled { color: #6b707b; background: #1d1e22; border-color: #2a2c31; }"
        "QComboBox { combobox-popup: 0; }"
        "QComboBox QAbstractItemView { background: #24262b; border: 1px solid #383b42; padding: "
        "4px;"
        " outline: 0; }"
        "QComboBox QAbstractItemView::item { min-height: 24px; padding: 0 8px; border-radius: 4px; "
        "}"
        "QComboBox QAbstractItemView::item:selected { background: #3d8bfd; color: #ffffff; }"));

    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(24, 20, 24, 18);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // Column 0 indents each mode's controls under its radio button.
    grid->setColumnMinimumWidth(0, 18);
    // Spare width goes to the fields in column 2, while the captions in column 1 keep their
    // natural width.
    grid->setColumnStretch(2, 1);
    // The last item placed in a grid row advances the counter, so a caption is added with plain
    // row before its field uses row++. For example, "Name:" and its field both land in row 1, and
    // the running-number box then takes row 2.
    int row = 0;

    // Radio buttons with the same parent exclude each other by default, so checking this one
    // clears metaFileNameBtn without a button group.
    ui.customerFileNameBtn = named(new QRadioButton(&window), "customerFileNameBtn");
    grid->addWidget(ui.customerFileNameBtn, row++, 0, 1, 4);
    ui.customNamelab = named(new QLineEdit(&window), "customNamelab");
    ui.customNamelab->setPlaceholderText(tr("New file name, without extension"));
    grid->addWidget(caption(&window, tr("Name:"), ui.customNamelab), row, 1);
    grid->addWidget(ui.customNamelab, row++, 2, 1, 2);
    ui.checkStartNumber = named(new QCheckBox(&window), "checkStartNumber");
    ui.checkStartNumber->setText(tr("Add a running number (000001, 000002, \u2026)"));
    grid->addWidget(ui.checkStartNumber, row++, 2, 1, 2);

    auto *rule = new QFrame(&window);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #2c2e34;"));
    grid->addWidget(rule, row++, 0, 1, 4);

    ui.metaFileNameBtn = named(new QRadioButton(&window), "metaFileNameBtn");
    grid->addWidget(ui.metaFileNameBtn, row++, 0, 1, 4);
    ui.filenameFormatstrlab = named(new QLineEdit(&window), "filenameFormatstrlab");
    // This text and the checked keepFileNameBtn below form one resting state, the same pair the
    // controller restores when the window closes or a run finishes. The token stays untranslated
    // because it is template syntax.
    ui.filenameFormatstrlab->setText(QStringLiteral("{Existing File Name}"));
    grid->addWidget(caption(&window, tr("Template:"), ui.filenameFormatstrlab), row, 1);
    grid->addWidget(ui.filenameFormatstrlab, row++, 2, 1, 2);

    ui.addTagsButton = named(new QComboBox(&window), "addTagsButton");
    ui.tagpostionButton = named(new QComboBox(&window), "tagpostionButton");
    // A nested row keeps both pop-ups and the "at" between them in one grid cell, and its final
    // stretch holds them to the left.
    auto *insertRow = new QHBoxLayout;
    insertRow->setSpacing(8);
    insertRow->addWidget(ui.addTagsButton);
    insertRow->addWidget(caption(&window, tr("at"), ui.tagpostionButton));
    insertRow->addWidget(ui.tagpostionButton);
    insertRow->addStretch(1);
    grid->addWidget(caption(&window, tr("Insert:"), ui.addTagsButton), row, 1);
    grid->addLayout(insertRow, row++, 2, 1, 2);

    ui.renameDateFormatBtn = named(new QComboBox(&window), "renameDateFormatBtn");
    grid->addWidget(caption(&window, tr("Camera date:"), ui.renameDateFormatBtn), row, 1);
    // The alignment keeps the pop-up at its natural width; without it, the pop-up would fill the
    // stretching column.
    grid->addWidget(ui.renameDateFormatBtn, row++, 2, Qt::AlignLeft);

    ui.keepFileNameBtn = named(new QCheckBox(&window), "keepFileNameBtn");
    ui.keepFileNameBtn->setChecked(true);
    ui.replaceInvaidStrBtn = named(new QCheckBox(&window), "replaceInvaidStrBtn");
    ui.seqNumBtn = named(new QCheckBox(&window), "seqNumBtn");
    for (QAbstractButton *box : {ui.keepFileNameBtn, ui.replaceInvaidStrBtn, ui.seqNumBtn})
        grid->addWidget(box, row++, 2, 1, 2);

    // The third radio of the group: both modes clear it and nothing reads it, so it is not shown.
    ui.keepCurrentFileNameBtn = named(new QRadioButton(&window), "keepCurrentFileNameBtn");
    // Left exclusive, this button would join the two mode buttons as their sibling, and checking
    // it would clear the chosen mode.
    ui.keepCurrentFileNameBtn->setAutoExclusive(false);
    ui.keepCurrentFileNameBtn->hide();

    grid->setRowMinimumHeight(row++, 4);
    // No outlet holds this label: the controller's showPreview looks it up by this name and
    // returns without showing anything if it isn't found.
    auto *example = named(new QLabel(&window), "renamePreview");
    example->setWordWrap(true);
    // File names are shown literally, even when they contain angle brackets that could pass for
    // markup, and the line breaks between plan entries are kept.
    example->setTextFormat(Qt::PlainText);
    example->setMinimumHeight(36);
    example->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The plan lists every selected file: it scrolls rather than growing the window.
    auto *plan = new QScrollArea(&window);
    // The scroll area takes over the label as its child; findChild on the dialog still reaches it
    // because the search is recursive.
    plan->setWidget(example);
    // The label follows the viewport's width, so long lines wrap, and its height grows with the
    // text. Without this it would keep its old size when the plan changes.
    plan->setWidgetResizable(true);
    plan->setFrameShape(QFrame::NoFrame);
    plan->setMaximumHeight(160);
    grid->addWidget(plan, row++, 0, 1, 4);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = named(new QPushButton(tr("Cancel"), &window), "renameCancelButton");
    auto *rename = named(new QPushButton(tr("Rename"), &window), "renameButton");
    // Dialog buttons are auto-default, so a focused Cancel would take the Enter key. With that
    // off, Enter goes to Rename.
    cancel->setAutoDefault(false);
    rename->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(rename);
    ui.renameCancelButton = cancel;
    ui.renameButton = rename;
    grid->addLayout(buttons, row++, 0, 1, 4);
}
