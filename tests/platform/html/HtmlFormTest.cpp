/*
 * Checks the form state kept by the HTML model: radio groups, the selection of a SELECT, field
 * values, check boxes, focus and state arriving from the page. The radio and select tests are
 * tables: a fixed page is built, the case's act changes it, and the checked ids or the selected
 * index and option count are compared. Other tests change a field by code, through
 * HtmlEventSimulator, or with page state tagged with a flush number that tells whether it is older
 * than a change by code. The last test fills one list option by option and another in a batch, and
 * expects them to be equal.
 */
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlEventSimulator.h"
#include "platform/html/HtmlTextRange.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace qrx::html;

namespace {

// A choice box as the task pane builds it.
const char* const kLocMarkup = "<INPUT id='seaLocC' checked='true' name='seaLoc' type='radio' value='C'/> Current"
                               "<BR/><INPUT id='seaLocS' name='seaLoc' type='radio' value='S'/> Selected"
                               "<BR/><INPUT id='seaLocA' name='seaLoc' type='radio' value='A'> All"
                               "<BR><INPUT id='seaLocF' name='seaLoc' type='radio' value='F'> Folders";

// Collects ids in document order, not in the order of checking, so the expected strings depend on
// where an element sits in the page. It looks at INPUT elements below the body only; one that is
// not inserted yet does not show.
QString checkedRadios(const HtmlDocument& doc)
{
    QStringList out;
    for (HtmlElement* e : doc.body()->getElementsByTagName(QStringLiteral("INPUT")))
        if (e->checked())
            out << e->id();
    return out.join(QLatin1Char(','));
}

struct RadioCase
{
    const char* name;
    // Runs after both groups are in the page. A plain function pointer, so the lambdas in the
    // table cannot capture anything and get the document as their argument.
    void (*act)(HtmlDocument&);
    const char* checked;
};
void PrintTo(const RadioCase& c, std::ostream* os)
{
    *os << c.name;
}

class RadioGroups : public ::testing::TestWithParam<RadioCase>
{
};

// Two groups, seaLoc and mth, stand side by side, and each starts with one checked radio. Both are
// compared after each act, so a change that leaks into the other group is caught too.
TEST_P(RadioGroups, oneCheckedPerNameAndForm)
{
    HtmlDocument doc;
    auto box = doc.createElement(QStringLiteral("DIV"));
    doc.body()->appendChild(box);
    box->setInnerHTML(QString::fromLatin1(kLocMarkup));
    auto other = doc.createElement(QStringLiteral("DIV"));
    doc.body()->appendChild(other);
    other->setInnerHTML(QStringLiteral("<INPUT id='mthS' name='mth' type='radio' checked='true'>"
                                       "<INPUT id='mthX' name='mth' type='radio'>"));
    GetParam().act(doc);
    EXPECT_EQ(checkedRadios(doc), QString::fromLatin1(GetParam().checked));
}

// The cases use the result at once without a null check, so an id given here must be in the page
// at that moment.
HtmlElement* byId(HtmlDocument& doc, const char* id)
{
    return doc.getElementById(QString::fromLatin1(id));
}

// In setCheckedUnchecksGroupOnly, checking seaLocF takes the mark from seaLocC while mthS keeps
// its own, hence "seaLocF,mthS". Unchecking by code is allowed to leave a group with none, and
// select() on a radio does not check it.
INSTANTIATE_TEST_SUITE_P(
    Html, RadioGroups,
    ::testing::Values(
        RadioCase{"initialFromMarkup", [](HtmlDocument&) {}, "seaLocC,mthS"},
        RadioCase{"setCheckedUnchecksGroupOnly", [](HtmlDocument& d) { byId(d, "seaLocF")->setChecked(true); },
                  "seaLocF,mthS"},
        RadioCase{"userClickUnchecksGroup", [](HtmlDocument& d) { HtmlEventSimulator(&d).click(byId(d, "seaLocA")); },
                  "seaLocA,mthS"},
        RadioCase{"codeClick", [](HtmlDocument& d) { byId(d, "mthX")->click(); }, "seaLocC,mthX"},
        RadioCase{"uncheckLeavesNone", [](HtmlDocument& d) { byId(d, "seaLocC")->setChecked(false); }, "mthS"},
        RadioCase{"selectDoesNothing", [](HtmlDocument& d) { byId(d, "seaLocS")->select(); }, "seaLocC,mthS"},
        RadioCase{"otherFormIsOtherGroup",
                  [](HtmlDocument& d) {
                      auto form = d.createElement(QStringLiteral("FORM"));
                      d.body()->appendChild(form);
                      // The same name as the first group but inside a FORM: name and form together
                      // make the group, so f1 and seaLocC both stay checked.
                      form->setInnerHTML(QStringLiteral("<INPUT id='f1' name='seaLoc' type='radio'>"));
                      byId(d, "f1")->setChecked(true);
                  },
                  "seaLocC,mthS,f1"},
        RadioCase{"namelessRadiosAreNoGroup",
                  [](HtmlDocument& d) {
                      // Removes the box with the mth group, the last child the test body added, so
                      // mthS is missing from the expected ids.
                      d.body()->lastChild()->removeNode(true);
                      auto x = d.createElement(QStringLiteral("DIV"));
                      d.body()->appendChild(x);
                      x->setInnerHTML(
                          QStringLiteral("<INPUT id='n1' type='radio' checked><INPUT id='n2' type='radio' checked>"));
                  },
                  "seaLocC,n1,n2"},
        // A checked radio that comes onto the page, moved or inserted,
        // unchecks the one its group had there.
        RadioCase{"movedCheckedRadioWinsItsGroup",
                  [](HtmlDocument& d) {
                      auto form = d.createElement(QStringLiteral("FORM"));
                      d.body()->appendChild(form);
                      form->setInnerHTML(QStringLiteral("<INPUT id='f1' name='seaLoc' type='radio' checked>"));
                      // Inserting before null appends, so f1 leaves its form and becomes the last
                      // child of the box that holds seaLocC. It is now in the formless seaLoc
                      // group and takes the mark from seaLocC. It is listed before mthS because
                      // its new box comes first in the page.
                      byId(d, "seaLocC")->parentNode()->insertBefore(HtmlRef<HtmlNode>(byId(d, "f1")), nullptr);
                  },
                  "f1,mthS"},
        RadioCase{"insertedCheckedRadioWinsItsGroup",
                  [](HtmlDocument& d) {
                      auto off = d.createElement(QStringLiteral("DIV"));
                      // Filled while still off the page, so nothing is unchecked yet; the append
                      // on the next line brings the checked radio into the group and unchecks
                      // seaLocC.
                      off->setInnerHTML(QStringLiteral("<INPUT id='late' name='seaLoc' type='radio' checked>"));
                      d.body()->appendChild(off);
                  },
                  "mthS,late"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A SELECT of the given size with options a, b, c added in turn.
struct SelectCase
{
    const char* name;
    // 1 makes a drop-down, which selects an option by itself; 5 makes a list box, which may have
    // none selected.
    int size;
    void (*act)(HtmlDocument&, HtmlElement* sel);
    // Counted from 0; -1 means that no option is selected.
    int selectedIndex;
    int optionCount;
};
void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectRules : public ::testing::TestWithParam<SelectCase>
{
};

// The value is the text in upper case, "a" giving "A", so a test can tell whether a lookup went by
// text or by value. The option belongs to no list yet; the caller adds it.
HtmlRef<HtmlElement> option(HtmlDocument& doc, const char* text, bool selected = false)
{
    auto o = doc.createElement(QStringLiteral("OPTION"));
    o->setText(QString::fromLatin1(text));
    o->setValue(QString::fromLatin1(text).toUpper());
    if (selected)
        o->setSelected(true);
    return o;
}

TEST_P(SelectRules, selectedness)
{
    HtmlDocument doc;
    auto sel = doc.createElement(QStringLiteral("SELECT"));
    doc.body()->appendChild(sel);
    // Set before any option is added, because the size decides whether adding the first one
    // selects it.
    sel->setSize(GetParam().size);
    GetParam().act(doc, sel);
    EXPECT_EQ(sel->selectedIndex(), GetParam().selectedIndex);
    EXPECT_EQ(sel->options().length(), GetParam().optionCount);
}

void addABC(HtmlDocument& d, HtmlElement* s)
{
    s->add(option(d, "a"));
    s->add(option(d, "b"));
    s->add(option(d, "c"));
}

// With size 1, adding a selects index 0 and adding b and c leaves it there; with size 5 the same
// three adds leave -1. The cases after that change the selection or remove options and check that
// the index follows the option, not the position.
INSTANTIATE_TEST_SUITE_P(Html, SelectRules,
                         ::testing::Values(SelectCase{"dropDownEmpty", 1, [](HtmlDocument&, HtmlElement*) {}, -1, 0},
                                           SelectCase{"dropDownSelectsFirstOnAdd", 1,
                                                      [](HtmlDocument& d, HtmlElement* s) { s->add(option(d, "a")); },
                                                      0, 1},
                                           SelectCase{"dropDownKeepsFirstWhenMoreAdded", 1, addABC, 0, 3},
                                           SelectCase{"listBoxHasNoSelection", 5, addABC, -1, 3},
                                           SelectCase{"selectedOptionWins", 1,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          // The first option a was selected by default; adding
                                                          // an option that is already selected takes over, so
                                                          // the index goes from 0 to 3.
                                                          s->add(option(d, "d", true));
                                                      },
                                                      3, 4},
                                           SelectCase{"addBeforeIndex", 5,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          // Inserts before index 1, giving a, z, b, c; z
                                                          // brings its own selection, so the index is 1 even
                                                          // in a list box.
                                                          s->add(option(d, "z", true), 1);
                                                          EXPECT_EQ(s->options().item(1)->text(), QStringLiteral("z"));
                                                      },
                                                      1, 4},
                                           SelectCase{"removeSelectedInDropDownFallsToFirst", 1,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          s->setSelectedIndex(2);
                                                          // Removes c, the selected option. A drop-down does
                                                          // not stay without a selection while it has options,
                                                          // so it falls back to index 0.
                                                          s->remove(2);
                                                      },
                                                      0, 2},
                                           SelectCase{"removeSelectedInListBoxLeavesNone", 5,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          s->setSelectedIndex(1);
                                                          s->remove(1);
                                                      },
                                                      -1, 2},
                                           SelectCase{"removeBeforeSelectedShiftsIndex", 5,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          s->setSelectedIndex(2);
                                                          // The selected c moves from index 2 to 1 when a
                                                          // goes; the selection stays with the option.
                                                          s->remove(0);
                                                      },
                                                      1, 2},
                                           SelectCase{"removeOutOfRangeIgnored", 5,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          // Index 7 is past the three options: nothing is
                                                          // removed and the selection stays at -1.
                                                          s->remove(7);
                                                      },
                                                      -1, 3},
                                           SelectCase{"innerTextEmptyRemovesOptions", 1,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          s->setInnerText({});
                                                      },
                                                      -1, 0},
                                           SelectCase{"optionSelectedDeselectsOthers", 5,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          s->options().item(0)->setSelected(true);
                                                          // A SELECT of this kind holds one selected option,
                                                          // so selecting c here deselects a again and the
                                                          // index is 2.
                                                          s->options().item(2)->setSelected(true);
                                                      },
                                                      2, 3},
                                           SelectCase{"valueSelectsByOptionValue", 5,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          // Matches the option's value "B" and not its text
                                                          // "b", which selects index 1.
                                                          s->setValue(QStringLiteral("B"));
                                                          EXPECT_EQ(s->value(), QStringLiteral("B"));
                                                      },
                                                      1, 3},
                                           SelectCase{"userChoice", 5,
                                                      [](HtmlDocument& d, HtmlElement* s) {
                                                          addABC(d, s);
                                                          HtmlEventSimulator(&d).choose(s, 2);
                                                      },
                                                      2, 3}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The attribute is only the default: value() follows it until setValue() is called. From then on
