// The main menu's test fixture of tests/main_menu, built into this program as well: the saved games' tests stand
// on the same recording doubles.
#include "main_menu/menu_fixture.cpp"  // NOLINT(bugprone-suspicious-include)
