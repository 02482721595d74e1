/*
 * Builds the About box wholly in its constructor and answers its buttons. The widgets are first
 * placed from a design in twips, then localized and given their font and texts, and then placed
 * again in pixels by the heights those texts need, so font and texts must be final before the
 * second layout. The two buttons outside the client area share m_sevenPressed, which makes their
 * order count. ContactSupport works through the replaceable functions OpenUrl and MessageBox.
 */
#include "mainwindow/frmAbout.h"

#include "core/CommonGeneral.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "core/UiTextNames.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QVersionNumber>

namespace {

// Width, height and margin are in twips, 1440 to the inch; the font size is in points.
constexpr int kWidth = 6000;
constexpr int kHeight = 3600;
constexpr int kMargin = 240;
constexpr double kFontSize = 11;

// The parent owns the label. Plain text keeps markup characters in a translation from being
// interpreted, and word wrap lets a label of fixed width grow downwards, which the second layout
// relies on.
QLabel* CentredLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint)
    , m_title(CentredLabel(this, "lblTitle"))
    , m_description(CentredLabel(this, "lblDescription"))
    , m_scriptEngine(CentredLabel(this, "lblMsScript"))
    , m_contact(new QPushButton(this))
    , m_ok(new QPushButton(QStringLiteral("&OK"), this))
    , m_app7(new QPushButton(QStringLiteral("&7"), this))
    , m_appU(new QPushButton(QStringLiteral("&U"), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Quorix"));
    setProperty("tag", QStringLiteral("c=7102"));
    m_contact->setObjectName(QStringLiteral("cmdContact"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setProperty("tag", QStringLiteral("c=601"));
    m_ok->setDefault(true);
    m_app7->setObjectName(QStringLiteral("cmdApp7"));
    m_appU->setObjectName(QStringLiteral("cmdAppU"));

    const auto px = [](int l, int t, int w, int h) { return Twips::ToPixels(QRect(l, t, w, h)); };
    setFixedSize(Twips::ToPixels(kWidth), Twips::ToPixels(kHeight));
    const int inner = kWidth - 2 * kMargin;
    m_title->setGeometry(px(kMargin, kMargin, inner, 480));
    m_description->setGeometry(px(kMargin, 840, inner, 1200));
    m_scriptEngine->setGeometry(px(kMargin, 2100, inner, 360));
    m_contact->setGeometry(px(kMargin, 2760, 2880, 450));
    m_ok->setGeometry(px(kWidth - kMargin - 1200, 2760, 1200, 450));
    // Shown, so that their access keys work, but outside the client area.
    m_app7->setGeometry(px(-2000, -2000, 600, 375));
    // The top edge lies 600 twips below that of the other hidden button, more than its height of
    // 375, so the two do not overlap.
    m_appU->setGeometry(px(-2000, -1400, 600, 375));

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_contact, &QPushButton::clicked, this, &frmAbout::ContactSupport);
    // The flag belongs to this object and is not cleared here. Alt+U before Alt+7 does nothing,
    // and a newly created box starts the sequence afresh.
    connect(m_app7, &QPushButton::clicked, this, [this] { m_sevenPressed = true; });
    connect(m_appU, &QPushButton::clicked, this, [this] {
        if (m_sevenPressed)
            GlobalModule::gHiddenFeatures = true;
    });

    // The application font's face at a fixed size, and the program's own texts.
    QFont font = GlobalModule::gAppFont;
    // The size is set after this call, so the box keeps its 11 points whatever size the call
    // leaves in the font.
    CommonGeneral::ApplyApplicationFont(font);
    font.setPointSizeF(kFontSize);
    if (Manager* m = GlobalModule::gManager.get())
        m->LocalizeForm(this, &font, true);
    else
        setFont(font);
    // Each child gets the font directly, and before any measuring: heightForWidth and sizeHint
    // below answer for the font a widget has at that moment.
    for (QWidget* w : findChildren<QWidget*>())
        w->setFont(font);
    // Only the first two parts are shown: "2.5.1" reads as 2.5, and a version that is not set
    // reads as 0.0. These texts are set after LocalizeForm, so they are the ones that stay.
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    m_title->setText(ResourceStrings::LoadResText(UiTextId::QuorixXMLEditor) + QStringLiteral("  Version ")
                     + QString::number(v.majorVersion()) + QLatin1Char('.') + QString::number(v.minorVersion()));
    m_description->setText(ResourceStrings::LoadResText(UiTextId::QuorixIsMadeByTalveskIt));
    m_scriptEngine->setText(QStringLiteral("Scripts run in the JavaScript engine of Qt, made by The Qt Company."));
    m_contact->setText(ResourceStrings::LoadResText(UiTextId::OpenSupportWWWPage));

    // The texts decide the heights: a longer translation or a larger font grows the box
    // instead of being cut off.
    const int margin = Twips::ToPixels(kMargin);
    const int width = Twips::ToPixels(kWidth);
    int y = margin;
    // The design height is the minimum, and each label pushes the next one down. With 15 twips to
    // a pixel and short texts, the margin is 16 and the title 32 high, so the description starts
    // at 16 + 32 + 8 = 56.
    for (QLabel* label : {m_title, m_description, m_scriptEngine}) {
        const int h = qMax(label->geometry().height(), label->heightForWidth(width - 2 * margin));
        label->setGeometry(margin, y, width - 2 * margin, h);
        y += h + margin / 2;
    }
    const int buttonHeight = qMax(m_contact->geometry().height(), m_contact->sizeHint().height());
    const int contactWidth = qMax(m_contact->geometry().width(), m_contact->sizeHint().width());
    // Together with the half margin the loop left after the last label, this puts a full margin
    // above the buttons.
    y += margin / 2;
    m_contact->setGeometry(margin, y, contactWidth, buttonHeight);
    m_ok->setGeometry(width - margin - m_ok->geometry().width(), y, m_ok->geometry().width(), buttonHeight);
    setFixedSize(qMax(width, contactWidth + m_ok->geometry().width() + 3 * margin),
                 qMax(Twips::ToPixels(kHeight), y + buttonHeight + margin));

    // Set at construction, so a replacement has to be assigned afterwards. openUrl returns false
    // when no page could be opened, which leads ContactSupport to its message.
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void frmAbout::ContactSupport()
{
    // Whatever browser the desktop is set to use.
    const QUrl page(ResourceStrings::LoadResText(UiTextId::HttpsTalveskExampleQuorixSupport));
    if (OpenUrl && OpenUrl(page))
        return;
    // Reached when OpenUrl is empty as well as when it fails. The address is part of the message,
    // so the user can still open the page by hand.
    if (MessageBox)
        MessageBox(ResourceStrings::LoadResText(UiTextId::NoWebBrowserCouldBeStarted) + QLatin1Char('\r')
                       + page.toString(),
                   0, ResourceStrings::LoadResText(UiTextId::Error));
}
