/*
 * Lets a production write its grammar as one nested expression of owned symbols. Terminal and
 * Keyword make the leaves of the tree, the modifiers set a flag on such a leaf and hand the same
 * object back, and the combinators take ownership of what they are given. The finished tree reads
 * nothing until ReadIt is called on its root.
 */
#pragma once

// Shorthands with which the productions build their definitions.

#include "prolog/XmlSymDecoratorCanBe.h"
#include "prolog/XmlSymDecoratorOneOf.h"
#include "prolog/XmlSymDecoratorRepeat.h"
#include "prolog/XmlSymDecoratorSeq.h"
#include "prolog/XmlSymTerminal.h"
#include "prolog/XmlTokenKeyword.h"

#include <memory>

namespace qrx::prolog::build {

using SymbolPtr = std::unique_ptr<XmlSymbol>;

inline std::unique_ptr<XmlSymTerminal> Terminal(std::unique_ptr<XmlToken> token, const QString& leaf = QString())
{
    auto t = std::make_unique<XmlSymTerminal>();
    t->SetToken(std::move(token));
    t->SetElementName(leaf);
    return t;
}

inline std::unique_ptr<XmlSymTerminal> Keyword(const QString& keyword, const QString& leaf = QString())
{
    return Terminal(std::make_unique<XmlTokenKeyword>(keyword), leaf);
}

// A keyword that commits the construct it starts.
inline std::unique_ptr<XmlSymTerminal> Committing(std::unique_ptr<XmlSymTerminal> t)
{
    // Looked at by the directly enclosing Seq or Repeat once this terminal has read; a Seq wrapped
    // around it does not carry the flag further up.
    t->SetDeterminant(true);
    return t;
}

inline std::unique_ptr<XmlSymTerminal> PushContext(std::unique_ptr<XmlSymTerminal> t, qint32 context)
{
    // Applied only after a successful read, so a keyword that is not there leaves the contexts
    // alone.
    t->IfSetPERefContextAfterRead = true;
    t->PERefContext = context;
    return t;
}

inline std::unique_ptr<XmlSymTerminal> PopContext(std::unique_ptr<XmlSymTerminal> t)
{
    t->IfPopPERefContextAfterRead = true;
    return t;
}

inline std::unique_ptr<XmlSymTerminal> BreakLoop(std::unique_ptr<XmlSymTerminal> t)
{
    // A read then answers 1 instead of 0. Seq and OneOf pass that up, and Repeat takes it as the
    // normal end of its further passes. A Seq that has already read a determinant turns it into 3,
    // so none may stand before it in the loop body.
    t->BreakLoopIfRead = true;
    return t;
}

template <typename... S>
std::unique_ptr<XmlSymDecoratorSeq> Seq(S&&... symbols)
{
    // The comma fold runs left to right, so argument order is reading order.
    auto d = std::make_unique<XmlSymDecoratorSeq>();
    (d->AddSymbol(std::forward<S>(symbols)), ...);
    return d;
}

template <typename... S>
std::unique_ptr<XmlSymDecoratorOneOf> OneOf(S&&... symbols)
{
    auto d = std::make_unique<XmlSymDecoratorOneOf>();
    (d->AddSymbol(std::forward<S>(symbols)), ...);
    return d;
}

inline std::unique_ptr<XmlSymDecoratorRepeat> Repeat(SymbolPtr symbol, qint32 minOccurs)
{
    auto d = std::make_unique<XmlSymDecoratorRepeat>();
    d->SetSymbol(std::move(symbol));
    d->SetMinOccurs(minOccurs);
    return d;
}

inline std::unique_ptr<XmlSymDecoratorCanBe> CanBe(SymbolPtr symbol)
{
    auto d = std::make_unique<XmlSymDecoratorCanBe>();
    d->SetSymbol(std::move(symbol));
    return d;
}

} // namespace qrx::prolog::build
