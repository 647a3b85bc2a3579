// SPDX-License-Identifier: MIT
// Members of a JSON object as a test reads them: a key or an element that is
// not there fails the test that asked and reads as a value equal to nothing,
// where nlohmann's const operator[] would end the whole test program.
#ifndef PELREC_TESTS_JSONKEYS_H
#define PELREC_TESTS_JSONKEYS_H

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace pelrec::testing {

inline nlohmann::json member(const nlohmann::json& object, const std::string& key) {
    if (object.is_object() && object.contains(key)) return object.at(key);
    ADD_FAILURE() << "no key \"" << key << "\" in " << object.dump();
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

inline nlohmann::json element(const nlohmann::json& array, std::size_t index) {
    if (array.is_array() && index < array.size()) return array.at(index);
    ADD_FAILURE() << "no element " << index << " in " << array.dump();
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

} // namespace pelrec::testing

#endif
