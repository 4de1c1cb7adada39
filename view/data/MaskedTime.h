#pragma once
// The time box of Go To Time as a masked edit: the template "__:__:__.___" has nine digit
// places (hours, minutes, seconds, milliseconds) and separators that never move. Keys act on
// the box's text and its selection [from, to) (from == to: the caret before the key) and answer
// the caret after them.

#include <string>

// The template: the digits typed fill its places; a place left open reads as 0.
inline constexpr const char* TimeTemplate = "__:__:__.___";
inline constexpr int TimeTemplateLength = 12;

// The template with the time of day written into it ("13:05:07.045").
std::string FormatMaskedTime(int hour, int minute, int second, int milliseconds);
// Whether position i of the template takes a digit.
bool IsMaskedDigitPlace(int i);
// Opens every digit place in [from, to).
void BlankMaskedPlaces(std::string& text, int from, int to);
// A digit typed: the selection's places are opened and the digit goes to the first digit place
// at or after from; answers the caret after it, past the separators that follow, or -1 (text
// unchanged) when no place is left.
int TypeMaskedDigit(std::string& text, int from, int to, char digit);
// Backspace: opens the selection's places (caret at its start), or without a selection the
// digit place in front of the caret (caret there).
int EraseMaskedBackward(std::string& text, int from, int to);
// Delete: opens the selection's places (caret at its start), or without a selection the digit
// place at the caret (the caret stays).
int EraseMaskedForward(std::string& text, int from, int to);
// Characters taken as if typed one after another (a paste): each digit as TypeMaskedDigit, the
// first over the selection; other characters and digits with no place left are left out.
// Answers the caret after the last digit taken, or -1 (text unchanged) when none was.
int TypeMaskedText(std::string& text, int from, int to, const std::string& typed);
// The box after the toolkit edited it on its own (a drop, a paste of the primary selection, a
// delete from its menu): changed is what the toolkit made of text, whose selection was
// [from, to). What it removed is opened and what it put in is typed there, so the answer keeps
// the template. Answers the caret.
int ReconcileMaskedText(std::string& text, int from, int to, const std::string& changed);
// What the toolkit put into the box in that edit, as ReconcileMaskedText finds it.
std::string InsertedMaskedText(const std::string& text, int from, int to, const std::string& changed);
// Whether the text is the template with each place a digit or open.
bool IsMaskedTimeText(const std::string& text);
// The nine digits as hours, minutes, seconds and milliseconds; open places read as 0. False
// (nothing read) for a text that is not the template filled in.
bool ReadMaskedTime(const std::string& text, int& hour, int& minute, int& second, int& milliseconds);
