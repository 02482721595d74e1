#include "mainwindow/frmLengthyProcess.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

frmLengthyProcess::frmLengthyProcess(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_message(new QLabel(QStringLiteral("Please Wait..."), this))
{
    setObjectName(QStringLiteral("frmLengthyProcess"));
    setWindowTitle(QStringLiteral("Quorix"));
    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setProperty("tag", QStringLiteral("c=911"));
    m_message->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    setFixedSize(Twips::ToPixels(5430), Twips::ToPixels(870));
    // The user's own texts only: "Please Wait..." stays unless overridden.
    if (Manager* m = GlobalModule::gManager.get())
        m->LocalizeForm(this, nullptr, false);
}

void frmLengthyProcess::ShowCentredOn(QWidget* owner)
{
    QRect around;
    if (owner && owner->isVisible())
        around = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    if (around.isValid())
        move(around.center() - rect().center());
    show();
    raise();
    repaint();
}

QString frmLengthyProcess::MessageText() const
{
    return m_message->text();
}
