#pragma once
// The main window's menus. Each function registers the commands of one menu with the container
// and fills the menu with them, in menu order; a new command is one class in its menu's file and
// one line in its function.

#include <QString>

class QMenu;
class TCommandContainer;
class TMainForm;

void AddFileMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu);
// The file types File > Open offers (Qt's filter form).
QString OpenFileFilter();
void AddEditMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu);
// The package commands of the File, View and Options menus.
void AddPackageFileCommands(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddPackageViewCommands(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddPackageOptionCommands(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddViewMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddToolMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddOptionsMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu);
// The Window menu also lists the open windows after its commands.
void AddWindowMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddHelpMenu(TMainForm& main, TCommandContainer& commands, QMenu& menu);
// The register's items of the File, View and Options menus.
void AddRegisterFileItems(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddRegisterViewItems(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddRegisterOptionItems(TMainForm& main, TCommandContainer& commands, QMenu& menu);
void AddStatusCodesItem(TMainForm& main, TCommandContainer& commands, QMenu& menu);
