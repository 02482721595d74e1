#include "mainwindow/FrameKeyStage.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ShortcutKeyDispatcher.h"
#include "platform/ui/KeyCodes.h"
#include "view/InPlaceEditSession.h"
#include "view/frmView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace {

constexpr int kPrefix = 1;
constexpr int kRan = 2;

bool IsFunctionKey(int qtKey)
{
    return qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24;
}

} // namespace

FrameKeyStage::FrameKeyStage(QWidget* frame)
    : QObject(frame)
    , m_frame(frame)
{
    // Key events reach the focused control, which may be deep in a child
    // window or a page's own widget: only the application sees them all.
    qApp->installEventFilter(this);
}

FrameKeyStage::~FrameKeyStage()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

FrameKeyStage::Route FrameKeyStage::RouteOf(QWidget* receiver) const
{
    if (!receiver || !m_frame || receiver->window() != m_frame)
        return Route::None;
    for (QWidget* w = receiver; w && w != m_frame; w = w->parentWidget()) {
        if (auto* view = qobject_cast<frmView*>(w)) {
            // With a form open the keys are the form's; the page's key handler
            // dispatches every other key itself.
            if (!view->IsViewReady() || view->EditSession().Kind() != EditKind::None)
                return Route::None;
            return Route::Page;
        }
    }
    return Route::Here;
}

bool FrameKeyStage::Override(QWidget* receiver, QKeyEvent& event)
{
    Manager* m = GlobalModule::gManager.get();
    ShortcutKeyDispatcher* keys = m ? m->ShortcutKeys() : nullptr;
    if (!keys)
        return false;
    const Route route = RouteOf(receiver);
    if (route == Route::None)
        return false;
    int code = 0;
    int modifiers = 0;
    KeyCodes::FromKeyEvent(event, code, modifiers);
    const bool shift = modifiers & KeyCodes::Shift;
    const bool ctrl = modifiers & KeyCodes::Ctrl;
    const bool alt = modifiers & KeyCodes::Alt;
    // Only a pending sequence claims a key without a code (a modifier on
    // its own): the table holds none.
    const bool pending = keys->ClaimsKey(0, false, false, false);
    const bool bound = pending || keys->ClaimsKey(code, shift, ctrl, alt);
    if (route == Route::Page)
        return bound;
    if (!pending && !ctrl && !alt && !IsFunctionKey(event.key()))
        return false;
    // A key no binding takes may still be the frame's own (Ctrl+F, F6), which
    // works wherever the frame has the focus, the empty frame and the tab
    // strip too: the dispatch hands it to the window and says whether it
    // took it. Held keys are bound ones only.
    if (!bound && !GlobalModule::gUiReady)
        return false;
    if (!GlobalModule::gUiReady) {
        m_held.append({code, shift, ctrl, alt});
        Swallow(event);
        return true;
    }
    const int result = m->DispatchShortcutKey(code, shift, ctrl, alt);
    // A key that continued a pending sequence is the sequence's even when it
    // ended it unmatched, as it is in a document view.
    if (result != kPrefix && result != kRan && !pending)
        return false;
    Swallow(event);
    return true;
}

void FrameKeyStage::Swallow(const QKeyEvent& event)
{
    m_swallowKey = event.key();
    m_swallowTime = event.timestamp();
    m_swallowing = true;
}

void FrameKeyStage::DispatchHeldKeys()
{
    const QList<HeldKey> held = std::exchange(m_held, {});
    Manager* m = GlobalModule::gManager.get();
    if (!m)
        return;
    for (const HeldKey& key : held)
        m->DispatchShortcutKey(key.code, key.shift, key.ctrl, key.alt);
}

// Every object of the process passes here, the web engine's own items too; they come from a
// library built without type information, which the sanitizer's type check cannot read.
__attribute__((no_sanitize("vptr"))) bool FrameKeyStage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (Override(static_cast<QWidget*>(watched), *key)) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && m_swallowing) {
        // The press comes to whatever has the focus now: a job that opened a
        // document has moved it into a page, which would dispatch it again.
        const auto* key = static_cast<QKeyEvent*>(event);
        m_swallowing = false;
        if (key->key() == m_swallowKey && key->timestamp() == m_swallowTime)
            return true;
    }
    return QObject::eventFilter(watched, event);
}
