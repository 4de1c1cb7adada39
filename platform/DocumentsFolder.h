#pragma once
// The user's documents folder, where the program keeps the files it writes for the user.

#include <string>

// What "xdg-user-dir DOCUMENTS" prints, started with an argument vector (never a shell).
// When the tool is missing, fails, prints no absolute path or prints the home folder itself
// (its answer when no documents folder is configured): "$HOME/Documents". No trailing slash.
// Empty only when neither the tool nor HOME gives a folder.
std::string GetDocumentsFolder();
