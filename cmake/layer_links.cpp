// SPDX-License-Identifier: MIT
// The program every layer library is linked into whole, with nothing but the
// layers below it: it only has to link, never to run.
int main() { return 0; }
