/*
 * Puts the user-interface texts and the font on a form and the controls below it. In a tag, "c"
 * leads to the caption and "t" to the tooltip; when a lookup fails, the control keeps the text it
 * has. The form itself comes first, then its actions, which cover menu items and toolbar buttons,
 * then its child widgets, handled by class.
 */
#include "core/Manager.h"

#include "core/ControlTag.h"
#include "core/GlobalModule.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

namespace {

ControlTag TagOf(const QObject* o)
{
    return ControlTag::Parse(o->property("tag").toString());
}

} // namespace

void Manager::LocalizeForm(QWidget* form, const QFont* font, bool useResources)
{
    if (!form)
        return;
    // Without a font from the caller the application font applies.
    const QFont& f = font ? *font : GlobalModule::gAppFont;
    QString text;
    // Every lookup writes to the same text variable, so its value counts only right after a lookup
    // that returned true.
    auto lookup = [&](const ControlTag& tag, const char* key) {
        return GetTaggedUiText(tag, QString::fromLatin1(key), text, useResources);
    };

    if (lookup(TagOf(form), "c"))
        form->setWindowTitle(text);
    // The multiple-document main window keeps its own font.
    const bool isMain = qobject_cast<QMainWindow*>(form) && form->findChild<QMdiArea*>();
    if (!isMain) {
        // Only the family is replaced, so the form keeps its own size and weight; the controls
        // that get a font below take all of it.
        QFont own = form->font();
        own.setFamily(f.family());
        form->setFont(own);
    }

    // Menu items and toolbar buttons are actions.
    for (QAction* a : form->findChildren<QAction*>()) {
        const ControlTag tag = TagOf(a);
        if (lookup(tag, "c"))
            a->setText(text);
        if (!a->associatedObjects().isEmpty()) {
            // The tooltip is looked up only for an action that sits on a toolbar. One success is
            // enough, since the text goes to the action and not to the toolbar.
            for (QObject* o : a->associatedObjects()) {
                if (qobject_cast<QToolBar*>(o) && lookup(tag, "t")) {
                    a->setToolTip(text);
                    break;
                }
            }
        }
    }

    for (QWidget* w : form->findChildren<QWidget*>()) {
        const ControlTag tag = TagOf(w);
        // The order of the branches matters: a QTreeWidget is also a QTreeView, so the test for a
        // visible header has to come first. A tree widget with a hidden header falls through to
        // the QTreeView branch and gets the font and a tooltip but no column texts.
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            w->setFont(f);
            for (int i = 0; i < tabs->count(); ++i) {
                // Each tab carries its own tag in its tab data; the tag of the bar itself is not
                // used.
                const ControlTag tabTag = ControlTag::Parse(tabs->tabData(i).toString());
                if (lookup(tabTag, "c"))
                    tabs->setTabText(i, text);
                if (lookup(tabTag, "t"))
                    tabs->setTabToolTip(i, text);
            }
        } else if (qobject_cast<QToolBar*>(w)) {
            // its buttons are actions (above); the toolbar keeps its font
        } else if (auto* list = qobject_cast<QTreeWidget*>(w); list && !list->isHeaderHidden()) {
            // a list view: column headers carry their tags as header data
            w->setFont(f);
            QTreeWidgetItem* header = list->headerItem();
            for (int c = 0; header && c < header->columnCount(); ++c) {
                if (lookup(ControlTag::Parse(header->data(c, Qt::UserRole).toString()), "c"))
                    header->setText(c, text);
            }
        } else if (qobject_cast<QTreeView*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)
                   || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)
                   || qobject_cast<QDateTimeEdit*>(w)) {
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
                continue; // the edit part of a combo box
            w->setFont(f);
            if (lookup(tag, "t"))
                w->setToolTip(text);
        } else if (qobject_cast<QStatusBar*>(w) || qobject_cast<QListWidget*>(w)) {
            w->setFont(f);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            w->setFont(f);
            if (lookup(tag, "c"))
                label->setText(text);
            if (lookup(tag, "t"))
                w->setToolTip(text);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            w->setFont(f);
            if (lookup(tag, "c"))
                box->setTitle(text);
            if (lookup(tag, "t"))
                w->setToolTip(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            w->setFont(f);
            if (lookup(tag, "c"))
                button->setText(text);
            if (lookup(tag, "t"))
                w->setToolTip(text);
        }
    }
}
