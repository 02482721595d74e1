#pragma once

#include "core/UiTextNames.h"

#include <QString>

#include <optional>

class TaskPaneState;

namespace qrx::html {
class HtmlDocument;
class HtmlElement;
class HtmlNode;
} // namespace qrx::html

// Builds the task pane's page element by element under the body of a freshly
// loaded blank page: the five panes (Palette, Search, Procedure, Bookmark,
// Transform, in this order), every one always built and left visible. Their
// element ids are what the dispatch and the panes find their fields by. The
// page carries no script; every caption is a UI text of the interface
// language, and texts that go into markup are escaped first, so a text
// overridden in ui.xml is shown as written and never read as markup.
class TaskPanePage
{
public:
    // Builds the page under the body (an element of the state's bound page),
    // binds the six lists' event variables and sets no operation as current.
    static void BuildTaskPanePage(TaskPaneState& state, qrx::html::HtmlElement* body);

private:
    struct Colours
    {
        const char* header;
        const char* border;
        const char* frame;
        const char* label; // null: the section has no label colour
    };

    explicit TaskPanePage(qrx::html::HtmlDocument& document);

    void BuildPalettePane(qrx::html::HtmlElement* body);
    void BuildSearchPane(qrx::html::HtmlElement* body);
    void BuildPatternBlock(qrx::html::HtmlElement* parent, const QString& part);
    void BuildProcedurePane(qrx::html::HtmlElement* body);
    void BuildOperationEditor(qrx::html::HtmlElement* frame);
    void BuildBookmarkPane(qrx::html::HtmlElement* body);
    void BuildTransformPane(qrx::html::HtmlElement* body);

    // The keyword search that starts the Palette, Search, Procedure and
    // Bookmark panes: "Enter Keywords:", the box, Search, the result label
    // and list, each on a line of its own.
    void KeywordSearch(qrx::html::HtmlElement* frame, const char* boxId, const char* buttonId,
                       const QString& resultLabel, const char* listId);
    // The name and keywords of a pane's current item, each with its box and
    // its Change button; the Duplicate button after the name's.
    struct CurrentItemIds
    {
        const char* nameSpan;
        const char* nameBox;
        const char* renameButton;
        const char* duplicateButton;
        UiTextId duplicateCaption;
        UiTextId duplicateTooltip;
        const char* keywordsSpan;
        const char* keywordsBox;
        const char* keywordsButton;
    };
    void CurrentItem(qrx::html::HtmlElement* frame, const CurrentItemIds& ids);

    // The UI text of the number, and the same escaped for markup.
    static QString Text(UiTextId id);
    static QString Markup(UiTextId id);

    // Element conventions; each appends to the parent and returns the new
    // element. A section returns its frame, where its content goes.
    qrx::html::HtmlElement* Append(qrx::html::HtmlElement* parent, const char* tag);
    qrx::html::HtmlElement* Pane(qrx::html::HtmlElement* body, const char* id);
    qrx::html::HtmlElement* Block(qrx::html::HtmlElement* parent, const char* id);
    qrx::html::HtmlElement* Section(qrx::html::HtmlElement* parent, const QString& title, const Colours& colours,
                                    const char* id = nullptr);
    qrx::html::HtmlElement* Label(qrx::html::HtmlElement* parent, const QString& text);
    qrx::html::HtmlElement* Label(qrx::html::HtmlElement* parent, const QString& text, const char* colour);
    // A label holding an empty SPAN with the id.
    void LabelWithSpan(qrx::html::HtmlElement* parent, const QString& text, const char* spanId);
    qrx::html::HtmlElement* TextBox(qrx::html::HtmlElement* parent, const char* id);
    qrx::html::HtmlElement* List(qrx::html::HtmlElement* parent, const char* id);
    qrx::html::HtmlElement* DropDown(qrx::html::HtmlElement* parent, const char* id);
    void AddOption(qrx::html::HtmlElement* select, const QString& value, const QString& text, bool selected = false);
    qrx::html::HtmlElement* Button(qrx::html::HtmlElement* parent, const char* id, UiTextId caption,
                                   std::optional<UiTextId> tooltip = std::nullopt);
    void Break(qrx::html::HtmlElement* parent);
    void TextNode(qrx::html::HtmlElement* parent, const QString& text);
    qrx::html::HtmlElement* EmptyElement(qrx::html::HtmlElement* parent, const char* tag, const char* id);
    qrx::html::HtmlElement* Indent(qrx::html::HtmlElement* parent);
    // A DIV styled like a section's frame with the two colours.
    qrx::html::HtmlElement* Box(qrx::html::HtmlElement* parent, const char* border, const char* background);
    qrx::html::HtmlElement* ChoiceBox(qrx::html::HtmlElement* parent, const char* border, const char* background,
                                      const QString& markup);
    // Its type and id are set before it goes into the page; before null: appended.
    void CheckBox(qrx::html::HtmlElement* parent, const char* id, qrx::html::HtmlNode* before = nullptr);
    // A check box followed by a blank and the text.
    void CheckBoxWithText(qrx::html::HtmlElement* parent, const char* id, UiTextId text);
    // A text followed by a text box.
    void TextThenBox(qrx::html::HtmlElement* parent, const QString& text, const char* id);

    qrx::html::HtmlDocument& m_document;
    // The label colour of the section being built.
    const char* m_labelColour = nullptr;
};
