#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Marks the run of an automation member for a caller that waits for its
// answer: another program over the bus, or a script. While the innermost mark
// is a waiting caller's, a box that only tells (OK alone) must not hold that
// answer back: the main window shows it without waiting and notes its text
// here, and the member can hand the text on as the reason of its failure.
// Marks nest, as calls do that arrive while a question waits; the innermost
// takes the texts.
class WaitingCaller
{
public:
    WaitingCaller();
    // Work that runs later for a caller still waiting (a view's script, run once its page is
    // drawn, before the answer goes): its boxes are noted for that caller, in `told`.
    explicit WaitingCaller(std::shared_ptr<QStringList> told);
    ~WaitingCaller();
    WaitingCaller(const WaitingCaller&) = delete;
    WaitingCaller& operator=(const WaitingCaller&) = delete;

    // The user's own turn, for as long as it lives: a question or a dialog
    // waiting for the user's answer, or a message the caller asked to show.
    // What happens meanwhile (a box of a dialog's own, work that runs while
    // the loop waits) belongs to the user, not to the caller below.
    class UserTurn
    {
    public:
        UserTurn();
        ~UserTurn();
        UserTurn(const UserTurn&) = delete;
        UserTurn& operator=(const UserTurn&) = delete;
    };

    // True while the innermost mark is a waiting caller's.
    static bool Waiting();
    // Notes the text of a box shown without waiting for the waiting caller;
    // nothing when no caller waits.
    static void NoteTold(const QString& text);

    // The answer of this call waits, beyond the member's return, for work the call started.
    void AnswerAfterLaterWork() { m_answerLater = true; }
    // Where the innermost mark notes its boxes, when it is a waiting caller's whose answer
    // waits for later work; null otherwise.
    static std::shared_ptr<QStringList> LaterWorkTold();

    // What the boxes shown for this call told, one box a line; "" when none.
    QString Told() const { return m_told->join(QLatin1Char('\n')); }
    // The same, shared with the work that runs later for the call.
    std::shared_ptr<const QStringList> ToldSoFar() const { return m_told; }

private:
    std::shared_ptr<QStringList> m_told;
    bool m_answerLater = false;
};
