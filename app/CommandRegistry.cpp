/*
 * Keeps the commands in a map by id: adding an id again replaces its command, and running one
 * looks it up once.
 */
#include "app/CommandRegistry.h"

void CommandRegistry::add(const QString &id, Command command) {
    commands_[id] = std::move(command);
}

bool CommandRegistry::contains(const QString &id) const {
    return commands_.count(id) != 0;
}

bool CommandRegistry::run(const QString &id, QAction *sender) const {
    const auto found = commands_.find(id);
    if (found == commands_.end())
        return false;
    found->second(sender);
    return true;
}
