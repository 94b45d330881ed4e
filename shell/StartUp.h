// Library start-up and shut-down of the application shell: the folders the
// system works in, and the windows that live from the library's start-up to
// FreeAll (the main window, which is never shown and owns every model window,
// the settings stores and the environment options).
#pragma once

class TMainFrm;
class TSettingsStoreHolder;

// The start-up windows; nullptr before start-up and after FreeAll.
extern TMainFrm* MainFrm;
extern TSettingsStoreHolder* SettingsStoreHolder;

// Sets the folder and file names (user data, temporary, documents, tables,
// projects, docking schemes) and creates the missing folders. Runs at unit
// start-up.
void SetApplicationFolders();
// Creates the start-up windows in their order, owned by the application
// object: the main window, the settings stores, the environment options
// (which read the stores), the graphs of the series table and of the two
// governors' schedules. Windows that exist already are kept.
void CreateStartupWindows();
// Frees the start-up windows in the shut-down order: the power turbine
// governor's, the governor's and the series table's graphs, the environment options,
// the settings stores, the main window (with its model windows). An exception
// passes on; the windows freed before it stay freed.
void FreeStartupWindows();
