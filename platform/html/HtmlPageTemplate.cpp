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
    t.m_inlineCss = QStringLiteral("*{cursor:default;}textarea{cursor:auto;}");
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
