#pragma once

#include "view/frmView.h"

// What tests read of a document view besides its public members and its
// renderer: the selected node DIV, the status line and the armed view
// script, which no other class needs.
struct frmViewTestAccess
{
    static qrx::html::HtmlElement* SelectedDiv(const frmView& view) { return view.SelectedDiv(); }
    static PanelStatusBar* ViewStatusBar(const frmView& view) { return view.ViewStatusBar(); }
    static QString ViewStatusText(const frmView& view) { return view.ViewStatusText(); }
    static void SetViewStatusText(frmView& view, const QString& text) { view.SetViewStatusText(text); }
    static bool ViewScriptPending(const frmView& view) { return view.ViewScriptPending(); }
};
