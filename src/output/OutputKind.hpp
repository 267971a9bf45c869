// Codes of the output kinds and of the graphics units (kept in the table of layouts).
#pragma once

#include "gridfiles/Layouts.hpp"
