/*
 * Copies values between a form's controls and the options, in both directions. Each direction
 * walks the child widgets of the form, takes the option key from the "o" entry of the tag and
 * chooses the handling by the widget's class. Saving only writes options; loading sets the
 * controls and also writes a default back for a check box or slider whose option is not numeric.
 * Option buttons that share a key act as one value, the index of the checked button.
 */
#include "core/forms/ControlBinding.h"

#include "core/ControlTag.h"
#include "core/OptionsDictionary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>

namespace {

// Calls fn(control, option key) for every control of the form whose tag names an option,
// parsing each tag once.
template <class Fn>
void ForEachBoundControl(QWidget* form, Fn fn)
{
    if (!form)
        return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const auto tag = ControlTag::Parse(w->property("tag").toString());
        if (tag.Has(QStringLiteral("o")))
            fn(w, tag.Value(QStringLiteral("o")));
    }
}

// Reports through numeric whether the option holds a number. The 0 returned otherwise is only a
// filler, so callers test the flag before they use the value.
qint32 NumberOf(const OptionsDictionary& options, const QString& key, bool* numeric)
{
    *numeric = options.IsNumeric(key);
    return *numeric ? options.Long(key, 0) : 0;
}

} // namespace

void ControlBinding::SaveControlsToOptions(QWidget* form, OptionsDictionary& options)
{
    ForEachBoundControl(form, [&](QWidget* w, const QString& key) {
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            // 0 unchecked, 1 checked, 2 grey
            const int v = c->checkState() == Qt::Checked ? 1 : (c->checkState() == Qt::PartiallyChecked ? 2 : 0);
            options.Set(key, v);
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            // Only the checked button writes, so the others of its group cannot overwrite the
            // shared option. With button 1 of 0, 1 and 2 checked, "1" is stored; with none checked
            // the option keeps its old value.
            if (r->isChecked())
                options.Set(key, QString::number(r->property("index").toInt()));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            options.Set(key, e->text());
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            options.Set(key, p->toPlainText());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            options.Set(key, l->text());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            options.Set(key, QString::number(cb->currentIndex()));
        } else if (auto* s = qobject_cast<QSlider*>(w)) {
            options.Set(key, QString::number(s->value()));
        }
    });
}

void ControlBinding::LoadControlsFromOptions(QWidget* form, OptionsDictionary& options)
{
    ForEachBoundControl(form, [&](QWidget* w, const QString& key) {
        bool numeric = false;
        const qint32 n = NumberOf(options, key, &numeric);
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            if (numeric) {
                // Any number other than 0 and 2 shows as checked.
                c->setCheckState(n == 0 ? Qt::Unchecked : (n == 2 ? Qt::PartiallyChecked : Qt::Checked));
            } else {
                // Loading changes the options here: the default is stored so that option and box
                // agree.
                options.Set(key, QStringLiteral("0"));
                c->setCheckState(Qt::Unchecked);
            }
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            // A button that does not match is left alone, so an index that no button has leaves
            // the group as it was.
            if (numeric && r->property("index").toInt() == n)
                r->setChecked(true);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(options.Text(key));
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            p->setPlainText(options.Text(key));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(options.Text(key));
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            if (cb->isEditable()) {
                cb->setEditText(options.Text(key));
            } else if (numeric) {
                // -1 is accepted and clears the selection. With three rows, 2 selects the last
                // one, while 3 or -2 falls back to row 0.
                if (n >= -1 && n < cb->count())
                    cb->setCurrentIndex(n);
                else if (cb->count() > 0)
                    cb->setCurrentIndex(0);
            } else {
                // A non-numeric option is compared with the row texts, case included. Without a
                // match the current row stays, and row 0 is taken only when none is selected.
                const QString text = options.Text(key);
                int found = -1;
                for (int i = 0; i < cb->count(); ++i) {
                    if (cb->itemText(i) == text)
                        found = i; // the last exact match
                }
                if (found >= 0)
                    cb->setCurrentIndex(found);
                else if (cb->currentIndex() < 0 && cb->count() > 0)
                    cb->setCurrentIndex(0);
            }
        } else if (auto* s = qobject_cast<QSlider*>(w)) {
            if (numeric) {
                s->setValue(n); // a value outside the range is clamped by the slider
            } else {
                s->setValue(s->minimum());
                options.Set(key, s->minimum());
            }
        }
    });
}
