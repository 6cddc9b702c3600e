// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/printer.hpp"

namespace nutrilog::test {

// A print destination that keeps every listing handed to it and answers
// with `result`.
class RecordingDestination : public WholeListingDestination {
public:
    PrintResult receive(std::string_view listing) override {
        listings.emplace_back(listing);
        return result;
    }

    std::vector<std::string> listings;
    PrintResult result = PrintResult::success();
};

}  // namespace nutrilog::test
