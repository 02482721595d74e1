#pragma once

#include "platform/xml/DomDocument.h"

#include <QString>

class Document;
class PalettePane;
class TaskPaneState;
class TaskPaneWindowServices;

// The Transform pane: any open document serves as an XSLT style sheet for
// the active document (or its selected node), with the result in a new
// document window, in the palette or in the browser window "StandardWeb";
// and the sorting of the elements an XPath selects by a key. The style-sheet
// list follows the set of open documents.
class TransformPane
{
public:
    TransformPane(TaskPaneState& state, TaskPaneWindowServices& window, PalettePane& palette);
    virtual ~TransformPane() = default;
    TransformPane(const TransformPane&) = delete;
    TransformPane& operator=(const TransformPane&) = delete;

    // Refills the style-sheet list and shows it, or "No Document" without
    // open documents. The chosen style sheet stays chosen while it is open.
    void RefreshTransformPane();
    // True when at least one document was listed.
    bool FillStyleSheetList();
    // The tab's refresh when it is shown.
    void UpdateTransformPane() { RefreshTransformPane(); }
    bool TransformHasDocuments() const { return transformHasDocuments; }

    // The pane's buttons; virtual so that the dispatch can be tested with a
    // recording pane. Without an active document view or a chosen style
    // sheet they do nothing; a failing transform is shown in a message box.
    virtual void TransformToNewWindow();
    virtual void TransformSelectionToPalette();
    virtual void TransformToBrowser();
    // Sorts the elements of the active document that the XPath box selects,
    // by the key the second box selects relative to each, as one undoable
    // step; the outcome is reported on the status bar.
    virtual void SortElements();

    // The name of the browser window that shows transform results.
    static QString StandardWebWindow() { return QStringLiteral("StandardWeb"); }

private:
    class PleaseWait;
    // The common start of the three transforms: the source transformed with
    // the chosen style sheet into `result`; false when nothing is to be done
    // or the transform failed (then shown).
    // The please-wait window shows while a large source is transformed.
    bool Transform(const qrx::xml::DomNode& source, qrx::xml::DomDocument& result, PleaseWait& wait);
    // The open document chosen in the style-sheet list; null when none.
    std::shared_ptr<Document> ChosenStyleSheet() const;
    // Whether a tree is large enough for a transform of it to take a while.
    static bool IsLarge(const qrx::xml::DomNode& root);

    TaskPaneState& m_state;
    TaskPaneWindowServices& m_window;
    PalettePane& m_palette;
    bool transformHasDocuments = false;
};
