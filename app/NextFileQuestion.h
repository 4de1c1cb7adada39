#pragma once
// The question a refresh asks before it opens the next file of a numbered series: "Open next
// file in series: " with the file, Yes or No, and "Do not show this dialog again". The frame
// asks through the function installed here (tests install their own answer).

#include <functional>
#include <string>

// Answers true for Yes; sets dontAskAgain when the box was ticked.
using NextFileQuestion = std::function<bool(const std::string& nextFile, bool& dontAskAgain)>;

// The question in force: the installed one, else the program's dialog.
const NextFileQuestion& GetNextFileQuestion();
// Installs a question; an empty one brings the dialog back. Answers the one it replaces.
NextFileQuestion SetNextFileQuestion(NextFileQuestion question);