// the two are apart, so the later change of the attribute no longer shows in value().
TEST(HtmlForm, valueIsSeparateFromTheValueAttribute)
{
    HtmlDocument doc;
    auto in = doc.createElement(QStringLiteral("INPUT"));
    doc.body()->appendChild(in);
    in->setAttribute(QStringLiteral("value"), QStringLiteral("default"));
    EXPECT_EQ(in->value(), QStringLiteral("default"));
    in->setValue(QStringLiteral("typed"));
    EXPECT_EQ(in->value(), QStringLiteral("typed"));
    EXPECT_EQ(in->getAttribute(QStringLiteral("value")).toString(), QStringLiteral("default"));
    in->setAttribute(QStringLiteral("value"), QStringLiteral("later"));
    EXPECT_EQ(in->value(), QStringLiteral("typed"));

    auto box = doc.createElement(QStringLiteral("INPUT"));
    box->setType(QStringLiteral("checkbox"));
    // A check box without a value attribute reports "on", as in HTML.
    EXPECT_EQ(box->value(), QStringLiteral("on"));
    auto area = doc.createElement(QStringLiteral("TEXTAREA"));
    // For a TEXTAREA the inner text gives the value, line break included, and setValue() shows in
    // innerText() in turn.
    area->setInnerText(QStringLiteral("line1\nline2"));
    EXPECT_EQ(area->value(), QStringLiteral("line1\nline2"));
    area->setValue(QStringLiteral("x"));
    EXPECT_EQ(area->innerText(), QStringLiteral("x"));
}

