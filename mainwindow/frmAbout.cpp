#include "mainwindow/frmAbout.h"

#include "core/CommonGeneral.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "platform/shell/Registry.h"
#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVersionNumber>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 3600;
constexpr int kMargin = 240;
constexpr double kFontSize = 11;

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
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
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
    m_appU->setGeometry(px(-2000, -1400, 600, 375));

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_contact, &QPushButton::clicked, this, &frmAbout::ContactSupport);
    connect(m_app7, &QPushButton::clicked, this, [this] { m_sevenPressed = true; });
    connect(m_appU, &QPushButton::clicked, this, [this] {
        if (m_sevenPressed)
            GlobalModule::gHiddenFeatures = true;
    });

    // The application font's face at a fixed size, and the program's own texts.
    QFont font = GlobalModule::gAppFont;
    CommonGeneral::ApplyApplicationFont(font);
    font.setPointSizeF(kFontSize);
    if (Manager* m = GlobalModule::gManager.get())
        m->LocalizeForm(this, &font, true);
    else
        setFont(font);
    for (QWidget* w : findChildren<QWidget*>())
        w->setFont(font);
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    m_title->setText(ResourceStrings::LoadResText(11) + QStringLiteral("  Version ") + QString::number(v.majorVersion())
                     + QLatin1Char('.') + QString::number(v.minorVersion()));
    m_description->setText(ResourceStrings::LoadResText(9010));
    m_scriptEngine->setText(QStringLiteral("Scripts run in the JavaScript engine of Qt, made by The Qt Company."));
    m_contact->setText(ResourceStrings::LoadResText(9300));

    Launcher = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

void frmAbout::ContactSupport()
{
    // The system's URL opener stands where the registry names the browser.
    const std::optional<QVariant> opener = Registry::RegRead(Registry::BrowserCommandKey);
    const QString program = opener ? opener->toString() : QString();
    if (program.isEmpty()) {
        if (MessageBox)
            MessageBox(ResourceStrings::LoadResText(431), 0, ResourceStrings::LoadResText(400));
        return;
    }
    // The address goes as one argument: no shell ever reads it.
    if (Launcher)
        Launcher(program, {ResourceStrings::LoadResText(9310)});
}
