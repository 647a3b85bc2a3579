// SPDX-License-Identifier: MIT
// What the table-driven tests share: a table's row is known by its name, both
// in the test's name and when a failure prints the row.
#ifndef PELREC_TESTS_ROWS_H
#define PELREC_TESTS_ROWS_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pelrec::testing {

// The name generator for INSTANTIATE_TEST_SUITE_P: each test is named after its row.
struct RowName {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};
inline constexpr RowName rowName{};

// Prints a row as its name instead of its bytes. GoogleTest finds it by the
// row's namespace: declare `using pelrec::testing::operator<<;` there.
template <class Row> auto operator<<(std::ostream& out, const Row& row) -> decltype(row.name, out) {
    return out << row.name;
}

} // namespace pelrec::testing

#endif
