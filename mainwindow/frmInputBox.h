#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A modal text input box with a prompt. The caller sets Title, Prompt, the
// default text and MultiLine, shows the box, then reads Cancelled and the
// entered text.
class frmInputBox : public QDialog
{
    Q_OBJECT
public:
    explicit frmInputBox(QWidget* parent = nullptr);

    QString Title;
    QString Prompt;
    bool MultiLine = false;
    void InputTextLet(const QString& text) { m_defaultText = text; }
    QString InputTextGet() const { return m_enteredText; }
    // True unless the box was closed with OK.
    bool Cancelled() const { return m_cancelled; }

    // Prepares the box from the members set before it (runs when it is first
    // shown, at the latest).
    void Load();
    // OK: keeps the shown box's text.
    void Confirm();
    // Cancel, Escape, the title bar: no text.
    void Reset();

    QLabel* PromptLabel() const { return m_prompt; }
    QLineEdit* SingleLineBox() const { return m_text; }
    QPlainTextEdit* MultiLineBox() const { return m_textMultiLines; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_prompt;
    QLineEdit* m_text;
    QPlainTextEdit* m_textMultiLines;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_defaultText;
    QString m_enteredText;
    bool m_cancelled = true;
    bool m_loaded = false;
};
