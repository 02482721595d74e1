/*
 * Random XML text and XPath expression text are built here from one shared stream of random
 * numbers. document() writes a prologue and lets a recursive writer fill the root element.
 * expression() picks a kind of expression and descends through builders that call one another,
 * from paths to steps to predicates and back to expressions, with a depth argument that limits the
 * nesting. Both sides draw names, prefixes, ids and values from small overlapping lists, so that
 * expressions often find something in a document. Each draw moves the stream on, so the order of
 * calls, or one draw more or less, changes what is produced afterwards.
 */
#pragma once

// Random documents and expressions for the comparisons with libxml2. Deterministic per seed.

#include <QString>
#include <QStringList>
#include <random>

namespace qrx::xml::xpath::test {

// The generator tests a flag before the random draw it guards, so changing a flag also changes how
// many numbers are taken from the stream. With the same seed, later output then differs too, not
// just the optional part.
struct GeneratorOptions
{
    bool entityReferences = false; // declare entities in an internal subset and use them
    bool namespaceAxis = false;    // libxml2's namespace nodes have no counterpart in our tree
    // libxml2 leaves the document's first top-level node out of every preceding axis when no
    // document type node stands before it (as on a mirror); a comment after the document
    // element would see that fault
    bool trailingComment = true;
};

class XPathGenerator
{
public:
    explicit XPathGenerator(unsigned seed, GeneratorOptions o = {})
        : rng(seed)
        , opt(o)
    { }

    QString document()
    {
        QString s = QStringLiteral("<?xml version=\"1.0\"?>\n");
        s += QStringLiteral("<!DOCTYPE r [");
        // id() finds only attributes that a DTD declares as ID, so this list has to cover the root
        // and the names that element() uses. An element name missing here would keep its id
        // attribute, but id() would not find it.
        for (const char* name : {"r", "a", "b", "c", "p:d", "q:a", "item"})
            s += QStringLiteral("<!ATTLIST %1 id ID #IMPLIED>").arg(QLatin1StringView(name));
        // e1 expands to text followed by an element, so a reference to it adds nodes to the tree,
        // while e2 expands to text alone.
        if (opt.entityReferences)
            s += QStringLiteral("<!ENTITY e1 \"ent<b x='3'>q1</b>\"><!ENTITY e2 \"two\">");
        s += QStringLiteral("]>\n");
        if (chance(30))
            s += QStringLiteral("<?t1 top?>");
        // Binding p and q on the root keeps the prefixed names below it well-formed without
        // declarations of their own. The id r0 is always present, which gives the id() calls from
        // function() one sure hit.
        s += QStringLiteral("<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" id=\"r0\">");
        element(s, 0);
        s += QStringLiteral("</r>");
        if (opt.trailingComment && chance(30))
            s += QStringLiteral("<!--end-->");
        return s;
    }

    // depth counts how many more levels may nest. It can drop below zero on the way down, as in
    // comparison(depth - 1) at depth 0; predicate() and function() test for depth > 0, so negative
    // values act like zero.
    QString expression(int depth = 2)
    {
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return path(depth);
        case 4:
            return path(depth) + QStringLiteral(" | ") + path(depth - 1);
        case 5:
            return comparison(depth);
        case 6:
            return function(depth);
        case 7:
            return arithmetic(depth);
        case 8:
            // The parentheses make the number count over the whole result of the path in document
            // order. Without them it would belong to the last step and count separately for each
            // node that step starts from.
            return QStringLiteral("(%1)[%2]").arg(path(depth)).arg(1 + pick(3));
        default:
            // Comparisons bind tighter than "and" and "or", so the two halves need no parentheses.
            return QStringLiteral("%1 %2 %3")
                .arg(comparison(depth - 1), chance(50) ? "and" : "or", comparison(depth - 1));
        }
    }

private:
    std::mt19937 rng;
    GeneratorOptions opt;
    // Source of unique id values, which the ID type demands. It is not reset, so a second document
    // from the same generator goes on numbering where the first stopped.
    int serial = 0;

