#pragma once
#include <QString>

namespace kv::ui {

// Opens a file in the program the desktop has for it, and says whether that program really
// started: the desktop's opener is run and its answer awaited for up to `waitMs` (the window
// stays alive meanwhile). An opener that gives up (no program for the file, a program that
// fails to start) is a failure; one still at work when the time is up has handed the file to its
// program, which goes on by itself.
bool openOnDesktop(const QString& path, int waitMs = 3000);

} // namespace kv::ui