TEST(HtmlForm, checkBoxIsToggledBeforeClickHandlersRun)
{
    HtmlDocument doc;
    auto box = doc.createElement(QStringLiteral("INPUT"));
    box->setType(QStringLiteral("checkbox"));
    doc.body()->appendChild(box);
    QList<bool> seen;
    doc.body()->attachEvent(HtmlEventType::Click, [&](HtmlEvent& ev) {
        // Records the state as the handler finds it. Starting unchecked, three clicks give true,
        // false, true; a toggle after the handlers would give false, true, false. The third click
        // comes from code and must follow the same order.
        seen << static_cast<HtmlElement*>(ev.srcElement())->checked();
        return true;
    });
    HtmlEventSimulator sim(&doc);
    sim.click(box);
    sim.click(box);
    box->click();
    EXPECT_EQ(seen, (QList<bool>{true, false, true}));
}

TEST(HtmlForm, typedTextReachesTheModelWithTheKeyEvents)
{
    HtmlDocument doc;
    auto in = doc.createElement(QStringLiteral("INPUT"));
    doc.body()->appendChild(in);
    in->setValue(QStringLiteral("ab"));
    HtmlEventSimulator sim(&doc);
    // Typing appends to what the field holds, "ab" and "cD" giving "abcD", with the case of the
    // letters kept. It also makes the field the active element.
    sim.type(in, QStringLiteral("cD"));
    EXPECT_EQ(in->value(), QStringLiteral("abcD"));
    // Nothing is left for a later sync, since the key events have already carried the text to the
    // model.
    EXPECT_TRUE(sim.pageState().isEmpty());
    EXPECT_EQ(doc.activeElement(), in.get());
}

