#include "scripting/WaitingCaller.h"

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

void WaitingCaller::NoteTold(const QString& text)
{
    if (Waiting())
        Marks().back()->m_told << text;
}
