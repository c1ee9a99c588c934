// The main menu's test fixture of tests/main_menu, built into this program as well: the second part's tests
// stand on the same doubles.
#include "main_menu/menu_fixture.cpp"  // NOLINT(bugprone-suspicious-include)
