#pragma once

#include <QtGlobal>

#include <limits>

// The records of the tree wire (TreeWire, NodeWire): "QXT1", the index of the marked node (or
// kNoMark), then the document's children, each element's attributes and children ending with
// kEndChildren, and the document's own end.
namespace qrx::xml::detail::wire {

constexpr char kMagic[4] = {'Q', 'X', 'T', '1'};
constexpr quint64 kNoMark = std::numeric_limits<quint64>::max();

enum Tag : char {
    kElement = 'E',
    kText = 'T',
    kCData = 'D',
    kComment = 'M',
    kPi = 'P',
    kEndChildren = ')',
};

} // namespace qrx::xml::detail::wire
