#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

// The About box: title and version, the maker's notice, the support button.
// Two buttons outside the visible area are reached only by their access keys:
// Alt+7 and then Alt+U, in one opening of the box, switch the hidden features
// on for the rest of the run.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // How the support button reports (prompt, buttons, title → answer) and
    // opens a page in the desktop's browser; tests replace both.
    std::function<int(const QString&, int, const QString&)> MessageBox;
    std::function<bool(const QUrl&)> OpenUrl;

    // The support button: opens the support page in the desktop's browser.
    void ContactSupport();
    bool SevenPressed() const { return m_sevenPressed; }

    QLabel* TitleLabel() const { return m_title; }
    QLabel* DescriptionLabel() const { return m_description; }
    QPushButton* ContactButton() const { return m_contact; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLabel* m_title;
    QLabel* m_description;
    QLabel* m_scriptEngine;
    QPushButton* m_contact;
    QPushButton* m_ok;
    QPushButton* m_app7;
    QPushButton* m_appU;
    bool m_sevenPressed = false;
};
