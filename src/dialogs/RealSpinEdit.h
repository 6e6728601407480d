#pragma once
// An edit for a floating-point number with a spin button at its right edge:
// arrows and Page keys step it, only number characters are typed, and the
// value is kept within MinValue..MaxValue (both 0: unlimited).

#include <QLineEdit>

namespace sld {

class TSpinButton;

class TRealSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRealSpinEdit(QWidget* parent = nullptr);

    // The text as a number; MinValue when it is not one.
    long double Value() const;
    // Writes ClampValue(x) with Precision decimals (10 significant digits).
    void SetValue(long double x);

    long double MinValue() const { return FMinValue; }
    void SetMinValue(long double v) { FMinValue = v; }
    long double MaxValue() const { return FMaxValue; }
    void SetMaxValue(long double v) { FMaxValue = v; }
    long double Increment() const { return FIncrement; }
    void SetIncrement(long double v) { FIncrement = v; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int precision);   // reformats the text
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool enabled) { FEditorEnabled = enabled; }
    // Select the whole text when the edit is entered other than by a click.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool on) { FAutoSelect = on; }

    TSpinButton* Button() const { return FButton; }

    long double ClampValue(long double x) const;

    // Whether a typed character may reach the edit.
    virtual bool AcceptsChar(char16_t Key) const;
    // Sender given (a button or an arrow key): one Increment; none (Page
    // keys): ten.
    virtual void StepUp(QObject* Sender);
    virtual void StepDown(QObject* Sender);

    // The smallest height the edit takes.
    int MinHeight() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool CanCutOrPaste() const { return FEditorEnabled && !isReadOnly(); }
    // Whether AcceptsChar lets every one of these typed characters through.
    bool AcceptsAll(const QString& Typed) const;
    // StepUp (Direction +1) and StepDown (-1); read-only, it beeps instead.
    void StepBy(QObject* Sender, int Direction);
    void AdjustLayout();

    long double FMinValue = 0;
    long double FMaxValue = 0;
    long double FIncrement = 1;
    int FPrecision = 1;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
    TSpinButton* FButton;
};

} // namespace sld
