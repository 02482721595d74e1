/*
 * Asks for a line or a block of text under a prompt. Both text boxes are built at the same place,
 * and Load shows the one MultiLine selects, so the caller's settings must be made before Load or
 * the first showing. The result starts as cancelled and empty; Confirm alone fills it, while
 * reject and closeEvent go through Reset.
 */
#include "mainwindow/frmInputBox.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "platform/ui/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// The design, in twips.
constexpr int kWidth = 6240;
constexpr int kMargin = 120;
// The columns fit the width: the prompt ends at 120 + 4680 = 4800, the buttons start 120 further
// on, and they end at 6120, one margin before 6240.
constexpr int kButtonLeft = 4920;
constexpr int kButtonWidth = 1200;
constexpr int kPromptWidth = 4680;
constexpr int kPromptHeight = 840;
constexpr int kBoxTop = 1080;
constexpr int kMultiLineHeight = 2400;
constexpr int kBelowBox = 60;

} // namespace

frmInputBox::frmInputBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_prompt(new QLabel(this))
    , m_text(new QLineEdit(this))
    , m_textMultiLines(new QPlainTextEdit(this))
    , m_ok(new QPushButton(QStringLiteral("&OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmInputBox"));
    m_prompt->setObjectName(QStringLiteral("lblPrompt"));
    m_prompt->setWordWrap(true);
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("txtText"));
    m_textMultiLines->setObjectName(QStringLiteral("txtTextMultiLines"));
    m_textMultiLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_textMultiLines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_textMultiLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    m_ok->setProperty("tag", QStringLiteral("c=601"));
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setProperty("tag", QStringLiteral("c=602"));
    connect(m_ok, &QPushButton::clicked, this, &frmInputBox::Confirm);
    connect(m_cancel, &QPushButton::clicked, this, &frmInputBox::reject);

    const auto px = [](int l, int t, int w, int h) { return Twips::ToPixels(QRect(l, t, w, h)); };
    m_prompt->setGeometry(px(kMargin, kMargin, kPromptWidth, kPromptHeight));
    m_ok->setGeometry(px(kButtonLeft, kMargin, kButtonWidth, 375));
    m_cancel->setGeometry(px(kButtonLeft, kMargin + 480, kButtonWidth, 375));
    const int boxWidth = kWidth - 2 * kMargin;
    // The line's height comes from its font, in pixels; it is turned into twips because px
    // converts it back.
    m_text->setGeometry(px(kMargin, kBoxTop, boxWidth, Twips::FromPixels(m_text->sizeHint().height())));
    m_textMultiLines->setGeometry(px(kMargin, kBoxTop, boxWidth, kMultiLineHeight));
    // Only the width is final here. The height depends on MultiLine, which the caller sets after
    // construction.
    setFixedWidth(Twips::ToPixels(kWidth));
}

void frmInputBox::Load()
{
    m_loaded = true;
    m_cancelled = true;
    m_enteredText.clear();
    m_text->setVisible(!MultiLine);
    m_textMultiLines->setVisible(MultiLine);
    // The client area ends a little below the box that is shown.
    QWidget* box = MultiLine ? static_cast<QWidget*>(m_textMultiLines) : m_text;
    // QRect::bottom() is the last row inside the box, hence the + 1. With 15 twips to a pixel, the
    // multi-line box starts at 72 and is 160 high: 231 + 1 + 4 gives 236.
    setFixedHeight(box->geometry().bottom() + 1 + Twips::ToPixels(kBelowBox));
    if (Manager* m = GlobalModule::gManager.get())
        m->LocalizeForm(this, nullptr, true);
    // Title and prompt follow LocalizeForm so that the caller's texts are the ones shown.
    setWindowTitle(Title);
    m_prompt->setText(Prompt);
    if (!m_defaultText.isEmpty()) {
        if (MultiLine) {
            m_textMultiLines->setPlainText(m_defaultText);
            // Selected, so that typing replaces the default text.
            m_textMultiLines->selectAll();
        } else {
            m_text->setText(m_defaultText);
            m_text->selectAll();
        }
    }
    // Centring needs the final size, so it comes after the height is fixed.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    box->setFocus();
}

// Flag and text are in place before accept() ends the dialog, so a caller returning from a modal
// run can read both.
void frmInputBox::Confirm()
{
    m_cancelled = false;
    m_enteredText = MultiLine ? m_textMultiLines->toPlainText() : m_text->text();
    QDialog::accept();
}

// Clears the result only; what was typed stays in the text box.
void frmInputBox::Reset()
{
    m_cancelled = true;
    m_enteredText.clear();
}

void frmInputBox::reject()
{
    Reset();
    QDialog::reject();
}

void frmInputBox::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        Load();
    QDialog::showEvent(event);
}

// QDialog::closeEvent normally goes on to reject(), which resets once more; a repeated Reset
// changes nothing.
void frmInputBox::closeEvent(QCloseEvent* event)
{
    Reset();
    QDialog::closeEvent(event);
}
