#pragma once
// "Color by Regular Expression": asks for an expression (with the recent ones to choose from)
// and the column to search; the view then colours each row by the text of the expression's
// first group in that column. The expression returned has compiled.

#include <wx/dialog.h>

#include <string>

class LogSource;
class wxBitmapComboBox;
class wxCheckBox;
class wxComboBox;
class wxButton;
class CtrlBanner;

class DlgColorByRegEx : public wxDialog {
public:
    DlgColorByRegEx(wxWindow* parent, LogSource* source);
    ~DlgColorByRegEx() override;

    std::string GetExpression() const { return expression_; }
    int GetColumn() const { return column_; }
    bool GetMatchCase() const { return matchCase_; }
    void SetMatchCase(bool on);

    wxComboBox* GetExpressionBox() const { return expressionBox_; }
    wxBitmapComboBox* GetColumnBox() const { return columnBox_; }
    // Inserts the syntax token of the menu item at the expression field's caret.
    void InsertSyntax(int id);

    // OK: takes the controls' values; false (the dialog stays) when the expression does not
    // compile.
    bool TransferDataFromWindow() override;

private:
    void OnExpressionFocusLost(wxFocusEvent& event);
    void OnSyntaxButton(wxCommandEvent& event);

    LogSource* source_;
    CtrlBanner* banner_ = nullptr;
    wxComboBox* expressionBox_ = nullptr;
    wxBitmapComboBox* columnBox_ = nullptr;
    wxCheckBox* matchCaseBox_ = nullptr;
    wxButton* syntaxButton_ = nullptr;
    std::string expression_;
    int column_ = 0;
    bool matchCase_ = true;
    bool checkingFocus_ = false;
};
