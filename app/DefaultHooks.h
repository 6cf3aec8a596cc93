#pragma once

class AppDelegate;

// The modal parts as the desktop shows them: alerts, folder and file choosers, menus, quit.
void installDefaultHooks(AppDelegate &delegate);
