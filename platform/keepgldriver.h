#pragma once
// Keeps the GL driver mapped until the process ends. Mesa's driver loses a
// little memory when a window context goes, and a driver unloaded at
// eglTerminate would leave leak reports that cannot name it. Call once a
// context has loaded the driver; it only marks what is already loaded.
void KeepGlDriverMapped();
