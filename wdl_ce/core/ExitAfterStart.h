#pragma once
// WDL_EXIT_AFTER_START=1 (tests of a whole run): the program ends once its start is over
// (the main screen up, the other screens built, what the start could not read said).
// Nobody answers a box in such a run: the first box raised ends the program at once with
// kBoxRaisedExitCode, its caption and text on stderr, instead of waiting for an answer
// that never comes.

constexpr int kBoxRaisedExitCode = 3;

bool ExitAfterStart();
// Makes the first box of this run end the program (see above).
void EndTheRunAtTheFirstBox();
