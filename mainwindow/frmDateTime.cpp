/*
 * Offers a moment in five renderings and keeps the one chosen. The list row equals the Format
 * value, and this number links the list, the remembered setting and ResultText. Load sets the
 * picker to the present moment and fills the list; after that each change of the picker refills it
 * through FillFormats. Closing passes through done(), which settles m_confirmed and stores the
 * placement and the row.
 */
#include "mainwindow/frmDateTime.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "mainwindow/DialogPlacement.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString kSettingsObject = QStringLiteral("FormDateTime");
const QString kSelectionParam = QStringLiteral("FormatSelection1");

// Stores the number as text in the "tag" property: 1700 becomes "c=1700".
void Tag(QObject* control, int number)
{
    control->setProperty("tag", QStringLiteral("c=") + QString::number(number));
}

} // namespace

frmDateTime::frmDateTime(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDateTime"));
    setWindowTitle(QStringLiteral("Date and Time to Clipboard"));
    Tag(this, 1700);
    // A fixed dialog: no minimise or maximise box, no taskbar entry.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* pickerLabel = new QLabel(QStringLiteral("&Date and Time:"), this);
    pickerLabel->setObjectName(QStringLiteral("lblDateTime"));
    Tag(pickerLabel, 1711);
    m_picker = new QDateTimeEdit(this);
    m_picker->setObjectName(QStringLiteral("DTPicker1"));
    m_picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    pickerLabel->setBuddy(m_picker);

    auto* listLabel = new QLabel(QStringLiteral("Form&at:"), this);
    listLabel->setObjectName(QStringLiteral("lblFormat"));
    Tag(listLabel, 1713);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstFormat"));
    // The buddy makes the label's access key, Alt+A, move the focus to the list.
    listLabel->setBuddy(m_list);

    m_usage = new QLabel(QStringLiteral("The cursor keys or numeric keys can be used to change the date or time in the "
                                        "left box.  Changes made to date or time here does NOT affect your computer's "
                                        "date or time.  The letter T in formats comes from ISO 8601."),
                         this);
    m_usage->setObjectName(QStringLiteral("lblUsage"));
    m_usage->setWordWrap(true);
    Tag(m_usage, 1701);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    Tag(m_ok, 601);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    Tag(m_cancel, 602);

    // Picker and help text on the left; the list beside them ends level with
    // the bottom of the Cancel button.
    auto* left = new QVBoxLayout;
    left->addWidget(pickerLabel);
    left->addWidget(m_picker);
    left->addWidget(m_usage);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* right = new QVBoxLayout;
    right->addWidget(listLabel);
    right->addWidget(m_list, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 2);
    // The dialog keeps to the size its layout asks for: it grows with longer localized texts, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this, &frmDateTime::FillFormats);
    // The flag is set before accept(), which runs done() at once. done() clears the flag for other
    // results but does not set it, so this is the one place it becomes true.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_confirmed = true;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_confirmed = false;
        reject();
    });
}

// The guard against a second run is in showEvent, not here: another direct call sets the picker
// back to the present moment and chooses the remembered row again.
void frmDateTime::Load()
{
    m_loaded = true;
    Manager* m = Controller();
    if (m) {
        DialogPlacement::Restore(this, kSettingsObject);
        m->LocalizeForm(this, nullptr, false);
    }
    m_confirmed = false;
    {
        // The list is filled once below, not once per field of the picker.
        const QSignalBlocker quiet(m_picker);
        m_picker->setDateTime(QDateTime::currentDateTime());
    }
    FillFormats();
    int position = 0;
    if (m)
        position = m->GetParamLong(m->GetSettingsObject(kSettingsObject, true), kSelectionParam, 0);
    // The row can be chosen only once the list is filled. A stored value out of range is brought
    // to the nearest row: 7 becomes 4, and -2 becomes 0.
    m_list->setCurrentRow(qBound(0, position, FormatCount - 1));
}

// A value without a case gives an empty string. A format added at the end needs a case here, and
// FormatCount must be derived from it, or the list will not show it.
QString frmDateTime::Rendering(const QDateTime& moment, Format position)
{
    switch (position) {
    case Format::IsoExtended:
        return ManagerUtil::FormatDateIso8601(moment, true, true, false, true);
    case Format::IsoBasic:
        return ManagerUtil::FormatDateIso8601(moment, false, true, false, true);
    case Format::IsoWithBlanks:
        return ManagerUtil::FormatDateIso8601(moment, true, false, true, true);
    case Format::IsoDate:
        return ManagerUtil::FormatDateIso8601(moment, true, false, false, false);
    case Format::LocaleLongDate:
        return ManagerUtil::FormatLongDate(moment);
    }
    return QString();
}

// The row is read first because clear() loses it. With row 2 chosen, a change of the picker leaves
// row 2 chosen with its new text. On the first filling the row is -1 and nothing is selected here.
void frmDateTime::FillFormats()
{
    const int selected = m_list->currentRow();
    const QDateTime moment = m_picker->dateTime();
    m_list->clear();
    for (int i = 0; i < FormatCount; ++i)
        m_list->addItem(Rendering(moment, Format(i)));
    if (selected >= 0)
        m_list->setCurrentRow(selected);
}

QString frmDateTime::ResultText() const
{
    // The list row is the rendering; none chosen means the first.
    const int position = m_list->currentRow();
    // Rows -1 and 0 both give IsoExtended, while row 3 gives IsoDate.
    return Rendering(m_picker->dateTime(),
                     position >= 1 && position < FormatCount ? Format(position) : Format::IsoExtended);
}

// Both accept() and reject() arrive here, so placement and row are stored after a cancel too.
// m_unloaded limits this to once per object, and no chosen row is stored as 0. Storing comes
// before QDialog::done, which hides the window.
void frmDateTime::done(int result)
{
    // Closing from the title bar is a cancel.
    if (result != QDialog::Accepted)
        m_confirmed = false;
    if (!m_unloaded) {
        m_unloaded = true;
        if (Manager* m = Controller()) {
            DialogPlacement::Store(this, kSettingsObject);
            m->SetParamLong(m->GetSettingsObject(kSettingsObject, true), kSelectionParam,
                            qMax(0, m_list->currentRow()));
        }
    }
    QDialog::done(result);
}

// Loading before the base call has the contents ready when the window appears. Showing the same
// object again keeps the picker's value.
void frmDateTime::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        Load();
    QDialog::showEvent(event);
}
