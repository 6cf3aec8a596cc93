#pragma once

#include <QString>

#include <functional>
#include <map>

class QAbstractButton;
class QAction;
class QMenu;
class QObject;
struct MainWindowUi;

// The commands this build has, by the ids the menus and buttons use ("SaveMeidaFileChangesAction",
// "CompressSelectedMediaFileAction" ...). Each feature adds its own; a menu item or a picture
// button runs one by id, and an item whose id has no command is shown disabled.
class CommandRegistry {
public:
    // The menu item that ran the command, if any (some commands read its title).
    using Command = std::function<void(QAction *sender)>;

    void add(const QString &id, Command command);
    bool contains(const QString &id) const;
    // Runs the command; false when this build has none of that id.
    bool run(const QString &id, QAction *sender) const;

private:
    std::map<QString, Command> commands_;
};

// The tables that map the window's menus and picture buttons to command ids.
//
// The menu bar and the menus popped under the picture buttons (AppDelegateMenus.cpp): every
// item runs its command through `run`.
using RunCommand = std::function<void(const QString &id, QAction *sender)>;
void buildCommandMenus(MainWindowUi &ui, QObject *context, const RunCommand &run);
// Enables each menu item whose command exists.
void refreshMenuAvailability(const MainWindowUi &ui, const CommandRegistry &commands);

// A press on a picture button (AppDelegateButtons.cpp): its pictures change, and it runs its
// command or pops its menu through `pop` (the menu, the button, and the offset down and right).
using PopMenu = std::function<void(QMenu *menu, QAbstractButton *under, int down, int right)>;
void pressPictureButton(const MainWindowUi &ui, const QObject *button,
                        const std::function<void(const QString &id)> &run, const PopMenu &pop);
// The pointer entering or leaving a picture button with a hover picture.
void hoverPictureButton(const MainWindowUi &ui, const QObject *button, bool entered);