    // n must be above zero, since it is the divisor. The standard fixes the output of mt19937 but
    // not that of the distribution classes, so a plain remainder gives the same picks with every
    // standard library.
    int pick(int n) { return int(rng() % unsigned(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    // N comes from the array itself, so entries can be added freely. An entry listed twice is
    // drawn twice as often, which the lists of names and axes use as a weight.
    template <size_t N>
    QString any(const char* const (&list)[N])
    {
        return QString::fromUtf8(list[pick(int(N))]);
    }

    // These values go unescaped into element text, CDATA sections and single-quoted XPath
    // literals. An entry must therefore hold no "<", "&", single quote or "]]>". The mix covers
    // numbers, a number in spaces, which number() trims, the empty string, and words that convert
    // to NaN.
    QString textValue()
    {
        static const char* const v[] = {"1", "2.5", " 3 ", "abc", "q",   "x q y", "-4",
                                        "A", "a",   "10",  "",    "NaN", "true"};
        return any(v);
    }

    // Appends content to s, not the enclosing tag: the caller writes the start and end tags around
    // the call. Levels 0 to 3 get one to four items each and level 4 gets none, which ends the
    // recursion with at most four generated elements nested below the root.
    void element(QString& s, int depth)
    {
        const int n = depth > 3 ? 0 : 1 + pick(4);
        for (int i = 0; i < n; ++i) {
            switch (pick(12)) {
            case 0:
                s += QStringLiteral("text ") + textValue();
                break;
            case 1:
                s += QStringLiteral("<!--c%1-->").arg(pick(3));
                break;
            case 2:
                s += QStringLiteral("<?t%1 d%2?>").arg(1 + pick(2)).arg(pick(3));
                break;
            case 3:
                s += QStringLiteral("<![CDATA[cd %1]]>").arg(textValue());
                break;
            case 4:
                if (opt.entityReferences) {
                    s += chance(50) ? QStringLiteral("&e1;") : QStringLiteral("&e2;");
                    break;
                }
                // With entities off, this draw becomes one more element, so 8 of the 12 outcomes
                // produce elements instead of 7.
                [[fallthrough]];
            default: {
                static const char* const names[] = {"a", "b", "c", "p:d", "q:a", "item", "a"};
                const QString name = any(names);
                s += u'<' + name;
                // The default namespace also covers unprefixed elements further down. An
                // unprefixed name test such as "b" means no namespace in XPath 1.0, so it does not
                // match them, while attributes and prefixed names are unaffected.
                if (chance(15))
                    s += QStringLiteral(" xmlns=\"urn:default\"");
                if (chance(40))
                    s += QStringLiteral(" id=\"i%1\"").arg(++serial);
                if (chance(40))
                    s += QStringLiteral(" x=\"%1\"").arg(textValue().toHtmlEscaped());
                if (chance(20))
                    s += QStringLiteral(" p:y=\"%1\"").arg(textValue().toHtmlEscaped());
                if (chance(10))
                    s += QStringLiteral(" xml:lang=\"%1\"").arg(chance(50) ? "en" : "en-GB");
                s += u'>';
                if (chance(30))
                    s += textValue().toHtmlEscaped();
                element(s, depth + 1);
                s += QStringLiteral("</") + name + u'>';
            }
            }
        }
    }

    // libxml2 leaves an attribute's owner's descendants out of the attribute's following axis,
    // though they follow the attribute in document order; ours includes them. So no following::
    // step comes after an attribute step in generated paths.
    bool afterAttribute = false;

    // The empty string is the abbreviated child axis; together with "child::" it takes 4 of the 16
    // entries, so child steps are the most frequent.
    QString axis()
    {
        static const char* const a[] = {"child::",
                                        "",
                                        "",
                                        "",
                                        "descendant::",
                                        "descendant-or-self::",
                                        "parent::",
                                        "ancestor::",
                                        "ancestor-or-self::",
                                        "following-sibling::",
                                        "preceding-sibling::",
                                        "following::",
                                        "preceding::",
                                        "self::",
                                        "attribute::",
                                        "@"};
        if (opt.namespaceAxis && chance(3))
            return QStringLiteral("namespace::");
        QString r = any(a);
        // Drawing again rather than substituting a fixed axis keeps the other entries equally
        // likely. The loop ends because "following::" is only one entry of the list.
        while (afterAttribute && r == u"following::")
            r = any(a);
        return r;
    }

    // The attribute list names what element() writes, plus "lang", which matches nothing because
    // the documents only carry xml:lang. A step on the namespace axis gets the second list, as it
    // is not flagged as an attribute step.
    QString nodeTest(bool attribute)
    {
        if (attribute) {
            static const char* const t[] = {"*", "id", "x", "p:y", "p:*", "node()", "lang", "xml:lang"};
            return any(t);
        }
        static const char* const t[] = {"*",
                                        "a",
                                        "b",
                                        "c",
                                        "p:d",
                                        "q:a",
                                        "item",
                                        "p:*",
                                        "node()",
                                        "text()",
                                        "comment()",
                                        "processing-instruction()",
                                        "processing-instruction('t1')",
                                        "r"};
        return any(t);
    }

    // Cases 0 to 7 are complete in themselves. Only with depth above zero can the draw reach 8 to
    // 10, which nest a whole expression, so 3 in 11 predicates go deeper there and none do at
    // depth 0.
    QString predicate(int depth)
    {
        switch (pick(depth > 0 ? 11 : 8)) {
        case 0:
            return QString::number(1 + pick(3));
        case 1:
            return QStringLiteral("last()");
        case 2:
            return QStringLiteral("position() < 3");
        case 3:
            return QStringLiteral("@id");
        case 4:
            return QStringLiteral("@x = '%1'").arg(textValue());
        case 5:
            return QStringLiteral("position() = last() - 1");
        case 6:
            return QStringLiteral("text()");
        case 7:
            return QStringLiteral("not(@x)");
        default:
            return expression(depth - 1);
        }
    }

    QString step(int depth)
    {
        // "." and ".." return at once because XPath 1.0 allows no predicate after an abbreviated
        // step. They also leave afterAttribute as it was.
        switch (pick(14)) {
        case 0:
            return QStringLiteral(".");
        case 1:
            return QStringLiteral("..");
        default:
            break;
        }
        const QString ax = axis();
        const bool attribute = ax == u"@" || ax == u"attribute::";
        // Set before the predicates are built, because their paths start from the attribute. It
        // stays set for the remaining steps even if one of them goes back to an element, so
        // "@id/../following::a" is not generated either.
        afterAttribute = afterAttribute || attribute;
        QString s = ax + nodeTest(attribute);
        const int preds = chance(60) ? 0 : 1 + pick(2);
        for (int i = 0; i < preds; ++i)
            s += u'[' + predicate(depth) + u']';
        return s;
    }

    QString path(int depth)
    {
        QString s;
        switch (pick(4)) {
        case 0:
            s = QStringLiteral("/");
            break;
        case 1:
            s = QStringLiteral("//");
            break;
        default:
            break;
        }
        const int steps = 1 + pick(3);
        // A path inside a predicate may reach attributes of its own, and restoring the value at
        // the end keeps that from restricting the later steps of the enclosing path. At the top
        // level the value saved is false, so each new expression starts unrestricted.
        const bool outer = afterAttribute; // a predicate's paths may start at an attribute
        for (int i = 0; i < steps; ++i) {
            bool doubleSlash = s.endsWith(u"//");
            if (i > 0) {
                doubleSlash = chance(20);
                s += doubleSlash ? QStringLiteral("//") : QStringLiteral("/");
            }
            // libxml2 drops the context itself from "x//." (its "//" shortcut); ours keeps it
            QString st = step(depth);
            // Comparing with "." is enough, since step() returns it without predicates. A leading
            // "//" counts too, because doubleSlash is taken from the text so far.
            while (doubleSlash && st == u".")
                st = step(depth);
            s += st;
        }
        afterAttribute = outer;
        return s;
    }

    QString operand(int depth)
    {
        switch (pick(6)) {
        case 0:
            return QStringLiteral("'%1'").arg(textValue());
        case 1:
            return QString::number(pick(5));
        case 2:
            return function(depth - 1);
        default:
            return path(depth - 1);
        }
    }

    QString comparison(int depth)
    {
        static const char* const ops[] = {"=", "!=", "<", "<=", ">", ">="};
        return operand(depth) + u' ' + any(ops) + u' ' + operand(depth);
    }

    QString arithmetic(int depth)
    {
        static const char* const ops[] = {"+", "-", "*", "div", "mod"};
        // The spaces matter: "-" may be part of a name, so "a-b" would be read as one name. The
        // left number runs from -2 to 4 and the right one from 0 to 2 in halves, so division by
        // zero and mod by zero occur.
        return QStringLiteral("%1 %2 %3")
            .arg(chance(50) ? path(depth - 1) : QString::number(pick(7) - 2), any(ops),
                 chance(50) ? QStringLiteral("count(%1)").arg(path(depth - 1)) : QString::number(pick(5) * 0.5));
    }

    QString function(int depth)
    {
        // At depth 0 or below the argument is just the context node, which stops the descent
        // through path(). The path is drawn before the function is picked, even for id() and
        // lang(), which do not use it.
        const QString p = depth > 0 ? path(depth - 1) : QStringLiteral(".");
        switch (pick(22)) {
        case 0:
            return QStringLiteral("count(%1)").arg(p);
        case 1:
            return QStringLiteral("string(%1)").arg(p);
        case 2:
            return QStringLiteral("contains(%1, 'q')").arg(p);
        case 3:
            return QStringLiteral("starts-with(%1, 'a')").arg(p);
        case 4:
            return QStringLiteral("name(%1)").arg(p);
        case 5:
            return QStringLiteral("local-name(%1)").arg(p);
        case 6:
            return QStringLiteral("namespace-uri(%1)").arg(p);
        case 7:
            return QStringLiteral("sum(%1)").arg(p);
        case 8:
            return QStringLiteral("number(%1)").arg(p);
        case 9:
            return QStringLiteral("string-length(%1)").arg(p);
        case 10:
            return QStringLiteral("normalize-space(%1)").arg(p);
        case 11:
            // "q" has no counterpart in the third argument and is removed, while "a" and "b"
            // become capitals: "x q y" turns into "x", two spaces and "y".
            return QStringLiteral("translate(%1, 'abq', 'AB')").arg(p);
        case 12:
            // Chained arg() calls would also replace a "%2" or "%3" inside p, so generated paths
            // must not contain such markers. The start runs from -1 to 2 and the length from 0.5
            // to 2. With 0 and 1.5, the length rounds to 2, positions below 2 qualify, and the
            // first character remains.
            return QStringLiteral("substring(%1, %2, %3)").arg(p).arg(pick(4) - 1).arg(pick(4) * 0.5 + 0.5);
        case 13:
            return QStringLiteral("substring-before(%1, ' ')").arg(p);
        case 14:
            return QStringLiteral("substring-after(%1, ' ')").arg(p);
        case 15:
            // concat can still nest below depth 0 through operand(). That chain ends by chance
            // alone: about one function in 132 continues it there.
            return QStringLiteral("concat(%1, '/', %2)").arg(p, operand(depth - 1));
        case 16:
            return QStringLiteral("boolean(%1)").arg(p);
        case 17:
            return QStringLiteral("not(%1)").arg(p);
        case 18:
            return QStringLiteral("round(number(%1))").arg(p);
        case 19:
            // Numbers run from 0 to 9, while ids start at i1, so i0 finds nothing. The same id may
            // come up twice and must not yield its element twice.
            return QStringLiteral("id('i%1 i%2 r0')").arg(pick(10)).arg(pick(10));
        case 20:
            // True for both xml:lang values the documents use, since "en" also covers "en-GB".
            return QStringLiteral("lang('en')");
        default:
            return QStringLiteral("floor(%1 div 2) + ceiling(%1 div 3)").arg(QStringLiteral("count(%1)").arg(p));
        }
    }
};

} // namespace qrx::xml::xpath::test
