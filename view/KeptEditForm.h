#pragma once

#include "view/EditKind.h"

#include "platform/xml/DomNode.h"
#include "platform/xml/DomNodeType.h"

#include <QStringList>

// An open edit form as a redraw of the whole page finds it: what it edits or
// where its new node goes, what was typed into it and where the keys were,
// so that the same form can open again on the page drawn anew.
struct KeptEditForm
{
    EditKind kind = EditKind::None;
    // A node or source form: the node it edits.
    qrx::xml::DomNode node;
    // A new-node form: its type, its place (no reference: at the end of the
    // parent) and what was selected when it opened.
    qrx::xml::DomNodeType newNodeType = qrx::xml::DomNodeType(0);
    qrx::xml::DomNode parent;
    qrx::xml::DomNode reference;
    qrx::xml::DomNode savedSelection;
    // What automation or a script selected while the form was open.
    qrx::xml::DomNode selection;
    // The text of each field, in page order.
    QStringList values;
    // Which of the form's controls (fields and buttons, in page order) had
    // the page's focus; -1: none of them.
    int focused = -1;
    // The view held the window's keyboard focus.
    bool hadKeys = false;
};
