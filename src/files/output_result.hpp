// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

namespace nutrilog {

// The outcome of putting something out to a file or the printer. A failure
// carries a short reason meant for the user ("disk full"); a listing that
// went out says where, for the message line ("SENT TO PRINTER office").
struct OutputResult {
    bool ok = true;
    std::string reason;
    std::string where;

    static OutputResult success() { return {}; }
    static OutputResult failure(std::string why) { return {false, std::move(why), {}}; }
};

using SaveResult = OutputResult;
using PrintResult = OutputResult;

}  // namespace nutrilog
