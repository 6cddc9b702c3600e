/* The start-up benchmark's yardstick: a bare C program against ncursesw that
 * paints a given screen of cells and waits for a key. It links nothing of
 * NUTRILOG, so it measures what any curses program pays to start and paint.
 *
 * Usage: paint_cells CELLS_FILE
 * CELLS_FILE holds 25 x 80 cells, each a 4-byte little-endian Unicode code
 * point and a 1-byte PC attribute (blink, background, bright, foreground). */

#define _XOPEN_SOURCE_EXTENDED 1
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>

enum { kLines = 25, kColumns = 80, kCellBytes = 5 };

static unsigned char cells[kLines * kColumns * kCellBytes];

int main(int argc, char** argv) {
    static const short kColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    short pair_of[16][8] = {{0}};
    short pairs = 0;
    FILE* in;
    int sixteen;
    int i;

    if (argc != 2 || (in = fopen(argv[1], "rb")) == NULL) return 2;
    if (fread(cells, 1, sizeof cells, in) != sizeof cells) return 2;
    fclose(in);

    setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    curs_set(0);
    start_color();
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    sixteen = COLORS >= 16;

    for (i = 0; i < kLines * kColumns; ++i) {
        const unsigned char* c = cells + i * kCellBytes;
        wchar_t text[2] = {(wchar_t)(c[0] | c[1] << 8 | c[2] << 16 | (uint32_t)c[3] << 24), L'\0'};
        unsigned attr = c[4];
        short fg = kColour[attr & 7];
        short bg = kColour[(attr >> 4) & 7];
        attr_t attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
        short pair = 0;
        cchar_t cc;
        if (attr & 0x08) {
            if (sixteen) fg = (short)(fg + 8);
            else attrs |= A_BOLD;
        }
        if (fg != COLOR_WHITE || bg != COLOR_BLACK) {
            if (pair_of[fg][bg] == 0) {
                pair_of[fg][bg] = ++pairs;
                init_pair(pairs, fg, bg);
            }
            pair = pair_of[fg][bg];
        }
        setcchar(&cc, text, attrs, pair, NULL);
        mvadd_wch(i / kColumns, i % kColumns, &cc);
    }
    refresh();
    getch();
    endwin();
    return 0;
}
