// SPDX-License-Identifier: MIT
#include <iostream>
#include <string_view>
#include <vector>

#include "mkdb/food_db_builder.hpp"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "nutrilog-mkdb " << NUTRILOG_VERSION << '\n';
        return 0;
    }
    return nutrilog::run_mkdb(args, std::cout, std::cerr);
}
