#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <QVariant>

class QWebEngineView;

namespace qrx::html {

// The modal HTML dialog: a page that reads window.dialogArguments (a string)
// and sets window.returnValue. Nothing else is exposed to the page, whose
// address may be remote.
class HtmlDialog : public QDialog
{
    Q_OBJECT
public:
    enum Result { ResultCopied = 0, ResultTooLong = 1, ResultFailed = 2 };
    static constexpr int kDefaultCapacity = 8192;

    HtmlDialog(const QUrl& url, const QString& arguments, const QString& options, QWidget* parent = nullptr);

    // The page's returnValue when it was a string; null otherwise.
    QVariant returnValue() const { return m_returnValue; }
    QWebEngineView* view() const { return m_view; }

    // Runs the dialog modally: the page's string returnValue, or a null
    // QVariant when it left none (or the address is not valid).
    static QVariant run(const QUrl& url, const QString& arguments, const QString& options, QWidget* owner);

    // Runs the dialog. 0 with the result text; 1 when the text is longer than
    // capacity units; 2 when the page left no string (or nothing could be shown).
    static int show(const QUrl& url, const QString& arguments, const QString& options, QWidget* owner, QString* result,
                    int capacity = kDefaultCapacity);

    // "dialogWidth: 30em; dialogHeight: 200px; center: yes; resizable: no" and the like.
    struct Options
    {
        int width = -1, height = -1, left = -1, top = -1;
        bool center = true;
        bool resizable = false;
    };
    static Options parseOptions(const QString& text);

protected:
    void done(int r) override;

private:
    void readReturnValueAndAccept();

    QWebEngineView* m_view = nullptr;
    QVariant m_returnValue; // last string the page set; null otherwise
    bool m_closing = false;
};

} // namespace qrx::html
