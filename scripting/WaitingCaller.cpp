/*
 * Keeps one stack of marks, shared by the whole program, whose top decides whether a box's text is
 * noted and for whom. Destructors pop the top without looking whose it is, so marks must end in
 * reverse order of their creation.
 */
#include "scripting/WaitingCaller.h"

#include <utility>
#include <vector>

namespace {

// Innermost last: a waiting caller's mark, or null for the user's turn.
std::vector<WaitingCaller*>& Marks()
{
    static std::vector<WaitingCaller*> marks;
    return marks;
}

} // namespace

WaitingCaller::WaitingCaller()
    : WaitingCaller(std::make_shared<QStringList>())
{ }

// A null list is replaced by a fresh one, because Told and NoteTold dereference m_told unchecked.
WaitingCaller::WaitingCaller(std::shared_ptr<QStringList> told)
    : m_told(told ? std::move(told) : std::make_shared<QStringList>())
{
    Marks().push_back(this);
}

WaitingCaller::~WaitingCaller()
{
    Marks().pop_back();
}

WaitingCaller::UserTurn::UserTurn()
{
    Marks().push_back(nullptr);
}

WaitingCaller::UserTurn::~UserTurn()
{
    Marks().pop_back();
}

bool WaitingCaller::Waiting()
{
    return !Marks().empty() && Marks().back();
}

std::shared_ptr<QStringList> WaitingCaller::LaterWorkTold()
{
    return Waiting() && Marks().back()->m_answerLater ? Marks().back()->m_told : nullptr;
}

void WaitingCaller::NoteTold(const QString& text)
{
    if (Waiting())
        *Marks().back()->m_told << text;
}