TEST(HtmlForm, codeChangeNotYetInThePageWinsOverStalePageState)
{
    // Does nothing but stand in for a page. It is declared before doc and so outlives it, which
    // matters because this test does not unset the sink.
    struct Sink : HtmlPatchSink
    {
        void applyPatch(quint64, const QByteArray&) override { }
        void scheduleFlush() override { }
        int layoutQuery(const HtmlElement*, LayoutProperty) override { return 0; }
        bool pullState() override { return true; }
    } sink;
    HtmlDocument doc;
    doc.setPatchSink(&sink);
    auto in = doc.createElement(QStringLiteral("INPUT"));
    doc.body()->appendChild(in);
    doc.flush();
    // Remembers the flush that the page state below is based on; the change by code comes after
    // it.
    const quint64 pageSeq = doc.lastFlushedSeq();
    in->setValue(QStringLiteral("from code")); // not flushed: the page has not seen it
    // Tagged with the flush before the change by code, so this text is older than "from code" and
    // must not overwrite it.
    doc.applyPageState(pageSeq, {{in->pageHandle(), QStringLiteral("typed earlier"), false, -1}});
    EXPECT_EQ(in->value(), QStringLiteral("from code"));
    doc.flush();
    // The flush before this line has delivered the change by code, and the state carries that
    // newer number, so the user's text is accepted now.
    doc.applyPageState(doc.lastFlushedSeq(), {{in->pageHandle(), QStringLiteral("typed later"), false, -1}});
    EXPECT_EQ(in->value(), QStringLiteral("typed later"));
}

TEST(HtmlForm, textRangeSelectsTheWholeControl)
{
    HtmlDocument doc;
    auto area = doc.createElement(QStringLiteral("TEXTAREA"));
    doc.body()->appendChild(area);
    area->setValue(QStringLiteral("text"));
    // The range takes in the whole control after moveToElementText() and expand("textedit"), so
    // text() is the field's full value. An unknown unit makes expand() return false.
    HtmlTextRange r = area->createTextRange();
    r.moveToElementText(area);
    EXPECT_TRUE(r.expand(QStringLiteral("textedit")));
    EXPECT_EQ(r.text(), QStringLiteral("text"));
    EXPECT_FALSE(r.expand(QStringLiteral("nonsense")));
}

TEST(HtmlForm, focusUpdatesActiveElementAndRemovalResetsIt)
{
    HtmlDocument doc;
    auto in = doc.createElement(QStringLiteral("INPUT"));
    EXPECT_EQ(doc.activeElement(), doc.body());
    // Focus needs an element in the page; on a detached one the call changes nothing and the body
    // stays active. Removing the focused field later also falls back to the body, so
    // activeElement() does not go on naming a removed node.
    in->focus(); // detached: nothing to focus
    EXPECT_EQ(doc.activeElement(), doc.body());
    doc.body()->appendChild(in);
    in->focus();
    EXPECT_EQ(doc.activeElement(), in.get());
    in->removeNode(true);
    EXPECT_EQ(doc.activeElement(), doc.body());
}

} // namespace

