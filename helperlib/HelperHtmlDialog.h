#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QWebEngineView;

// The modal HTML dialog: a dialog around a web view. The page sees its
// argument as window.dialogArguments (read-only) and sets window.returnValue;
// when the page closes itself (window.close()) or the user closes the dialog,
// the return value is read: a string, or nothing for any other value.
//
// A minimal form for now; the HTML layer's own dialog class will take over.
class HelperHtmlDialog : public QDialog
{
    Q_OBJECT
public:
    HelperHtmlDialog(const QString& url, const QString& argument, const QString& options,
                     QWidget* owner);

    // Runs modally; the page's string return value, or nullopt.
    std::optional<QString> Run();

    // Applies "dialogWidth:300px; dialogHeight:200px; resizable:no; ..." to
    // the dialog.
    void ApplyOptions(const QString& options);

protected:
    void reject() override;

private:
    void finish();

    QWebEngineView* m_view;
    QString m_url;
    std::optional<QString> m_result;
    bool m_finishing = false;
};
