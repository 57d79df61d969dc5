#pragma once
// Makes the main window known to the form registry: the start-up opens it by the name "frmMDImain"
// after a good login (FormRegistry::Create) and shows it with its slot ShowMain().

void RegisterMainWindow();
