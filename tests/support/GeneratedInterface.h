#pragma once
// The generated data tree's strings and interface layers in the global
// strings table and controls manager, for tests of the application's
// dialogs and click rows (no device: layers are shown, filled and closed,
// not drawn).

// True when Data/strings.xml and Data/interfaces/interfaces.xml loaded; the
// data folder is set to "Data".
bool LoadGeneratedInterface();
