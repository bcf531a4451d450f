// Reading the pairs of a reporter's IIterable in its key order.
#ifndef TALLYHAWK_QT_ITERABLE_PAIRS_H
#define TALLYHAWK_QT_ITERABLE_PAIRS_H

#include <QByteArray>
#include <utility>
#include <vector>

#include "tallyhawk/iterable.h"

namespace tallyhawk::qt {

// Every key and value as UTF-8 bytes; empty for a null iterable.
std::vector<std::pair<QByteArray, QByteArray>> Pairs(IIterable* params);

}  // namespace tallyhawk::qt

#endif
