#include "platform/html/HtmlPageTemplate.h"

#include "platform/html/HtmlSerializer.h"

namespace qrx::html {

HtmlPageTemplate HtmlPageTemplate::view(const QString& styleSheetPath)
{
    HtmlPageTemplate t;
    t.m_kind = Kind::View;
    t.m_title = QStringLiteral("EditorView");
    if (!styleSheetPath.isEmpty())
        t.m_styleSheets.append(styleSheetPath);
    // The rows in children's containers (element wrappers: DIVs without a
    // class in a "p1" to "p4" DIV) are laid out and painted only near the
    // window: tens of thousands of shown rows cost the engine what is on
    // screen.
    t.m_inlineCss = QStringLiteral("*{cursor:default;}textarea{cursor:auto;}"
                                   ".p1>div:not([class]),.p2>div:not([class]),.p3>div:not([class]),"
                                   ".p4>div:not([class]){content-visibility:auto;contain-intrinsic-size:auto %1px;}")
                        .arg(HtmlPagePolicy::kRowHeightEstimate);
    t.m_policy = HtmlPagePolicy::documentView();
    return t;
}

HtmlPageTemplate HtmlPageTemplate::blank()
{
    HtmlPageTemplate t;
    t.m_kind = Kind::TaskPane;
    t.m_policy = HtmlPagePolicy::taskPane();
    return t;
}

QString HtmlPageTemplate::markup(const std::function<QString(const QString&)>& styleSheetUrl) const
{
    QString out = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>")
                  + HtmlSerializer::escapeText(m_title) + QStringLiteral("</title>");
    for (const QString& s : m_styleSheets) {
        const QString url = styleSheetUrl ? styleSheetUrl(s) : s;
        if (!url.isEmpty())
            out += QStringLiteral("<link href=\"") + HtmlSerializer::escapeAttribute(url)
                   + QStringLiteral("\" rel=\"stylesheet\" type=\"text/css\">");
    }
    if (!m_inlineCss.isEmpty())
        out += QStringLiteral("<style type=\"text/css\">") + m_inlineCss + QStringLiteral("</style>");
    out += QStringLiteral("</head><body></body></html>");
    return out;
}

} // namespace qrx::html
