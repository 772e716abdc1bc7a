#pragma once
// Every preference key of the saved game state, for what must know them all at once (a damaged
// store repaired at start carries these keys, and no others, into the fresh one).
#include <string>
#include <vector>

/// The keys of Constantss, in its order.
const std::vector<std::string>& savedStateKeys();
