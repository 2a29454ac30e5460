// Tables of cases: each row an input and what it should give. EachCase runs one check on
// every row and heads any failure inside it with the row's number and input, so that a
// failing table says which row went wrong without each check repeating its input.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

template <class Input, class Wanted>
struct TableCase {
  Input In;
  Wanted Want;
};

// Runs check(row) for each row of cases (any range of TableCase), in order.
template <class Cases, class Check>
void EachCase(const Cases& cases, Check check) {
  size_t number = 0;
  for (const auto& row : cases) {
    ++number;
    SCOPED_TRACE(testing::Message()
                 << "case " << number << " of the table, input " << testing::PrintToString(row.In));
    check(row);
  }
}
