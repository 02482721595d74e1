#pragma once

#include "platform/html/HtmlPagePolicy.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qrx::html {

// What an internal page starts with: an empty body under a head with a title,
// style sheets and inline CSS, and the default-action policy.
class HtmlPageTemplate
{
public:
    enum class Kind { View, TaskPane };

    // The document view: the chosen view style sheet (a file of the program's
    // AppData folder) and the arrow cursor outside text areas.
    static HtmlPageTemplate view(const QString& styleSheetPath);
    // The task pane: an empty page.
    static HtmlPageTemplate blank();

    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    QStringList styleSheets() const { return m_styleSheets; } // file paths or names
    QString inlineCss() const { return m_inlineCss; }
    HtmlPagePolicy policy() const { return m_policy; }

    void setTitle(const QString& t) { m_title = t; }
    void addStyleSheet(const QString& pathOrName) { m_styleSheets.append(pathOrName); }
    void setInlineCss(const QString& css) { m_inlineCss = css; }
    void setPolicy(const HtmlPagePolicy& p) { m_policy = p; }

    // The page markup; style sheets are named by URL through styleSheetUrl.
    QString markup(const std::function<QString(const QString&)>& styleSheetUrl) const;

private:
    Kind m_kind = Kind::TaskPane;
    QString m_title;
    QStringList m_styleSheets;
    QString m_inlineCss;
    HtmlPagePolicy m_policy;
};

} // namespace qrx::html