namespace {

// Options given as letters: upper case is selected, '-' before a letter disables it.
QList<HtmlRef<HtmlElement>> optionsFrom(HtmlDocument& d, const char* letters)
{
    QList<HtmlRef<HtmlElement>> out;
    // Applies to the next letter only and is reset once that option is made, so "-ab" gives a
    // disabled a and an enabled b.
    bool disabled = false;
    for (const char* p = letters; *p; ++p) {
        if (*p == '-') {
            disabled = true;
            continue;
        }
        // A one-letter C string with its terminating zero. The upper case in letters only marks
        // the selection, so the text is lowered first: "B" makes a selected option with text b and
        // value B.
        const char text[2] = {char(QChar::toLower(ushort(*p))), 0};
        auto o = option(d, text, QChar::isUpper(ushort(*p)));
        o->setDisabled(disabled);
        disabled = false;
        out << o;
    }
    return out;
}

// The options in order, a selected one in brackets.
QString listed(const HtmlElement* s)
{
    QString out;
    for (HtmlElement* o : s->options().toList())
        out += o->selected() ? QLatin1Char('[') + o->text() + QLatin1Char(']') : o->text();
    return out;
}

} // namespace

// Adding many options at once leaves the same options, order and selection
// as adding them one by one at the same place.
TEST(HtmlForm, batchOfOptionsMatchesAddingOneByOne)
{
    // Covers both list kinds with selected, disabled and misplaced options. In "aBcDe" both b and
    // d come in selected, and d, the later one, wins. In a drop-down a disabled option is not
    // selected by default: "-ab" ends with b selected, and if all are disabled, as in the last
    // case, none is.
    const struct
    {
        int size;
        const char* before; // the list's options first
        const char* added;
        // Index of the first added option; -1 appends, and so does an index past the end, such as
        // 9 in a list of two.
        int at;
        const char* expected;
    } cases[] = {
        {1, "", "abc", -1, "[a]bc"},     {5, "", "abc", -1, "abc"},       {1, "", "", -1, ""},
        {1, "", "aBcDe", -1, "abc[d]e"}, {5, "", "aBcDe", -1, "abc[d]e"}, {1, "xY", "abc", -1, "x[y]abc"},
        {1, "xY", "aBc", -1, "xya[b]c"}, {1, "xy", "abc", 1, "[x]abcy"},  {1, "xy", "abC", 0, "ab[c]xy"},
        {1, "xy", "abc", 9, "[x]yabc"},  {1, "", "-ab", -1, "a[b]"},      {1, "-x", "-ab", 0, "a[b]x"},
        {1, "-x-y", "-a", -1, "xya"},
    };
    for (const auto& c : cases) {
        // Two documents, so that the lists cannot influence each other; each list gets options
        // made by its own document.
        HtmlDocument oneByOne, batch;
        HtmlElement* lists[2] = {};
        HtmlDocument* docs[2] = {&oneByOne, &batch};
        for (int k = 0; k < 2; ++k) {
            auto sel = docs[k]->createElement(QStringLiteral("SELECT"));
            docs[k]->body()->appendChild(sel);
            sel->setSize(c.size);
            for (const auto& o : optionsFrom(*docs[k], c.before))
                sel->add(o);
            lists[k] = sel.get();
        }
        const QList<HtmlRef<HtmlElement>> one = optionsFrom(oneByOne, c.added);
        // The index grows with each option to keep their order: for "abc" at 1 into "xy", a goes
        // to 1, b to 2 and c to 3, giving xabcy. With a fixed index they would end up reversed. A
        // negative index stays -1 and appends.
        for (int i = 0; i < one.size(); ++i)
            lists[0]->add(one[i], c.at < 0 ? -1 : c.at + i);
        lists[1]->addOptions(optionsFrom(batch, c.added), c.at);

        const QString expected = QString::fromLatin1(c.expected);
        const std::string what = std::string(c.before) + " + " + c.added + " at " + std::to_string(c.at);
        EXPECT_EQ(listed(lists[0]), expected) << what;
        // The batch is compared with the one-by-one list, which the line before has checked
        // against the table. The index and value are compared as well, since the listing shows
        // only the selected flags of the options.
        EXPECT_EQ(listed(lists[1]), listed(lists[0])) << what;
        EXPECT_EQ(lists[1]->selectedIndex(), lists[0]->selectedIndex()) << what;
        EXPECT_EQ(lists[1]->value(), lists[0]->value()) << what;
    }
}
