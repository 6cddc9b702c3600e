// SPDX-License-Identifier: MIT
#pragma once

namespace nutrilog {

class Console;
class PrintDestination;

// E on the main menu: the exercise table thirteen rows to a page on four
// pages, PgDn and PgUp turning them round in both directions, F9 printing the
// whole chart to `printer`. Returns on ESC; the menu redraws itself.
void show_exercise_chart(Console& console, PrintDestination& printer);

}  // namespace nutrilog
